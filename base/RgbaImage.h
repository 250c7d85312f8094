#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

// A decoded picture as the model reads it: a row at a time from the top, each
// row four bytes per pixel (R, G, B, A, or B, G, R, A where the source keeps
// its pixels so) with no padding, alpha straight rather than premultiplied.
// Read this way, a picture decoded in any format is never copied whole, and
// one decoded in either order is read where it lies.
class RgbaRows {
public:
    enum class Order { Rgba, Bgra };

    virtual ~RgbaRows() = default;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    virtual Order order() const { return Order::Rgba; }
    // Row y, 0 <= y < height(), asked for top to bottom; valid until the next call.
    virtual const std::uint8_t* row(std::int32_t y) = 0;
};

// A decoded picture whole, in the row layout above.
struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;
};

// The rows of an RgbaImage whose buffer holds exactly its pixels; one that
// does not, or has no pixels, reads as 0 x 0.
class RgbaImageRows : public RgbaRows {
public:
    explicit RgbaImageRows(const RgbaImage& image)
        : m_image(image)
        , m_valid(image.width > 0 && image.height > 0 && image.bytes.size() % 4 == 0
                  && image.bytes.size() / 4
                      == static_cast<std::uint64_t>(image.width)
                          * static_cast<std::uint64_t>(image.height))
    {
    }
    std::int32_t width() const override { return m_valid ? m_image.width : 0; }
    std::int32_t height() const override { return m_valid ? m_image.height : 0; }
    const std::uint8_t* row(std::int32_t y) override
    {
        return m_image.bytes.data()
            + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_image.width) * 4;
    }

private:
    const RgbaImage& m_image;
    bool m_valid;
};

} // namespace korvel
