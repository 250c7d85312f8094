#include "platform/DropTarget.h"

#include <QDropEvent>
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

bool DropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (carriesImage(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        ImportedImage picture = importImage(drop->mimeData());
        drop->acceptProposedAction();
        QMetaObject::invokeMethod(
            this, [this, picture = std::move(picture)] { emit dropped(this, picture); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace korvel
