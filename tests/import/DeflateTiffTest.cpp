/*
 * Builds small Deflate TIFFs in memory, whole or with the first tile or strip damaged, and checks
 * what importing makes of them. A Layout gives the geometry, pixelsOf and zlibStream turn each
 * chunk into a stream, and tiff wraps the streams in a header and a directory. The bytes then go
 * to a temporary file for importFile or for a child process, or through a buffer to
 * tiffDeflateChunksWhole. patternDark both draws the pixels and gives the expected cells, so the
 * two must keep using the same coordinates.
 */
#include "model/PictureCells.h"
#include "platform/ClipboardPaste.h"
#include "platform/PictureDecoding.h"
#include "platform/PictureRows.h"
#include "platform/TiffDeflateCheck.h"
#include "tests/import/ImportedFile.h"
#include "tests/support/PictureFiles.h"

#include <QBuffer>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using test::Cells;
using test::importFile;
using test::Outcome;
using test::patternDark;

// A little-endian TIFF of 8-bit samples, grey or RGB, its strips or tiles in
// Deflate, written byte by byte: Qt's writer writes neither tiles nor Deflate.
struct Layout {
    // The defaults are the grey picture that damagedTiled works on: 32 x 32 in tiles of 16 x 16
    // makes 2 across and 2 down, 4 tiles of 256 bytes each.
    int width = 32;
    int height = 32;
    int samples = 1;
    bool tiled = true;
    // A tile's size, or a strip's width and rows.
    int chunkWidth = 16;
    int chunkHeight = 16;

    int across() const { return tiled ? (width + chunkWidth - 1) / chunkWidth : 1; }
    // Rounded up, so that a short last strip is counted: 30 rows in strips of 8 make (30 + 7) / 8
    // = 4.
    int down() const { return (height + chunkHeight - 1) / chunkHeight; }
    int chunks() const { return across() * down(); }
    // A tile is whole past the picture's edge; the last strip holds the rows left.
    int rowsOf(int chunk) const
    {
        // With 30 rows in strips of 8, strip 3 starts at row 24 and holds min(8, 30 - 24) = 6
        // rows.
        return tiled ? chunkHeight : std::min(chunkHeight, height - chunk * chunkHeight);
    }
    qsizetype bytesOf(int chunk) const
    {
        return qsizetype{tiled ? chunkWidth : width} * samples * rowsOf(chunk);
    }
};

QByteArray pixelsOf(const Layout& layout, int chunk)
{
    // Chunks run left to right, then down: tile 3 with 2 across starts at x = 3 % 2 * 16 = 16 and
    // y = 3 / 2 * 16 = 16. Strips have one across, so left stays 0.
    const int left = chunk % layout.across() * layout.chunkWidth;
    const int top = chunk / layout.across() * layout.chunkHeight;
    const int wide = layout.tiled ? layout.chunkWidth : layout.width;
    QByteArray pixels;
    // The loops do not stop at the picture's edge: a tile reaching past it is filled out with more
    // of the pattern. One byte is repeated for all samples of a pixel, so RGB comes out black and
    // white too.
    for (int y = top; y < top + layout.rowsOf(chunk); ++y)
        for (int x = left; x < left + wide; ++x)
            pixels.append(layout.samples, patternDark(x, y) ? '\0' : '\xFF');
    return pixels;
}

QByteArray zlibStream(const QByteArray& bytes)
{
    return qCompress(bytes).mid(4); // qCompress puts the size before the stream
}

// The low bytes of the value, lowest first: le(300, 2) is 2C 01. What does not fit in the width is
// dropped, and a width above 4 gives only 4 bytes.
QByteArray le(std::uint32_t value, int width)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes.left(width);
}

