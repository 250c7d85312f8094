#include "platform/FloodFill.h"

#include <cstdint>
#include <vector>

namespace korvel {

namespace {

// A run of pixels [left, right] on row y to look at, found from row y - dy.
struct Span {
    int left;
    int right;
    int y;
    int dy;
};

bool sameRgb(QRgb a, QRgb b)
{
    return ((a ^ b) & 0x00FFFFFF) == 0;
}

// When fill is the boundary colour, a painted pixel is a boundary pixel and so is
// never entered twice; any other fill may already be in the image and needs a
// record of what has been painted. The preview takes the first, cheaper way.
template <bool MarksPainted>
class SpanFiller {
public:
    SpanFiller(QImage& image, QRgb boundary, QRgb fill)
        : m_bits(image.bits())
        , m_stride(image.bytesPerLine())
        , m_width(image.width())
        , m_height(image.height())
        , m_boundary(boundary)
        , m_fill(image.format() == QImage::Format_RGB32 ? fill | 0xFF000000 : fill)
    {
        if constexpr (MarksPainted)
            m_painted.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
    }

    // The span walk of Smith's and Heckbert's seed fill: each row is scanned
    // left and right from a known inside run, and only the parts of the next
    // and previous rows that stick out beyond the parent run are pushed back.
    void run(QPoint seed)
    {
        m_spans.push_back({seed.x(), seed.x(), seed.y(), 1});
        m_spans.push_back({seed.x(), seed.x(), seed.y() - 1, -1});
        while (!m_spans.empty()) {
            Span s = m_spans.back();
            m_spans.pop_back();
            if (s.y < 0 || s.y >= m_height)
                continue;
            row(s.y);
            int x = s.left;
            if (inside(x)) {
                while (inside(x - 1))
                    paint(--x);
                if (x < s.left)
                    push(x, s.left - 1, s.y - s.dy, -s.dy);
            }
            int x1 = s.left;
            while (x1 <= s.right) {
                while (inside(x1))
                    paint(x1++);
                if (x1 > x)
                    push(x, x1 - 1, s.y + s.dy, s.dy);
                if (x1 - 1 > s.right)
                    push(s.right + 1, x1 - 1, s.y - s.dy, -s.dy);
                ++x1;
                while (x1 < s.right && !inside(x1))
                    ++x1;
                x = x1;
            }
        }
    }

private:
    void row(int y)
    {
        m_row = reinterpret_cast<QRgb*>(m_bits + static_cast<qsizetype>(y) * m_stride);
        if constexpr (MarksPainted)
            m_rowPainted = m_painted.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }

    bool inside(int x) const
    {
        if (x < 0 || x >= m_width || sameRgb(m_row[x], m_boundary))
            return false;
        if constexpr (MarksPainted)
            return !m_rowPainted[x];
        return true;
    }

    void paint(int x)
    {
        m_row[x] = m_fill;
        if constexpr (MarksPainted)
            m_rowPainted[x] = 1;
    }

    void push(int left, int right, int y, int dy) { m_spans.push_back({left, right, y, dy}); }

    uchar* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    QRgb m_boundary;
    QRgb m_fill;
    QRgb* m_row = nullptr;
    std::vector<std::uint8_t> m_painted;
    std::uint8_t* m_rowPainted = nullptr;
    std::vector<Span> m_spans;
};

} // namespace

void floodFill(QImage& image, QPoint seed, QRgb boundary, QRgb fill)
{
    if (!image.rect().contains(seed))
        return;
    Q_ASSERT(image.depth() == 32);
    if (sameRgb(image.pixel(seed), boundary))
        return;
    if (sameRgb(fill, boundary))
        SpanFiller<false>(image, boundary, fill).run(seed);
    else
        SpanFiller<true>(image, boundary, fill).run(seed);
}

} // namespace korvel
