/*
 * Checks how an image is taken from dropped or pasted mime data, either from image data or from
 * the first usable local file. Each row builds its own data, asks carriesImage and then
 * importImage, and compares the outcome, the file name and the pixels. The good sources all hold
 * one small picture, so a single pixel check serves them. The bad ones use hand-built PNG bytes or
 * a bare PGM header to fail either on their content or on their size.
 */
#include "platform/ImageImport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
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
#include <vector>

namespace korvel {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// 3 x 2, with a half-transparent red whose colour must stay straight.
const Rgba Picture[2][3] = {
    {{255, 0, 0, 128}, {255, 255, 255, 255}, {10, 20, 30, 255}},
    {{255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}},
};

QImage pictureImage()
{
    // ARGB32 keeps colour and alpha apart. A premultiplied format would store the half-transparent
    // red as about 128 and could lose precision on the way back.
    QImage image(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const Rgba& p = Picture[y][x];
            image.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    return image;
}

testing::AssertionResult isPicture(const RgbaImage& image)
{
    // The size is checked first, since the loop below indexes the bytes without further checks.
    if (image.width != 3 || image.height != 2 || image.bytes.size() != 3 * 2 * 4)
        return testing::AssertionFailure()
            << image.width << " x " << image.height << " in " << image.bytes.size() << " bytes";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* got = &image.bytes[static_cast<std::size_t>((y * 3 + x) * 4)];
            const Rgba& want = Picture[y][x];
            if (!std::equal(want.begin(), want.end(), got))
                return testing::AssertionFailure()
                    << "first wrong pixel at (" << x << ", " << y << "): RGBA(" << int(got[0])
                    << ", " << int(got[1]) << ", " << int(got[2]) << ", " << int(got[3]) << ")";
        }
    return testing::AssertionSuccess();
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, format);
    // The most the WebP writer can do, which makes it lossless.
    writer.setQuality(100);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& content)
{
    const auto bigEndian = [](std::uint32_t value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const QByteArray typed = QByteArray(type) + content;
    // The CRC-32 that PNG uses: it starts with all bits set, takes the lowest bit first and is
    // inverted at the end. It covers the chunk type and the content, whereas the length written in
    // front counts the content alone.
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : typed) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of crc.
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
    }
    png += bigEndian(static_cast<std::uint32_t>(content.size())) + typed + bigEndian(~crc);
}

// A valid signature and header of width x height RGBA pixels, then image data
// that is no zlib stream.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    // Four bytes each for width and height, then bit depth 8 and colour type 6, which is RGBA. The
    // last three bytes stay zero: standard compression and filtering, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    QByteArray png("\x89PNG\r\n\x1a\n");
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", "not deflated");
    appendChunk(png, "IEND", {});
    return png;
}

class ImageImportTest : public testing::Test {
protected:
    // The file is closed, and so completely written, when out goes out of scope on return. It
    // lives until the fixture removes its temporary directory.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(bytes);
        return path;
    }

    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    QTemporaryDir dir;
};

