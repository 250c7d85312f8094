#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QScrollArea;

namespace korvel {

// Stands in for the toolkit's scrolling while a drag nears a scroll box's edge:
// while the pointer is within one step of the visible edge, or beyond it, and
// there is more to show on that side, the box scrolls by one step a tick.
class AutoScroll : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 50;

    AutoScroll(QScrollArea* box, int step);

    // Where the dragging pointer is now, in the box's viewport.
    void follow(QPoint pointer);
    void stop();
    bool running() const { return m_timer.isActive(); }
    QPoint pointer() const { return m_pointer; }

    // One step, as the timer takes it.
    void tick();

signals:
    // After a tick that scrolled.
    void scrolled(QObject* sender);

private:
    // The scroll the pointer asks for now, one step or none on each axis.
    QPoint wanted() const;

    QScrollArea* m_box;
    int m_step;
    QPoint m_pointer;
    QTimer m_timer;
};

} // namespace korvel
