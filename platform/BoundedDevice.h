#pragma once

#include <QIODevice>

#include <atomic>

namespace korvel {

// Stands in for a file read no further than a limit, and not at all once its
// job is cancelled: past the limit, or after the cancel, a read gives nothing,
// as at the end of the file. The limit may be moved as a reader gets further,
// so that a header is held to less than the picture it describes.
class BoundedDevice : public QIODevice {
public:
    // Reads through the source from where it stands; both the source and the
    // flag outlive the device.
    BoundedDevice(QIODevice& source, qint64 limit, const std::atomic<bool>& cancelled);

    void setLimit(qint64 limit) { m_limit = limit; }
    qint64 limit() const { return m_limit; }

    bool isSequential() const override { return m_source.isSequential(); }
    bool seek(qint64 pos) override;
    // No more than the limit: readers that size their work by it see the end
    // where reading stops.
    qint64 size() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_source;
    qint64 m_limit;
    const std::atomic<bool>& m_cancelled;
};

} // namespace korvel
