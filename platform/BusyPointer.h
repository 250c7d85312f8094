#pragma once

#include <QObject>
#include <QTimer>

namespace korvel {

// Stands in for the toolkit's busy screen cursor: shown over the program's
// windows, above every pointer they set, once a wait has gone on for a moment.
class BusyPointer : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 100;

    explicit BusyPointer(QObject* parent);
    ~BusyPointer() override;

    // Starts the wait, unless one is going on.
    void start();
    void stop();
    bool shown() const { return m_shown; }

private:
    QTimer m_delay;
    bool m_shown = false;
};

} // namespace korvel
