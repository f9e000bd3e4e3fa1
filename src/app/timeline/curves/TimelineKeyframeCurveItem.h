#pragma once

#include "clipmodel/AnimKeyFrame.h"
#include "kit/TimeScale.h"
#include "timeline/curves/KeyframeCurveOps.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QObject>

#include <set>
#include <vector>

class TimelineScene;
class U7AnimPropertyInterface;
class U7TrackClip;

/// The keyframe curve panel: it lies in a clip's track, above the clip, on the timeline's own time axis. A title, a
/// row for each channel of the clip's keyed properties, a toolbar, and the graph of the current row, whose keys and
/// tangent handles the user drags. A drag changes the property directly and is recorded as one undo step at the
/// release.
///
/// Made, placed and deleted by the scene. It holds the clip's id, never the clip, so a clip that has gone leaves it
/// empty until the scene removes it. GUI thread.
class TimelineKeyframeCurveItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum class DragKind { None = 0, Key = 1, InHandle = 2, OutHandle = 3 };
    /// 1 to 5 are the ease presets.
    enum class ButtonId { Close = 0, Linear, EaseIn, EaseOut, EaseInOut, Hold, PrevKey, ToggleKey, NextKey, Fit };

    explicit TimelineKeyframeCurveItem(TimelineScene* scene);

    /// Shows a clip; a property id or a key offset of -1 picks the default.
    void SetClip(U7TrackClip* clip, int propId, int keyOffset);
    /// Reads the clip again after an edit; false when it has gone.
    bool Refresh();
    /// At the clip's x, at the top of its track's row.
    void UpdateGeometry(double x, double y);
    int PanelHeight() const;
    /// Null when the clip has gone.
    U7TrackClip* Clip() const;
    const QString& ClipId() const { return m_clipId; }
    /// Ascending.
    std::vector<int> SelectedOffsets() const { return {m_selected.begin(), m_selected.end()}; }
    bool HasSelection() const { return !m_selected.empty(); }
    /// One undo step; false when nothing was deleted.
    bool DeleteSelectedKeys();

    DragKind Dragging() const { return m_drag.kind; }
    /// Whether the Delete key is the panel's.
    bool HasKeyFocus() const { return m_keyFocus; }
    void ClearKeyFocus() { m_keyFocus = false; }

    QRectF boundingRect() const override { return {0, 0, m_width, m_height}; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    /// The bands from the top down; lengths in pixels.
    static constexpr double kTitleHeight = 22;
    static constexpr double kRowHeight = 20;
    static constexpr int kMaxRowsShown = 6;
    static constexpr double kToolbarHeight = 24;
    static constexpr double kGraphHeight = 120;

    struct Row {
        int propId;
        int channel;
        QString name;
    };
    struct Button {
        ButtonId id;
        QString text;
        QRectF rect;
        bool enabled;
        bool checked;
    };
    struct Drag {
        DragKind kind = DragKind::None;
        QPointF press;
        int key = -1;
        int startKey = -1;
        double startValue = 0;
        AnimChannelTangent startTangent;
        bool moved = false;
        bool timeOnly = false;
        /// 0 none, 1 time, 2 value.
        int axisLock = 0;
        std::vector<QByteArray> before;
    };

    // Geometry and mapping.
    double ClipWidth() const;
    int DurationFrames() const;
    /// The clip's frames across its width, frame 0 at the panel's left.
    TimeScale Axis() const { return TimeScale::Frames(DurationFrames(), ClipWidth()); }
    double FrameToX(double frame) const { return Axis().XOfFrame(frame); }
    double XToFrame(double x) const { return Axis().FramesAt(x); }
    double ValueToY(double value) const;
    double YToValue(double y) const;
    int RowsShown() const;
    double ToolbarTop() const;
    QRectF GraphRect() const;
    QRectF PlotRect() const;
    /// The part between the pinned track headers and the view's right edge, in item x.
    void VisibleRange(double& left, double& right) const;
    /// Item y of the title row: 0, or right under the ruler while the rows scroll the panel's top beneath it, so
    /// that its name and close button stay in reach as long as any of the panel shows.
    double TitleTop() const;
    bool InTitle(const QPointF& point) const;
    int ValueDecimals() const;
    QString FormatValue(double value) const;

    // The current row.
    U7AnimPropertyInterface* CurrentProp() const;
    int CurrentRowIndex() const;
    /// May lie outside the clip; -1 without one.
    int PlayheadOffset() const;
    QPointF KeyPoint(int key) const;
    bool HandlePoint(int key, bool inSide, QPointF& out) const;
    void RebuildRows(U7TrackClip* clip);
    void FitY();
    void SelectRow(int index);
    /// Drops the selected keys that the current property lacks.
    void KeepSelectionOnCurrentProp();

    // The toolbar.
    std::vector<Button> BuildButtons() const;
    const Button* HitButton(const std::vector<Button>& buttons, const QPointF& point) const;
    void OnButton(ButtonId id);
    /// The current property paired with each selected key.
    KeyframeCurveTarget SelectionTarget() const;

    // The pointer.
    int HitRow(const QPointF& point) const;
    int HitRowKey(int row, const QPointF& point) const;
    int HitGraphKey(const QPointF& point) const;
    int HitHandle(const QPointF& point, bool& inSide) const;
    void SelectKey(int key, bool toggle, bool seek);
    void BeginDrag(DragKind kind, int key, const QPointF& pos);
    void ApplyKeyDrag(const QPointF& pos, Qt::KeyboardModifiers modifiers);
    void ApplyHandleDrag(const QPointF& pos, Qt::KeyboardModifiers modifiers);
    void FinishDrag();
    void LivePreview(bool force);
    void InsertKeyAt(int offset);
    void EditKeyValue(int key);
    /// The clip's item and the panel.
    void RepaintWithClip();

    void DrawRows(QPainter* painter, double left) const;
    void DrawToolbar(QPainter* painter, double left, const std::vector<Button>& buttons) const;
    void DrawGraph(QPainter* painter, double left, double right) const;

    TimelineScene* m_scene;
    QString m_clipId;
    std::vector<Row> m_rows;
    int m_firstRow = 0;
    int m_propId = -1;
    int m_channel = 0;
    std::set<int> m_selected;
    int m_anchor = -1;
    bool m_keyFocus = false;
    double m_min = 0.0;
    double m_max = 1.0;
    bool m_manualZoom = false;
    Drag m_drag;
    QElapsedTimer m_previewTimer;
    double m_width = 0;
    double m_height = 0;
    int m_hoveredKey = -1;
};
