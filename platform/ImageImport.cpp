#include "platform/ImageImport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace korvel {

namespace {

constexpr std::uint64_t LimitBytes = std::uint64_t{ImageAllocationLimitMB} << 20;

bool fitsLimit(QSize size)
{
    return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) * 4
        <= LimitBytes;
}

ImportedImage failed(QString fileName, QString reason)
{
    return {ImportedImage::Failed, {}, std::move(fileName), std::move(reason)};
}

// Worded like the image reader's own reasons, which are what the other
// failures show.
ImportedImage tooLarge(QString fileName, QSize size)
{
    return failed(
        std::move(fileName),
        QStringLiteral("The image of %1 x %2 pixels exceeds the allocation limit of %3 megabytes")
            .arg(size.width())
            .arg(size.height())
            .arg(ImageAllocationLimitMB));
}

ImportedImage decoded(QImage image, QString fileName)
{
    if (!fitsLimit(image.size()))
        return tooLarge(std::move(fileName), image.size());
    image = std::move(image).convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return failed(std::move(fileName),
                      QCoreApplication::translate("QImageReader", "Unable to read image data"));
    ImportedImage result{
        ImportedImage::Decoded, {image.width(), image.height(), {}}, std::move(fileName), {}};
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    result.image.bytes.resize(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(result.image.bytes.data() + rowBytes * static_cast<std::size_t>(y),
                    image.constScanLine(y), rowBytes);
    return result;
}

ImportedImage decode(QImageReader& reader, QString fileName)
{
    // Qt keeps one limit for every reader; the picture's own reader sets it each
    // time, so that nothing else can have raised it.
    QImageReader::setAllocationLimit(ImageAllocationLimitMB);
    // A photo comes in the way up that viewers show it.
    reader.setAutoTransform(true);
    // Qt's limit counts the decoder's own format, which can be one byte a pixel
    // or less; the copy takes four.
    const QSize size = reader.size();
    if (size.isValid() && !fitsLimit(size))
        return tooLarge(std::move(fileName), size);
    QImage image;
    if (!reader.read(&image))
        return failed(std::move(fileName), reader.errorString());
    return decoded(std::move(image), std::move(fileName));
}

// The first image format offered that the image reader knows, in the order offered.
QString readableImageFormat(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats())
        if (readable.contains(format.toLatin1()))
            return format;
    return {};
}

QString firstImageFile(const QMimeData& data)
{
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QImageReader(path).canRead())
            return path;
    }
    return {};
}

} // namespace

bool carriesImage(const QMimeData* data)
{
    return data
        && (!readableImageFormat(*data).isEmpty() || data->hasImage()
            || !firstImageFile(*data).isEmpty());
}

namespace {

ImportedImage importFrom(const QMimeData* data)
{
    if (!data)
        return {};
    if (const QString format = readableImageFormat(*data); !format.isEmpty()) {
        QByteArray bytes = data->data(format);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer,
                            QImageReader::imageFormatsForMimeType(format.toLatin1()).value(0));
        return decode(reader, {});
    }
    // Image data given within the program, already decoded.
    if (data->hasImage())
        return decoded(qvariant_cast<QImage>(data->imageData()), {});
    if (const QString path = firstImageFile(*data); !path.isEmpty()) {
        QImageReader reader(path);
        return decode(reader, path);
    }
    return {};
}

} // namespace

// Called from within Qt's event delivery (a drop), where nothing may unwind.
ImportedImage importImage(const QMimeData* data)
{
    try {
        return importFrom(data);
    } catch (const std::bad_alloc&) {
        return failed({}, QStringLiteral("There is not enough memory to hold the image"));
    }
}

} // namespace korvel