TEST_F(ImageImportTest, TakesImageDataOrTheFirstImageFile)
{
    const QString png = file("picture.png", encoded(pictureImage(), "png"));
    const QString tiff = file("picture.tif", encoded(pictureImage(), "tiff"));
    const QString webp = file("picture.webp", encoded(pictureImage(), "webp"));
    // Its size differs from the picture's, so isPicture fails if this file is taken in place of
    // the right one.
    const QString second = file("second.png", encoded(QImage(5, 4, QImage::Format_RGB32), "png"));
    const QString notes = file("notes.txt", "12513\r\n");
    const QString fakePng = file("text.png", "no picture in here\n");
    // A size this small is no obstacle, which leaves the data as the reason for the failure.
    const QString broken = file("broken.png", pngClaiming(4, 4));
    // As RGBA this would take 30000 x 30000 x 4 bytes, or 3.6 GB, though the file itself is tiny.
    const QString huge = file("huge.png", pngClaiming(30000, 30000));
    // 81 MB as Qt's 8-bit grey, 324 MB as RGBA.
    const QString grey = file("grey.pgm", "P5\n9000 9000\n255\n");
    const QUrl local = QUrl::fromLocalFile(png);

    struct Row {
        const char* name;
        // A function rather than the data itself, so that each row gets a fresh object when its
        // turn comes. The lambdas capture the paths above by reference, which is fine as they run
        // only within this test.
        std::function<std::unique_ptr<QMimeData>()> data;
        ImportedImage::Outcome outcome;
        QString fileName;
        bool tooLarge = false;
    };
    const Row rows[] = {
        {"a PNG file's URL", [&] { return urls({local}); }, ImportedImage::Decoded, png},
        {"a TIFF file", [&] { return urls({QUrl::fromLocalFile(tiff)}); }, ImportedImage::Decoded,
         tiff},
        {"a WebP file", [&] { return urls({QUrl::fromLocalFile(webp)}); }, ImportedImage::Decoded,
         webp},
        {"an image set on the data",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setImageData(pictureImage());
             return data;
         },
         ImportedImage::Decoded,
         {}},
        {"PNG bytes as image/png, as another program offers them",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setData("image/png", encoded(pictureImage(), "png"));
             return data;
         },
         ImportedImage::Decoded,
         {}},
        {"image data before a file",
         [&] {
             // Both sources would decode. The expected empty file name and the picture's size show
             // that the image data won.
             auto data = urls({QUrl::fromLocalFile(second)});
             data->setImageData(pictureImage());
             return data;
         },
         ImportedImage::Decoded,
         {}},
        {"several files: the first image",
         [&] {
             // The text file, the path with no file behind it and the remote URL are passed over
             // in turn; the search ends at the fourth entry and never gets to the second picture.
             return urls(
                 {QUrl::fromLocalFile(notes), QUrl::fromLocalFile(dir.filePath("missing.png")),
                  QUrl("https://example.org/picture.png"), local, QUrl::fromLocalFile(second)});
         },
         ImportedImage::Decoded, png},
        {"a text file",
         [&] { return urls({QUrl::fromLocalFile(notes)}); },
         ImportedImage::NoImage,
         {}},
        {"text named like a PNG",
         [&] { return urls({QUrl::fromLocalFile(fakePng)}); },
         ImportedImage::NoImage,
         {}},
        {"a remote picture and a folder",
         [&] {
             return urls(
                 {QUrl("https://example.org/picture.png"), QUrl::fromLocalFile(dir.path())});
         },
         ImportedImage::NoImage,
         {}},
        {"text only",
         [&] {
             // A path given as plain text is not followed, even though it names a good image.
             auto data = std::make_unique<QMimeData>();
             data->setText(png);
             return data;
         },
         ImportedImage::NoImage,
         {}},
        {"a PNG header over broken data", [&] { return urls({QUrl::fromLocalFile(broken)}); },
         ImportedImage::Failed, broken},
        {"broken image/png bytes",
         [&] {
             auto data = std::make_unique<QMimeData>();
             data->setData("image/png", pngClaiming(4, 4));
             return data;
         },
         ImportedImage::Failed,
         {}},
        {"a PNG header claiming 30000 x 30000", [&] { return urls({QUrl::fromLocalFile(huge)}); },
         ImportedImage::Failed, huge, true},
        {"grey within Qt's limit but not as RGBA",
         [&] { return urls({QUrl::fromLocalFile(grey)}); }, ImportedImage::Failed, grey, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QMimeData> data = row.data();
        // Data that turns out broken or too large still counts as carrying an image, so the caller
        // gets to see a failure with its reason instead of no reaction.
        EXPECT_EQ(carriesImage(data.get()), row.outcome != ImportedImage::NoImage);
        const ImportedImage imported = importImage(data.get());
        ASSERT_EQ(imported.outcome, row.outcome) << imported.reason.toStdString();
        EXPECT_EQ(imported.fileName.toStdString(), row.fileName.toStdString());
        if (row.outcome == ImportedImage::Decoded) {
            EXPECT_TRUE(isPicture(imported.image));
        }
        if (row.outcome == ImportedImage::Failed) {
            EXPECT_FALSE(imported.reason.isEmpty());
            // Checked in both directions: the size rows must name the limit, and the rows with
            // broken data must not.
            EXPECT_EQ(imported.reason.contains("allocation limit of 256 megabytes"), row.tooLarge)
                << imported.reason.toStdString();
            // A failed import hands out no partly decoded pixels.
            EXPECT_TRUE(imported.image.bytes.empty());
        }
    }
}

TEST_F(ImageImportTest, NoDataNoImage)
{
    EXPECT_FALSE(carriesImage(nullptr));
    EXPECT_EQ(importImage(nullptr).outcome, ImportedImage::NoImage);
}

} // namespace
} // namespace korvel
