#pragma once

#include "raster/Canvas.h"

#include <QImage>

#include <functional>
#include <memory>

namespace korvel {

// Stands in for the toolkit's bitmap: a picture whose width and height are set
// one at a time; a new value remakes it at the new size, white.
class Bitmap {
public:
    explicit Bitmap(std::function<void()> changed);
    ~Bitmap();
    // The canvas draws into this bitmap's own image.
    Q_DISABLE_COPY_MOVE(Bitmap)

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int width);
    void setHeight(int height);

    Canvas& canvas() { return m_canvas; }
    // The pixels with everything drawn so far.
    const QImage& image();

private:
    struct Pages;

    void remake();
    QImage alignedImage();

    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<Pages> m_pages;
    QImage m_image;
    Canvas m_canvas{m_image};
    std::function<void()> m_changed;
};

} // namespace korvel
