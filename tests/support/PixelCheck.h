#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace korvel::test {

inline std::string rgbText(QRgb c)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "RGB(%d, %d, %d)", qRed(c), qGreen(c), qBlue(c));
    return buffer;
}

// Compares every pixel of area (the whole image by default) with what expected
// gives for it, and names the first wrong one in reading order.
inline testing::AssertionResult
pixelsMatch(const QImage& image, const std::function<QRgb(int x, int y)>& expected, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb want = expected(x, y) | 0xFF000000;
            const QRgb got = image.pixel(x, y) | 0xFF000000;
            if (want != got)
                return testing::AssertionFailure()
                    << "first wrong pixel at (" << x << ", " << y << "): expected " << rgbText(want)
                    << ", actual " << rgbText(got);
        }
    }
    return testing::AssertionSuccess();
}

} // namespace korvel::test
