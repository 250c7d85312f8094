#include "platform/Bitmap.h"

#include <sys/mman.h>

#include <limits>

namespace korvel {

namespace {

// Pages of their own, given back whole when the image goes: bitmaps of
// megabytes come and go with every size change and preview switch, and from
// the heap they would leave it ever more fragmented. Every row starts on a
// cache line, as the canvas's row buffers do, so that copying a row moves
// whole lines. A size that cannot be allocated gives a null image, on which
// drawing does nothing.
struct Pages {
    void* start;
    std::size_t size;
};

void unmapPages(void* pages)
{
    const auto* p = static_cast<Pages*>(pages);
    munmap(p->start, p->size);
    delete p;
}

QImage alignedImage(int width, int height)
{
    constexpr qsizetype Line = 64;
    if (width <= 0 || height <= 0
        || width > (std::numeric_limits<qsizetype>::max() / 4 - Line) / height)
        return {};
    const qsizetype stride = (qsizetype{width} * 4 + Line - 1) / Line * Line;
    const auto size = static_cast<std::size_t>(stride * height);
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return {};
    return QImage(static_cast<uchar*>(start), width, height, stride, QImage::Format_RGB32,
                  unmapPages, new Pages{start, size});
}

} // namespace

Bitmap::Bitmap(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

void Bitmap::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    remake();
}

void Bitmap::setHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    remake();
}

const QImage& Bitmap::image()
{
    m_canvas.flush();
    return m_image;
}

void Bitmap::remake()
{
    // What is still held back belongs to the pixels being replaced.
    m_canvas.discard();
    m_image = alignedImage(m_width, m_height);
    if (!m_image.isNull())
        m_image.fill(0xFFFFFFFF);
    m_changed();
}

} // namespace korvel
