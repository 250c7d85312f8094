// Stands in for the toolkit's fonts: the Windows face, its stand-in, a new font's size.
#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QStringList>

#include <functional>
#include <string_view>

namespace korvel {

// The Windows face that the window and the preview ask for.
inline const QString JapaneseGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// Installed faces that may stand in for it, in order of preference.
inline const QStringList GothicStandIns = {
    QStringLiteral("VL PGothic"),       QStringLiteral("IPAPGothic"),
    QStringLiteral("IPAexGothic"),      QStringLiteral("TakaoPGothic"),
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
    QStringLiteral("Ume P Gothic"),
};

// The face the program carries (the digits, "R" and every character of the
// window's texts, from VL PGothic), for machines where no installed face will do.
inline const QString BundledGothicFace = QStringLiteral("Korvel Gothic");

// The face to ask for in place of a face name: the chosen stand-in for the
// Windows face once the stand-ins are set up, where that face is missing; the
// name itself otherwise. Qt finds a missing face's stand-in too, but first asks
// fontconfig for its fallbacks, once for each script of the text: together a
// good part of the window's start-up.
QString installedFace(const QString& face);

// A drawing surface's font as the toolkit draws it: never antialiased, never
// kerned, fully hinted.
QFont canvasFont(const CanvasFont& font);

// The locale the environment names for the C library: the first set and
// non-empty of LC_ALL, LC_CTYPE and LANG (null for unset).
std::string_view environmentLocale(const char* lcAll, const char* lcCtype, const char* lang);
// Whether a POSIX or Windows locale name ("ja_JP.UTF-8", "ja", "Japanese_Japan.932") is Japanese.
bool isJapaneseLocale(std::string_view name);
// At 96 dots per inch.
int pointsToPixels(int points);

// The em height of a new font: 9 points on a Japanese system, 8 elsewhere, as
// a 96 dpi screen has them whatever the screen: the preview lays its digits out
// in the picture's own pixels at the grid's 10-pixel cell pitch.
int defaultFontPixelSize();

// Whether the program's drawing works in a face at a pixel size; the window
// knows what its preview needs of a face, this layer only asks.
using FaceCheck = std::function<bool(const QString& face, int pixelSize)>;

// The first of the faces that passes the check, else the first.
QString chooseGothicFace(const QStringList& faces, int pixelSize, const FaceCheck& works);

// Makes the bundled face one of the installed ones, once per run. Registered,
// it is among fontconfig's fallbacks too, so that texts in other fonts (the
// message boxes') find their Japanese in it.
void registerBundledFace();

// Where the Windows face is missing, maps it to the chosen stand-in and the
// other installed ones, the bundled face last: the chosen one is the first of
// them that passes the check at the default size (the bundled face registered
// once the check reaches it), else the first. After the application object
// exists; set up again, the stand-ins follow the new check.
void setUpFontSubstitutes(const FaceCheck& works);

} // namespace korvel
