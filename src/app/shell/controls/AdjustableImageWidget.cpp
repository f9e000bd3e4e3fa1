/*
 * Fits a picture into the widget, paints it turned and enlarged, and lays a draggable crop over
 * it. `m_area` and `m_crop` are both in widget coordinates; only `GetConfig` and `SetConfig`
 * convert the crop to and from the picture's own pixels. `SetImage` has to come first, because the
 * ratio, the stored crop and the scale are all measured against the area it sets. `CropDrag` works
 * out the new crop during a drag, and painting reads the result.
 */
#include "shell/controls/AdjustableImageWidget.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int kMargin = 10;
// The picture is fitted to this height whatever the widget's own, so its area is at most 300 high.
constexpr int kHeight = 320;
// Indexed by `RectMode`, so the order must match the enum. The empty first size stands for no
// fixed shape.
constexpr std::array<QSize, 6> kRatios{QSize(), {1, 1}, {3, 4}, {4, 3}, {9, 16}, {16, 9}};

/// The largest rectangle of that shape in the middle of the area.
QRect Fitted(const QSize& shape, const QRect& area)
{
    // A very thin picture could round to a side of 0, which `Rescaled` would later divide by.
    // 1920x1080 in a 380x300 area becomes 380x213, placed 43 below the area's top.
    const QSize size = shape.scaled(area.size(), Qt::KeepAspectRatio).expandedTo({1, 1});
    return {area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

/// A rectangle of a picture of one size in a picture of another.
QRect Rescaled(const QRect& rect, const QSize& from, const QSize& to)
{
    // Division drops the fraction: x 100 in a 380 wide area is 505 in a 1920 wide picture, and
    // comes back as 99.
    const auto x = [&](qint64 value) { return static_cast<int>(value * to.width() / from.width()); };
    const auto y = [&](qint64 value) { return static_cast<int>(value * to.height() / from.height()); };
    return {x(rect.x()), y(rect.y()), x(rect.width()), y(rect.height())};
}

} // namespace

void AdjustableImageWidget::SetImage(const QImage& image)
{
    m_sourceSize = image.size();
    // The empty area of a null picture is what switches off dragging and both config calls.
    m_crop = m_area = image.isNull()
                          ? QRect()
                          : Fitted(image.size(), {kMargin, kMargin, width() - 2 * kMargin, kHeight - 2 * kMargin});
    // The area already has the picture's shape, so the ratio is ignored to match its rounded size
    // exactly.
    m_shown = image.isNull() ? image : image.scaled(m_area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void AdjustableImageWidget::SetRectMode(RectMode mode)
{
    m_mode = mode;
    // In a 380x213 area, 1:1 gives a 213x213 crop, 83 from the left edge.
    m_crop = mode == RectMode::Free ? m_area : Fitted(kRatios.at(static_cast<std::size_t>(mode)), m_area);
    update();
}

void AdjustableImageWidget::SetRotation(int degrees)
{
    m_rotation = degrees;
    update();
}

void AdjustableImageWidget::GetConfig(U7ImageInterface::CropConfig& config) const
{
    if (m_area.isEmpty())
        return;
    // The crop is moved to the area's origin before scaling; `SetConfig` undoes this in reverse
    // order.
    const QRect crop = Rescaled(m_crop.translated(-m_area.topLeft()), m_area.size(), m_sourceSize);
    config = {true,
              m_sourceSize.width(),
              m_sourceSize.height(),
              crop.x(),
              crop.y(),
              crop.width(),
              crop.height(),
              m_rotation,
              static_cast<int>(m_mode),
              static_cast<float>(Scale())};
}

void AdjustableImageWidget::SetConfig(const U7ImageInterface::CropConfig& config)
{
    if (!config.enabled || m_area.isEmpty())
        return;
    const QRect crop(config.x, config.y, config.width, config.height);
    m_crop = Rescaled(crop, m_sourceSize, m_area.size()).translated(m_area.topLeft());
    // An unknown number falls back to Free. The mode is set directly because `SetRectMode` would
    // replace the crop just restored.
    m_mode = static_cast<RectMode>(config.rectType >= 0 && config.rectType < std::ssize(kRatios) ? config.rectType : 0);
    SetRotation(config.rotation);
}

/// The enlargement that brings the turned picture's edges out to the corners of its area. It is measured against
/// the crop, so a small crop is enlarged more.
double AdjustableImageWidget::Scale() const
{
    const double cosine = std::abs(std::cos(qDegreesToRadians(m_rotation)));
    const double sine = std::abs(std::sin(qDegreesToRadians(m_rotation)));
    // The short side always falls short by more.
    const auto [shortSide, longSide] = std::minmax({m_area.width(), m_area.height()});
    // How much the turned picture lacks across the area's short side. For 380x213 at 90 degrees it
    // is 380 - 213 = 167, so a full crop gives 1 + 167 / 213, about 1.78, and a crop 100 high
    // gives 2.67.
    const double missing = shortSide * (cosine - 1) + longSide * sine;
    const int cropSide = m_area.height() < m_area.width() ? m_crop.height() : m_crop.width();
    return 1 + missing / std::max(cropSide, 1);
}

void AdjustableImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_area.isEmpty())
        m_drag =
            CropDrag::Grab(event->position().toPoint(), m_crop, m_area, kRatios.at(static_cast<std::size_t>(m_mode)));
    // A press that leaves no drag running goes on to the parent.
    event->setAccepted(m_drag.has_value());
}

void AdjustableImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag)
        return event->ignore();
    m_crop = m_drag->CropAt(event->position().toPoint());
    update();
}

void AdjustableImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->setAccepted(std::exchange(m_drag, std::nullopt).has_value());
}

void AdjustableImageWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(m_area).center();
    // The calls apply to the picture in reverse: it is drawn around the origin, enlarged, turned,
    // then moved to the centre of its area.
    painter.translate(centre);
    painter.rotate(m_rotation);
    painter.scale(Scale(), Scale());
    painter.drawImage(m_area.topLeft() - centre, m_shown);
    // The crop is in plain widget coordinates and must not turn with the picture.
    painter.resetTransform();
    PaintCrop(painter);
}

void AdjustableImageWidget::PaintCrop(QPainter& painter) const
{
    // The rectangles of a region do not overlap, so no pixel is shaded twice.
    for (const QRect& outside : QRegion(rect()).subtracted(m_crop))
        painter.fillRect(outside, Theme::kShade);

    // Half a pixel inwards puts the one pixel outline on pixel centres, just inside the crop.
    const QRectF frame = QRectF(m_crop).adjusted(0.5, 0.5, -0.5, -0.5);
    const QLineF upright(frame.center().x(), frame.top(), frame.center().x(), frame.bottom());
    const QLineF level(frame.left(), frame.center().y(), frame.right(), frame.center().y());
    painter.setPen(Theme::kText);
    painter.drawRect(frame);
    painter.setPen(QPen(Theme::kText, 1, Qt::DashLine));
    painter.drawLines(QList{upright, level});

    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kText);
    for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        painter.drawEllipse(corner, CropDrag::kCornerRadius, CropDrag::kCornerRadius);
    const QSizeF bar(CropDrag::kHandleLength, CropDrag::kHandleThickness);
    // Bars lie flat on the top and bottom edges and stand upright on the left and right ones.
    for (const auto& [middle, size] : {std::pair{upright.p1(), bar},
                                       {upright.p2(), bar},
                                       {level.p1(), bar.transposed()},
                                       {level.p2(), bar.transposed()}})
        painter.drawRoundedRect(QRectF(middle - QPointF(size.width(), size.height()) / 2, size), 4, 4);
}
