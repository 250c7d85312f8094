#pragma once

#include "platform/Bitmap.h"

#include <QWidget>

#include <memory>

namespace korvel {

// Stands in for the toolkit's picture control: shows its bitmap unscaled at its
// top left, takes the bitmap's size whenever that is above 0, and reports mouse
// presses, moves and releases in its own whole-pixel coordinates. Its paint
// event only copies the stored bitmap, so uncovering or scrolling draws nothing new.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);

    // The bitmap is made on first request, as the toolkit does for an empty picture.
    Bitmap& bitmap();
    // Drawing through this shows on screen once the current event is done.
    Canvas& canvas();

signals:
    // buttons: what the event itself reports as held.
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pictureChanged();

    std::unique_ptr<Bitmap> m_bitmap;
};

} // namespace korvel
