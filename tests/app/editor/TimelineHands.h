#pragma once

#include "kit/TimeScale.h"
#include "support/AppEditor.h"
#include "support/Draft.h"
#include "support/Wait.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"
#include "timeline/items/TimelineItem.h"

#include <QDropEvent>
#include <QMimeData>

namespace test {

/// The timeline of an editor's window, worked as a person does: with the mouse, and with things dropped on it.
class TimelineHands {
public:
    explicit TimelineHands(TimelineWidget* timeline) : scene(timeline->GetScene()), view(timeline->GetView()) {}

    QWidget* Viewport() const { return view->viewport(); }
    int XOf(int frame) const { return view->mapFromScene(scene->Scale().XOf(Frame(frame)), 0).x(); }
    QPoint Travel(int frames, int down = 0) const { return {qRound(scene->Scale().WidthOf(Frame(frames))), down}; }

    QRect BlockOf(const U7TrackClip* clip) const
    {
        const TimelineItem* item = scene->FindTimeLineItem(clip);
        return view->mapFromScene(item->mapRectToScene(item->Body())).boundingRect();
    }

    /// As a drag from another widget or program ends there, and once the videos and sounds dropped from a file manager
    /// have been looked at. Afterwards the first ten seconds fill the view.
    void Drop(const QMimeData& data, const QPoint& point) const
    {
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &enter);
        QCoreApplication::sendEvent(Viewport(), &drop);
        EXPECT_TRUE(WaitUntil([this] { return !view->CheckingDrops(); }));
        QCoreApplication::processEvents();
        scene->SetStepMs(TimeScale::LevelToFit(Frame(300), Viewport()->width()));
    }
    /// From a file manager, onto a new track at the top.
    void DropFile(const QString& file, int frame) const
    {
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        Drop(files, {XOf(frame), 2});
    }

    void Click(const U7TrackClip* clip) const { DragThrough(Viewport(), {BlockOf(clip).center()}); }
    void Seek(int frame) const { DragThrough(Viewport(), {QPoint(XOf(frame), 10)}); }
    void DragBy(const QPoint& from, const QPoint& travel) const
    {
        DragThrough(Viewport(), {from, from + travel / 2, from + travel});
    }
    /// By its right edge.
    void TrimTo(const U7TrackClip* clip, int frames) const
    {
        Click(clip);
        const QRect block = BlockOf(clip);
        DragBy({block.right() - 3, block.center().y()}, Travel(frames - clip->GetDuration().getFrameNo()));
    }

    TimelineScene* scene;
    TimelineView* view;
};

} // namespace test
