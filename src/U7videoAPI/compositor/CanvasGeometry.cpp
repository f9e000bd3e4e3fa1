// The video output's conversions between window, output and clip image pixels.
#include "clipmodel/ImageParam.h"
#include "compositor/DrawParams.h"
#include "compositor/U7VideoOutputBase.h"

#include <QtMath>

#include <algorithm>

#include <cmath>

namespace {

/// Output pixels between a picture's bottom edge and its rotation handle.
constexpr double kRotationHandleDistance = 50;

/// Halves go away from zero.
QPoint Rounded(const QPointF& point)
{
    return {static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y()))};
}

} // namespace

QRect U7VideoOutputBase::GetWindowRect() const
{
    // Without a window the rectangle is empty, which the conversions below test before they divide
    // by its size.
    const platform::WindowHandle window = GetHwnd();
    return window ? QRect(QPoint(), window->Size()) : QRect();
}

QRect U7VideoOutputBase::GetOutputRect() const
{
    const QSize window = GetWindowRect().size();
    const QSize output = OutputSize();
    if (window.isEmpty() || output.isEmpty())
        return {};

    const float zoom = m_previewZoomScale;
    // A positive zoom replaces fitting. An output of 1920x1080 in a 1000x1000 window fits as
    // 1000x562.5, which is truncated to the rectangle (0, 218, 1000, 562). At zoom 1 it overhangs
    // the window and starts at (-460, -40).
    const QSizeF shown = zoom > 0 ? QSizeF(output.width() * zoom, output.height() * zoom)
                                  : QSizeF(output).scaled(window, Qt::KeepAspectRatio);
    const QSizeF margin = (window - shown) / 2;
    return {static_cast<int>(margin.width()), static_cast<int>(margin.height()), static_cast<int>(shown.width()),
            static_cast<int>(shown.height())};
}

// The result runs from -1 to 1 over the whole window, not over the shown frame, with y growing
// downwards. If a 1920x1080 output exactly fills its window, (1920, 0) becomes (1, -1).
QPointF U7VideoOutputBase::ConverToOpenGLPointNormalize(const QPoint& outputPoint) const
{
    const QRectF shown = GetOutputRect();
    const QSize window = GetWindowRect().size();
    if (shown.isEmpty() || window.isEmpty())
        return {};
    const QSizeF share = GetScaleRate(QSizeF(outputPoint.x(), outputPoint.y()));
    return {2 * (shown.x() + shown.width() * share.width()) / window.width() - 1,
            2 * (shown.y() + shown.height() * share.height()) / window.height() - 1};
}

QPoint U7VideoOutputBase::NormalizedToWindow(const QPointF& point) const
{
    return Rounded(NormalizedToExactWindow(point));
}

QPointF U7VideoOutputBase::NormalizedToExactWindow(const QPointF& point) const
{
    const QSize window = GetWindowRect().size();
    return {window.width() * (point.x() + 1) / 2, window.height() * (point.y() + 1) / 2};
}

// Scales along the unrotated axes first, then turns counterclockwise as seen on screen. One unit
// is a different length in x and y, hence the aspect. In a 1000x500 window, (0.5, 0) turned by 90
// degrees about the origin becomes (0, -1): 250 pixels to the right become 250 pixels up.
QPointF U7VideoOutputBase::OutputRotateNormalize(const QPointF& point, const QPointF& centre, int angle, float scaleX,
                                                 float scaleY) const
{
    const QSizeF window = GetWindowRect().size();
    // An empty window counts as square, which avoids a division by zero.
    const double aspect = window.isEmpty() ? 1 : window.width() / window.height();
    const double radians = qDegreesToRadians(static_cast<double>(angle));
    const double dx = (point.x() - centre.x()) * scaleX;
    const double dy = (point.y() - centre.y()) * scaleY;
    return centre + QPointF(dx * std::cos(radians) + dy * std::sin(radians) / aspect,
                            dy * std::cos(radians) - dx * std::sin(radians) * aspect);
}

QPoint U7VideoOutputBase::GetRotatePoint(const QPoint& point, const QPoint& centre, int angle, float scaleX,
                                         float scaleY) const
{
    return NormalizedToWindow(OutputRotateNormalize(ConverToOpenGLPointNormalize(point),
                                                    ConverToOpenGLPointNormalize(centre), angle, scaleX, scaleY));
}

void U7VideoOutputBase::GetRectPoints(QPoint points[5], const ImageParam& param, const QRect& part) const
{
    QPointF exact[5];
    GetExactRectPoints(exact, param, part);
    std::transform(std::begin(exact), std::end(exact), points, Rounded);
}

