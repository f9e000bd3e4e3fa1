#pragma once

#include "timeline/TrackRows.h"
#include "timeline/items/ClipMarks.h"
#include "timeline/items/SizedItem.h"

#include <memory>
#include <optional>

class TimelineScene;
class U7AdjustClipPosCommand;

/// One clip on the timeline: its block, handles, keyframes and pins, and the drags that move it, trim it or move a
/// keyframe. Each kind of clip adds what the block shows. Owned by the scene, which deletes it just after the clip is
/// deleted: its geometry and its destructor never ask the clip.
class TimelineItem : public QObject, public SizedItem {
public:
    ~TimelineItem() override;

    U7TrackClip* GetTrackClip() const { return &m_clip; }
    /// Null for a clip that cannot be marked.
    ClipMarks* Marks() const { return m_marks.get(); }
    /// Puts the item where its clip is.
    void Place(const TrackRows::Row& row);
    /// The block. Pins and keyframes reach a little beyond it.
    QRectF Body() const { return m_body; }

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    /// `withLabel` puts the clip's name and length along the top.
    TimelineItem(TimelineScene& scene, U7TrackClip& clip, const QColor& color, bool withLabel);

    /// `exposed` is the part of `Inner` that needs drawing; the painter is clipped to it.
    virtual void paintItem(QPainter* painter, const QRectF& exposed) = 0;
    /// What is shown in place of the content when that is gone; else empty.
    virtual QString MissingText() const { return {}; }
    /// The block between the handles.
    QRectF Inner() const;

    bool sceneEvent(QEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    TimelineScene& m_scene;
    U7TrackClip& m_clip;

private:
    enum class Grip { None, Pin, Key, Start, End, Body };

    /// A drag, from its press to its release.
    struct Drag {
        Grip grip = Grip::None;
        bool moved = false;
        /// The time of the edge or keyframe at the press, and where the keyframe is now.
        U7Time from = {};
        U7Time to = {};
    };

    double XOf(const U7Time& time) const;
    std::vector<U7Time> ShownKeys() const;
    QRectF KeyRect(const U7Time& time) const;
    std::optional<U7Time> KeyAt(const QPointF& point) const;
    std::optional<ClipMarks::Pin> PinAt(const QPointF& point) const;
    Grip GripAt(const QPointF& point) const;

    void DrawLabel(QPainter* painter) const;
    void DrawMissing(QPainter* painter, const QString& text) const;
    void DrawKeys(QPainter* painter) const;
    void DrawPins(QPainter* painter) const;

    void FollowPointer(const QGraphicsSceneMouseEvent& event);
    /// `delta` is how far the clip was dragged.
    void FinishDrag(const QPointF& delta);

    const QColor m_color;
    const bool m_withLabel;
    QRectF m_body;
    std::unique_ptr<ClipMarks> m_marks;

    Drag m_drag;
    /// Holds the clip's state from the start of a trim.
    std::unique_ptr<U7AdjustClipPosCommand> m_trim;
    std::optional<double> m_razorX;
    std::optional<ClipMarks::Pin> m_hoveredPin;
};
