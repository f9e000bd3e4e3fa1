/*
 * Narrows a drag to its local files of accepted kinds, takes the drag if at least one is left, and
 * reports just those on the drop.
 */
#include "shell/controls/DropableWidget.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

QStringList DraggedFiles(const QMimeData& data, const QStringList& suffixes)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Only the part after the last dot counts: "a.tar.gz" is a "gz".
        if (url.isLocalFile() && suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

DropableWidget::DropableWidget(QWidget* parent) : ClickableWidget(parent)
{
    setAcceptDrops(true);
}

void DropableWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedFiles(*event->mimeData(), m_suffixes).isEmpty())
        event->acceptProposedAction();
}

void DropableWidget::dropEvent(QDropEvent* event)
{
    if (const QStringList paths = DraggedFiles(*event->mimeData(), m_suffixes); !paths.isEmpty())
        Q_EMIT fileDroped(paths);
}
