#pragma once

#include <QtGlobal>

class QIODevice;

namespace korvel {

// Whether a TIFF's first picture may be handed to Qt's TIFF reader as far as
// its Deflate-compressed strips and tiles go: each must inflate to exactly the
// bytes of pixels it stands for, and none may stand for more than maxChunkBytes.
// True for any other file, and for a TIFF in another compression; false where
// the file cannot be read far enough to tell. Reads the device from its start,
// wherever it stands, and leaves it where it stood.
bool tiffDeflateChunksWhole(QIODevice& device, qint64 maxChunkBytes);

} // namespace korvel
