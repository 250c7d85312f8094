/*
 * Scrolls a child widget and highlights its own frame while that child has the focus. The
 * constructor listens to focus changes across the application and requests a repaint when the
 * child gains or loses it; event then draws the highlight. Home and End jump to the vertical ends.
 */
#include "platform/ScrollBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace korvel {

ScrollBox::ScrollBox(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (widget() != nullptr && (old == widget() || now == widget()))
            update();
    });
}

bool ScrollBox::event(QEvent* event)
{
    // The base class paints the frame first, or it would cover the highlight.
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint && widget() != nullptr && widget()->hasFocus()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Highlight));
        // drawRect's outline reaches one pixel past the given size: a frame 100 wide needs 99.
        QRect edge = frameRect().adjusted(0, 0, -1, -1);
        for (int i = 0; i < frameWidth(); ++i, edge.adjust(1, 1, -1, -1))
            painter.drawRect(edge);
    }
    return handled;
}

void ScrollBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Bypasses QScrollArea's version, which would also scroll to the newly focused widget.
bool ScrollBox::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace korvel
