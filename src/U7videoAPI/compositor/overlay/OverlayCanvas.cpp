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
    DrawQuad(SquareAround(centre, diameter), color, {}, {1, 1}, true);
}

void OverlayCanvas::FillSquare(const QPointF& centre, double side, const QColor& color) const
{
    DrawQuad(SquareAround(centre, side), color, {}, {1, 1}, false);
}

void OverlayCanvas::DrawTexture(U7GpuHandle texture, const QPolygonF& corners, QSizeF repeats) const
{
    if (texture)
        DrawQuad(corners, Qt::white, texture, repeats, false);
}

void OverlayCanvas::DrawQuad(const QPolygonF& corners, const QColor& color, U7GpuHandle texture, QSizeF repeats,
                             bool round) const
{
    const U7OverlayVertex topLeft = Vertex(corners[0]);
    const U7OverlayVertex bottomRight = Vertex(corners[2], repeats.width(), repeats.height());
    const U7OverlayVertex triangles[] = {topLeft, Vertex(corners[1], repeats.width(), 0),  bottomRight,
                                         topLeft, Vertex(corners[3], 0, repeats.height()), bottomRight};
    m_device.DrawOverlay(U7OverlayTopology::Triangles, triangles, Channels(color), texture, round);
    m_device.BindTexture2D(0, {});
}
