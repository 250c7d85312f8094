#include "platform/Image.h"

#include "platform/Accessibility.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace korvel {

namespace {

// Rounded down, so a position a fraction left of the picture is -1, not 0. On
// the way from the window Qt rounds the widget's position to the nearest pixel;
// the window's own position keeps the fraction. An event sent to the widget
// directly carries its own position there instead, which the check tells apart.
QPoint wholePixel(const QWidget* widget, const QMouseEvent* event)
{
    QPointF p = event->position();
    const QPointF inWindow
        = event->scenePosition() - QPointF(widget->mapTo(widget->window(), QPoint()));
    if (std::abs(inWindow.x() - p.x()) <= 0.5 && std::abs(inWindow.y() - p.y()) <= 0.5)
        p = inWindow;
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

// Other buttons (back, forward, ...) are not reported at all.
bool ToMouseButton(Qt::MouseButton qt, TMouseButton& button)
{
    for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
        if (QtButton(b) == qt) {
            button = b;
            return true;
        }
    }
    return false;
}

} // namespace

Image::Image(QWidget* parent)
    : QWidget(parent)
{
    resize(105, 105);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Accessibility::install();
}

Bitmap& Image::bitmap()
{
    if (!m_bitmap)
        m_bitmap = std::make_unique<Bitmap>([this] { pictureChanged(); });
    return *m_bitmap;
}

Canvas& Image::canvas()
{
    ++m_drawings;
    update();
    return bitmap().canvas();
}

Canvas& Image::canvas(const QRect& changed)
{
    ++m_drawings;
    update(changed);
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
    TMouseButton button;
    if (!ToMouseButton(event->button(), button))
        return;
    const QPoint p = wholePixel(this, event);
    emit mouseDown(this, button, {event->buttons(), event->modifiers()}, p.x(), p.y());
}

void Image::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void Image::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = wholePixel(this, event);
    emit mouseMove(this, {event->buttons(), event->modifiers()}, p.x(), p.y());
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ToMouseButton(event->button(), button))
        return;
    const QPoint p = wholePixel(this, event);
    emit mouseUp(this, button, {event->buttons(), event->modifiers()}, p.x(), p.y());
}

} // namespace korvel
