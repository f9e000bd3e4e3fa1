#pragma once

#include <QRect>

#include <optional>

/// One drag of a crop rectangle: of its inside, a corner or an edge. It keeps the rectangle inside an area, no smaller
/// than its handles, and if wanted in a ratio.
class CropDrag {
public:
    static constexpr int kCornerRadius = 4;
    /// Also the smallest side of the rectangle.
    static constexpr int kHandleLength = 60;
    static constexpr int kHandleThickness = 8;

    /// Nothing when the press is on no part of the rectangle. An empty `ratio` is a free shape.
    static std::optional<CropDrag> Grab(const QPoint& press, const QRect& crop, const QRect& area, const QSize& ratio);

    QRect CropAt(const QPoint& pointer) const;

private:
    QRect Moved(const QPoint& travel) const;
    QRect FreelyResized(const QPoint& travel) const;
    QRect InRatio(const QRect& wanted) const;

    QPoint m_press;
    QRect m_crop;
    QRect m_area;
    QSize m_ratio;
    /// None for the inside.
    Qt::Edges m_edges;
};
