#pragma once

#include "render/U7GpuTypes.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class IU7RenderDevice;

/// Draws flat shapes over a viewport of the bound target, in pixels from the viewport's top-left corner.
/// Good until something else sets a viewport.
class OverlayCanvas {
public:
    OverlayCanvas(IU7RenderDevice& device, const U7Viewport& viewport);

    QRectF Bounds() const { return {QPointF(), m_size}; }

    void DrawLines(const std::vector<QLineF>& lines, const QColor& color, float width) const;
    void FillDisc(const QPointF& centre, double diameter, const QColor& color) const;
    void FillSquare(const QPointF& centre, double side, const QColor& color) const;
    /// All in one draw.
    void FillRects(const std::vector<QRectF>& rects, const QColor& color) const;
    /// The corners run clockwise from the texture's top left.
    void DrawTexture(U7GpuHandle texture, const QPolygonF& corners) const;

private:
    U7OverlayVertex Vertex(const QPointF& point, double u = 0, double v = 0) const;
    void DrawQuad(const QPolygonF& corners, const QColor& color, U7GpuHandle texture, bool round) const;

    IU7RenderDevice& m_device;
    QSizeF m_size;
};

QRectF SquareAround(const QPointF& centre, double side);
/// The lines from each point to the next. The polygon of a QRectF ends where it began.
std::vector<QLineF> EdgesOf(const QPolygonF& points);
