#include "model/PictureCells.h"
#include "platform/ClipboardPaste.h"
#include "platform/PictureDecoding.h"
#include "platform/PictureRows.h"
#include "tests/import/ImportedFile.h"
#include "tests/support/PictureFiles.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <valgrind/memcheck.h>

#include <array>
#include <cstring>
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

QImage pattern(QImage::Format format)
{
    if (format == QImage::Format_Mono) {
        // Drawn bit by bit on cleared bytes: Qt's conversion to one bit, and
        // its fill, leave each row's padding unwritten, which its writers read.
        QImage image(37, 23, QImage::Format_Mono);
        std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, patternDark(x, y) ? 1u : 0u);
        return image;
    }
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, patternDark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image.convertToFormat(format);
}

// Qt's ICO writer leaves the padding of its mask rows unwritten; those bytes
// belong to the file the test makes, not to what a decoder gives.
QByteArray writtenIco()
{
    QByteArray ico = test::encoded(pattern(QImage::Format_ARGB32), "ico");
    VALGRIND_MAKE_MEM_DEFINED(ico.data(), ico.size());
    return ico;
}

class TruncatedPicture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = test::writeFile(dir, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    QTemporaryDir dir;
};

// What the decoder did not write cannot reach a cell: under memcheck, no
// uninitialised byte is read, and each cut file gives the same cells twice.
TEST_F(TruncatedPicture, EachFormatCutShortGivesTheSameCellsEveryTime)
{
    struct Row {
        const char* format;
        QByteArray whole;
    };
    const Row rows[] = {
        {"bmp", test::encoded(pattern(QImage::Format_RGB32), "bmp")},
        {"gif", test::gif(37, 23, patternDark)},
        {"ico", writtenIco()},
        {"jpg", test::encoded(pattern(QImage::Format_RGB32), "jpg")},
        {"pbm", test::encoded(pattern(QImage::Format_Mono), "pbm")},
        {"pgm", test::encoded(pattern(QImage::Format_Grayscale8), "pgm")},
        {"ppm", test::encoded(pattern(QImage::Format_RGB32), "ppm")},
        {"png", test::encoded(pattern(QImage::Format_RGB32), "png")},
        {"xbm", test::encoded(pattern(QImage::Format_Mono), "xbm")},
        {"xpm", test::encoded(pattern(QImage::Format_Indexed8), "xpm")},
    };
    for (const Row& row : rows) {
        ASSERT_GT(row.whole.size(), 40) << row.format;
        const Outcome whole = importFile(file(QStringLiteral("whole.") + row.format, row.whole));
        EXPECT_EQ(whole.reason, "") << row.format << " whole";
        for (int percent : {20, 50, 80, 97}) {
            SCOPED_TRACE(std::string(row.format) + " cut at " + std::to_string(percent) + "%");
            const QString path = file(QStringLiteral("cut.") + row.format,
                                      row.whole.left(row.whole.size() * percent / 100));
            const Outcome first = importFile(path);
            EXPECT_EQ(importFile(path), first);
            if (first.reason.empty()) {
                EXPECT_EQ(first.size, whole.size);
            }
        }
    }
}

// 100 x 100 in its header, a row and 64 bytes in its body: the rows it lacks,
// and the row it holds only the start of, come in white.
TEST_F(TruncatedPicture, ABmpWithoutMostOfItsRowsIsWhereItEnds)
{
    const QString path = file("short.bmp", test::bmpClaiming(100, 100, 116));
    Cells black;
    for (int x = 0; x < 100; ++x)
        black.insert({x, 99});
    for (int time = 1; time <= 5; ++time) {
        SCOPED_TRACE(time);
        const Outcome outcome = importFile(path);
        ASSERT_EQ(outcome.reason, "");
        EXPECT_EQ(outcome.size, (CellGridSize{100, 100}));
        EXPECT_EQ(outcome.painted, black);
    }
}

