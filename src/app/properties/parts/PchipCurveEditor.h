#pragma once

#include "foundation/pchip.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <limits>
#include <vector>

/// Edits a curve through points with a monotone cubic (it never overshoots its points), as the text path's progress
/// and the colour curves use. Points lie in [0, 1] on both axes, x strictly ascending. A press on a point drags it; a
/// press elsewhere adds a point on the spot (or only on the curve, see `SetAddsOnCurveOnly`) and drags it; a double
/// click or a right click on a point removes it. The end points keep their x, and two points always stay. GUI thread.
class PchipCurveEditor : public QWidget {
    Q_OBJECT

public:
    explicit PchipCurveEditor(QWidget* parent = nullptr);

    /// Shows the points, emitting nothing; fewer than two, or not ascending, shows the straight diagonal.
    void SetPoints(const std::vector<QPointF>& points);
    std::vector<QPointF> Points() const;
    /// The curve at x in [0, 1].
    double ValueAt(double x) const { return m_curve(x); }
    void SetCurveColor(const QColor& color);
    /// While read-only the curve shows and nothing can be edited.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    /// A dashed upright line at x in [0, 1], such as the play head; a negative x shows none.
    void SetMarker(double x);
    /// No point is added beyond that many.
    void SetMaxPoints(int count) { m_maxPoints = count; }
    /// A press adds a point only on the curve, where it keeps the curve's shape; a press elsewhere does nothing.
    void SetAddsOnCurveOnly(bool on) { m_addsOnCurveOnly = on; }
    /// Adds a point on the curve at x, as one edit, and selects it; false when x lies too near another point or an
    /// end, or the curve is full.
    bool AddPointAt(double x);
    /// The point pressed or added last; -1 for none.
    int SelectedPoint() const { return m_selected; }
    /// Removes the selected point, as one edit; false for an end point or none.
    bool RemoveSelected() { return Remove(m_selected); }

    QSize sizeHint() const override { return {240, 240}; }

Q_SIGNALS:
    /// An edit begins: the moment to remember what undo returns to.
    void editStarted();
    /// The points as they are during an edit; for the monitor to follow, not for the undo history.
    void pointsChanged(const std::vector<QPointF>& points);
    /// The edit is done: one undo step.
    void editFinished(const std::vector<QPointF>& points);
    /// Another point, or none (-1), is selected.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRectF Plot() const;
    QPointF ToWidget(double x, double y) const;
    QPointF ToCurve(const QPointF& position) const;
    /// -1 when no point lies under the position.
    int PointAt(const QPointF& position) const;
    bool Remove(int index);
    void Select(int index);

    tkspline::pchip m_curve;
    QColor m_color{255, 255, 255};
    int m_dragged = -1;
    bool m_readOnly = false;
    double m_marker = -1;
    int m_selected = -1;
    int m_maxPoints = std::numeric_limits<int>::max();
    bool m_addsOnCurveOnly = false;
};
