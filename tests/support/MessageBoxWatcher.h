#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace korvel::test {

// Modal boxes run their own loop, so a test can only look at one from a timer:
// this one waits for the next box, hands it to inspect, then closes it.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::function<void(QMessageBox&)> inspect)
        : m_inspect(std::move(inspect))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_timer.stop();
            ++m_seen;
            m_inspect(*box);
            box->done(QMessageBox::Ok);
        });
        m_timer.start(10);
    }

    int seen() const { return m_seen; }

private:
    std::function<void(QMessageBox&)> m_inspect;
    QTimer m_timer;
    int m_seen = 0;
};

} // namespace korvel::test
