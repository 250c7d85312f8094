#include "platform/PictureDecoding.h"

#include "platform/BoundedDevice.h"
#include "platform/PictureRows.h"
#include "platform/RegularFile.h"
#include "platform/TiffDeflateCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

#include <malloc.h>

namespace korvel {

namespace {

constexpr qint64 LimitBytes = qint64{ImageAllocationLimitMB} << 20;

// What a reader may read of a file before the size its header gives has been
// checked, where it holds all it reads of the header in memory (XPM's strings)
// or reads on for as long as a header seems to go on (a PNM comment, an XBM's
// search for its first byte). No real picture comes near them.
constexpr qint64 PnmHeaderBytes = qint64{64} << 10;
// The header and the colour table: 15 characters a colour at most, 16 MiB is
// room for a million colours.
constexpr qint64 XpmHeaderBytes = qint64{16} << 20;
// Its reader reads the whole picture to tell whether it is one, before its size
// can be checked: 16 MiB of hex is a picture of 4700 x 4700.
constexpr qint64 XbmBytes = qint64{16} << 20;
// An XPM row is a quoted string of at most 15 characters a pixel, with what
// lies between strings.
constexpr qint64 XpmPixelChars = 15;
constexpr qint64 XpmRowSlack = 256;

// The first image type offered that the image reader knows, in the order offered.
QString readableImageFormat(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats())
        if (readable.contains(format.toLatin1()))
            return format;
    return {};
}

QStringList localFiles(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        paths << url.toLocalFile();
        if (paths.size() == MaxOfferedFiles)
            break;
    }
    return paths;
}

QString fileNameOf(const QString& path)
{
    return path.section(u'/', -1);
}

DecodedPicture failed(QString reason)
{
    return {{}, {}, asSentence(std::move(reason))};
}

DecodedPicture tooLarge(QSize size)
{
    return failed(QStringLiteral("画像が大きすぎます（%1×%2 ピクセル）。")
                      .arg(size.width())
                      .arg(size.height()));
}

DecodedPicture outOfMemory()
{
    return failed(noMemoryReason());
}

bool isIndexed(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Indexed8;
}

qint64 imageBytes(QSize size, QImage::Format format)
{
    const int bits
        = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // QImage pads each row to 32 bits.
    const qint64 rowBytes = ((qint64{size.width()} * bits + 31) >> 5) << 2;
    return rowBytes * size.height();
}

// Content first, so that a JPEG offered as a PNG, or named like one, is read
// as what it is; the type or the name only where the content names no reader.
void chooseReader(QImageReader& reader, QIODevice& device, const QByteArray& fallback)
{
    reader.setDevice(&device);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() || fallback.isEmpty())
        return;
    device.seek(0);
    reader.setDevice(&device);
    reader.setFormat(fallback);
    reader.setDecideFormatFromContent(false);
}

// By what the content starts with, or else the format the type or the name gives.
qint64 headerLimit(QIODevice& device, const QByteArray& fallback)
{
    const QByteArray start = device.peek(4096);
    if (start.startsWith("/* XPM") || fallback == "xpm")
        return XpmHeaderBytes;
    if ((start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6')
        || fallback == "ppm" || fallback == "pgm" || fallback == "pbm" || fallback == "pnm")
        return PnmHeaderBytes;
    if (start.startsWith("#define") || start.contains("\n#define") || fallback == "xbm")
        return XbmBytes;
    return LimitBytes;
}

// Once the size is checked: what the rest of the file may take to describe
// the pixels.
qint64 pictureDataLimit(const QByteArray& format, QSize size, qint64 headerLimit)
{
    if (format == "xpm")
        return std::min(LimitBytes,
                        XpmHeaderBytes
                            + qint64{size.height()} * (XpmPixelChars * size.width() + XpmRowSlack));
    if (format == "xbm")
        return headerLimit;
    return LimitBytes;
}

DecodedPicture decode(BoundedDevice& device, const QByteArray& fallback)
{
    QImageReader reader;
    chooseReader(reader, device, fallback);
    if (!reader.canRead())
        return failed(reader.errorString());
    // A photo comes in the way up that viewers show it.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    QImage image;
    if (size.isValid() && !size.isEmpty()) {
        // Turning a photo the way up is done on a copy.
        const int copies = reader.transformation() == QImageIOHandler::TransformationNone ? 1 : 2;
        if (copies * imageBytes(size, format) + conversionBytes(size.width()) > LimitBytes)
            return tooLarge(size);
        device.setLimit(pictureDataLimit(reader.format(), size, device.limit()));
        // The decoders fill a picture of their own size and format in place,
        // where a truncated file would leave rows of whatever the memory held.
        if (format != QImage::Format_Invalid) {
            image = QImage(size, format);
            if (image.isNull())
                return outOfMemory();
            if (isIndexed(format))
                image.fill(0u);
            else
                image.fill(Qt::white);
        }
    }
    // The pre-fill cannot reach the buffers Qt's TIFF reader decodes tiles
    // into, which a damaged Deflate tile leaves partly unwritten.
    if (!tiffDeflateChunksWhole(device, LimitBytes))
        return failed(QCoreApplication::translate("QImageReader", "Unable to read image data"));
    if (!reader.read(&image))
        return failed(reader.errorString());
    // Where the header gave no size, the picture is checked once it is there.
    if (image.sizeInBytes() + conversionBytes(image.width()) > LimitBytes)
        return tooLarge(image.size());
    return {std::move(image), {}, {}};
}

DecodedPicture decodeBounded(QIODevice& source, const QByteArray& fallback,
                             const std::atomic<bool>& cancelled)
{
    BoundedDevice device(source, LimitBytes, cancelled);
    device.setLimit(headerLimit(device, fallback));
    DecodedPicture picture = decode(device, fallback);
    // The allocator keeps what a failed reader freed for this thread's next
    // allocations, which may be long in coming: it goes back to the system.
    if (picture.image.isNull())
        malloc_trim(0);
    return picture;
}

DecodedPicture decodeData(const PictureOffer& offer, const std::atomic<bool>& cancelled)
{
    QByteArray bytes = offer.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeBounded(buffer,
                         QImageReader::imageFormatsForMimeType(offer.mimeType.toLatin1()).value(0),
                         cancelled);
}

DecodedPicture decodeImage(const QImage& image)
{
    if (image.isNull())
        return failed(QCoreApplication::translate("QImageReader", "Unable to read image data"));
    if (image.sizeInBytes() + conversionBytes(image.width()) > LimitBytes)
        return tooLarge(image.size());
    return {image, {}, {}};
}

// The first file that decodes; where none does, the first one's failure.
DecodedPicture decodeFiles(const QStringList& paths, const std::atomic<bool>& cancelled)
{
    DecodedPicture first;
    for (const QString& path : paths) {
        if (cancelled)
            break;
        RegularFile file(path);
        DecodedPicture picture;
        if (!file.isOpen())
            picture = failed(file.reason());
        else if (file.size() > LimitBytes)
            picture = failed(QStringLiteral("ファイルが大きすぎます（%1 MiB）。")
                                 .arg((file.size() + (qint64{1} << 20) - 1) >> 20));
        else
            picture = decodeBounded(file.device(), QFileInfo(path).suffix().toLower().toLatin1(),
                                    cancelled);
        picture.fileName = fileNameOf(path);
        if (!picture.image.isNull())
            return picture;
        if (first.fileName.isEmpty())
            first = std::move(picture);
    }
    return first;
}

} // namespace

