#include "platform/ExceptionDisplay.h"

#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace korvel {

QString ExceptionDisplay::boxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ExceptionDisplay::show(const QString& message)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, Application::title(), boxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace korvel
