#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QShortcut;
class QWidget;

namespace korvel {

// Stands in for the toolkit's action with shortcut keys: triggered by any of its
// keys wherever the focus is in the window, also in the widgets whose own use of
// those keys it is told to take over.
class KeyAction : public QObject {
    Q_OBJECT
public:
    enum class Repeat { WhileHeld, Once };

    // Keys bound twice on a platform count once: Qt fires neither of two
    // shortcuts with the same key. Once: a held key triggers it once.
    KeyAction(QWidget* window, const QList<QKeySequence>& keys, Repeat repeat = Repeat::WhileHeld);

    // The widget (a line edit, whose undo and paste keys are its own) lets the
    // keys reach the action instead, whenever `when` says so (always without it).
    void takeFrom(QWidget* widget, std::function<bool()> when = {});

    // When the key that triggered the action last was pressed, on the clock
    // the window system's key events carry; 0 where it gave none.
    unsigned long pressedAt() const { return m_pressedAt; }
    // Keys pressed while the window could not answer came in a heap once it
    // could again: those pressed before `time` trigger nothing.
    void dropPressedBefore(unsigned long time) { m_dropBefore = time; }

signals:
    void triggered(QObject* sender);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool dropped() const;

    QList<QKeySequence> m_keys;
    QHash<QObject*, std::function<bool()>> m_takenFrom;
    unsigned long m_pressedAt = 0;
    unsigned long m_dropBefore = 0;
};

} // namespace korvel
