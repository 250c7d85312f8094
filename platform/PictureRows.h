#pragma once

#include "base/RgbaImage.h"

#include <QImage>

namespace korvel {

// Stands in for the toolkit's pixel access to a decoded picture: its rows as
// RGBA or BGRA, read in place where the decoder gave either (as most do), else
// converted a strip at a time, so that no whole converted copy is made.
class PictureRows : public RgbaRows {
public:
    // A strip holds as many rows as fit in this, and at least one.
    static constexpr qsizetype StripBytes = qsizetype{1} << 20;

    explicit PictureRows(const QImage& image);

    std::int32_t width() const override { return m_image.width(); }
    std::int32_t height() const override { return m_image.height(); }
    Order order() const override { return m_order; }
    const std::uint8_t* row(std::int32_t y) override;

private:
    const QImage& m_image;
    Order m_order = Order::Rgba;
    bool m_inPlace = false;
    int m_stripRows;
    int m_stripTop = -1;
    QImage m_strip;
};

} // namespace korvel
