/*
 * Turns a message into box text and passes it on once the mouse is free.
 */
#include "platform/ExceptionDisplay.h"

#include "platform/Application.h"

#include <QWidget>

namespace korvel {

QString ExceptionDisplay::boxText(const QString& message)
{
    // "Failed" gains a stop; "Failed!" does not, '!' (33) being below '.' (46).
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ExceptionDisplay::show(const QString& message)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Application::showError(boxText(message));
}

} // namespace korvel