// Bombs: tiny files whose headers claim huge pictures are read within the
// allocation limit, or refused.
TEST_F(TruncatedPicture, HugeHeadersAreReadOrRefused)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        std::string reason;
    };
    QImage oneBit(8192, 8192, QImage::Format_Mono);
    oneBit.fill(1);
    const Row rows[] = {
        {"a GIF of 8000 x 8000 with one pixel",
         test::gif(
             1, 1, [](int, int) { return true; }, 8000, 8000),
         ""},
        {"a one-bit PNG of 8192 x 8192", test::encoded(oneBit, "png"), ""},
        {"a GIF of 9000 x 9000, past Qt's own limit",
         test::gif(
             1, 1, [](int, int) { return true; }, 9000, 9000),
         "画像データを読み込めません。"},
        {"a BMP header of 8000 x 8000 and no row", test::bmpClaiming(8000, 8000, 0),
         "画像データを読み込めません。"},
        {"a BMP header of 8200 x 8200", test::bmpClaiming(8200, 8200, 0),
         "画像が大きすぎます（8200×8200 ピクセル）。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = importFile(file("bomb", row.bytes));
        EXPECT_EQ(outcome.reason, row.reason);
    }
}

// The strips a picture is read in meet without a gap, in every format a
// decoder gives, in the byte order the rows say.
TEST(PictureRowsTest, RowsAcrossStripsAreThePictureAsRgbaOrBgra)
{
    const int tall = static_cast<int>(3 * PictureRows::StripBytes / (4 * 37) + 5);
    QImage source(37, tall, QImage::Format_ARGB32);
    for (int y = 0; y < tall; ++y)
        for (int x = 0; x < 37; ++x)
            source.setPixel(
                x, y, qRgba((x * 7) & 255, (y * 3) & 255, (x + y) & 255, (x * y) & 255 ? 255 : 0));
    for (QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
          QImage::Format_RGBA8888, QImage::Format_Indexed8, QImage::Format_Mono,
          QImage::Format_Grayscale8, QImage::Format_RGBA64}) {
        SCOPED_TRACE(format);
        const QImage image = source.convertToFormat(format);
        const QImage want = image.convertToFormat(QImage::Format_RGBA8888);
        PictureRows rows(image);
        ASSERT_EQ(rows.width(), 37);
        ASSERT_EQ(rows.height(), tall);
        // Where each byte of an RGBA pixel is in a row of that order.
        const std::array<int, 4> at = rows.order() == RgbaRows::Order::Bgra
            ? std::array<int, 4>{2, 1, 0, 3}
            : std::array<int, 4>{0, 1, 2, 3};
        for (int y = 0; y < tall; ++y) {
            const std::uint8_t* row = rows.row(y);
            const std::uint8_t* expected = want.constScanLine(y);
            for (int x = 0; x < 37 * 4; ++x)
                if (row[x / 4 * 4 + at[x % 4]] != expected[x]) {
                    ADD_FAILURE() << "first wrong byte at pixel (" << x / 4 << ", " << y
                                  << "), channel " << x % 4 << ": expected " << int(expected[x])
                                  << ", got " << int(row[x / 4 * 4 + at[x % 4]]);
                    return;
                }
        }
    }
}

// Rows read in place in the decoder's byte order give the cells that the same
// picture converted to RGBA gives, edges cut by cells included.
TEST(PictureRowsTest, EveryByteOrderGivesTheSameCells)
{
    QImage source(251, 173, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y,
                            qRgba((x * 13) & 255, (y * 7) & 255, (x * y) & 255, (x + 3 * y) & 255));
    const CellGridSize grid{100, 41};
    for (QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGBA8888}) {
        SCOPED_TRACE(format);
        const QImage image = source.convertToFormat(format);
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        RgbaImage reference{rgba.width(), rgba.height(), {}};
        for (int y = 0; y < rgba.height(); ++y)
            reference.bytes.insert(reference.bytes.end(), rgba.constScanLine(y),
                                   rgba.constScanLine(y) + 4 * rgba.width());
        RgbaImageRows referenceRows(reference);
        const CellLevels want = CellLevelsOf(referenceRows, grid);
        PictureRows rows(image);
        const CellLevels got = CellLevelsOf(rows, grid);
        EXPECT_EQ(got.luminance, want.luminance);
        EXPECT_EQ(got.alpha, want.alpha);
    }
}

} // namespace
} // namespace korvel