bool offersPicture(const QMimeData* data)
{
    if (!data)
        return false;
    if (!readableImageFormat(*data).isEmpty() || data->hasImage())
        return true;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

PictureOffer takePictureOffer(const QMimeData* data, PictureOrigin origin)
{
    // Qt keeps one limit for every reader. Set here, on the window's thread,
    // before each decoding, so that nothing else can have raised it and no
    // other reader reads it while it changes.
    QImageReader::setAllocationLimit(ImageAllocationLimitMB);
    PictureOffer offer;
    offer.origin = origin;
    if (!data)
        return offer;
    if (const QString format = readableImageFormat(*data); !format.isEmpty()) {
        offer.kind = PictureOffer::ImageData;
        offer.mimeType = format;
        offer.bytes = data->data(format);
    } else if (data->hasImage()) {
        offer.kind = PictureOffer::Image;
        offer.image = qvariant_cast<QImage>(data->imageData());
    } else if (QStringList paths = localFiles(*data); !paths.isEmpty()) {
        offer.kind = PictureOffer::Files;
        offer.paths = std::move(paths);
    } else if (offersText(data)) {
        offer.kind = PictureOffer::Text;
        offer.text = data->text();
    }
    return offer;
}

// Qt gives URLs as text too; URLs that name no local file are not looked at.
bool offersText(const QMimeData* data)
{
    return data != nullptr && data->hasText() && !data->hasUrls();
}

std::optional<QString> readFileText(const QString& path)
{
    constexpr qint64 MaxTextBytes = qint64{1} << 20;
    RegularFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    const QByteArray bytes = file.device().read(MaxTextBytes);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16).decode(bytes);
    // Stateful, the decoder keeps a sequence the limit cut for more input that
    // never comes: it is dropped, not counted as an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QStringDecoder("CP932").decode(bytes);
}

DecodedPicture decodePicture(const PictureOffer& offer)
{
    static const std::atomic<bool> never{false};
    return decodePicture(offer, never);
}

DecodedPicture decodePicture(const PictureOffer& offer, const std::atomic<bool>& cancelled)
{
    switch (offer.kind) {
    case PictureOffer::ImageData:
        return decodeData(offer, cancelled);
    case PictureOffer::Image:
        return decodeImage(offer.image);
    case PictureOffer::Files:
        return decodeFiles(offer.paths, cancelled);
    case PictureOffer::Text:
    case PictureOffer::Nothing:
        break;
    }
    return {};
}

QString noMemoryReason()
{
    return QStringLiteral("画像を読み込むためのメモリーが足りません。");
}

qint64 conversionBytes(int width)
{
    // Strips of RGBA rows, converted and handed on, and the cells' sums.
    return 2 * std::max<qint64>(PictureRows::StripBytes, qint64{4} * width) + (qint64{1} << 20);
}

QString asSentence(QString reason)
{
    reason = reason.trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    if (!reason.endsWith(u'。'))
        reason += u'。';
    return reason;
}

} // namespace korvel