QByteArray tiff(const Layout& layout, const std::vector<QByteArray>& streams)
{
    QByteArray data;
    std::vector<std::uint32_t> offsets;
    for (const QByteArray& stream : streams) {
        // Counted from the start of the file, whose header takes the first 8 bytes; taken before
        // the stream is added, so it points at the stream's first byte.
        offsets.push_back(std::uint32_t(8 + data.size()));
        data += stream;
    }
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        QByteArray value;
    };
    const auto shorts = [](std::uint16_t tag, std::vector<std::uint32_t> values) {
        QByteArray bytes;
        for (std::uint32_t value : values)
            bytes += le(value, 2);
        return Entry{tag, 3, std::uint32_t(values.size()), bytes};
    };
    const auto longs = [](std::uint16_t tag, std::vector<std::uint32_t> values) {
        QByteArray bytes;
        for (std::uint32_t value : values)
            bytes += le(value, 4);
        return Entry{tag, 4, std::uint32_t(values.size()), bytes};
    };
    // The real length of each stream, damaged or not, so the directory stays true and only the
    // Deflate data is at fault.
    std::vector<std::uint32_t> counts;
    for (const QByteArray& stream : streams)
        counts.push_back(std::uint32_t(stream.size()));
    const std::uint32_t rgb = layout.samples == 3;
    // A TIFF directory lists its tags in ascending order, which is why the strip and tile tags are
    // pushed in turn between the common ones. A new tag must go in at its place by number.
    std::vector<Entry> entries{
        longs(256, {std::uint32_t(layout.width)}),
        longs(257, {std::uint32_t(layout.height)}),
        shorts(258, std::vector<std::uint32_t>(layout.samples, 8)),
        shorts(259, {8}),
        shorts(262, {rgb ? 2u : 1u}),
    };
    if (!layout.tiled)
        entries.push_back(longs(273, offsets));
    entries.push_back(shorts(277, {std::uint32_t(layout.samples)}));
    if (!layout.tiled) {
        entries.push_back(longs(278, {std::uint32_t(layout.chunkHeight)}));
        entries.push_back(longs(279, counts));
    }
    entries.push_back(shorts(284, {1}));
    if (layout.tiled) {
        entries.push_back(longs(322, {std::uint32_t(layout.chunkWidth)}));
        entries.push_back(longs(323, {std::uint32_t(layout.chunkHeight)}));
        entries.push_back(longs(324, offsets));
        entries.push_back(longs(325, counts));
    }
    const auto directory = std::uint32_t(8 + data.size());
    // Long values follow the directory, which takes 2 bytes for the count, 12 for each entry and 4
    // for the next directory's offset. The 11 entries of a tiled picture give directory + 138. No
    // entry may be added after this.
    const std::uint32_t spill = directory + 2 + 12 * std::uint32_t(entries.size()) + 4;
    QByteArray ifd = le(std::uint32_t(entries.size()), 2);
    QByteArray spilled;
    for (const Entry& entry : entries) {
        ifd += le(entry.tag, 2) + le(entry.type, 2) + le(entry.count, 4);
        // A value of up to 4 bytes sits in the entry itself, padded with zeros. Four tile offsets
        // take 16 bytes, so their entry holds the file offset of the bytes instead.
        if (entry.value.size() <= 4) {
            ifd += entry.value + QByteArray(4 - entry.value.size(), '\0');
        } else {
            ifd += le(std::uint32_t(spill + spilled.size()), 4);
            spilled += entry.value;
        }
    }
    return QByteArray("II*\0", 4) + le(directory, 4) + data + ifd + le(0, 4) + spilled;
}

std::vector<QByteArray> wholeStreams(const Layout& layout)
{
    std::vector<QByteArray> streams;
    for (int chunk = 0; chunk < layout.chunks(); ++chunk)
        streams.push_back(zlibStream(pixelsOf(layout, chunk)));
    return streams;
}

// One stored block that claims 300 bytes and holds 16: libdeflate finds no
// room for it in a tile of 256 and writes none of it.
QByteArray overlongStoredBlock()
{
    // 78 01 is the zlib header and 01 marks a last, stored block. The length is followed by its
    // complement, 012C and FED3, as a valid block has them, so that only the size is wrong.
    return QByteArray("\x78\x01\x01", 3) + le(300, 2) + le(300 ^ 0xFFFF, 2) + QByteArray(16, '\0');
}

// The first tile of a grey tiled picture damaged by what each row does.
QByteArray damagedTiled(QByteArray (*damage)(const QByteArray& pixels))
{
    const Layout layout;
    std::vector<QByteArray> streams = wholeStreams(layout);
    // Only tile 0 is replaced; the other three stay whole, so one bad tile must be enough to
    // refuse the file.
    streams[0] = damage(pixelsOf(layout, 0));
    return tiff(layout, streams);
}

Cells patternCells(int width, int height)
{
    Cells cells;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (patternDark(x, y))
                cells.insert({x, y});
    return cells;
}

class DeflateTiff : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = test::writeFile(dir, QString::fromLatin1(name) + ".tif", bytes);
        // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_FALSE(path.isEmpty()) << name;
        return path;
    }

    QTemporaryDir dir;
};

const std::string Unreadable = "画像データを読み込めません。";

