#include "platform/FocusOnPress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace korvel {

namespace {

// Qt's own rule for a press: the pressed widget or the nearest of its parents
// in the window that a click gives the focus to, where the press lies inside
// it. A widget that holds the mouse gets presses outside it too, and Qt then
// moves the focus nowhere.
bool takesFocusByClick(const QWidget* pressed, QPoint at)
{
    for (const QWidget* w = pressed; w != nullptr; w = w->parentWidget()) {
        if (w->isEnabled() && w->rect().contains(at)
            && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return true;
        if (w->isWindow())
            break;
        at += w->pos();
    }
    return false;
}

} // namespace

FocusOnPress::FocusOnPress(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    qApp->installEventFilter(this);
}

bool FocusOnPress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (!watched->isWidgetType() || m_target == nullptr)
        return false;
    const auto* pressed = static_cast<QWidget*>(watched);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (pressed->window() == m_target->window() && !takesFocusByClick(pressed, at)
        && !m_target->hasFocus() && m_target->isEnabled())
        m_target->setFocus(Qt::MouseFocusReason);
    return false;
}

} // namespace korvel