// Gives the corners from the top left through top right and bottom right to bottom left, then the
// rotation handle. `part` is in the picture's own pixels, and an invalid one means the whole
// picture.
void U7VideoOutputBase::GetExactRectPoints(QPointF points[5], const ImageParam& param, const QRect& part) const
{
    const QPoint topLeft = u7_vout_detail::TopLeftOf(param, OutputSize());
    const QRect box = (part.isValid() ? part : QRect(0, 0, param.width, param.height)).translated(topLeft);
    // A part also turns and scales about the centre of the whole picture, so that it stays in its
    // place on it.
    const QPointF centre = ConverToOpenGLPointNormalize(topLeft + QPoint(param.width / 2, param.height / 2));
    const auto corner = [&](int dx, int dy) {
        return OutputRotateNormalize(ConverToOpenGLPointNormalize(box.topLeft() + QPoint(dx, dy)), centre,
                                     param.rotation, param.scaleX, param.scaleY);
    };
    const std::array corners = {corner(0, 0), corner(box.width(), 0), corner(box.width(), box.height()),
                                corner(0, box.height())};
    for (std::size_t index = 0; index < corners.size(); ++index)
        points[index] = NormalizedToExactWindow(corners[index]);

    const QPointF top = (corners[0] + corners[1]) / 2;
    const QPointF bottom = (corners[2] + corners[3]) / 2;
    // Dividing by the scaled height keeps the handle 50 output pixels from the edge at different
    // scales. A box 200 high at scale 0.5 shows 100 pixels, so the handle lies half the shown
    // height beyond the bottom. A height of 0 puts it on the edge.
    const double height = std::max(box.height(), 1) * static_cast<double>(param.scaleY);
    points[4] =
        NormalizedToExactWindow(height == 0 ? bottom : bottom + (bottom - top) * kRotationHandleDistance / height);
}

// The corners already hold rotation and scale, so walking along the top and left edges by the
// point's share of the image is enough. An image without a width or height counts that share as 0.
QPoint U7VideoOutputBase::ClipImageToWindow(const ImageParam& param, const QPointF& imagePoint) const
{
    QPoint points[5];
    GetRectPoints(points, param);
    const double u = param.width > 0 ? imagePoint.x() / param.width : 0;
    const double v = param.height > 0 ? imagePoint.y() / param.height : 0;
    return Rounded(points[0] + u * QPointF(points[1] - points[0]) + v * QPointF(points[3] - points[0]));
}

// Solves point = u * across + v * down with cross products. With across (100, 0), down (0, 50) and
// a point at (25, 25) from the corner, u is 0.25 and v is 0.5, which is (100, 100) in a 400x200
// image. Points outside the picture give values outside the image.
QPointF U7VideoOutputBase::WindowToClipImage(const ImageParam& param, const QPointF& windowPoint) const
{
    QPoint points[5];
    GetRectPoints(points, param);
    const auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
    // The corners are rounded to window pixels, so a trip through ClipImageToWindow and back is
    // close but not exact.
    const QPointF across = points[1] - points[0];
    const QPointF down = points[3] - points[0];
    const QPointF point = windowPoint - points[0];
    const double area = cross(across, down);
    // A picture squeezed to a line or point has no inverse.
    if (area == 0)
        return {};
    return {cross(point, down) / area * param.width, cross(across, point) / area * param.height};
}

QPoint U7VideoOutputBase::ConvertToClipPos(const QPoint& windowPoint) const
{
    // Positions count from the shown frame's corner, so a point left of or above the frame gives
    // negative values.
    const QPoint inFrame = windowPoint - GetOutputRect().topLeft();
    const QSize length = ConverToClipLength({inFrame.x(), inFrame.y()});
    return {length.width(), length.height()};
}

QSize U7VideoOutputBase::ConverToClipLength(const QSize& windowLength) const
{
    const QSize shown = GetOutputRect().size();
    if (shown.isEmpty())
        return {0, 0};
    const QSize output = OutputSize();
    // The 64-bit product cannot overflow, and the division drops the fraction. With 1920 output
    // pixels shown over 960, a length of 100 becomes 200.
    return {static_cast<int>(std::int64_t{windowLength.width()} * output.width() / shown.width()),
            static_cast<int>(std::int64_t{windowLength.height()} * output.height() / shown.height())};
}

// Here -1 to 1 spans the output and y grows upwards: the output's top left corner becomes (-1, 1).
QPointF U7VideoOutputBase::ConvertToNormalizePoint(const QPointF& outputPoint) const
{
    const QSizeF share = GetScaleRate({outputPoint.x(), outputPoint.y()});
    return {2 * share.width() - 1, 1 - 2 * share.height()};
}

QSizeF U7VideoOutputBase::GetScaleRate(const QSizeF& size) const
{
    const QSize output = OutputSize();
    return {size.width() / output.width(), size.height() / output.height()};
}

int U7VideoOutputBase::GetAlignPos(int alignType, int total, int size)
{
    // Types other than 1 and 2 align to the start. A size of 30 in a total of 100 gives 35 for
    // type 1, 70 for type 2 and otherwise 0; a size above the total gives a negative position for
    // 1 and 2.
    return alignType == 1 ? (total - size) / 2 : alignType == 2 ? total - size : 0;
}
