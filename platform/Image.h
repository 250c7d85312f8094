#pragma once

#include "raster/Bitmap.h"
#include "raster/Canvas.h"

#include <QWidget>

#include <memory>

namespace korvel {

// The mouse buttons the window's handlers know, in the toolkit's order.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// What a mouse event reports as held: its buttons, and the keyboard's modifiers.
struct TShiftState {
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Keys;
};

constexpr Qt::MouseButton QtButton(TMouseButton button)
{
    switch (button) {
    case mbLeft:
        return Qt::LeftButton;
    case mbRight:
        return Qt::RightButton;
    case mbMiddle:
        break;
    }
    return Qt::MiddleButton;
}

inline bool IsHeld(TShiftState shift, TMouseButton button)
{
    return shift.Buttons.testFlag(QtButton(button));
}

// Stands in for the toolkit's picture control: shows its bitmap unscaled at its
// top left, takes the bitmap's size whenever that is above 0, and reports mouse
// presses, moves and releases of the three buttons in its own whole-pixel
// coordinates, itself as their sender. Its paint event only copies the stored
// bitmap, so uncovering or scrolling draws nothing new.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);

    // The bitmap is made on first request, as the toolkit does for an empty picture.
    Bitmap& bitmap();
    // Drawing through this shows on screen once the current event is done.
    Canvas& canvas();
    // The same, where the drawing leaves every pixel outside changed as it
    // was: only that part is shown anew.
    Canvas& canvas(const QRect& changed);
    // How often drawing through the canvas was asked to be shown, for whoever
    // checks that a change reaches the screen.
    int drawings() const { return m_drawings; }

signals:
    // shift: what the event itself reports as held.
    void mouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void mouseMove(QObject* sender, TShiftState shift, int x, int y);
    void mouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pictureChanged();

    std::unique_ptr<Bitmap> m_bitmap;
    int m_drawings = 0;
};

} // namespace korvel
