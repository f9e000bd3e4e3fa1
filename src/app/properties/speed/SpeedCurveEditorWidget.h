#pragma once

#include "clips/SpeedCurve.h"
#include "foundation/pchip.h"
#include "kit/TimeScale.h"

#include <QPointF>
#include <QWidget>

#include <vector>

/// The graph on which the speed curve of one video clip is drawn and edited: time from the clip's start (left) to its
/// end (right), speed from 0.1x (bottom) through 1x (middle) to 10x (top). The curve is made of pieces, each a
/// monotone cubic through its own points; neighbouring pieces meet at one time and may jump in speed. The widget
/// samples each piece once per pixel column for its own drawing, keeps the state from before the last edit for the
/// page's undo step and knows nothing of clips or commands. GUI thread.
class SpeedCurveEditorWidget : public QWidget {
    Q_OBJECT

public:
    /// One piece of the curve: its points (x rising, y in 0..1), its spline and its samples per pixel column.
    struct SpeedCurve {
        std::vector<QPointF> points;
        tkspline::pchip spline;
        /// Per segment between two points: (column from the graph's left edge, normalised y).
        std::vector<std::vector<QPointF>> columns;
    };

    /// Where on a point the pointer caught it.
    enum class CPHitType { Left, Center, Right };

    explicit SpeedCurveEditorWidget(QWidget* parent = nullptr);

    /// Replaces the curve, one piece per inner list; the state before is kept for undo. `final` goes with the
    /// `curveChanged` of the last piece.
    void SetControlPoints(SpeedCurveType type, const SpeedCurvePoints& pieces, bool final);
    /// The points as one piece, of the present type.
    void ResetControlPoints(const std::vector<QPointF>& points);
    /// A point at the time line, on the curve; nothing on a boundary or without a curve.
    void AddControlPoint();
    /// Removes the selected point; removing a piece's end joins it with its neighbour.
    void RemoveControlPoint();
    /// Moves the time line (0..1); never emits `timeChanged`.
    void SetCurTime(double x);
    double CurTime() const { return m_curTime; }

    void GetCurveData(SpeedCurveType& type, SpeedCurvePoints& pieces) const;
    /// The state from before the last edit.
    void GetPreCurveData(SpeedCurveType& type, SpeedCurvePoints& pieces,
                         std::vector<SpeedCurveSampleData>& samples) const;
    /// One record per piece, speeds per pixel column.
    const std::vector<SpeedCurveSampleData>& GetCurveSample() const { return m_samples; }
    bool IsLastCurveCP(int piece, int point) const;
    int SelectedPiece() const { return m_selPiece; }
    int SelectedPoint() const { return m_selPoint; }

    /// Where a normalised point is drawn, in widget pixels.
    QPointF normToScreen(const QPointF& point) const;

    /// The axis: 0 gives 0.1x, 0.5 gives 1x and 1 gives 10x, linear on each half.
    static double SpeedOf(double y);

Q_SIGNALS:
    void cpSelectChanged(int piece, int point);
    /// A piece was sampled anew; `final` at the end of an edit, not for the steps of a drag.
    void curveChanged(bool final);
    /// The user moved the time line.
    void timeChanged(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Hit {
        int piece = -1;
        int point = -1;
        CPHitType kind = CPHitType::Center;
    };
    struct Backup {
        SpeedCurveType type = SpeedCurveType::None;
        SpeedCurvePoints pieces;
        std::vector<SpeedCurveSampleData> samples;
    };

    void BakControlPoints();
    void MergeCurve(int piece);
    /// Splits piece `piece` at its point `point`; the new piece starts there.
    void SplitCurve(int piece, int point);
    int GetCurveInX(double x) const;
    void updatePchip(int piece, bool final);
    /// Samples a piece per column; false while the graph has no area.
    bool evaluateCurve(int piece);
    static double evaluateCurve(const SpeedCurve& piece, double x);
    double evaluateCurve(double x) const;
    Hit hitControlPoint(const QPointF& pos) const;
    int hitBetweenCurve(const QPointF& pos) const;
    bool hitCurve(const QPointF& pos) const;
    /// The first point whose column lies within 8 pixels of `x`.
    Hit inControlPointRange(double x) const;
    /// Where a dragged point may go: its x as below, its y within the graph.
    QPointF clampControlPoint(int piece, int point, const QPointF& wanted) const;
    /// The x that an inner point may take between its neighbours; the ends of a piece keep theirs.
    double clampNeighborControlPoint(int piece, int point, double x) const;
    QPointF screenToNorm(const QPointF& pos) const;
    double yNormToScreen(double y) const;
    QRectF graphRect() const { return m_graph; }
    /// The curve's times, 0 to 1, across the graph.
    TimeScale Axis() const { return TimeScale::Shares(m_graph.width(), m_graph.left()); }
    /// Selects the point at the time line; true when the selection changed.
    bool SelectAtTimeLine();
    void DragPoint(const QPointF& norm);
    void DragBoundary(const QPointF& norm);

    SpeedCurveType m_type = SpeedCurveType::None;
    std::vector<SpeedCurve> m_pieces;
    std::vector<SpeedCurveSampleData> m_samples;
    float m_curTime = 0.5F;
    Backup m_backup;
    int m_selPiece = -1;
    int m_selPoint = -1;
    bool m_dragging = false;
    Hit m_drag;
    int m_boundary = -1;
    int m_hover = -1;
    QRectF m_graph;
    bool m_resampleAll = true;
};
