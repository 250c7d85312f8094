#include "raster/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>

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

// Every family name of every installed face (fontconfig gives a face's names in
// each language it has them in), each to the one Qt lists the face under,
// which under a Japanese locale is often its Japanese name.
QHash<QString, QString> namesOfInstalledFaces()
{
    QSet<QString> listed;
    for (const QString& family : QFontDatabase::families())
        listed.insert(family.toCaseFolded());
    QHash<QString, QString> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int f = 0; fonts && f < fonts->nfont; ++f) {
        QStringList families;
        FcChar8* family = nullptr;
        for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &family) == FcResultMatch;
             ++i)
            families << QString::fromUtf8(reinterpret_cast<const char*>(family));
        const auto asListed
            = std::find_if(families.begin(), families.end(), [&](const QString& name) {
                  return listed.contains(name.toCaseFolded());
              });
        if (asListed == families.end())
            continue;
        for (const QString& name : families)
            names.insert(name.toCaseFolded(), *asListed);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

} // namespace

QString installedFace(const QString& face)
{
    return face == JapaneseGothicFace && !chosenStandIn().isEmpty() ? chosenStandIn() : face;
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

// The installed faces are read once: asking after a face by name costs a pass
// through fontconfig's rules for its aliases, a good part of the start-up. A
// face counts by any of its names, so that the same one is chosen under every
// locale, and is asked for by the name Qt lists. Registering the bundled face
// costs a parse of it, and so is done only where the check reaches it.
void setUpFontSubstitutes(const FaceCheck& works)
{
    const QHash<QString, QString> names = namesOfInstalledFaces();
    if (const QString windowsFace = names.value(JapaneseGothicFace.toCaseFolded());
        !windowsFace.isEmpty()) {
        QFont::removeSubstitutions(JapaneseGothicFace);
        chosenStandIn() = windowsFace.compare(JapaneseGothicFace, Qt::CaseInsensitive) == 0
            ? QString()
            : windowsFace;
        return;
    }
    QStringList faces;
    for (const QString& face : GothicStandIns)
        if (const QString listed = names.value(face.toCaseFolded());
            !listed.isEmpty() && !faces.contains(listed))
            faces << listed;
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
