#pragma once

#include "platform/PictureDecoding.h"

#include <QObject>

class QMimeData;
class QWidget;

namespace korvel {

// Stands in for the toolkit's drop target: the widgets it watches accept a drag
// that offers a picture or text and refuse any other, so the pointer shows which, with
// no file looked at while the drag goes on; a drop's offer is taken at once,
// while its data lasts, and reported once the drop has returned, so that what
// the report shows (an error box) does not hold up the program the drag came from.
class DropTarget : public QObject {
    Q_OBJECT
public:
    explicit DropTarget(QObject* parent);

    void watch(QWidget* widget);

signals:
    void dropped(QObject* sender, const PictureOffer& offer);

private:
    static bool takesDrag(const QMimeData* data);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Decided as the drag enters; its data stays the same while it moves.
    bool m_accepting = false;
};

} // namespace korvel
