#pragma once

#include "platform/PictureDecoding.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>

#include <optional>

class QMimeData;

namespace korvel {

// What one press of the paste keys reads of the clipboard. An owner that never
// answers costs Qt's whole timeout on each question put to it, and Qt asks
// again for every query of a list it did not get: so the list of formats is
// read once, everything is decided from it, and the data of one format at a
// time is fetched, none once the press's time is spent.
class ClipboardPaste {
public:
    // Qt's own wait for the owner on X11, the most one press may wait in all.
    static constexpr int BudgetMs = 5000;

    // Reads the list of formats now, counting the time from now.
    ClipboardPaste();

    const QStringList& formats() const { return m_formats; }
    // The selection has an owner that gave no list of formats in time.
    bool ownerSilent() const { return m_ownerSilent; }
    // How long the list took.
    qint64 waitedMs() const { return m_waitedMs; }
    // Since the list was asked for.
    qint64 elapsedMs() const { return m_started.elapsed(); }

    // The one rule's pick from the list: fetched on the first call only.
    const PictureOffer& offer();
    // The list named what the rule takes, but its data did not come in time.
    bool dataStalled() const;
    // Where the image data taken failed to decode: the next image type offered,
    // within what is left of the press's time; nothing where none is left.
    PictureOffer nextOffer();

private:
    QStringList m_formats;
    bool m_ownerSilent = false;
    qint64 m_waitedMs = 0;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_started;
    std::optional<PictureOffer> m_offer;
};

// The one rule's pick from a list of formats alone, with no data fetched: a
// drag is judged by these while it only enters and moves.
bool formatsOfferPicture(const QStringList& formats);
bool formatsOfferText(const QStringList& formats);

// The one rule for what a paste or drop takes, in this order: image data, the
// first of the offered image types that Qt can read; local file URLs; text
// alone; applied to data whose formats are all there to list, as a drop's are.
PictureOffer takePictureOffer(const QMimeData* data, PictureOrigin origin,
                              QDeadlineTimer deadline = QDeadlineTimer::Forever);

// The formats the rule tries, in its order, each fetched only where the one
// before gave nothing, and none once `deadline` has passed.
// `after`, an image type taken before, and those before it are passed over,
// and nothing but another image type is taken.
PictureOffer takeOfferedFormat(const QMimeData* data, const QStringList& formats,
                               PictureOrigin origin, QDeadlineTimer deadline,
                               const QString& after = {});

} // namespace korvel
