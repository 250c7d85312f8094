#include "platform/PictureDecoding.h"

#include "platform/BoundedDevice.h"
#include "platform/PictureRows.h"
#include "platform/RegularFile.h"
#include "platform/TiffDeflateCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>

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

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Icons and cursors have no magic number, and Qt's icon reader takes nearly
// anything that begins 00 00 01 00 or 00 00 02 00, as an uncompressed TGA
// does. One is a cursor or an icon where its directory makes sense.
bool isIconDirectory(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < 22)
        return false;
    const auto byte = [&](int at) { return static_cast<uchar>(head[at]); };
    const auto le16 = [&](int at) { return qFromLittleEndian<quint16>(head.constData() + at); };
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(head.constData() + at); };
    const int type = le16(2);
    const int count = le16(4);
    if (le16(0) != 0 || (type != 1 && type != 2) || count == 0 || byte(9) != 0)
        return false;
    // Where an icon's first entry gives its planes and bits a pixel, a
    // cursor's gives its hot spot.
    const int width = byte(6) == 0 ? 256 : byte(6);
    const int height = byte(7) == 0 ? 256 : byte(7);
    const bool entryFits = type == 2
        ? le16(10) < width && le16(12) < height
        : le16(10) <= 1 && isOneOf(le16(12), {0, 1, 2, 4, 8, 16, 24, 32});
    const qint64 offset = le32(18);
    return entryFits && le32(14) > 0 && offset >= 6 + 16 * qint64{count} && offset < fileSize;
}

constexpr qint64 TgaHeaderSize = 18;

struct TgaHeader {
    QByteArray bytes;
    QSize size;
    // Past the id field and the colour map.
    qint64 pixelStart = 0;
    // Uncompressed.
    qint64 pixelBytes = 0;
    // Of the one kind Qt's TGA reader reads: uncompressed true colour of 16,
    // 24 or 32 bits a pixel, rows from the left.
    bool readable = false;
};

// A TGA has no magic number either: its header, where the first bytes make
// sense as one and the file holds its id field and colour map.
std::optional<TgaHeader> tgaHeader(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < TgaHeaderSize)
        return std::nullopt;
    const auto byte = [&](int at) { return static_cast<uchar>(head[at]); };
    const auto le16 = [&](int at) { return qFromLittleEndian<quint16>(head.constData() + at); };
    const int mapType = byte(1);
    const int type = byte(2);
    const int mapBits = byte(7);
    const int bits = byte(16);
    const int descriptor = byte(17);
    const bool mapped = type == 1 || type == 9;
    const bool trueColour = type == 2 || type == 10;
    const bool grey = type == 3 || type == 11;
    if (!(mapped || trueColour || grey) || mapType > 1 || (mapped && mapType == 0)
        || !isOneOf(bits,
                    trueColour ? std::initializer_list<int>{15, 16, 24, 32}
                               : std::initializer_list<int>{8, 16})
        || le16(12) == 0 || le16(14) == 0 || (descriptor & 0xC0) != 0 || (descriptor & 0x0F) > 8)
        return std::nullopt;
    if (mapType == 1 && (le16(5) == 0 || !isOneOf(mapBits, {15, 16, 24, 32})))
        return std::nullopt;
    TgaHeader tga;
    tga.bytes = head.left(TgaHeaderSize);
    tga.size = QSize(le16(12), le16(14));
    tga.pixelStart
        = TgaHeaderSize + byte(0) + (mapType == 1 ? qint64{le16(5)} * ((mapBits + 7) / 8) : 0);
    tga.pixelBytes = qint64{tga.size.width()} * tga.size.height() * ((bits + 7) / 8);
    tga.readable = type == 2 && bits != 15 && (descriptor & 0x10) == 0;
    if (fileSize < tga.pixelStart)
        return std::nullopt;
    return tga;
}

