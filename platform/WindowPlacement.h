// Stands in for the toolkit's designed window position: kept where the whole
// framed window then lies on the screen, moved only as far as it must otherwise.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace korvel {

// Where a frame must move to lie on the available area: each axis on its own,
// back by as much as it sticks out and no further; on an axis where the frame is
// the longer, to the area's left or top edge, so that the title bar and the left
// side stay in view.
QPoint fittedTopLeft(const QRect& frame, const QRect& available);

class WindowPlacement {
public:
    // Moves the window's frame to the designed top-left, fitted onto the
    // available area of the screen that holds that point, or of the primary
    // screen where none does. For a top-level window that already has its
    // designed size and is not shown yet.
    static void place(QWidget& window, QPoint designedTopLeft);
};

} // namespace korvel
