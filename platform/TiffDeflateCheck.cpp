#include "platform/TiffDeflateCheck.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// libtiff, built with libdeflate as Debian builds it, decodes a whole Deflate
// strip or tile in one call and takes "no room left in the output" as success,
// for the sake of files whose last strip holds more rows than the picture. But
// libdeflate stops before the match or stored block that does not fit and
// writes none of it, so a damaged stream that claims more than its tile leaves
// the end of the tile, or all of it, unwritten. Qt's TIFF reader decodes tiles
// into a buffer of its own from malloc and copies them into the picture (and
// libtiff's RGBA reading does the same with its own buffers), so those bytes
// are whatever the heap held: the picture's white pre-fill never sees them,
// and the cells would change from run to run. Such a file is refused: every
// Deflate strip and tile must inflate to exactly its own pixels, checked here
// with zlib before Qt's reader starts.

namespace korvel {

namespace {

constexpr std::uint16_t TagImageWidth = 256;
constexpr std::uint16_t TagImageLength = 257;
constexpr std::uint16_t TagBitsPerSample = 258;
constexpr std::uint16_t TagCompression = 259;
constexpr std::uint16_t TagPhotometric = 262;
constexpr std::uint16_t TagStripOffsets = 273;
constexpr std::uint16_t TagSamplesPerPixel = 277;
constexpr std::uint16_t TagRowsPerStrip = 278;
constexpr std::uint16_t TagStripByteCounts = 279;
constexpr std::uint16_t TagPlanarConfig = 284;
constexpr std::uint16_t TagTileWidth = 322;
constexpr std::uint16_t TagTileLength = 323;
constexpr std::uint16_t TagTileOffsets = 324;
constexpr std::uint16_t TagTileByteCounts = 325;
constexpr std::uint16_t TagYCbCrSubsampling = 530;

constexpr std::uint64_t CompressionAdobeDeflate = 8;
constexpr std::uint64_t CompressionDeflate = 32946;
constexpr std::uint64_t PhotometricYCbCr = 6;
constexpr std::uint64_t PlanarSeparate = 2;

// More strips or tiles than any picture within the allocation limit needs.
constexpr std::uint64_t MaxChunks = std::uint64_t{1} << 22;

class TiffFile {
public:
    explicit TiffFile(QIODevice& device)
        : m_device(device)
        , m_size(device.size())
    {
    }

    // Whether the file starts as a TIFF does, classic or big, in either byte order.
    bool isTiff()
    {
        const std::optional<QByteArray> magic = bytesAt(0, 4);
        return magic
            && (*magic == QByteArray("II*\0", 4) || *magic == QByteArray("II+\0", 4)
                || *magic == QByteArray("MM\0*", 4) || *magic == QByteArray("MM\0+", 4));
    }

    bool readHeader()
    {
        const std::optional<QByteArray> head = bytesAt(0, 8);
        if (!head)
            return false;
        m_bigEndian = head->startsWith("MM");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(head->constData());
        if (number(bytes + 2, 2) == 42) {
            m_big = false;
            m_firstDirectory = number(bytes + 4, 4);
            return true;
        }
        const std::optional<QByteArray> big = bytesAt(0, 16);
        if (!big || number(bytes + 4, 2) != 8)
            return false;
        m_big = true;
        m_firstDirectory = number(reinterpret_cast<const std::uint8_t*>(big->constData()) + 8, 8);
        return true;
    }

    std::uint64_t firstDirectory() const { return m_firstDirectory; }
    bool isBig() const { return m_big; }
    qint64 size() const { return m_size; }

    std::optional<QByteArray> bytesAt(std::uint64_t offset, qint64 count)
    {
        if (offset > std::uint64_t(m_size) || count > m_size - qint64(offset))
            return std::nullopt;
        if (!m_device.seek(qint64(offset)))
            return std::nullopt;
        QByteArray bytes = m_device.read(count);
        if (bytes.size() != count)
            return std::nullopt;
        return bytes;
    }

    std::uint64_t number(const std::uint8_t* at, int width) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= std::uint64_t{at[m_bigEndian ? width - 1 - i : i]} << (8 * i);
        return value;
    }

