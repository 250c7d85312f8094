/*
 * Scrolls a scroll area by steps while the last reported pointer is near or past an edge. follow()
 * stores the pointer and starts or stops the timer; each tick() works out the scroll again, as a
 * bar may have reached its end meanwhile, and stops the timer when nothing is left to scroll.
 */
#include "platform/AutoScroll.h"

#include <QScrollArea>
#include <QScrollBar>

namespace korvel {

namespace {

// One step toward the edge the pointer is near, where the bar can go that way.
int stepOn(const QScrollBar& bar, int pointer, int extent, int step)
{
    // With step 16 and extent 200, pointers below 16 give -16 and those from 184 on give 16.
    if (pointer < step && bar.value() > bar.minimum())
        return -step;
    if (pointer >= extent - step && bar.value() < bar.maximum())
        return step;
    return 0;
}

} // namespace

AutoScroll::AutoScroll(QScrollArea* box, int step)
    : QObject(box)
    , m_box(box)
    , m_step(step)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoScroll::tick);
}

void AutoScroll::follow(QPoint pointer)
{
    m_pointer = pointer;
    if (wanted().isNull())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void AutoScroll::stop()
{
    m_timer.stop();
}

void AutoScroll::tick()
{
    const QPoint by = wanted();
    if (by.isNull()) {
        m_timer.stop();
        return;
    }
    QScrollBar* across = m_box->horizontalScrollBar();
    QScrollBar* down = m_box->verticalScrollBar();
    // setValue() clamps to the bar's range, so the last step may be shorter.
    across->setValue(across->value() + by.x());
    down->setValue(down->value() + by.y());
    emit scrolled(this);
}

QPoint AutoScroll::wanted() const
{
    const QSize view = m_box->viewport()->size();
    return {stepOn(*m_box->horizontalScrollBar(), m_pointer.x(), view.width(), m_step),
            stepOn(*m_box->verticalScrollBar(), m_pointer.y(), view.height(), m_step)};
}

} // namespace korvel
