#pragma once

#include "platform/Canvas.h"

#include <QFont>

namespace korvel {

// The Windows face that the window and the preview ask for.
inline const QString JapaneseGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// A drawing surface's font as Qt draws it: never antialiased.
QFont canvasFont(const CanvasFont& font);

// The em height of a new font: 9 points on a Japanese system, 8 elsewhere, at
// the screen's logical vertical dots per inch.
int defaultFontPixelSize();

// Where the Windows face is missing, maps it once per run to an installed
// Japanese proportional gothic face.
void setUpFontSubstitutes();

} // namespace korvel