    QIODevice& device() { return m_device; }

private:
    QIODevice& m_device;
    qint64 m_size;
    bool m_bigEndian = false;
    bool m_big = false;
    std::uint64_t m_firstDirectory = 0;
};

int typeWidth(std::uint64_t type)
{
    switch (type) {
    case 1: // BYTE
        return 1;
    case 3: // SHORT
        return 2;
    case 4: // LONG
    case 13: // IFD
        return 4;
    case 16: // LONG8
    case 18: // IFD8
        return 8;
    default:
        return 0;
    }
}

struct Field {
    std::uint64_t type = 0;
    std::uint64_t count = 0;
    // The value's bytes where they fit in the entry, else its offset.
    std::array<std::uint8_t, 8> inlineBytes{};
    std::uint64_t offset = 0;
    bool inlined = false;
};

class Directory {
public:
    bool read(TiffFile& file)
    {
        const int countWidth = file.isBig() ? 8 : 2;
        const int entryWidth = file.isBig() ? 20 : 12;
        const int valueWidth = file.isBig() ? 8 : 4;
        const std::optional<QByteArray> countBytes
            = file.bytesAt(file.firstDirectory(), countWidth);
        if (!countBytes)
            return false;
        const std::uint64_t count = file.number(
            reinterpret_cast<const std::uint8_t*>(countBytes->constData()), countWidth);
        if (count == 0 || count > 4096)
            return false;
        const std::optional<QByteArray> entries
            = file.bytesAt(file.firstDirectory() + countWidth, qint64(count) * entryWidth);
        if (!entries)
            return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto* entry
                = reinterpret_cast<const std::uint8_t*>(entries->constData()) + i * entryWidth;
            Field field;
            const std::uint64_t tag = file.number(entry, 2);
            field.type = file.number(entry + 2, 2);
            field.count = file.number(entry + 4, valueWidth);
            const int width = typeWidth(field.type);
            if (width == 0)
                continue;
            const std::uint8_t* value = entry + 4 + valueWidth;
            field.inlined = field.count <= std::uint64_t(valueWidth / width);
            if (field.inlined)
                std::copy(value, value + valueWidth, field.inlineBytes.begin());
            else
                field.offset = file.number(value, valueWidth);
            // The first of a repeated tag counts, as for libtiff.
            m_fields.insert({tag, field});
        }
        return true;
    }

    bool has(std::uint16_t tag) const { return m_fields.contains(tag); }

    // The first few values of a tag, or its whole array.
    std::optional<std::vector<std::uint64_t>> values(TiffFile& file, std::uint16_t tag,
                                                     std::uint64_t most)
    {
        const auto found = m_fields.find(tag);
        if (found == m_fields.end())
            return std::nullopt;
        const Field& field = found->second;
        const int width = typeWidth(field.type);
        const std::uint64_t count = std::min(field.count, most);
        std::vector<std::uint64_t> result;
        result.reserve(count);
        if (field.inlined) {
            for (std::uint64_t i = 0; i < count; ++i)
                result.push_back(file.number(field.inlineBytes.data() + i * width, width));
            return result;
        }
        const std::optional<QByteArray> bytes = file.bytesAt(field.offset, qint64(count) * width);
        if (!bytes)
            return std::nullopt;
        const auto* at = reinterpret_cast<const std::uint8_t*>(bytes->constData());
        for (std::uint64_t i = 0; i < count; ++i)
            result.push_back(file.number(at + i * width, width));
        return result;
    }

    std::optional<std::uint64_t> value(TiffFile& file, std::uint16_t tag, std::uint64_t otherwise)
    {
        if (!has(tag))
            return otherwise;
        const std::optional<std::vector<std::uint64_t>> found = values(file, tag, 1);
        if (!found || found->empty())
            return std::nullopt;
        return found->front();
    }

private:
    std::map<std::uint64_t, Field> m_fields;
};

// Whether the stream at offset, of at most inputBytes, inflates to exactly
// outputBytes and ends there.
bool inflatesToExactly(TiffFile& file, std::uint64_t offset, std::uint64_t inputBytes,
                       std::uint64_t outputBytes)
{
    if (offset >= std::uint64_t(file.size()))
        return false;
    inputBytes = std::min(inputBytes, std::uint64_t(file.size()) - offset);
    if (!file.device().seek(qint64(offset)))
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<Bytef> in(std::size_t{64} << 10);
    std::vector<Bytef> out(std::size_t{64} << 10);
    std::uint64_t produced = 0;
    int state = Z_OK;
    while (state == Z_OK) {
        if (stream.avail_in == 0) {
            if (inputBytes == 0)
                break;
            const qint64 got
                = file.device().read(reinterpret_cast<char*>(in.data()),
                                     qint64(std::min<std::uint64_t>(in.size(), inputBytes)));
            if (got <= 0)
                break;
            inputBytes -= std::uint64_t(got);
            stream.next_in = in.data();
            stream.avail_in = uInt(got);
        }
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        state = inflate(&stream, Z_NO_FLUSH);
        produced += out.size() - stream.avail_out;
        if (produced > outputBytes)
            break;
    }
    inflateEnd(&stream);
    return state == Z_STREAM_END && produced == outputBytes;
}

