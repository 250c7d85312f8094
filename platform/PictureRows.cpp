#include "platform/PictureRows.h"

#include <algorithm>
#include <new>

namespace korvel {

PictureRows::PictureRows(const QImage& image)
    : m_image(image)
    , m_stripRows(static_cast<int>(
          std::clamp<qsizetype>(StripBytes / std::max<qsizetype>(qsizetype{4} * image.width(), 1),
                                1, std::max(image.height(), 1))))
{
    switch (image.format()) {
    case QImage::Format_RGBA8888:
        m_inPlace = true;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xAARRGGBB words, and RGB32's alpha byte is always 0xFF.
        m_inPlace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
        m_order = m_inPlace ? Order::Bgra : Order::Rgba;
        break;
    default:
        break;
    }
}

const std::uint8_t* PictureRows::row(std::int32_t y)
{
    if (m_inPlace)
        return m_image.constScanLine(y);
    if (m_stripTop < 0 || y < m_stripTop || y >= m_stripTop + m_stripRows) {
        m_stripTop = y;
        const int rows = std::min(m_stripRows, m_image.height() - y);
        // The strip's rows stay where the decoder put them; only the converted
        // copy is new.
        QImage rowsInPlace(m_image.constScanLine(y), m_image.width(), rows, m_image.bytesPerLine(),
                           m_image.format());
        rowsInPlace.setColorTable(m_image.colorTable());
        m_strip = rowsInPlace.convertToFormat(QImage::Format_RGBA8888);
        // Caught where the job that reads the rows began, off Qt's frames.
        if (m_strip.isNull())
            throw std::bad_alloc();
    }
    return m_strip.constScanLine(y - m_stripTop);
}

} // namespace korvel
