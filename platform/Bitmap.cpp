#include "platform/Bitmap.h"

namespace korvel {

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
    // Rectangles still held back belong to the pixels being replaced.
    m_canvas.flush();
    // A size that cannot be allocated leaves a null image, on which drawing does nothing.
    m_image = QImage(m_width, m_height, QImage::Format_RGB32);
    if (!m_image.isNull())
        m_image.fill(0xFFFFFFFF);
    m_changed();
}

} // namespace korvel