// Qt's reader decodes tiles into a buffer of its own, which a Deflate tile
// that libdeflate stops short in leaves unwritten: such a file is refused,
// and under memcheck none of that buffer reaches a cell.
TEST_F(DeflateTiff, ATileOrStripThatDoesNotInflateToItsPixelsIsRefused)
{
    // Four strips of 8, 8, 8 and 6 rows. A full one holds 32 * 3 * 8 = 768 bytes, which the 1000
    // claimed further down exceed.
    const Layout rgbStrips{32, 30, 3, false, 32, 8};
    struct Row {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const Row rows[] = {
        {"grey tiles, whole", tiff(Layout{}, wholeStreams(Layout{})), false},
        {"RGB strips, the last one short, whole", tiff(rgbStrips, wholeStreams(rgbStrips)), false},
        {"a grey tile that claims a stored block longer than itself",
         damagedTiled([](const QByteArray&) { return overlongStoredBlock(); }), true},
        {"a grey tile whose stream holds more than the tile",
         damagedTiled([](const QByteArray& pixels) { return zlibStream(pixels + pixels); }), true},
        {"a grey tile whose stream holds less than the tile",
         damagedTiled([](const QByteArray& pixels) { return zlibStream(pixels.left(200)); }), true},
        {"a grey tile whose stream breaks off",
         damagedTiled([](const QByteArray& pixels) { return zlibStream(pixels).left(20); }), true},
        {"a grey tile whose stream ends, then a wrong checksum",
         damagedTiled([](const QByteArray& pixels) {
             QByteArray stream = zlibStream(pixels);
             // The last byte belongs to the checksum, so the pixels still inflate in full and only
             // the checksum can give the damage away.
             stream[stream.size() - 1] = char(stream.back() ^ 1);
             return stream;
         }),
         true},
        {"RGB strips, the first one claiming a stored block longer than itself",
         [&] {
             std::vector<QByteArray> streams = wholeStreams(rgbStrips);
             streams[0] = QByteArray("\x78\x01\x01", 3) + le(1000, 2) + le(1000 ^ 0xFFFF, 2)
                 + QByteArray(16, '\0');
             return tiff(rgbStrips, streams);
         }(),
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = importFile(file("damaged", row.bytes));
        if (row.refused) {
            EXPECT_EQ(outcome.reason, Unreadable);
        } else {
            ASSERT_EQ(outcome.reason, "");
            // Of the two rows not refused, the first is 32 high and the strips 30. Another whole
            // row of a different size would need its own case here.
            const int height = row.bytes == rows[0].bytes ? 32 : 30;
            EXPECT_EQ(outcome.size, (CellGridSize{32, height}));
            EXPECT_EQ(outcome.painted, patternCells(32, height));
        }
    }
}

// The check reads through the device and leaves it where it stood, which the
// reader relies on, and has nothing to say of what is no TIFF.
TEST(TiffDeflateCheckTest, LeavesTheDeviceWhereItStood)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool whole;
    };
    const Row rows[] = {
        {"a whole Deflate TIFF", tiff(Layout{}, wholeStreams(Layout{})), true},
        {"a damaged one", damagedTiled([](const QByteArray&) { return overlongStoredBlock(); }),
         false},
        {"a PNG",
         [] {
             QImage white(4, 4, QImage::Format_RGB32);
             white.fill(Qt::white);
             return test::encoded(white, "png");
         }(),
         true},
        {"a TIFF header alone", QByteArray("II*\0\x08\0\0\0", 8), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray bytes = row.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // Neither the start nor the end of any row's bytes, the shortest being 8 long, so a device
        // left rewound or read to its end is noticed.
        ASSERT_TRUE(buffer.seek(5));
        // From the start, wherever the device stands.
        EXPECT_EQ(tiffDeflateChunksWhole(buffer, qint64{256} << 20), row.whole);
        EXPECT_EQ(buffer.pos(), 5);
    }
}

// What a decode gives does not hang on what the heap held: the damaged file
// read in a fresh process under two malloc fillings gives the same line.
TEST_F(DeflateTiff, TheDamagedTileGivesTheSameCellsWhateverTheHeapHeld)
{
    const QString path
        = file("overlong", damagedTiled([](const QByteArray&) { return overlongStoredBlock(); }));
    const auto decodedWith = [&](const char* perturb) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // glibc reads this when a process starts, hence a child for each filling.
        env.insert("MALLOC_PERTURB_", perturb);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(KORVEL_DECODE_CHECK), {path});
        EXPECT_TRUE(child.waitForFinished(60000)) << perturb;
        // The tool exits with 0 for a refused file too, so this catches a crash and not a failed
        // decode.
        EXPECT_EQ(child.exitCode(), 0) << perturb;
        return child.readAllStandardOutput().toStdString();
    };
    const std::string one = decodedWith("1");
    // Two empty outputs would be equal and prove nothing.
    EXPECT_NE(one, "");
    EXPECT_EQ(decodedWith("170"), one);
}

} // namespace
} // namespace korvel