// A readable TGA as the one file Qt's TGA reader reads right: that reader
// takes none without the footer of a version 2 file, which many writers leave
// out, and skips an id field or a colour map twice. Its header without
// either, its pixels, those cut off white, and a footer.
class TgaView : public QIODevice {
public:
    TgaView(QIODevice& file, const TgaHeader& tga)
        : m_file(file)
        , m_header(tga.bytes)
        , m_pixelStart(tga.pixelStart)
        , m_pixelBytes(tga.pixelBytes)
    {
        m_header[0] = 0;
        m_header[1] = 0;
        m_header.replace(3, 5, QByteArray(5, '\0'));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return TgaHeaderSize + m_pixelBytes + FooterSize; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 start = pos();
        const qint64 end = std::min(size(), start + maxSize);
        const qint64 pixelsEnd = TgaHeaderSize + m_pixelBytes;
        for (qint64 at = start; at < end;) {
            char* out = data + (at - start);
            if (at < TgaHeaderSize) {
                const qint64 n = std::min(end, TgaHeaderSize) - at;
                std::memcpy(out, m_header.constData() + at, static_cast<std::size_t>(n));
                at += n;
            } else if (at < pixelsEnd) {
                const qint64 n = std::min(end, pixelsEnd) - at;
                const qint64 got = readPixels(out, m_pixelStart + (at - TgaHeaderSize), n);
                std::memset(out + got, 0xFF, static_cast<std::size_t>(n - got));
                at += n;
            } else {
                std::memcpy(out, Footer + (at - pixelsEnd), static_cast<std::size_t>(end - at));
                at = end;
            }
        }
        return std::max<qint64>(0, end - start);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // As much of n bytes from `from` on as the file holds. The TGA reader
    // reads a byte at a time: the file is read a chunk at a time, and not
    // again past where it ended.
    qint64 readPixels(char* out, qint64 from, qint64 n)
    {
        qint64 done = 0;
        while (done < n) {
            const qint64 at = from + done;
            if (at < m_chunkStart || at >= m_chunkStart + m_chunk.size()) {
                if (at >= m_fileEnd || (m_file.pos() != at && !m_file.seek(at)))
                    break;
                m_chunk.resize(ChunkBytes);
                const qint64 got = std::max<qint64>(0, m_file.read(m_chunk.data(), ChunkBytes));
                m_chunk.resize(got);
                m_chunkStart = at;
                if (got < ChunkBytes)
                    m_fileEnd = at + got;
                if (got == 0)
                    break;
            }
            const qint64 n1 = std::min(n - done, m_chunkStart + m_chunk.size() - at);
            std::memcpy(out + done, m_chunk.constData() + (at - m_chunkStart),
                        static_cast<std::size_t>(n1));
            done += n1;
        }
        return done;
    }

    // No extension area, no developer area, the signature.
    static constexpr char Footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    static constexpr qint64 FooterSize = sizeof(Footer);
    static constexpr qint64 ChunkBytes = qint64{64} << 10;

    QIODevice& m_file;
    QByteArray m_header;
    qint64 m_pixelStart;
    qint64 m_pixelBytes;
    QByteArray m_chunk;
    qint64 m_chunkStart = 0;
    qint64 m_fileEnd = std::numeric_limits<qint64>::max();
};

// Where Qt's content check names the icon reader, its own TGA check or none,
// the header may tell a TGA.
std::optional<TgaHeader> tgaRatherThan(const QByteArray& named, QIODevice& device)
{
    const bool icon = named == "ico" || named == "cur";
    if (!icon && named != "tga" && !named.isEmpty())
        return std::nullopt;
    // A reader that has looked may have left the device past the header.
    const qint64 at = device.pos();
    device.seek(0);
    const QByteArray head = device.peek(22);
    device.seek(at);
    if (icon && isIconDirectory(head, device.size()))
        return std::nullopt;
    return tgaHeader(head, device.size());
}

// Content first, so that a JPEG offered as a PNG, or named like one, is read
// as what it is; the type or the name only where the content names no reader.
// A TGA is read through a view kept in `view`, which outlives the reader; one
// that Qt cannot read is refused here.
std::optional<DecodedPicture> chooseReader(QImageReader& reader, QIODevice& device,
                                           const QByteArray& fallback,
                                           std::unique_ptr<QIODevice>& view)
{
    reader.setDevice(&device);
    reader.setDecideFormatFromContent(true);
    const bool named = reader.canRead();
    if (const std::optional<TgaHeader> tga
        = tgaRatherThan(named ? reader.format() : QByteArray(), device)) {
        if (!tga->readable)
            return failed(QCoreApplication::translate("QImageReader", "Unsupported image format"));
        // Qt's TGA reader refuses pictures past 8192 x 8192 as unreadable; they
        // are past the limit.
        if (imageBytes(tga->size, QImage::Format_ARGB32) + conversionBytes(tga->size.width())
            > LimitBytes)
            return tooLarge(tga->size);
        view = std::make_unique<TgaView>(device, *tga);
        reader.setDevice(view.get());
        reader.setFormat("tga");
        // The view begins like a cursor: no other reader is to try it.
        reader.setDecideFormatFromContent(false);
        reader.setAutoDetectImageFormat(false);
        return std::nullopt;
    }
    if (named || fallback.isEmpty())
        return std::nullopt;
    device.seek(0);
    reader.setDevice(&device);
    reader.setFormat(fallback);
    reader.setDecideFormatFromContent(false);
    return std::nullopt;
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
    std::unique_ptr<QIODevice> view;
    QImageReader reader;
    if (std::optional<DecodedPicture> refused = chooseReader(reader, device, fallback, view))
        return std::move(*refused);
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
