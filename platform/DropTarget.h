#pragma once

#include "platform/ImageImport.h"

#include <QObject>

class QWidget;

namespace korvel {

// Stands in for the toolkit's drop target: the widgets it watches accept a drag
// that carries a picture and refuse any other, so the pointer shows which; a
// drop is decoded at once, while its data lasts, and reported once it has
// returned, so that what the report shows (an error box) does not hold up the
// program the drag came from.
class DropTarget : public QObject {
    Q_OBJECT
public:
    explicit DropTarget(QObject* parent);

    void watch(QWidget* widget);

signals:
    void dropped(QObject* sender, const ImportedImage& picture);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace korvel
