#include "platform/KeyAction.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace korvel {

KeyAction::KeyAction(QWidget* window, const QList<QKeySequence>& keys, Repeat repeat)
    : QObject(window)
{
    for (const QKeySequence& key : keys) {
        if (key.isEmpty() || m_keys.contains(key))
            continue;
        m_keys << key;
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(repeat == Repeat::WhileHeld);
        connect(shortcut, &QShortcut::activated, this, [this] { emit triggered(this); });
    }
}

void KeyAction::takeFrom(QWidget* widget, std::function<bool()> when)
{
    m_takenFrom.insert(widget, std::move(when));
    widget->installEventFilter(this);
}

bool KeyAction::eventFilter(QObject* watched, QEvent* event)
{
    // A widget that accepts the override keeps the key from every shortcut;
    // left unaccepted and unseen by the widget, it goes to the action.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const std::function<bool()>& when = m_takenFrom.value(watched);
        if (m_keys.contains(QKeySequence(key->keyCombination())) && (!when || when())) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvel
