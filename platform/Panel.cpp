/*
 * Draws a coloured box with a centred caption and turns a left press and release into a signal.
 * The colour, bevel and caption setters store a value and request a repaint, which paintEvent
 * carries out from the fields. Caption and checked changes are also reported to assistive
 * technology, unless the value is unchanged.
 */
#include "platform/Panel.h"

#include "platform/Accessibility.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace korvel {

Panel::Panel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    Accessibility::install();
}

void Panel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Panel::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    QAccessible::State changed;
    // Names which flags changed, not their new values, so it is true for unchecking too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void Panel::click()
{
    emit clicked();
}

void Panel::setColor(QRgb color)
{
    m_color = color;
    update();
}

void Panel::setFontColor(QRgb color)
{
    m_fontColor = color;
    update();
}

void Panel::setBevel(Bevel bevel)
{
    m_bevel = bevel;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(m_color));
    // Given no brush, this draws only the edges and leaves the fill visible.
    qDrawShadePanel(&painter, rect(), palette(), m_bevel == Bevel::Lowered);
    painter.setPen(QColor(m_fontColor));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    // Cleared before the click, so that no member is touched after the slots have run.
    m_leftPressed = false;
    if (click)
        this->click();
}

} // namespace korvel
