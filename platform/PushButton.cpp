/*
 * Makes an unmodified Return or Enter click the focused button itself, leaving other keys to
 * QPushButton.
 */
#include "platform/PushButton.h"

#include <QKeyEvent>

namespace korvel {

PushButton::PushButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeats are left out, so a held key clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()
        && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace korvel
