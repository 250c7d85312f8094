#pragma once

#include <QFile>
#include <QString>

namespace korvel {

// Stands in for the toolkit's file stream opened for reading, for a file named
// from outside the program: opening never waits on a FIFO or a device, and only
// a regular file with something in it is read.
class RegularFile {
public:
    explicit RegularFile(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    // Why it could not be opened, as a sentence.
    const QString& reason() const { return m_reason; }
    // Open for reading, at the start of the file.
    QIODevice& device() { return m_file; }
    // As it was when opened, from the open descriptor.
    qint64 size() const { return m_size; }

private:
    QFile m_file;
    QString m_reason;
    qint64 m_size = 0;
};

} // namespace korvel
