// The toolkit's fonts: the Windows face, its stand-in, a new font's size.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

namespace korvel {

// The Windows face that text is asked for in.
inline const QString JapaneseGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// Installed faces that may stand in for it, in order of preference.
inline const QStringList GothicStandIns = {
    QStringLiteral("VL PGothic"),       QStringLiteral("IPAPGothic"),
    QStringLiteral("IPAexGothic"),      QStringLiteral("TakaoPGothic"),
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
    QStringLiteral("Ume P Gothic"),
};

// The face the program carries (the digits, "R" and every character of the
// program's texts, from VL PGothic), for machines where no installed face will do.
inline const QString BundledGothicFace = QStringLiteral("Korvel Gothic");

// The face to ask for in place of a face name: the chosen stand-in for the
// Windows face once the stand-ins are set up, where that face is missing; the
// name itself otherwise. Qt finds a missing face's stand-in too, but first asks
// fontconfig for its fallbacks, once for each script of the text: together a
// good part of a program's start-up.
QString installedFace(const QString& face);

// The locale the environment names for the C library: the first set and
// non-empty of LC_ALL, LC_CTYPE and LANG (null for unset).
std::string_view environmentLocale(const char* lcAll, const char* lcCtype, const char* lang);
// Whether a POSIX or Windows locale name ("ja_JP.UTF-8", "ja", "Japanese_Japan.932") is Japanese.
bool isJapaneseLocale(std::string_view name);
// At 96 dots per inch.
int pointsToPixels(int points);

// The em height of a new font: 9 points on a Japanese system, 8 elsewhere, as
// a 96 dpi screen has them whatever the screen: text in a bitmap is laid out in
// the bitmap's own pixels.
int defaultFontPixelSize();

// Whether text drawn in a face at a pixel size comes out as its caller needs
// it; what that is, the caller knows, and this level only asks.
using FaceCheck = std::function<bool(const QString& face, int pixelSize)>;

// The first of the faces that passes the check, else the first.
QString chooseGothicFace(const QStringList& faces, int pixelSize, const FaceCheck& works);

// Makes the bundled face one of the installed ones, once per run. Registered,
// it is among fontconfig's fallbacks too, so that texts in other fonts find
// their Japanese in it.
void registerBundledFace();

// Where the Windows face is missing, maps it to the chosen stand-in and the
// other installed ones, the bundled face last: the chosen one is the first of
// them that passes the check at the default size (the bundled face registered
// once the check reaches it), else the first. After the application object
// exists; set up again, the stand-ins follow the new check.
void setUpFontSubstitutes(const FaceCheck& works);

} // namespace korvel
