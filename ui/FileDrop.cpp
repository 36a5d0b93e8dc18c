/*
 * Turns drags of local files over a widget and its scroll panes into a call of a callback with the
 * file paths. DroppedFiles reads a drag's URLs. The filter installed on the area and on each
 * pane's viewport accepts a drag only when that list is non-empty, and on a drop it posts the
 * callback to run after the event returns. Other drags fall through to the watched object's own
 * handling.
 */
#include "ui/FileDrop.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList DroppedFiles(const QMimeData& data) {
    QStringList files;
    // A single non-local URL empties the whole result, so a mixed drag is refused rather than half
    // taken: two files and a web address give {}. A drag with no URLs also gives an empty list.
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

TFileDropTarget::TFileDropTarget(QWidget* area,
                                 std::function<void(const QStringList& files)> dropped)
    : QObject(area), dropped_(std::move(dropped)) {
    area->setAcceptDrops(true);
    area->installEventFilter(this);
    // A pane takes the drags over it first: file drags are taken from it here.
    for (auto* pane : area->findChildren<QAbstractScrollArea*>())
        pane->viewport()->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFiles(*drag->mimeData()).isEmpty())
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = DroppedFiles(*drop->mimeData());
        // Breaking out here lets the pane handle the drop itself, so dropped text is still
        // inserted.
        if (files.isEmpty())
            break;
        drop->acceptProposedAction();
        // Confirmations the files lead to are asked once the drag has ended.
        QMetaObject::invokeMethod(
            this, [this, files] { dropped_(files); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
