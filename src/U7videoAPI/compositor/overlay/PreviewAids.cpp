/*
 * Draws the helper marks of the preview: safety frames, guide lines, a crosshair, snap guides, the
 * dragged rectangle and the checkerboard behind the clips. The line marks are worked out in canvas
 * pixels from the output's state and go through a canvas that the caller has set up. The
 * checkerboard instead binds a target and makes its own canvas, which replaces the viewport that
 * an earlier canvas relies on.
 */
#include "compositor/overlay/PreviewAids.h"

#include "compositor/FrameContext.h"
#include "compositor/PreviewReferenceLine.h"
#include "compositor/U7VideoOutputBase.h"
#include "compositor/overlay/OverlayCanvas.h"

#include <cmath>

namespace {

constexpr float kLineWidth = 2;
constexpr QColor kSafetyZoneColor(255, 255, 255, 217);
constexpr QColor kAlignGuideColor(46, 230, 214);
constexpr int kGridCell = 16;
// Indexed by the parity of a cell.
constexpr QColor kGridCellColors[] = {{33, 36, 41}, {48, 53, 59}};

/// From output pixels to the nearest corner between pixels of the canvas, where a line of even width is crisp.
QPointF ToCanvas(const U7VideoOutputBase& output, const OverlayCanvas& canvas, int x, int y)
{
    // The output position becomes a share of the whole, which is then scaled to the canvas: a
    // share of 0.25 on a canvas 801 pixels wide gives 200.25, rounded to 200.
    const QSizeF share = output.GetScaleRate(QSizeF(x, y));
    return QPointF(share.width() * canvas.Bounds().width(), share.height() * canvas.Bounds().height()).toPoint();
}

QLineF LineThrough(const QPointF& point, bool vertical, const OverlayCanvas& canvas)
{
    const QRectF bounds = canvas.Bounds();
    return vertical ? QLineF(point.x(), 0, point.x(), bounds.height())
                    : QLineF(0, point.y(), bounds.width(), point.y());
}

void DrawSafetyZone(const OverlayCanvas& canvas)
{
    // Two centred frames, at 90% and 80% of the canvas in both directions. On 1920 by 1080 they
    // start at (96, 54) and (192, 108). Rounding the zone to whole pixels keeps its lines crisp.
    for (const double share : {0.9, 0.8}) {
        QRectF zone(QPointF(), canvas.Bounds().size() * share);
        zone.moveCenter(canvas.Bounds().center());
        canvas.DrawLines(EdgesOf(QRectF(zone.toRect())), kSafetyZoneColor, kLineWidth);
    }
}

void DrawReferenceLines(const U7VideoOutputBase& output, const OverlayCanvas& canvas)
{
    const PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    // Hiding the guides hides the crosshair as well.
    if (guides.IsHidden())
        return;
    // The one position serves as both x and y, since LineThrough reads only the coordinate that
    // its direction needs.
    for (const auto& [vertical, position, color] : guides.Lines())
        canvas.DrawLines({LineThrough(ToCanvas(output, canvas, position, position), vertical, canvas)},
                         color.isValid() ? color : ReferenceLineGuide::kDefaultColor, kLineWidth);
    if (guides.IsCrosshairEnabled()) {
        const QPoint centre = canvas.Bounds().center().toPoint();
        canvas.DrawLines({LineThrough(centre, true, canvas), LineThrough(centre, false, canvas)},
                         guides.LastUsedColor(), kLineWidth);
    }
}

void DrawCanvasAlignGuides(const U7VideoOutputBase::CanvasAlignSnapState& snap, const OverlayCanvas& canvas)
{
    // Through the middle of a pixel, as these are one pixel wide.
    const QPointF middle = canvas.Bounds().center();
    // A middle of 400 moves to 400.5, and one of 400.5 stays there, so canvases of even and odd
    // size both get a line on a pixel's middle.
    const QPointF centre(std::floor(middle.x()) + 0.5, std::floor(middle.y()) + 0.5);
    if (snap.showVerticalGuide)
        canvas.DrawLines({LineThrough(centre, true, canvas)}, kAlignGuideColor, 1);
    if (snap.showHorizontalGuide)
        canvas.DrawLines({LineThrough(centre, false, canvas)}, kAlignGuideColor, 1);
}

} // namespace

void DrawPreviewOverlays(const U7VideoOutputBase& output, const OverlayCanvas& canvas)
{
    if (output.ShowSafetyZone())
        DrawSafetyZone(canvas);
    DrawReferenceLines(output, canvas);
    DrawCanvasAlignGuides(output.CanvasAlignSnap(), canvas);
}

void DrawRectangle(const U7VideoOutputBase& output, const OverlayCanvas& canvas)
{
    const U7VideoOutputBase::SelectionRect box = output.GetSelectionRect();
    const QRectF shown(ToCanvas(output, canvas, box.x1, box.y1), ToCanvas(output, canvas, box.x2, box.y2));
    // QRectF::isNull needs width and height to be zero together, so a drag along a single axis
    // still shows as a line. A drag to the left or upward gives negative sizes, and the four edges
    // come out right all the same.
    if (!shown.isNull())
        canvas.DrawLines(EdgesOf(shown), Qt::yellow, kLineWidth);
}

// Flat cells rather than a repeating texture: a Direct3D 11 device samples every texture clamped to its edge.
void DrawTransparentGridFboBackground(const FrameContext& frame)
{
    const int width = frame.size.width();
    const int height = frame.size.height();
    if (width < 1 || height < 1)
        return;
    frame.targets.FrameToCover().Bind();
    // Made after the bind, because the canvas draws into whatever target is bound.
    const OverlayCanvas canvas(frame.device, {0, 0, width, height});
    // The cells at the right and bottom edges are cut to the frame.
    std::vector<QRectF> cells[2];
    for (int row = 0; row * kGridCell < height; ++row) {
        for (int column = 0; column * kGridCell < width; ++column) {
            const QRect cell(column * kGridCell, row * kGridCell, kGridCell, kGridCell);
            // Neighbouring cells differ in the lowest bit: row 1, column 2 gives 3 and so parity
            // 1, while row 1, column 3 gives 2 and so parity 0. Sorting the cells by colour lets
            // the whole board go out in two draws. In a frame 40 pixels wide, the third column
            // starts at 32 and is cut to 8.
            cells[(row ^ column) & 1].push_back(cell.intersected({0, 0, width, height}));
        }
    }
    for (int parity : {0, 1})
        canvas.FillRects(cells[parity], kGridCellColors[parity]);
}
