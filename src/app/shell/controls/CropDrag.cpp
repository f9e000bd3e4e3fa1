/*
 * Grab finds from the press which edges a drag moves and stores the starting rectangle, area and
 * ratio. CropAt works from that start alone, so its result depends on the pointer's position and
 * not on earlier calls. With no edges the rectangle is moved; otherwise it is resized freely and
 * then, if a ratio is set, refitted to it. QRect's right and bottom lie inside the rectangle, so a
 * length is end - start + 1.
 */
#include "shell/controls/CropDrag.h"

#include <QLineF>

namespace {

// The zones overlap, so corners are tried before edges and edges before the inside. An empty set
// of edges means the inside, nullopt a miss.
std::optional<Qt::Edges> HandleAt(const QPoint& point, const QRect& crop)
{
    for (const auto& [corner, edges] : {std::pair{crop.topLeft(), Qt::TopEdge | Qt::LeftEdge},
                                        {crop.bottomLeft(), Qt::BottomEdge | Qt::LeftEdge},
                                        {crop.topRight(), Qt::TopEdge | Qt::RightEdge},
                                        {crop.bottomRight(), Qt::BottomEdge | Qt::RightEdge}}) {
        if (QLineF(corner, point).length() < CropDrag::kCornerRadius)
            return edges;
    }
    // Edge handles sit at the middle of each side and reach a little outside: a press 7 pixels
    // left of the left edge at mid-height still grabs it.
    const QPoint fromCentre = point - crop.center();
    for (const auto& [edge, across, along] : {std::tuple{Qt::LeftEdge, point.x() - crop.left(), fromCentre.y()},
                                              {Qt::RightEdge, point.x() - crop.right(), fromCentre.y()},
                                              {Qt::TopEdge, point.y() - crop.top(), fromCentre.x()},
                                              {Qt::BottomEdge, point.y() - crop.bottom(), fromCentre.x()}}) {
        if (std::abs(across) < CropDrag::kHandleThickness && std::abs(along) < CropDrag::kHandleLength)
            return edge;
    }
    return crop.contains(point) ? std::optional(Qt::Edges()) : std::nullopt;
}

/// Where the two limits cross, the area's holds.
int Limit(int value, int inner, int areaEdge, bool areaIsBelow)
{
    // The area's limit is applied last and so wins. For a left edge with the right one at 50, the
    // inner limit is -10; with the area starting at 0, a wanted 20 becomes -10 and then 0.
    return areaIsBelow ? std::max(std::min(value, inner), areaEdge) : std::min(std::max(value, inner), areaEdge);
}

/// One axis of a rectangle in an area, of which the near end, the far end or neither is dragged.
struct Axis {
    int start, end, areaStart, areaEnd;
    bool nearDragged, farDragged;

    /// The most that its length can become. With neither end dragged it grows evenly on both sides.
    int Room() const
    {
        const int before = start - areaStart;
        const int after = areaEnd - end;
        // In an area of 0 to 99, a crop of 20 to 59 has 20 before it and 40 after: the room is 60
        // with the near end dragged, 80 with the far end, and 80 with neither.
        return end - start + 1 + (nearDragged ? before : farDragged ? after : 2 * std::min(before, after));
    }

    int StartFor(int length) const
    {
        // If that crop grows from 40 to 60, it starts at 0 with the near end dragged, at 20 with
        // the far end, and at 10 with neither.
        const int growth = length - (end - start + 1);
        return start - (nearDragged ? growth : farDragged ? 0 : growth / 2);
    }
};

} // namespace

std::optional<CropDrag> CropDrag::Grab(const QPoint& press, const QRect& crop, const QRect& area, const QSize& ratio)
{
    const auto edges = HandleAt(press, crop);
    if (!edges)
        return std::nullopt;
    CropDrag drag;
    drag.m_press = press;
    drag.m_crop = crop;
    drag.m_area = area;
    drag.m_ratio = ratio;
    drag.m_edges = *edges;
    return drag;
}

QRect CropDrag::CropAt(const QPoint& pointer) const
{
    if (!m_edges)
        return Moved(pointer - m_press);
    const QRect resized = FreelyResized(pointer - m_press);
    return m_ratio.isEmpty() ? resized : InRatio(resized);
}

QRect CropDrag::Moved(const QPoint& travel) const
{
    // The travel is limited, not the position: that crop can go from -20 to 40.
    return m_crop.translated(Limit(travel.x(), m_area.right() - m_crop.right(), m_area.left() - m_crop.left(), true),
                             Limit(travel.y(), m_area.bottom() - m_crop.bottom(), m_area.top() - m_crop.top(), true));
}

QRect CropDrag::FreelyResized(const QPoint& travel) const
{
    // At most one edge on each axis is set, so the opposite one is a fixed anchor.
    QRect crop = m_crop;
    if (m_edges & Qt::LeftEdge)
        crop.setLeft(Limit(crop.left() + travel.x(), crop.right() - kHandleLength, m_area.left(), true));
    if (m_edges & Qt::RightEdge)
        crop.setRight(Limit(crop.right() + travel.x(), crop.left() + kHandleLength, m_area.right(), false));
    if (m_edges & Qt::TopEdge)
        crop.setTop(Limit(crop.top() + travel.y(), crop.bottom() - kHandleLength, m_area.top(), true));
    if (m_edges & Qt::BottomEdge)
        crop.setBottom(Limit(crop.bottom() + travel.y(), crop.top() + kHandleLength, m_area.bottom(), false));
    return crop;
}

QRect CropDrag::InRatio(const QRect& wanted) const
{
    const Axis x{m_crop.left(),
                 m_crop.right(),
                 m_area.left(),
                 m_area.right(),
                 m_edges.testFlag(Qt::LeftEdge),
                 m_edges.testFlag(Qt::RightEdge)};
    const Axis y{m_crop.top(),
                 m_crop.bottom(),
                 m_area.top(),
                 m_area.bottom(),
                 m_edges.testFlag(Qt::TopEdge),
                 m_edges.testFlag(Qt::BottomEdge)};
    // The width leads, unless only the top or the bottom is dragged.
    const QSize lead = x.nearDragged || x.farDragged ? QSize(wanted.width(), 0) : QSize(0, wanted.height());
    // The side that does not lead is 1 and follows from the ratio: at 16:9 a wanted width of 160
    // gives 160 x 90. If the room is 128 x 200, the largest fit is 128 x 72, and that is taken.
    const QSize size = m_ratio.scaled(lead.expandedTo({1, 1}), Qt::KeepAspectRatioByExpanding)
                           .boundedTo(m_ratio.scaled(x.Room(), y.Room(), Qt::KeepAspectRatio));
    return {{x.StartFor(size.width()), y.StartFor(size.height())}, size};
}
