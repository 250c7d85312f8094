#include "platform/FloodFill.h"

#include <vector>

namespace korvel {

void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill)
{
    if (!image.rect().contains(seed) || image.pixel(seed) == boundary)
        return;
    std::vector<char> seen(static_cast<std::size_t>(image.width()) * image.height());
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!image.rect().contains(p))
            continue;
        auto& s = seen[static_cast<std::size_t>(p.y()) * image.width() + p.x()];
        if (s || image.pixel(p) == boundary)
            continue;
        s = 1;
        image.setPixel(p, fill);
        stack.push_back(p + QPoint(1, 0));
        stack.push_back(p - QPoint(1, 0));
        stack.push_back(p + QPoint(0, 1));
        stack.push_back(p - QPoint(0, 1));
    }
}

} // namespace korvel
