/*
 * Paints a coloured box from stored fields, which the setters change before asking for a repaint,
 * and turns a left press and release into one clicked signal.
 */
#include "platform/Panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace korvel {

Panel::Panel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Panel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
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
    qDrawShadePanel(&painter, rect(), palette(), m_bevel == Bevel::Lowered);
    painter.setPen(QColor(m_fontColor));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    // QWidget hands a double click's second press here too, so a double click emits clicked twice.
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the release here even when the pointer has left the panel, so the position decides.
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    if (click)
        emit clicked();
}

} // namespace korvel
