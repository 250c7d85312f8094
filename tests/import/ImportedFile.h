#pragma once

#include "model/PictureCells.h"
#include "platform/ClipboardPaste.h"
#include "platform/PictureDecoding.h"
#include "platform/PictureRows.h"

#include <QMimeData>
#include <QUrl>

#include <set>
#include <string>
#include <utility>

namespace korvel::test {

using Cells = std::set<std::pair<int, int>>;

// A picture decoded from a file and turned into cells, as a drop does it; a
// failure is its reason.
struct Outcome {
    std::string reason;
    CellGridSize size;
    Cells painted;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline Outcome importFile(const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DecodedPicture picture = decodePicture(takePictureOffer(&data, PictureOrigin::Drop));
    if (picture.image.isNull())
        return {picture.reason.toStdString(), {}, {}};
    PictureRows rows(picture.image);
    const PictureCells cells = ConvertPicture(rows);
    Outcome outcome{{}, cells.size, {}};
    for (CellPoint c : cells.painted)
        outcome.painted.insert({c.x, c.y});
    return outcome;
}

// A pattern of dark pixels with no straight run, whose cells show any row or
// column lost.
inline bool patternDark(int x, int y)
{
    return (x * 7 + y * 3) % 5 == 0;
}

} // namespace korvel::test
