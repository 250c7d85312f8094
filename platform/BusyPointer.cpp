/*
 * Sets an application-wide override cursor once a single-shot delay runs out; stop() cancels the
 * delay or removes the cursor, so a shorter wait never changes the pointer.
 */
#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace korvel {

BusyPointer::BusyPointer(QObject* parent)
    : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(DelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        // The override ranks above every widget's own pointer.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_shown = true;
    });
}

BusyPointer::~BusyPointer()
{
    stop();
}

void BusyPointer::start()
{
    if (!m_shown && !m_delay.isActive())
        m_delay.start();
}

void BusyPointer::stop()
{
    m_delay.stop();
    // Qt stacks override cursors, so this pops only one pushed here.
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}

} // namespace korvel
