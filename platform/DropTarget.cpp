#include "platform/DropTarget.h"

#include "platform/ClipboardPaste.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace korvel {

DropTarget::DropTarget(QObject* parent)
    : QObject(parent)
{
}

void DropTarget::watch(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

// A picture, files, or text that may hold a digit text; what they hold is
// found out after the drop. Judged by the formats alone: asking for a drag's
// data waits on its source, which may never answer.
bool DropTarget::takesDrag(const QMimeData* data)
{
    if (data == nullptr)
        return false;
    const QStringList formats = data->formats();
    return formatsOfferPicture(formats) || formatsOfferText(formats);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        m_accepting = takesDrag(static_cast<QDropEvent*>(event)->mimeData());
        [[fallthrough]];
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (m_accepting)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Each question for the data is another wait on the source: the data
        // of one format, the one the rule picks, with the next only where it
        // gives nothing.
        PictureOffer offer = takePictureOffer(drop->mimeData(), PictureOrigin::Drop,
                                              QDeadlineTimer(ClipboardPaste::BudgetMs));
        drop->acceptProposedAction();
        QMetaObject::invokeMethod(
            this, [this, offer = std::move(offer)] { emit dropped(this, offer); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace korvel
