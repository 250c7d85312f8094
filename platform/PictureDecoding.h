#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QMimeData;

namespace korvel {

// Stands in for the toolkit's picture loading from the clipboard and from a
// dropped file, in two halves: what a paste or drop offers is taken on the
// window's thread without touching a file, and decoded elsewhere.

// What the image reader, the decoded picture and its conversion into cells may
// take together.
inline constexpr int ImageAllocationLimitMB = 256;
// Of a list of file URLs, only this many local files are looked at.
inline constexpr int MaxOfferedFiles = 16;

enum class PictureOrigin { Clipboard, Drop };

struct PictureOffer {
    enum Kind {
        Nothing,
        // Encoded bytes as offered, decoded by their content.
        ImageData,
        // Already decoded, given within the program.
        Image,
        // Local files, tried in order.
        Files,
        // Text alone, which may hold a digit text.
        Text,
    };
    Kind kind = Nothing;
    PictureOrigin origin = PictureOrigin::Clipboard;
    QByteArray bytes;
    // The type the bytes were offered under, whose reader is tried where their
    // content names none.
    QString mimeType;
    QImage image;
    QStringList paths;
    QString text;
};

// Where none of the files decodes: a regular file's first MiB as text, as
// UTF-16 after its byte-order mark, else as UTF-8 where that is valid (a
// sequence cut at the end dropped), else as Shift-JIS (code page 932); none
// for a file that cannot be read. For a thread other than the window's.
std::optional<QString> readFileText(const QString& path);

struct DecodedPicture {
    // Null where it could not be decoded.
    QImage image;
    // The name of the file that was decoded, or where none was, of the first
    // one tried; empty for image data.
    QString fileName;
    // Where it failed: why, as a sentence.
    QString reason;
};

// Opens, reads and decodes: for a thread other than the window's. The missing
// part of a truncated picture is white, or the first colour of its palette. A
// file is read no further than ImageAllocationLimitMB, and not at all once
// `cancelled` is set; what comes back then is of no use.
DecodedPicture decodePicture(const PictureOffer& offer);
DecodedPicture decodePicture(const PictureOffer& offer, const std::atomic<bool>& cancelled);

// Where the memory for a picture or its conversion ran out.
QString noMemoryReason();

// What the conversion of a decoded picture into cells may take beside it.
qint64 conversionBytes(int width);

// A reason as the error box shows it: a sentence ending in a Japanese full stop.
QString asSentence(QString reason);

} // namespace korvel
