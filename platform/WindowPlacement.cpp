#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace korvel {

QPoint fittedTopLeft(const QRect& frame, const QRect& available)
{
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        if (length > areaLength)
            return areaStart;
        return std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    return {fit(frame.x(), frame.width(), available.x(), available.width()),
            fit(frame.y(), frame.height(), available.y(), available.height())};
}

void WindowPlacement::place(QWidget& window, QPoint designedTopLeft)
{
    // Wayland compositors place every window themselves and ignore a position
    // asked for.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // The platform reports the frame's margins once the native window exists;
    // an X server's window manager may add its own only when the window is mapped.
    window.winId();
    const QMargins margins = window.windowHandle()->frameMargins();
    QScreen* screen = QGuiApplication::screenAt(designedTopLeft);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect frame(designedTopLeft, window.size().grownBy(margins));
    window.move(fittedTopLeft(frame, screen->availableGeometry()));
}

} // namespace korvel
