#include "raster/Bitmap.h"

#include <sys/mman.h>

#include <limits>

namespace korvel {

namespace {

// Every row starts on a cache line, as the canvas's row buffers do, so that
// copying a row moves whole lines.
constexpr qsizetype Line = 64;

// A mapping smaller than this is kept for the sizes that follow: a fresh one
// costs a page fault for every 4 KB written, which on a picture of a few
// megabytes is most of a repaint. Larger ones go back whole as soon as a size
// no longer needs them.
constexpr std::size_t KeptBytes = std::size_t{8} << 20;

qsizetype strideOf(int width)
{
    return (qsizetype{width} * 4 + Line - 1) / Line * Line;
}

void releaseHold(void* hold)
{
    delete static_cast<std::shared_ptr<void>*>(hold);
}

} // namespace

// Pages of their own, given back whole when no image holds them: bitmaps of
// megabytes come and go with size changes, and from the heap they would leave
// it ever more fragmented.
struct Bitmap::Pages {
    void* start = nullptr;
    std::size_t size = 0;
    ~Pages() { munmap(start, size); }
};

Bitmap::Bitmap(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

Bitmap::~Bitmap() = default;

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
    // Let go of the old pixels first, so that their pages can be taken again.
    m_image = QImage();
    m_image = alignedImage();
    // Held back, so that a repaint that covers the whole bitmap writes its
    // pixels once.
    m_canvas.fillAll(0xFFFFFFFF);
    m_changed();
}

// A size that cannot be allocated gives a null image, on which drawing does
// nothing. The pages are reused only where no copy of the image made before
// still reads them.
QImage Bitmap::alignedImage()
{
    if (m_width <= 0 || m_height <= 0
        || m_width > (std::numeric_limits<qsizetype>::max() / 4 - Line) / m_height)
        return {};
    const qsizetype stride = strideOf(m_width);
    const auto size = static_cast<std::size_t>(stride * m_height);
    const bool reusable = m_pages && m_pages.use_count() == 1 && size <= m_pages->size
        && m_pages->size <= KeptBytes;
    if (!reusable) {
        m_pages.reset();
        void* start
            = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED)
            return {};
        m_pages = std::make_shared<Pages>();
        m_pages->start = start;
        m_pages->size = size;
    }
    return QImage(static_cast<uchar*>(m_pages->start), m_width, m_height, stride,
                  QImage::Format_RGB32, releaseHold, new std::shared_ptr<void>(m_pages));
}

} // namespace korvel
