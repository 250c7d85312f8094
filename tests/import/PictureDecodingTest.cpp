/*
 * Checks which part of pasted or dropped data is taken as a picture, what it decodes to, and which
 * Japanese reason a failure gives. Most tests write files into the fixture's temporary directory,
 * wrap their URLs or bytes in a QMimeData, pass it through takePictureOffer and decodePicture, and
 * compare the result with a table row. One 3 x 2 picture is the source of nearly all good input,
 * either encoded by Qt or laid out byte by byte as a TGA. Changing its size or pixels therefore
 * touches the comparisons, the TGA offsets and the expected sizes alike.
 */
#include "platform/PictureDecoding.h"
#include "platform/ClipboardPaste.h"
#include "tests/support/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <valgrind/memcheck.h>

namespace korvel {
namespace {

using test::encoded;

// 3 x 2, with a half-transparent red whose colour must stay straight.
QImage pictureImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // The two rows differ, and so do the ends of each row, so a flipped picture fails. 10, 20, 30
    // has three different channels, so swapped red and blue show as well.
    const QRgb pixels[2][3] = {{qRgba(255, 0, 0, 128), qRgb(255, 255, 255), qRgb(10, 20, 30)},
                               {qRgb(255, 255, 255), qRgba(0, 0, 0, 0), qRgb(0, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    return image;
}

testing::AssertionResult isPicture(const QImage& image)
{
    // Sizes come first, since pixel() must not be asked for a place outside the image. A null
    // image fails here as 0 x 0.
    if (image.size() != QSize(3, 2))
        return testing::AssertionFailure() << image.width() << " x " << image.height();
    const QImage want = pictureImage();
    // Decoders may give other pixel formats; in this one all compare as straight colour and alpha.
    const QImage got = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return testing::AssertionFailure()
                    << "first wrong pixel at (" << x << ", " << y << "): expected " << std::hex
                    << want.pixel(x, y) << ", got " << got.pixel(x, y);
    return testing::AssertionSuccess();
}

// As isPicture, but against a picture the caller gives, for files that lose their alpha or a row
// on the way.
testing::AssertionResult isImage(const QImage& image, const QImage& want)
{
    if (image.size() != want.size())
        return testing::AssertionFailure() << image.width() << " x " << image.height();
    const QImage got = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return testing::AssertionFailure()
                    << "first wrong pixel at (" << x << ", " << y << "): expected " << std::hex
                    << want.pixel(x, y) << ", got " << got.pixel(x, y);
    return testing::AssertionSuccess();
}

// The picture as a TGA of it, written byte by byte. PIL writes rows from the
// bottom unless told otherwise, 8 alpha bits in the descriptor of 32 bits,
// and the footer of a version 2 file; ImageMagick no footer, and the
// picture's comment as the id field.
struct TgaStyle {
    // 24 or 32; only 32 writes an alpha byte after each pixel's colours.
    int bits = 32;
    bool fromTop = false;
    bool fromRight = false;
    // Its length goes into one header byte, so it may hold 255 bytes at most.
    QByteArray id = {};
    // 24-bit colour map entries ahead of the pixels, which a true-colour
    // file may have.
    int mapEntries = 0;
    bool footer = true;
};

// Lays out header, id field, colour map, pixels and footer in that order. With the default style
// that is 18 + 24 + 26 = 68 bytes, and tests cut and patch the result by these offsets.
QByteArray tga(const TgaStyle& style)
{
    const QImage image = pictureImage();
    QByteArray bytes(18, '\0');
    bytes[0] = static_cast<char>(style.id.size());
    bytes[1] = style.mapEntries > 0 ? 1 : 0;
    // Uncompressed true colour. With no id and no map the file starts 00 00 02 00, just as a
    // cursor does.
    bytes[2] = 2;
    qToLittleEndian<quint16>(static_cast<quint16>(style.mapEntries), bytes.data() + 5);
    bytes[7] = style.mapEntries > 0 ? 24 : 0;
    qToLittleEndian<quint16>(static_cast<quint16>(image.width()), bytes.data() + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(image.height()), bytes.data() + 14);
    bytes[16] = static_cast<char>(style.bits);
    // The low bits count the alpha bits of a pixel; 0x20 says the rows start at the top and 0x10
    // that the columns start at the right. The loops below must store the pixels in the order
    // these bits claim.
    bytes[17] = static_cast<char>((style.bits == 32 ? 8 : 0) | (style.fromTop ? 0x20 : 0)
                                  | (style.fromRight ? 0x10 : 0));
    bytes += style.id;
    // The map's colours are filler, as the pixels hold their own. What matters is that a reader
    // steps over 3 bytes for each entry.
    bytes += QByteArray(3 * style.mapEntries, '\x7F');
    for (int row = 0; row < image.height(); ++row) {
        // From the bottom, the first row stored is y = 2 - 1 - 0 = 1, so the first 12 bytes of
        // pixels are the picture's lower row.
        const int y = style.fromTop ? row : image.height() - 1 - row;
        for (int column = 0; column < image.width(); ++column) {
            const QRgb pixel
                = image.pixel(style.fromRight ? image.width() - 1 - column : column, y);
            // TGA stores blue first, then green and red, with alpha last.
            bytes += static_cast<char>(qBlue(pixel));
            bytes += static_cast<char>(qGreen(pixel));
            bytes += static_cast<char>(qRed(pixel));
            if (style.bits == 32)
                bytes += static_cast<char>(qAlpha(pixel));
        }
    }
    if (style.footer)
        bytes += QByteArray("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.", 26);
    return bytes;
}

// The caller owns the data. Where only get() of a temporary is passed on, the data lives to the
// end of that full expression.
std::unique_ptr<QMimeData> urls(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> typed(const char* type, const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

// Root reads every file whatever its mode; this thread drops that power for a
// while, as the worker of a user's program has none.
class WithoutFileOverride {
public:
    // Saves the thread's capabilities, then clears the two that override file modes. They are
    // changed for the calling thread alone, so this works on decoding done in the same thread.
    WithoutFileOverride()
    {
        // Version 3 describes 64 capabilities in two structs of 32 bits, which is why both arrays
        // have two elements.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &m_header, m_saved.data());
        std::array<__user_cap_data_struct, 2> lowered = m_saved;
        // cap / 32 picks the struct and cap % 32 the bit: CAP_DAC_OVERRIDE is 1, so bit 1 of
        // struct 0. Only the effective set is lowered; the permitted set must keep the bits, or
        // the destructor could not raise them again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[static_cast<std::size_t>(cap / 32)].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &m_header, lowered.data());
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &m_header, m_saved.data()); }
    // A copy would put the capabilities back when it went, while the first object still counted on
    // their absence.
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    std::array<__user_cap_data_struct, 2> m_saved{};
};

class PictureDecodingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Only names a place in the directory; nothing has to exist there, which the rows on missing
    // files use.
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = test::writeFile(dir, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Takes the offer and decodes it within the call, so the data need not outlive it.
    static DecodedPicture decoded(const QMimeData* data)
    {
        return decodePicture(takePictureOffer(data, PictureOrigin::Clipboard));
    }

    QTemporaryDir dir;
};

// What a paste or drop takes: image data first, in the offer's order, read by
// its content; then the first of the local files that decodes.
TEST_F(PictureDecodingTest, TheRuleOfWhatIsTaken)
{
    file("picture.png", encoded(pictureImage(), "png"));
    file("picture.tif", encoded(pictureImage(), "tiff"));
    file("picture.webp", encoded(pictureImage(), "webp"));
    // JPEG content under a PNG name. Made opaque first, as JPEG has no alpha.
    file("jpeg.png", encoded(pictureImage().convertToFormat(QImage::Format_RGB32), "jpg"));
    // Another size and colour than the main picture, so that taking the wrong one of two shows.
    QImage second(5, 4, QImage::Format_RGB32);
    second.fill(Qt::black);
    file("second.png", encoded(second, "png"));
    file("broken.png", test::pngClaiming(4, 4));
    file("notes.txt", "12513\r\n");

    QList<QUrl> seventeen;
    for (int i = 0; i < 16; ++i)
        seventeen << QUrl::fromLocalFile(file(QStringLiteral("text%1.png").arg(i), "no picture"));
    // The good picture stands 17th, one past what an offer keeps, so the row using this list must
    // fail even though the list holds a readable file.
    seventeen << url("picture.png");

    struct Row {
        const char* name;
        // Called when the row's turn comes, as each row needs a QMimeData of its own.
        std::function<std::unique_ptr<QMimeData>()> data;
        PictureOffer::Kind kind;
        // For a picture taken: a 3 x 2 one, or its size; for a failure, the name.
        QString fileName;
        bool decodes = true;
        // 3 x 2 has every pixel compared, another valid size only the size. The JPEG rows give {},
        // an invalid size, and skip both, because JPEG does not keep pixels exactly.
        QSize size = {3, 2};
    };
    const Row rows[] = {
        {"a PNG file's URL", [&] { return urls({url("picture.png")}); }, PictureOffer::Files,
         "picture.png"},
        {"a TIFF file", [&] { return urls({url("picture.tif")}); }, PictureOffer::Files,
         "picture.tif"},
        {"a WebP file", [&] { return urls({url("picture.webp")}); }, PictureOffer::Files,
         "picture.webp"},
        {"a JPEG file named like a PNG, read as what it is",
         [&] { return urls({url("jpeg.png")}); },
         PictureOffer::Files,
         "jpeg.png",
         true,
         {}},
        {"an image set on the data",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setImageData(pictureImage());
             return data;
         },
         PictureOffer::Image,
         {}},
        {"PNG bytes as image/png",
         [&] { return typed("image/png", encoded(pictureImage(), "png")); },
         PictureOffer::ImageData,
         {}},
        {"JPEG bytes offered as image/png",
         [&] {
             return typed("image/png",
                          encoded(pictureImage().convertToFormat(QImage::Format_RGB32), "jpg"));
         },
         PictureOffer::ImageData,
         {},
         true,
         {}},
        {"image data before a file",
         [&] {
             // The URL names a real 5 x 4 picture, so had the file been taken, the kind and the
             // pixels would both be wrong.
             auto data = urls({url("second.png")});
             data->setImageData(pictureImage());
             return data;
         },
         PictureOffer::Image,
         {}},
        {"a broken first file, a good second",
         [&] {
             // The name expected is that of the file that decoded, not of the first one offered.
             return urls({url("broken.png"), url("second.png")});
         },
         PictureOffer::Files,
         "second.png",
         true,
         {5, 4}},
        {"no local file but the fourth",
         [&] {
             // A remote URL, a text file and a missing file are passed over in turn, and none of
             // them leaves a reason behind once the last one decodes.
             return urls({QUrl("https://example.org/picture.png"), url("notes.txt"),
                          url("missing.png"), url("picture.png")});
         },
         PictureOffer::Files, "picture.png"},
        {"16 files that are no picture, the 17th one", [&] { return urls(seventeen); },
         PictureOffer::Files, "text0.png", false},
        {"a broken PNG alone", [&] { return urls({url("broken.png")}); }, PictureOffer::Files,
         "broken.png", false},
        {"broken image/png bytes",
         [&] { return typed("image/png", test::pngClaiming(4, 4)); },
         PictureOffer::ImageData,
         {},
         false},
        {"a remote picture",
         [&] { return urls({QUrl("https://example.org/picture.png")}); },
         PictureOffer::Nothing,
         {},
         false},
        {"text alone",
         [&] {
             // The text is the path of a picture that exists, and it must still be taken as text
             // and not opened.
             auto data = std::make_unique<QMimeData>();
             data->setText(path("picture.png"));
             return data;
         },
         PictureOffer::Text,
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QMimeData> data = row.data();
        // Text is for a size field to paste, or for the window to read as digits.
        // By its formats alone a list of URLs may name a local file.
        EXPECT_EQ(formatsOfferPicture(data->formats()),
                  (row.kind != PictureOffer::Nothing && row.kind != PictureOffer::Text)
                      || data->hasFormat(QStringLiteral("text/uri-list")));
        const PictureOffer offer = takePictureOffer(data.get(), PictureOrigin::Drop);
        // ASSERT ends the whole test, as the checks below mean nothing for an offer of the wrong
        // kind.
        ASSERT_EQ(offer.kind, row.kind);
        EXPECT_EQ(offer.origin, PictureOrigin::Drop);
        // These kinds are not decoded, so such a row's file name, size and decodes are not looked
        // at.
        if (row.kind == PictureOffer::Nothing || row.kind == PictureOffer::Text)
            continue;
        const DecodedPicture picture = decodePicture(offer);
        // When no file decodes, the first one offered is named, as text0.png is for the sixteen;
        // data that came without a file has an empty name.
        EXPECT_EQ(picture.fileName.toStdString(), row.fileName.toStdString());
        ASSERT_EQ(!picture.image.isNull(), row.decodes) << picture.reason.toStdString();
        if (!row.decodes) {
            // Only the ending is checked here; the exact sentences are compared in the tests
            // further down.
            EXPECT_TRUE(picture.reason.endsWith(u'。')) << picture.reason.toStdString();
        } else if (row.size == QSize(3, 2)) {
            EXPECT_TRUE(isPicture(picture.image));
        } else if (row.size.isValid()) {
            EXPECT_EQ(picture.image.size(), row.size);
        }
    }
}

// A TGA and a cursor may begin alike, 00 00 02 00; the rest of the header
// tells them apart. A TGA that Qt's reader cannot read, or would read wrong,
// is refused with why.
TEST_F(PictureDecodingTest, TgaFilesAndCursorsAreToldApart)
{
    // What a 24-bit file must give: the same colours with alpha 255, so the half-transparent red
    // turns solid and the clear pixel turns black.
    QImage opaque = pictureImage();
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    // A bottom-up file cut after 12 bytes of pixels has only y = 1; the row it lacks, y = 0, is
    // expected to be white.
    QImage bottomRowOnly = pictureImage();
    for (int x = 0; x < bottomRowOnly.width(); ++x)
        bottomRowOnly.setPixel(x, 0, qRgb(255, 255, 255));

    QByteArray cursor = encoded(pictureImage(), "ico");
    // Qt's ICO writer leaves the padding of its mask rows unwritten.
    VALGRIND_MAKE_MEM_DEFINED(cursor.data(), cursor.size());
    // An icon file has a 6-byte header and a 16-byte entry for its image, 22 in all; the writes
    // below stay inside these.
    ASSERT_GE(cursor.size(), 22);
    // The type, 1 for an icon and 2 for a cursor. The entry's bytes 10 to 13 then mean the hot
    // spot.
    cursor[2] = 2;
    // The hot spot, at (1, 1).
    qToLittleEndian<quint16>(1, cursor.data() + 10);
    qToLittleEndian<quint16>(1, cursor.data() + 12);

    const auto runLength = [] {
        QByteArray bytes = tga({});
        // Marks true colour in run-length packets. The pixels are packed to match, so the file is
        // well formed and must be refused for its type alone.
        bytes[2] = 10;
        QByteArray packed = bytes.left(18);
        // Each row one packet of three pixels as they are.
        for (int row = 0; row < 2; ++row)
            packed += '\x02' + bytes.mid(18 + row * 12, 12);
        return packed + bytes.right(26);
    };
    // A well-formed file of 8-bit indexes into a map of two colours, white and black. The six
    // pixels are 0 1 0 over 1 0 1.
    const auto colourMapped = [] {
        QByteArray bytes(18, '\0');
        bytes[1] = 1;
        bytes[2] = 1;
        bytes[5] = 2;
        bytes[7] = 24;
        bytes[12] = 3;
        bytes[14] = 2;
        bytes[16] = 8;
        bytes += QByteArray("\xFF\xFF\xFF\x00\x00\x00", 6);
        return bytes + QByteArray("\x00\x01\x00\x01\x00\x01", 6) + tga({}).right(26);
    };
    // Only the size in the header changes; the pixels stay those of 3 x 2. A claim of 10000 x
    // 10000 must be refused for its size, not for the pixels it lacks.
    const auto claiming = [](quint16 width, quint16 height) {
        QByteArray bytes = tga({});
        qToLittleEndian(width, bytes.data() + 12);
        qToLittleEndian(height, bytes.data() + 14);
        return bytes;
    };

    struct Row {
        const char* name;
        QByteArray bytes;
        // Null where it is refused.
        QImage picture;
        const char* reason = "";
        // Only one row changes the name; a cursor under the default one must still be read as a
        // cursor, by its content.
        const char* fileName = "picture.tga";
    };
    const Row rows[] = {
        {"PIL, 32 bits from the bottom", tga({}), pictureImage()},
        {"PIL, 24 bits from the bottom", tga({.bits = 24}), opaque},
        {"PIL, 32 bits from the top", tga({.fromTop = true}), pictureImage()},
        {"PIL, with an id field", tga({.id = "PIL"}), pictureImage()},
        {"ImageMagick, 32 bits from the top", tga({.fromTop = true, .footer = false}),
         pictureImage()},
        {"ImageMagick, 24 bits from the bottom", tga({.bits = 24, .footer = false}), opaque},
        {"ImageMagick, with a comment as the id field",
         tga({.bits = 24, .fromTop = true, .id = "made by me", .footer = false}), opaque},
        {"true colour after a colour map", tga({.mapEntries = 3}), pictureImage()},
        {"cut after its bottom row", tga({}).left(18 + 12), bottomRowOnly},
        {"a cursor", cursor, pictureImage(), "", "pointer.cur"},
        {"a cursor named like a TGA", cursor, pictureImage()},
        {"run-length encoded", runLength(), {}, "サポートされていない画像形式です。"},
        {"colour-mapped", colourMapped(), {}, "サポートされていない画像形式です。"},
        {"from the right", tga({.fromRight = true}), {}, "サポートされていない画像形式です。"},
        {"claiming 10000 x 10000",
         claiming(10000, 10000),
         {},
         "画像が大きすぎます（10000×10000 ピクセル）。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DecodedPicture picture
            = decoded(urls({QUrl::fromLocalFile(file(row.fileName, row.bytes))}).get());
        // An empty reason is part of success, so a row with a picture checks for both.
        EXPECT_EQ(picture.reason.toStdString(), row.reason);
        if (row.picture.isNull())
            EXPECT_TRUE(picture.image.isNull());
        else
            EXPECT_TRUE(isImage(picture.image, row.picture));
    }

    // Offered as data, it is read the same way.
    const DecodedPicture data = decoded(typed("image/x-tga", tga({.footer = false})).get());
    EXPECT_EQ(data.reason.toStdString(), "");
    EXPECT_TRUE(isPicture(data.image));
}

TEST_F(PictureDecodingTest, OnlyTheFirstSixteenLocalFilesAreKept)
{
    // The remote URL comes first and must not use up a place: 0.png is still the first path kept
    // and 15.png the last.
    QList<QUrl> many{QUrl("https://example.org/a.png")};
    for (int i = 0; i < 20; ++i)
        many << url(QStringLiteral("%1.png").arg(i));
    // The data is gone after this line, while the paths are read below. None of the files exists,
    // so paths are kept without a look at the disk.
    const PictureOffer offer = takePictureOffer(urls(many).get(), PictureOrigin::Drop);
    ASSERT_EQ(offer.paths.size(), MaxOfferedFiles);
    EXPECT_EQ(offer.paths.front(), path("0.png"));
    EXPECT_EQ(offer.paths.back(), path("15.png"));
}

// Only a regular file with something in it is read, and opening one never waits.
TEST_F(PictureDecodingTest, FilesThatAreNoPictureSayWhy)
{
    // Nothing ever writes to the FIFO, so an open that waited for a writer would hang the test.
    const std::string fifo = path("fifo.png").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each link points to the other, so following them never ends at a file.
    ASSERT_EQ(symlink("loop-b.png", path("loop-a.png").toStdString().c_str()), 0);
    ASSERT_EQ(symlink("loop-a.png", path("loop-b.png").toStdString().c_str()), 0);
    QDir(dir.path()).mkdir("folder.png");
    file("empty.png", {});
    const QString locked = file("locked.png", encoded(pictureImage(), "png"));
    // Write permission alone, set once the content is in place. For root this refuses nothing
    // until the capabilities are dropped.
    QFile::setPermissions(locked, QFile::WriteOwner);

    struct Row {
        const char* name;
        QUrl url;
        const char* reason;
    };
    const Row rows[] = {
        {"a FIFO", url("fifo.png"), "通常のファイルではありません。"},
        {"a device", QUrl::fromLocalFile("/dev/zero"), "通常のファイルではありません。"},
        {"a folder", url("folder.png"), "通常のファイルではありません。"},
        {"a loop of links", url("loop-a.png"), "シンボリックリンクが循環しています。"},
        {"a missing file", url("missing.png"), "ファイルが見つかりません。"},
        {"a missing folder", url("missing/picture.png"), "ファイルが見つかりません。"},
        {"an unreadable file", url("locked.png"), "ファイルを読む権限がありません。"},
        {"an empty file", url("empty.png"), "ファイルが空です。"},
    };
    // Made after the files are set up and kept until the test ends, so that every row below is
    // decoded without the override.
    const WithoutFileOverride asUser;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DecodedPicture picture = decoded(urls({row.url}).get());
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_EQ(picture.reason.toStdString(), row.reason);
        // A refused file is named too, so that the reason can be shown along with it.
        EXPECT_EQ(picture.fileName, row.url.fileName());
    }
}

TEST_F(PictureDecodingTest, ReasonsAreJapaneseSentences)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // 4 x 4 is small enough to pass any limit on size, so that row fails on its data. The last two
    // claim sizes their bytes do not back: 9000 x 8000 at 4 bytes a pixel would take 288,000,000.
    const Row rows[] = {
        {"not a picture", "no picture in here\n", "サポートされていない画像形式です。"},
        {"a PNG header over broken data", test::pngClaiming(4, 4), "画像データを読み込めません。"},
        {"a PNG header claiming 30000 x 30000", test::pngClaiming(30000, 30000),
         "画像が大きすぎます（30000×30000 ピクセル）。"},
        {"a BMP header of 9000 x 8000, 32 bits a pixel", test::bmpClaiming(9000, 8000, 0),
         "画像が大きすぎます（9000×8000 ピクセル）。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DecodedPicture picture
            = decoded(urls({QUrl::fromLocalFile(file("p.png", row.bytes))}).get());
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_EQ(picture.reason.toStdString(), row.reason);
    }
}

// asSentence adds the full stop where there is none, leaves one that is there, and puts it in
// place of a Latin one instead of after it.
TEST_F(PictureDecodingTest, SentencesEndInOneJapaneseFullStop)
{
    EXPECT_EQ(asSentence("画像データを読み込めません").toStdString(),
              "画像データを読み込めません。");
    EXPECT_EQ(asSentence("ファイルが空です。").toStdString(), "ファイルが空です。");
    EXPECT_EQ(asSentence("Image is empty.").toStdString(), "Image is empty。");
}

// An empty list of formats and a null pointer are both valid input, and both mean that there is
// nothing to take.
TEST_F(PictureDecodingTest, NoDataNoOffer)
{
    EXPECT_FALSE(formatsOfferPicture({}));
    EXPECT_EQ(takePictureOffer(nullptr, PictureOrigin::Clipboard).kind, PictureOffer::Nothing);
}

} // namespace
} // namespace korvel
