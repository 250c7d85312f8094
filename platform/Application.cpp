#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace korvel {

void Application::setTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

QString Application::title()
{
    return QGuiApplication::applicationDisplayName();
}

void Application::showError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace korvel
