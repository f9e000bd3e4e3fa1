#pragma once

#include "text/TextGradientFill.h"

#include <QPointF>
#include <QWidget>

#include <vector>

/// Edits the colour stops of a text gradient: a bar that shows the gradient, with a square handle for each stop. A
/// handle is selected by a press and dragged along the bar; a double click on the bar adds a stop of the colour that
/// lies there, one on a handle recolours it. The bar keeps its own copy of the stops and never writes a clip. GUI
/// thread.
class TextGradientBar : public QWidget {
    Q_OBJECT

public:
    explicit TextGradientBar(QWidget* parent = nullptr);

    /// The stops, normalised; fewer than two become the default pair. Emits nothing.
    void SetStops(const std::vector<TextGradientStop>& stops);
    const std::vector<TextGradientStop>& Stops() const { return m_stops; }
    /// Stands for several gradients that differ; a press then gives them all the default pair.
    void SetMixed(bool mixed);
    bool IsMixed() const { return m_mixed; }
    /// A handle is held: the page leaves the bar alone meanwhile.
    bool IsPressed() const { return m_pressed >= 0; }
    int SelectedIndex() const { return m_selected; }
    bool CanDeleteSelected() const;
    static std::vector<TextGradientStop> DefaultStops();

public Q_SLOTS:
    void DeleteSelected();

Q_SIGNALS:
    void stopsDragBegan();
    /// The pressed handle was let go without being moved.
    void stopsDragCanceled();
    /// The pressed handle moves; the list may be out of order meanwhile.
    void stopsPreview(const std::vector<TextGradientStop>& stops);
    /// An edit is done; the list is normalised.
    void stopsEdited(const std::vector<TextGradientStop>& stops);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRectF BarRect() const;
    int HitStop(const QPointF& point) const;
    float PositionAt(double x) const;
    /// The stop at that position, to find a stop again after sorting; -1 for none.
    int IndexAtPosition(float position) const;
    QColor ColorAt(float position) const;
    void EmitStops();
    void ResetMixed();

    std::vector<TextGradientStop> m_stops;
    bool m_mixed = false;
    int m_selected = -1;
    int m_pressed = -1;
    bool m_moved = false;
    QPointF m_pressPoint;
};
