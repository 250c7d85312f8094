#include "platform/Application.h"

#include <QGuiApplication>

namespace korvel {

void Application::setTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
}

QString Application::title()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace korvel
