/*
 * Turns shapes given in viewport pixels into clip-space vertices and hands them to the render
 * device. Lines go out as a line list, filled and textured shapes as pairs of triangles. The
 * constructor sets the device's viewport, and the later draws depend on it still being in force,
 * because they scale by the size stored then.
 */
#include "compositor/overlay/OverlayCanvas.h"

#include "render/IU7RenderDevice.h"

namespace {

std::array<float, 4> Channels(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

} // namespace

QRectF SquareAround(const QPointF& centre, double side)
{
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// A polygon of n points gives n - 1 lines, and one with fewer than two points gives none. Nothing
// closes the shape here, so a closed one must repeat its first point at the end.
std::vector<QLineF> EdgesOf(const QPolygonF& points)
{
    std::vector<QLineF> edges;
    for (qsizetype index = 1; index < points.size(); ++index)
        edges.emplace_back(points[index - 1], points[index]);
    return edges;
}

OverlayCanvas::OverlayCanvas(IU7RenderDevice& device, const U7Viewport& viewport)
    : m_device(device), m_size(viewport.width, viewport.height)
{
    device.SetViewport(viewport);
}

// Pixel y runs downward and clip-space y upward, hence the swapped sign. In a viewport 200 wide
// and 100 high, the point (50, 25) becomes (-0.5, 0.5).
U7OverlayVertex OverlayCanvas::Vertex(const QPointF& point, double u, double v) const
{
    return {static_cast<float>(2 * point.x() / m_size.width() - 1),
            static_cast<float>(1 - 2 * point.y() / m_size.height()), static_cast<float>(u), static_cast<float>(v)};
}

void OverlayCanvas::DrawLines(const std::vector<QLineF>& lines, const QColor& color, float width) const
{
    std::vector<U7OverlayVertex> vertices;
    for (const QLineF& line : lines)
        vertices.insert(vertices.end(), {Vertex(line.p1()), Vertex(line.p2())});
    m_device.DrawOverlay(U7OverlayTopology::Lines, vertices, Channels(color), {}, false, width);
}

void OverlayCanvas::FillDisc(const QPointF& centre, double diameter, const QColor& color) const
{
    DrawQuad(SquareAround(centre, diameter), color, {}, true);
}

void OverlayCanvas::FillSquare(const QPointF& centre, double side, const QColor& color) const
{
    DrawQuad(SquareAround(centre, side), color, {}, false);
}

void OverlayCanvas::FillRects(const std::vector<QRectF>& rects, const QColor& color) const
{
    std::vector<U7OverlayVertex> triangles;
    triangles.reserve(6 * rects.size());
    for (const QRectF& rect : rects) {
        // Both triangles share the diagonal from top left to bottom right, so each rectangle takes
        // six vertices.
        const U7OverlayVertex topLeft = Vertex(rect.topLeft());
        const U7OverlayVertex bottomRight = Vertex(rect.bottomRight());
        triangles.insert(triangles.end(), {topLeft, Vertex(rect.topRight()), bottomRight, topLeft,
                                           Vertex(rect.bottomLeft()), bottomRight});
    }
    m_device.DrawOverlay(U7OverlayTopology::Triangles, triangles, Channels(color));
}

void OverlayCanvas::DrawTexture(U7GpuHandle texture, const QPolygonF& corners) const
{
    // An empty handle draws nothing, where DrawQuad would otherwise receive plain white without a
    // texture.
    if (texture)
        DrawQuad(corners, Qt::white, texture, false);
}

// Needs at least four corners and ignores a fifth, which the polygon of a QRectF has.
void OverlayCanvas::DrawQuad(const QPolygonF& corners, const QColor& color, U7GpuHandle texture, bool round) const
{
    const U7OverlayVertex topLeft = Vertex(corners[0]);
    const U7OverlayVertex bottomRight = Vertex(corners[2], 1, 1);
    const U7OverlayVertex triangles[] = {topLeft, Vertex(corners[1], 1, 0), bottomRight,
                                         topLeft, Vertex(corners[3], 0, 1), bottomRight};
    m_device.DrawOverlay(U7OverlayTopology::Triangles, triangles, Channels(color), texture, round);
    m_device.BindTexture2D(0, {});
}
