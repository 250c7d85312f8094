#include "platform/Image.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace korvel {

namespace {

// Rounded down, so a position a fraction left of the picture is -1, not 0.
QPoint wholePixel(const QMouseEvent* event)
{
    const QPointF p = event->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

} // namespace

Image::Image(QWidget* parent)
    : QWidget(parent)
{
    resize(105, 105);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Bitmap& Image::bitmap()
{
    if (!m_bitmap)
        m_bitmap = std::make_unique<Bitmap>([this] { pictureChanged(); });
    return *m_bitmap;
}

Canvas& Image::canvas()
{
    update();
    return bitmap().canvas();
}

void Image::pictureChanged()
{
    if (m_bitmap->width() > 0 && m_bitmap->height() > 0)
        resize(m_bitmap->width(), m_bitmap->height());
    update();
}

void Image::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered(event->rect());
    if (m_bitmap) {
        painter.drawImage(event->rect().topLeft(), m_bitmap->image(), event->rect());
        uncovered -= m_bitmap->image().rect();
    }
    for (const QRect& r : uncovered)
        painter.fillRect(r, palette().color(QPalette::Window));
}

void Image::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseDown(event->button(), event->buttons(), p.x(), p.y());
}

void Image::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void Image::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseMove(event->buttons(), p.x(), p.y());
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(event);
    emit mouseUp(event->button(), event->buttons(), p.x(), p.y());
}

} // namespace korvel
