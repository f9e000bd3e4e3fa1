#include "timeline/TimelineView.h"

#include "foundation/WorkQueue.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/DragPayload.h"
#include "resources/LocalAssets.h"
#include "resources/MediaFiles.h"
#include "session/U7ProjectManager.h"
#include "timeline/TimelineDrops.h"
#include "timeline/TimelineScene.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

/// In eighths of a degree: a notch of the wheel is three steps.
constexpr double kWheelAnglePerStep = 40;

QStringList SupportedFiles(const QMimeData& data)
{
    static const QStringList kSuffixes = {"mp4",  "avi", "mkv", "wmv", "mov", "mp3", "wav",
                                          "flac", "ogg", "m4a", "gif", "png", "jpg", "jpeg"};
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (kSuffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

TimelineView::TimelineView(TimelineScene& scene, QWidget* parent)
    : QGraphicsView(&scene, parent), m_scene(scene), m_dropChecker(new WorkQueue(1, this))
{
    setObjectName("TimelineView");
    setFrameShape(QFrame::NoFrame);
    Theme::SetStyle(this,
                    "#TimelineView { background: transparent; } QScrollBar::handle:horizontal { min-width: 50px; }");
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::projectAboutToClose, this, [this] { ++m_draftsClosed; });
    setMouseTracking(true);
}

void TimelineView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::AltModifier) {
        // With Alt held, Qt reports a vertical wheel as a horizontal one.
        const int steps = qRound((angle.y() != 0 ? angle.y() : angle.x()) / kWheelAnglePerStep);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + steps);
        event->accept();
    } else if (event->modifiers() & Qt::ControlModifier) {
        if (angle.y() != 0)
            Q_EMIT zoomTimeline(angle.y() > 0);
        event->accept();
    } else {
        QGraphicsView::wheelEvent(event);
    }
}

void TimelineView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void TimelineView::leaveEvent(QEvent*)
{
    m_scene.HideHoverLine();
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    m_scene.ViewResized();
}

void TimelineView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    m_scene.PinToView();
}

void TimelineView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TimelineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (const auto dragged = DragPayload::Resolve(event->mimeData())) {
        const ResourceType type = dragged->material.GetType();
        if (dragged->ready && type != ResourceType::Transition)
            m_scene.ShowDropTarget(m_scene.Rows().TargetAt(type, mapToScene(event->position().toPoint()).y()));
        event->accept();
    } else if (!SupportedFiles(*event->mimeData()).isEmpty()) {
        // A file manager deletes what it believes was moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TimelineView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_scene.ShowDropTarget({});
}

void TimelineView::PlaceFiles(const QStringList& files, const QPointF& point)
{
    for (const QString& file : files) {
        LocalAssets::Add(file);
        Q_EMIT switchToMediaPanel();
        timeline::DropMaterial(m_scene, U7Material(GetMediaType(file), file, GetMediaName(file)), point);
    }
}

void TimelineView::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_scene.ShowDropTarget({});
    const QPointF point = mapToScene(event->position().toPoint());
    const auto dragged = DragPayload::Resolve(event->mimeData());
    if (!dragged) {
        // As the media panel's import refuses them, a damaged video or sound is taken neither there nor here; the look
        // decodes a frame of each, so it is made off this thread, and the files are placed, in their order, when it
        // answers.
        const auto looked = [](const QString& file) {
            const ResourceType kind = GetMediaType(file);
            return kind == ResourceType::Video || kind == ResourceType::Audio;
        };
        const QStringList checked = SupportedFiles(*event->mimeData());
        if (std::ranges::none_of(checked, looked)) {
            PlaceFiles(checked, point);
            return;
        }
        ++m_dropsChecked;
        const auto check = [checked, looked] {
            QStringList playable;
            for (const QString& file : checked) {
                if (!looked(file) || MediaFiles::IsPlayable(file, GetMediaType(file)))
                    playable << file;
            }
            return playable;
        };
        // The drop has long ended by then: the program that the files came from waits for its answer only until it
        // ends, and a box waits for the user.
        m_dropChecker->Run(this, check, [this, checked, point, draft = m_draftsClosed](const QStringList& playable) {
            --m_dropsChecked;
            if (draft != m_draftsClosed)
                return;
            PlaceFiles(playable, point);
            QStringList refused;
            for (const QString& file : checked) {
                if (!playable.contains(file))
                    refused << file;
            }
            if (!refused.isEmpty())
                Prompts::Warning(this, tr("导入失败"), MediaFiles::RefusedText(refused));
        });
    } else if (!dragged->ready) {
        m_scene.onPrompt(tr("请等待素材下载完成再拖拽"));
    } else if (event->mimeData()->hasFormat(DragPayload::kTextStylePreset)) {
        timeline::DropTextStylePreset(m_scene, dragged->material, point);
    } else {
        LocalAssets::Adopt(dragged->material.GetOriginalFilePath());
        // A clip starts at the left edge of the dragged thumbnail; a transition is aimed with the pointer.
        const bool isClip = dragged->material.GetType() != ResourceType::Transition;
        timeline::DropMaterial(m_scene, dragged->material, point - QPointF(isClip ? dragged->hotSpot.x() : 0, 0));
    }
}
