#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>

namespace korvel::test {

// Pictures as files hold them, for what a paste or drop may bring: encoded by
// Qt's writers, or written byte by byte where a file claims more than it holds.

// Writes bytes as the named file in dir; its path, empty where it could not be written.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, format);
    // The most the WebP writer can do, which makes it lossless.
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}

inline void appendPngChunk(QByteArray& png, const char* type, const QByteArray& content)
{
    const auto bigEndian = [](std::uint32_t value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const QByteArray typed = QByteArray(type) + content;
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : typed) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
    }
    png += bigEndian(static_cast<std::uint32_t>(content.size())) + typed + bigEndian(~crc);
}

// A valid signature and header of width x height RGBA pixels, then image data
// that is no zlib stream.
inline QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    QByteArray png("\x89PNG\r\n\x1a\n");
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", "not deflated");
    appendPngChunk(png, "IEND", {});
    return png;
}

// A 32-bit BMP header of width x height, then `blackPixels` opaque black
// pixels, which fill the bottom row first.
inline QByteArray bmpClaiming(std::int32_t width, std::int32_t height, int blackPixels)
{
    QByteArray bmp(54 + 68, '\0');
    char* b = bmp.data();
    b[0] = 'B';
    b[1] = 'M';
    const auto put32 = [](char* at, std::uint32_t v) { qToLittleEndian(v, at); };
    const auto put16 = [](char* at, std::uint16_t v) { qToLittleEndian(v, at); };
    const std::uint32_t offset = 14 + 108;
    put32(b + 2,
          offset + static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4);
    put32(b + 10, offset);
    // BITMAPV4HEADER, with bit fields for the 32-bit pixels.
    put32(b + 14, 108);
    put32(b + 18, static_cast<std::uint32_t>(width));
    put32(b + 22, static_cast<std::uint32_t>(height));
    put16(b + 26, 1);
    put16(b + 28, 32);
    put32(b + 30, 3);
    put32(b + 54, 0x00FF0000);
    put32(b + 58, 0x0000FF00);
    put32(b + 62, 0x000000FF);
    put32(b + 66, 0xFF000000);
    bmp.truncate(14 + 108);
    for (int i = 0; i < blackPixels; ++i)
        bmp += QByteArray("\x00\x00\x00\xFF", 4);
    return bmp;
}

// A GIF of one frame of w x h pixels, black where dark(x, y), on a logical
// screen of screenWidth x screenHeight. Its LZW codes are plain pixels, a clear
// code before every two, so that no code grows past three bits.
template <typename Dark>
QByteArray gif(int w, int h, Dark dark, int screenWidth = 0, int screenHeight = 0)
{
    QByteArray g("GIF89a");
    const auto put16 = [&](int v) {
        g += static_cast<char>(v & 0xFF);
        g += static_cast<char>((v >> 8) & 0xFF);
    };
    put16(screenWidth ? screenWidth : w);
    put16(screenHeight ? screenHeight : h);
    // A global table of two colours, white first.
    g += static_cast<char>(0x80);
    g += '\0';
    g += '\0';
    g += QByteArray("\xFF\xFF\xFF\x00\x00\x00", 6);
    g += ',';
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    g += '\0';
    QByteArray codes;
    std::uint32_t bits = 0;
    int count = 0;
    const auto code = [&](std::uint32_t c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            codes += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    constexpr std::uint32_t Clear = 4, End = 5;
    int sinceClear = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 2) {
                code(Clear);
                sinceClear = 0;
            }
            code(dark(x, y) ? 1 : 0);
            ++sinceClear;
        }
    code(End);
    if (count > 0)
        codes += static_cast<char>(bits & 0xFF);
    // The minimum code size, then sub-blocks of at most 255 bytes.
    g += '\x02';
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        g += static_cast<char>(block.size());
        g += block;
    }
    g += '\0';
    g += ';';
    return g;
}

} // namespace korvel::test
