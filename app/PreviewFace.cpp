#include "app/PreviewFace.h"

#include "model/DigitText.h"
#include "platform/Colors.h"
#include "raster/CanvasFont.h"
#include "raster/FloodFill.h"
#include "raster/Fonts.h"
#include "raster/TextOut.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korvel {

namespace {

// What the fill must leave white in each digit: nothing in a solid digit, one
// hole in a hole digit, two in the 8.
std::array<int, 10> expectedHoles()
{
    std::array<int, 10> holes{};
    for (char digit : HoleDigits)
        holes[digit - '0'] = digit == '8' ? 2 : 1;
    return holes;
}

QStringList digitStrings(int length)
{
    QStringList strings;
    const int count = length == 1 ? 10 : 100;
    for (int n = 0; n < count; ++n)
        strings << QString::number(n).rightJustified(length, u'0');
    return strings;
}

// Digit strings one to a line, drawn as the preview draws its text (from x = 1
// on white) and filled as it fills (black from the top left corner, bounded by
// black). A white row above and below each character cell keeps each line's
// white regions its own. The pixels are read once, into one byte each: the
// check runs before the window's first frame.
class FilledLines {
public:
    FilledLines(const QFont& font, const QStringList& lines, int width)
        : m_pitch(QFontMetrics(font).height() + 2)
        , m_width(width)
    {
        QImage image(width, m_pitch * static_cast<int>(lines.size()), QImage::Format_RGB32);
        image.fill(clWhite);
        drawTextLines(image, lines.join(QStringLiteral("\r\n")), {1, 1, width, image.height()},
                      font, clBlack, clWhite, m_pitch);
        floodFill(image, QPoint(0, 0), clBlack, clBlack);
        m_white.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                m_white.push_back((pixels[x] & 0x00FFFFFF) == (clWhite & 0x00FFFFFF));
        }
    }

    int pitch() const { return m_pitch; }

    // x across the image, row within the line's band of rows.
    bool isWhite(int line, int x, int row) const { return m_white[index(line, x, row)]; }

    // 4-connected, as the fill spreads: each region is counted and then
    // taken out of a copy of the band.
    int whiteRegions(int line) const
    {
        const auto band = m_white.begin() + static_cast<std::ptrdiff_t>(index(line, 0, 0));
        std::vector<std::uint8_t> white(band, band + m_width * m_pitch);
        std::vector<QPoint> pending;
        int regions = 0;
        for (int start = 0; start < m_width * m_pitch; ++start) {
            if (!white[start])
                continue;
            ++regions;
            white[start] = 0;
            pending.push_back({start % m_width, start / m_width});
            while (!pending.empty()) {
                const QPoint p = pending.back();
                pending.pop_back();
                for (const QPoint next :
                     {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    const int at = next.y() * m_width + next.x();
                    if (next.x() < 0 || next.x() >= m_width || next.y() < 0 || next.y() >= m_pitch
                        || !white[at])
                        continue;
                    white[at] = 0;
                    pending.push_back(next);
                }
            }
        }
        return regions;
    }

private:
    std::size_t index(int line, int x, int row) const
    {
        return static_cast<std::size_t>(line * m_pitch + row) * static_cast<std::size_t>(m_width)
            + static_cast<std::size_t>(x);
    }

    int m_pitch;
    int m_width;
    std::vector<std::uint8_t> m_white;
};

// Room for two digits and for ink reaching out of their cells.
int checkWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return 2 + 2 * static_cast<int>(std::ceil(widest)) + font.pixelSize();
}

QFont checkFont(const QString& face, int pixelSize)
{
    return canvasFont({face, clBlack, pixelSize});
}

std::array<int, 10> holeCounts(const FilledLines& singles)
{
    std::array<int, 10> counts{};
    for (int digit = 0; digit < 10; ++digit)
        counts[digit] = singles.whiteRegions(digit);
    return counts;
}

// The white pixels of a pair are those of its first digit and those of its
// second placed where the pen leaves the first (the painter puts a glyph at its
// pen position rounded down), and the two do not meet.
bool pairKeepsHoles(const FilledLines& singles, const FilledLines& pairs, int first, int second,
                    int offset, int width)
{
    const int line = first * 10 + second;
    for (int row = 0; row < singles.pitch(); ++row) {
        for (int x = 0; x < width; ++x) {
            const bool fromFirst = singles.isWhite(first, x, row);
            const bool fromSecond = x >= offset && singles.isWhite(second, x - offset, row);
            if ((fromFirst && fromSecond)
                || pairs.isWhite(line, x, row) != (fromFirst || fromSecond))
                return false;
        }
    }
    return true;
}

} // namespace

std::array<int, 10> digitHoleCounts(const QString& face, int pixelSize)
{
    const QFont font = checkFont(face, pixelSize);
    return holeCounts(FilledLines(font, digitStrings(1), checkWidth(font)));
}

bool digitsFillCleanly(const QString& face, int pixelSize)
{
    const QFont font = checkFont(face, pixelSize);
    const int width = checkWidth(font);
    const FilledLines singles(font, digitStrings(1), width);
    if (holeCounts(singles) != expectedHoles())
        return false;
    const FilledLines pairs(font, digitStrings(2), width);
    const QFontMetricsF metrics(font);
    for (int first = 0; first < 10; ++first) {
        const int offset
            = static_cast<int>(std::floor(metrics.horizontalAdvance(QChar(u'0' + first))));
        for (int second = 0; second < 10; ++second)
            if (!pairKeepsHoles(singles, pairs, first, second, offset, width))
                return false;
    }
    return true;
}

void setUpPreviewFace()
{
    setUpFontSubstitutes(digitsFillCleanly);
}

} // namespace korvel
