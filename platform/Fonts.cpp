#include "platform/Fonts.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvel {

namespace {

// ASCII only: the C library's case rules follow the very locale being read.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower
        = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// Set once the stand-ins are.
QString& chosenStandIn()
{
    static QString face;
    return face;
}

} // namespace

QString installedFace(const QString& face)
{
    return face == JapaneseGothicFace && !chosenStandIn().isEmpty() ? chosenStandIn() : face;
}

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

std::string_view environmentLocale(const char* lcAll, const char* lcCtype, const char* lang)
{
    for (const char* name : {lcAll, lcCtype, lang})
        if (name && *name)
            return name;
    return {};
}

bool isJapaneseLocale(std::string_view name)
{
    const std::string_view language = name.substr(0, name.find_first_of("_.@-"));
    return equalsIgnoringCase(language, "ja") || equalsIgnoringCase(language, "japanese");
}

int pointsToPixels(int points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72));
}

int defaultFontPixelSize()
{
    const bool japanese = isJapaneseLocale(
        environmentLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
    return pointsToPixels(japanese ? 9 : 8);
}

QString chooseGothicFace(const QStringList& faces, int pixelSize, const FaceCheck& works)
{
    const auto clean = std::find_if(faces.begin(), faces.end(),
                                    [&](const QString& face) { return works(face, pixelSize); });
    if (clean != faces.end())
        return *clean;
    return faces.isEmpty() ? QString() : faces.first();
}

void registerBundledFace()
{
    static const int id
        = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/KorvelGothic-Regular.ttf"));
    Q_UNUSED(id);
}

// The installed families are read once: asking after a face by name costs a
// pass through fontconfig's rules for its aliases, a good part of the start-up.
// Registering the bundled face costs a parse of it, and so is done only where
// the check reaches it.
void setUpFontSubstitutes(const FaceCheck& works)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(JapaneseGothicFace, Qt::CaseInsensitive))
        return;
    QStringList faces;
    for (const QString& face : GothicStandIns)
        if (families.contains(face, Qt::CaseInsensitive))
            faces << face;
    faces << BundledGothicFace;
    const QString chosen
        = chooseGothicFace(faces, defaultFontPixelSize(), [&](const QString& face, int pixelSize) {
              if (face == BundledGothicFace)
                  registerBundledFace();
              return works(face, pixelSize);
          });
    faces.move(faces.indexOf(chosen), 0);
    QFont::removeSubstitutions(JapaneseGothicFace);
    QFont::insertSubstitutions(JapaneseGothicFace, faces);
    chosenStandIn() = chosen;
}

} // namespace korvel
