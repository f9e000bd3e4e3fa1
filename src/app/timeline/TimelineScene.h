#pragma once

#include "kit/TimeScale.h"
#include "timeline/TrackRows.h"

#include <QGraphicsScene>
#include <QTimer>

#include <optional>
#include <unordered_map>

class TimeLineTransitionItem;
class TimelineBar;
class TimelineItem;
class TimelineKeyframeCurveItem;
class TimelineMarker;
class TimelinePrompt;
class TimelineTrackHeaderColumn;
class TimelineTrackItem;
class TimelineVirtualMarker;

/// The open draft as graphics items: a header for each track, and an item for each clip and transition. It changes no
/// clip itself: edits go to the engine, and `Layout` then brings the items into line with it. Shown by one view.
/// GUI thread.
class TimelineScene : public QGraphicsScene {
    Q_OBJECT

public:
    explicit TimelineScene(QObject* parent = nullptr);
    ~TimelineScene() override;

    /// @name The mirror of the draft
    /// @{
    /// Makes the missing items, and places all.
    void Layout();
    /// Deletes the items of a draft that is about to go.
    void Reset();
    TimelineItem* FindTimeLineItem(const U7TrackClip* clip) const;
    TimelineItem* FindTimeLineItem(const QPointF& point) const;
    TimeLineTransitionItem* FindTransitionItem(const QPointF& point) const;
    /// After a track's lock was switched.
    void TrackEnableChanged(const U7Track& track);
    /// For pictures and levels that are still being made.
    void RepaintSoon(int delayMs);
    /// @}

    /// @name Geometry
    /// @{
    const TimeScale& Scale() const { return m_scale; }
    const TrackRows& Rows() const { return m_rows; }
    /// Zooms to a level of `TimeScale`, keeping the play head in view.
    void SetStepMs(int level);
    void FitToScene();
    /// The first call also fits the draft into the view.
    void ViewResized();
    /// Keeps the headers and the ruler at the edges of the view.
    void PinToView();
    QRectF VisibleRect() const;
    bool IsInTrackHeader(double x) const { return x < VisibleRect().left() + TimeScale::kOriginX; }
    /// @}

    /// @name Edits of the selection at the play head
    /// @{
    /// `mode` is a `U7Cutter::CutMode`.
    void CutItem(int mode);
    void BatchCutItem();
    void MarkClip();
    void RemoveItem();
    /// @}
    /// Splits that clip at a scene x.
    void CutItem(const TimelineItem& item, double x);

    /// @name The keyframe curve panel, above the clip in its track
    /// @{
    /// Only for a clip with keys; a property id or key offset of -1 picks the default.
    void ShowKeyframeCurve(U7TrackClip* clip, int propertyId, int keyOffset);
    /// For the selected clip, with the key at the play head selected.
    void ToggleKeyframeCurve();
    void HideKeyframeCurve();
    /// Deletes the panel's selected keys when the Delete key is the panel's; false when it is not.
    bool HandleKeyframeCurveDelete();
    /// The key offsets selected in the panel, when it shows that clip.
    std::vector<int> KeyframeCurveSelection(const U7TrackClip* clip) const;
    bool IsKeyframeCurveShownFor(const QString& clipId) const;
    /// Null while none is shown.
    TimelineKeyframeCurveItem* KeyframeCurve() const { return m_curve; }
    /// @}

    /// Shows where a drop would make a new track; nothing for an existing track or for no target.
    void ShowDropTarget(const std::optional<TrackRows::Target>& target);
    void HideHoverLine();
    void onPrompt(const QString& text);
    /// Empty while none shows.
    QString PromptText() const;

    /// A click on a clip splits it.
    bool mouseCutMode = false;
    /// The play head follows the pointer.
    bool hoverPreview = false;
    /// A dragged clip closes a small gap to its neighbour.
    bool autoAttach = false;

Q_SIGNALS:
    /// The zoom level that a fit has chosen.
    void stepMsAdjust(int level);
    void removeWatermarker(const QString& path);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& exposed) override;
    void drawForeground(QPainter* painter, const QRectF& exposed) override;

private:
    QGraphicsView* View() const;
    void FollowDraft();
    void DropRemovedClips();
    void LayoutTrack(U7Track& track);
    void PlaceMarker();

    void SendSelection();
    void ShowSelection();

    void FollowCurveClip();
    /// The panel's track, or -1 when its clip or track has gone.
    int CurveTrackIndex() const;
    /// Refreshes the panel, and deletes it when its clip has gone. Then its track's room, or none.
    TrackRows::Reserve PrepareCurve();
    void PlaceCurve();
    void DestroyCurveItem();
    void ApplyPendingCurveClip();

    void HighlightGap(int track, bool all);
    void DrawEmptyHint(QPainter* painter) const;
    void DrawHoverLine(QPainter* painter) const;

    TimeScale m_scale;
    TrackRows m_rows;
    std::unordered_map<const U7TrackClip*, std::unique_ptr<TimelineItem>> m_clipItems;
    std::unordered_map<const U7Transition*, std::unique_ptr<TimeLineTransitionItem>> m_transitionItems;
    std::unordered_map<const U7Track*, std::unique_ptr<TimelineTrackItem>> m_headers;

    TimelineBar* m_bar;
    TimelineMarker* m_marker;
    TimelineVirtualMarker* m_markerHandle;
    TimelineTrackHeaderColumn* m_headerColumn;
    TimelinePrompt* m_prompt;
    TimelineKeyframeCurveItem* m_curve = nullptr;
    /// The clip that the panel is to show once the mouse is released.
    QString m_pendingCurveClip;
    QTimer m_repaintTimer;

    bool m_fitPending = true;
    /// From `Reset` until the draft has gone: its clips are then deleted without notice, so no item may be made.
    bool m_closing = false;
    /// While the items change to match the engine, their selection is not sent back to it.
    bool m_mirroring = false;
    bool m_pressOnTransition = false;
    /// The left button went down on the timeline itself, so its release moves the play head. A drag that ends here
    /// from elsewhere, taken or refused, brings a release without a press.
    bool m_surfacePressed = false;
    bool m_layoutQueued = false;
    std::optional<QPointF> m_hoverPoint;
    std::optional<int> m_newTrackIndex;
    QRectF m_gapHighlight;
};
