#pragma once

#include <QFont>
#include <QRgb>
#include <QString>

namespace korvel {

// The font of a drawing surface: the face named as it is asked for (Qt
// substitutes an installed face), its colour and its em height in pixels.
struct CanvasFont {
    QString name;
    QRgb color = 0xFF000000;
    int pixelSize = 0;
};

// A drawing surface's font as the toolkit draws it: never antialiased, never
// kerned, fully hinted.
QFont canvasFont(const CanvasFont& font);

} // namespace korvel
