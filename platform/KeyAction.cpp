#include "platform/KeyAction.h"

#include <QCoreApplication>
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
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!dropped())
                emit triggered(this);
        });
    }
    // Every shortcut is first offered to the focus widget, whichever it is.
    QCoreApplication::instance()->installEventFilter(this);
}

void KeyAction::takeFrom(QWidget* widget, std::function<bool()> when)
{
    // The application's filter, which every override passes, sees it.
    m_takenFrom.insert(widget, std::move(when));
}

// A key made up within the program carries no time and is never one of a heap.
bool KeyAction::dropped() const
{
    return m_pressedAt != 0 && m_pressedAt < m_dropBefore;
}

bool KeyAction::eventFilter(QObject* watched, QEvent* event)
{
    // A widget that accepts the override keeps the key from every shortcut;
    // left unaccepted and unseen by the widget, it goes to the action.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ours = m_keys.contains(QKeySequence(key->keyCombination()));
        if (ours)
            m_pressedAt = key->timestamp();
        if (!m_takenFrom.contains(watched))
            return QObject::eventFilter(watched, event);
        const std::function<bool()>& when = m_takenFrom.value(watched);
        // A press to be dropped asks nothing: the question may wait too.
        if (ours && (dropped() || !when || when())) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvel
