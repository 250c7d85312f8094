// Stands in for the toolkit's picture loading from the clipboard and from a
// dropped file: what a paste or a drop carries, decoded into plain RGBA pixels.
#pragma once

#include "base/RgbaImage.h"

#include <QString>

class QMimeData;

namespace korvel {

// What the image reader may allocate for one picture, and what its RGBA copy
// may take, so that a huge picture is refused before it is decoded whole.
inline constexpr int ImageAllocationLimitMB = 256;

struct ImportedImage {
    enum Outcome {
        // Neither image data nor a local file that the image reader recognises.
        NoImage,
        Decoded,
        Failed,
    };
    Outcome outcome = NoImage;
    // When Decoded.
    RgbaImage image;
    // The local file taken, as a path; empty for image data.
    QString fileName;
    // When Failed: the image reader's reason, or the allocation limit's.
    QString reason;
};

// Whether the data carries image data in a format the image reader knows, or
// a local file whose header it recognises: what a drag is accepted for. Reads
// the files' headers only. False for nullptr.
bool carriesImage(const QMimeData* data);

// Image data first; otherwise the first local file that carriesImage would
// accept, in the order of the data's URLs. NoImage for nullptr.
ImportedImage importImage(const QMimeData* data);

} // namespace korvel
