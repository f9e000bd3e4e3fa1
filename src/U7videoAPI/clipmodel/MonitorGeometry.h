#pragma once

#include <QPoint>
#include <QRect>

struct ImageParam;

/// Where a picture lies on the monitor that shows it, in window pixels. The video output answers it; a clip asks it
/// for its frame and for whether a point of the window falls on it.
class MonitorGeometry {
public:
    /// The frame of a picture, or of a part of it: the corners top left, top right, bottom right and bottom left, then
    /// the rotation handle.
    virtual void GetRectPoints(QPoint points[5], const ImageParam& param, const QRect& part = {}) const = 0;
    /// The same before they are rounded to whole window pixels.
    virtual void GetExactRectPoints(QPointF points[5], const ImageParam& param, const QRect& part = {}) const = 0;

protected:
    ~MonitorGeometry() = default;
};
