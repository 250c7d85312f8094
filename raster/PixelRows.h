#pragma once

#include <QImage>
#include <QRgb>

namespace korvel {

// The rows of a 32-bit image, looked up without a call per row: QImage::bits()
// detaches on every call, so the pixels are taken once per drawing operation.
class PixelRows {
public:
    explicit PixelRows(QImage& image)
        : m_bits(image.bits())
        , m_stride(image.bytesPerLine())
    {
    }

    QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(m_bits + y * m_stride); }

private:
    uchar* m_bits;
    qsizetype m_stride;
};

} // namespace korvel
