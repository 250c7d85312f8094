#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace korvel {

QFont canvasFont(const CanvasFont& font)
{
    QFont f(font.name);
    f.setPixelSize(font.pixelSize);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

int defaultFontPixelSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(9 * dpi / 72));
}

void setUpFontSubstitutes()
{
    if (!QFontDatabase::hasFamily(JapaneseGothicFace))
        QFont::insertSubstitution(JapaneseGothicFace, QStringLiteral("VL PGothic"));
}

} // namespace korvel
