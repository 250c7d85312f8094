#include "raster/CanvasFont.h"

#include "raster/Fonts.h"

namespace korvel {

QFont canvasFont(const CanvasFont& font)
{
    QFont f(installedFace(font.name));
    f.setPixelSize(font.pixelSize);
    f.setStyleStrategy(QFont::NoAntialias);
    // As the toolkit's text output: no pair kerning, and the glyphs' own
    // hinting whatever the desktop's hint style.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace korvel
