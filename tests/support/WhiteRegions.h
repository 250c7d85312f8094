/*
 * Finds connected white areas for tests to compare. The image is scanned in reading order, and
 * each white pixel not yet seen starts a flood fill with its own stack, so regions come out
 * ordered by their first pixel in reading order.
 */
#pragma once

#include "platform/Colors.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

namespace korvel::test {

// The white areas left by the fill, as 4-connected regions, each by its
// bounding box; found apart from the program's own fill.
inline std::vector<QRect> whiteRegions(const QImage& image)
{
    std::vector<QRect> regions;
    std::vector<char> seen(static_cast<std::size_t>(image.width()) * image.height());
    std::vector<QPoint> stack;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque before the comparison, so only the colour decides.
            if (seen[y * image.width() + x] || (image.pixel(x, y) | 0xFF000000) != clWhite)
                continue;
            QRect box(x, y, 1, 1);
            stack.push_back({x, y});
            seen[y * image.width() + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (!image.rect().contains(n) || seen[n.y() * image.width() + n.x()]
                        || (image.pixel(n) | 0xFF000000) != clWhite)
                        continue;
                    // Marked when pushed, not when popped; otherwise two neighbours could push the
                    // same pixel twice.
                    seen[n.y() * image.width() + n.x()] = 1;
                    stack.push_back(n);
                }
            }
            // White at (2, 0), (2, 1) and (1, 1) gives one box from (1, 0), 2 x 2.
            regions.push_back(box);
        }
    }
    return regions;
}

} // namespace korvel::test