bool check(TiffFile& file, qint64 maxChunkBytes)
{
    if (!file.isTiff())
        return true;
    if (!file.readHeader())
        return false;
    Directory directory;
    if (!directory.read(file))
        return false;
    const std::optional<std::uint64_t> compression = directory.value(file, TagCompression, 1);
    if (!compression)
        return false;
    if (*compression != CompressionAdobeDeflate && *compression != CompressionDeflate)
        return true;

    const std::optional<std::uint64_t> width = directory.value(file, TagImageWidth, 0);
    const std::optional<std::uint64_t> height = directory.value(file, TagImageLength, 0);
    const std::optional<std::uint64_t> bits = directory.value(file, TagBitsPerSample, 1);
    const std::optional<std::uint64_t> samples = directory.value(file, TagSamplesPerPixel, 1);
    const std::optional<std::uint64_t> planar = directory.value(file, TagPlanarConfig, 1);
    const std::optional<std::uint64_t> photometric = directory.value(file, TagPhotometric, 0);
    if (!width || !height || !bits || !samples || !planar || !photometric || *width == 0
        || *height == 0 || *width > 0xFFFFFFFFu || *height > 0xFFFFFFFFu || *bits == 0 || *bits > 64
        || *samples == 0)
        return false;
    const bool separate = *planar == PlanarSeparate;
    const std::uint64_t planes = separate ? *samples : 1;

    std::uint64_t subH = 1;
    std::uint64_t subV = 1;
    const bool subsampled = !separate && *photometric == PhotometricYCbCr && *samples == 3;
    if (subsampled) {
        subH = subV = 2;
        if (directory.has(TagYCbCrSubsampling)) {
            const std::optional<std::vector<std::uint64_t>> sub
                = directory.values(file, TagYCbCrSubsampling, 2);
            if (!sub || sub->size() != 2)
                return false;
            subH = (*sub)[0];
            subV = (*sub)[1];
        }
        if ((subH != 1 && subH != 2 && subH != 4) || (subV != 1 && subV != 2 && subV != 4))
            return false;
    }
    // The bytes of pixels that rows of a strip or tile this wide decode to, as
    // libtiff counts them.
    const auto chunkBytes = [&](std::uint64_t across, std::uint64_t rows) {
        if (subsampled) {
            const std::uint64_t blockSamples = subH * subV + 2;
            const std::uint64_t blocksAcross = (across + subH - 1) / subH;
            const std::uint64_t blocksDown = (rows + subV - 1) / subV;
            return (blocksAcross * blockSamples * *bits + 7) / 8 * blocksDown;
        }
        return (across * (separate ? 1 : *samples) * *bits + 7) / 8 * rows;
    };

    const bool tiled = directory.has(TagTileWidth) || directory.has(TagTileOffsets);
    std::uint64_t chunks = 0;
    std::vector<std::uint64_t> sizes;
    if (tiled) {
        const std::optional<std::uint64_t> tileWidth = directory.value(file, TagTileWidth, 0);
        const std::optional<std::uint64_t> tileLength = directory.value(file, TagTileLength, 0);
        if (!tileWidth || !tileLength || *tileWidth == 0 || *tileLength == 0
            || *tileWidth > 0xFFFFFFFFu || *tileLength > 0xFFFFFFFFu)
            return false;
        const std::uint64_t tileBytes = chunkBytes(*tileWidth, *tileLength);
        if (tileBytes > std::uint64_t(maxChunkBytes))
            return false;
        chunks = (*width + *tileWidth - 1) / *tileWidth
            * ((*height + *tileLength - 1) / *tileLength) * planes;
        if (chunks > MaxChunks)
            return false;
        sizes.assign(chunks, tileBytes);
    } else {
        const std::optional<std::uint64_t> rowsPerStrip
            = directory.value(file, TagRowsPerStrip, 0xFFFFFFFFu);
        if (!rowsPerStrip)
            return false;
        const std::uint64_t rows = std::clamp<std::uint64_t>(*rowsPerStrip, 1, *height);
        const std::uint64_t stripsPerPlane = (*height + rows - 1) / rows;
        chunks = stripsPerPlane * planes;
        if (chunks > MaxChunks || chunkBytes(*width, rows) > std::uint64_t(maxChunkBytes))
            return false;
        for (std::uint64_t strip = 0; strip < chunks; ++strip)
            sizes.push_back(
                chunkBytes(*width, std::min(rows, *height - strip % stripsPerPlane * rows)));
    }
    const std::optional<std::vector<std::uint64_t>> offsets
        = directory.values(file, tiled ? TagTileOffsets : TagStripOffsets, chunks);
    if (!offsets || offsets->size() < chunks)
        return false;
    std::optional<std::vector<std::uint64_t>> counts;
    if (directory.has(tiled ? TagTileByteCounts : TagStripByteCounts)) {
        counts = directory.values(file, tiled ? TagTileByteCounts : TagStripByteCounts, chunks);
        if (!counts || counts->size() < chunks)
            return false;
    }
    for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
        const std::uint64_t input = counts ? (*counts)[chunk] : std::uint64_t(file.size());
        if (!inflatesToExactly(file, (*offsets)[chunk], input, sizes[chunk]))
            return false;
    }
    return true;
}

} // namespace

bool tiffDeflateChunksWhole(QIODevice& device, qint64 maxChunkBytes)
{
    // Qt's TIFF reader seeks all over the file: it reads none that cannot seek.
    if (device.isSequential())
        return true;
    const qint64 start = device.pos();
    TiffFile file(device);
    const bool whole = check(file, maxChunkBytes);
    device.seek(start);
    return whole;
}

} // namespace korvel
