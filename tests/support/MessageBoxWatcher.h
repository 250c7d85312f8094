#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::test {

// What a message box showed.
struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    qsizetype buttons = 0;
    // Where it opened, its frame included.
    QRect frame;
};

// Modal boxes run their own loop, so a test can only look at one from a timer:
// while it lives, this one records every box that opens, hands it to whileOpen
// (if given), then closes it.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::function<void(QMessageBox&)> whileOpen = nullptr)
        : m_whileOpen(std::move(whileOpen))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // whileOpen may run the event loop, and this timer with it.
            m_timer.stop();
            m_boxes.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                               box->buttons().size(), box->frameGeometry()});
            if (m_whileOpen)
                m_whileOpen(*box);
            box->done(QMessageBox::Ok);
            m_timer.start();
        });
        m_timer.start(10);
    }

    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    int seen() const { return static_cast<int>(m_boxes.size()); }

private:
    std::function<void(QMessageBox&)> m_whileOpen;
    QTimer m_timer;
    std::vector<ShownBox> m_boxes;
};

// The program's error box: the message, the program's title, the critical icon
// and an OK button alone.
inline testing::AssertionResult isErrorBox(const ShownBox& box, std::string_view text)
{
    const std::string shown = box.text.toStdString();
    const std::string title = box.title.toStdString();
    if (shown != text)
        return testing::AssertionFailure() << "text " << testing::PrintToString(shown);
    if (title != "コルベルジェネレータ")
        return testing::AssertionFailure() << "title " << testing::PrintToString(title);
    if (box.icon != QMessageBox::Critical)
        return testing::AssertionFailure() << "icon " << box.icon;
    if (box.standardButtons != QMessageBox::Ok || box.buttons != 1)
        return testing::AssertionFailure()
            << box.buttons << " buttons, standard ones " << box.standardButtons.toInt();
    return testing::AssertionSuccess();
}

} // namespace korvel::test
