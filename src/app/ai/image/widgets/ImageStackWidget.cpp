/*
 * Draws a list of pictures as a fan of rounded thumbnails and, while the pointer is over it, opens
 * a popup with one tile for each picture. The stack keeps paths and pixmaps in two lists with the
 * same indices. The popup keeps its own record of the path behind each tile and reports an edit
 * with the old path, by which the stack finds the entry to change. Leaving the stack or the popup
 * starts a short timer, and entering either stops it. The timer, a loss of focus and a removal
 * that leaves few pictures all close the popup through `hidePopup`.
 */
#include "ai/image/widgets/ImageStackWidget.h"

#include "PlatformOpen.h"

#include "ai/image/widgets/OverlayWidget.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Angle left free at each end of the fan, so that the outermost thumbnails do not have their
// centres on the widget's edge.
constexpr double kEdgeDegrees = 5;
/// Fewer pictures keep the spacing of this many and fill only the left of the fan.
constexpr int kFullFan = 8;
constexpr double kCornerRadius = 8;
// Gives the pointer time to move from the stack to the popup, whose Enter event stops the timer.
constexpr int kHideDelayMs = 300;
/// The popup stays open while at least this many pictures remain.
constexpr int kKeepPopupFrom = 5;
constexpr int kPopupGap = 10;
constexpr QSize kTileSize{90, 120};
/// Up to this many pictures the popup is one row.
constexpr int kOneRow = 8;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

ImagePopupWidget::ImagePopupWidget(const QList<QString>& images, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const auto count = static_cast<int>(images.size());
    // Three pictures give 3 * 98 + 50 = 344 pixels of width, 98 being a tile of 90 and a gap of 8.
    // From eight on the size is fixed, with room for two rows of seven: 7 * 90 + 6 * 8 + 20 = 698
    // fits into 740, while an eighth tile would need 796. The size is set once and does not follow
    // later removals.
    if (count < kOneRow)
        setFixedSize(count * 98 + 50, 140);
    else
        setFixedSize(740, 280);
    setObjectName("popupWidget");
    Theme::SetStyle(this, R"(
        #popupWidget { background-color: transparent; border: none; border-radius: 8px; }
        #container { background-color: rgba(0, 0, 0, 0.05); border: none; border-radius: 8px; })");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName("container");
    container->setAttribute(Qt::WA_StyledBackground);
    container->setFixedSize(size());
    layout->addWidget(container);
    m_flow = new FlowLayout(container);
    m_flow->setContentsMargins(10, 10, 10, 10);
    m_flow->setHorizontalSpacing(8);
    m_flow->setVerticalSpacing(8);
    for (const QString& path : images) {
        auto* tile = new ImagePreviewItem2(this);
        tile->setFixedSize(kTileSize);
        tile->Resize(kTileSize.width(), kTileSize.height());
        tile->SetImageFile(path);
        // The path last reported for this tile. The tile's signal brings only the new path, so the
        // old one has to be kept here.
        m_tiles.insert(tile, path);
        connect(tile, &ImagePreviewItem2::imageChanged, this,
                [this, tile](const QString& changed) { onTileChanged(tile, changed); });
        connect(tile, &ImagePreviewItem2::duringSelectImage, this, &ImagePopupWidget::duringSelectImage);
        m_flow->addWidget(tile);
    }
}

// Reads the order from the layout, since `m_tiles` is keyed by widget and does not tell the order
// of the pictures.
QList<ImagePreviewItem2*> ImagePopupWidget::tiles() const
{
    QList<ImagePreviewItem2*> ordered;
    for (int index = 0; index < m_flow->count(); ++index) {
        if (auto* tile = qobject_cast<ImagePreviewItem2*>(m_flow->itemAt(index)->widget()))
            ordered.append(tile);
    }
    return ordered;
}

// An empty path means that the tile's picture was removed, any other path that it was replaced. A
// tile no longer in `m_tiles` is ignored.
void ImagePopupWidget::onTileChanged(ImagePreviewItem2* tile, const QString& path)
{
    const auto found = m_tiles.find(tile);
    if (found == m_tiles.end())
        return;
    // Copied before the entry is overwritten or erased, because the signals name the picture by
    // its old path.
    const QString recorded = found.value();
    if (!path.isEmpty()) {
        found.value() = path;
        Q_EMIT imageChanged(recorded, path);
    } else {
        m_tiles.erase(found);
        m_flow->removeWidget(tile);
        // Deleted later, not at once: this runs inside a signal of that same tile.
        tile->deleteLater();
        Q_EMIT imageRemoved(recorded);
    }
    update();
}

void ImagePopupWidget::enterEvent(QEnterEvent* event)
{
    // Takes the focus on entry, because `focusOutEvent` can only report a loss of focus the popup
    // has had.
    setFocus();
    QWidget::enterEvent(event);
}

void ImagePopupWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    QWidget::mousePressEvent(event);
}

// Reports a loss only when the focus has left the popup and its children and the pointer is
// outside its rectangle. Clicking a tile therefore does not close it.
void ImagePopupWidget::focusOutEvent(QFocusEvent* event)
{
    const QWidget* focused = QApplication::focusWidget();
    const bool inside = focused && (focused == this || isAncestorOf(focused));
    if (!inside && !QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos()))
        Q_EMIT focusLost();
    QWidget::focusOutEvent(event);
}

ImageStackWidget::ImageStackWidget(QWidget* parent, int width, int height)
    : QWidget(parent),
      m_hideTimer(new QTimer(this)),
      m_overlay(std::make_unique<OverlayWidgetController>()),
      m_baseWidth(width),
      m_baseHeight(height)
{
    setFixedSize(width, height);
    setMouseTracking(true);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &ImageStackWidget::onHideTimerTimeout);
}

// The popup is deleted in the body, while `m_overlay` still exists, because its `destroyed` signal
// calls `hideOverlay`.
ImageStackWidget::~ImageStackWidget()
{
    // The popup and the sheet have no parent: they go with the stack.
    delete std::exchange(m_popup, nullptr).data();
    hideOverlay();
}

void ImageStackWidget::onPopupFocusLost()
{
    hidePopup();
}

void ImageStackWidget::onHideTimerTimeout()
{
    hidePopup();
}

void ImageStackWidget::enterEvent(QEnterEvent* event)
{
    cancelHideTimer();
    showPopup();
    QWidget::enterEvent(event);
}

void ImageStackWidget::leaveEvent(QEvent* event)
{
    startHideTimer();
    QWidget::leaveEvent(event);
}

void ImageStackWidget::startHideTimer()
{
    m_hideTimer->start(kHideDelayMs);
}

void ImageStackWidget::cancelHideTimer()
{
    m_hideTimer->stop();
}

// Watches the popup and lets every event go on to it. A Leave with the pointer still inside the
// popup's rectangle does not start the timer. Hide and Close take the sheet away too, so that it
// does not outlast the popup.
bool ImageStackWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup) {
        switch (event->type()) {
        case QEvent::Enter: cancelHideTimer(); break;
        case QEvent::Leave:
            if (!QRect(m_popup->mapToGlobal(QPoint(0, 0)), m_popup->size()).contains(QCursor::pos()))
                startHideTimer();
            break;
        case QEvent::Hide:
        case QEvent::Close: hideOverlay(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The popup is made on the first call and holds the paths of that moment. `hidePopup` discards it,
// so the next one is built from the current list. A call while it is visible leaves its position
// alone.
void ImageStackWidget::showPopup()
{
    if (m_paths.isEmpty() || popupDisabled)
        return;
    showOverlay();
    if (!m_popup) {
        m_popup = new ImagePopupWidget(m_paths, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_popup->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_popup, &ImagePopupWidget::focusLost, this, &ImageStackWidget::onPopupFocusLost);
        connect(m_popup, &QObject::destroyed, this, &ImageStackWidget::hideOverlay);
        connect(m_popup, &ImagePopupWidget::imageChanged, this, &ImageStackWidget::onImageChanged);
        connect(m_popup, &ImagePopupWidget::imageRemoved, this, &ImageStackWidget::onImageRemoved);
        // Set while a tile's picture selection is under way; `hidePopup` then keeps the popup.
        connect(m_popup, &ImagePopupWidget::duringSelectImage, this, [this](bool start) { m_selecting = start; });
        m_popup->installEventFilter(this);
    }
    if (m_popup->isVisible())
        return;
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    // Centred on the stack, then pushed back onto the screen: a popup 344 wide over a stack 300
    // wide at x = 20 would start at -2, so on a screen starting at 0 it moves to 10.
    int x = corner.x() + (width() - m_popup->width()) / 2;
    int y = corner.y() - kPopupGap;
    if (const QScreen* screen = QGuiApplication::screenAt(corner)) {
        const QRect area = screen->geometry();
        if (x < area.left())
            x = area.left() + kPopupGap;
        else if (x + m_popup->width() > area.right())
            x = area.right() - m_popup->width() - kPopupGap;
        // A popup that would run off the bottom goes above the stack: on a screen 1080 high, with
        // the stack at y = 1000 and a popup height of 140, y changes from 990 to 850. If there is
        // no room above either, it goes below the stack.
        if (y + m_popup->height() > area.bottom()) {
            y = corner.y() - m_popup->height() - kPopupGap;
            if (y < area.top())
                y = corner.y() + height() + kPopupGap;
        }
    }
    m_popup->move(x, y);
    m_popup->show();
    // The sheet goes down and the popup up, so that the sheet does not cover the tiles.
    if (OverlayWidget* sheet = m_overlay->overlay())
        sheet->lower();
    m_popup->raise();
    m_popup->activateWindow();
}

void ImageStackWidget::hidePopup()
{
    m_hideTimer->stop();
    hideOverlay();
    // A tile's file dialog is open: the popup stays until it closes.
    if (m_popup && m_popup->isVisible() && !m_selecting) {
        // Forgotten first: hiding it takes its focus, and the focus loss comes back here.
        ImagePopupWidget* popup = std::exchange(m_popup, nullptr);
        popup->hide();
        // Deleted later because the call may come from one of the popup's own signals, `focusLost`
        // or `imageRemoved`, and its code goes on running after this returns.
        popup->deleteLater();
    }
}

void ImageStackWidget::showOverlay()
{
    m_overlay->showOverlay(this);
    if (m_popup) {
        m_popup->raise();
        m_popup->activateWindow();
    }
}

void ImageStackWidget::hideOverlay()
{
    m_overlay->hideOverlay();
}

void ImageStackWidget::onImageChanged(const QString& original, const QString& replacement)
{
    const qsizetype index = m_paths.indexOf(original);
    if (index < 0)
        return;
    m_paths[index] = replacement;
    // Path and pixmap change at the same index: edits look up the path, painting reads only the
    // pixmap.
    m_pixmaps[index] = Load(replacement);
    update();
}

void ImageStackWidget::onImageRemoved(const QString& original)
{
    const qsizetype index = m_paths.indexOf(original);
    if (index < 0)
        return;
    m_paths.removeAt(index);
    m_pixmaps.removeAt(index);
    // Going from 5 pictures to 4 closes the popup. The signal below follows the change of both
    // lists, so its receivers find the picture already gone.
    if (m_paths.size() < kKeepPopupFrom)
        hidePopup();
    Q_EMIT imageRemoved();
    update();
}

// Decodes a picture at a reduced size. A file that cannot be read gives a null pixmap, which the
// callers store all the same, so that both lists keep the same length.
QPixmap ImageStackWidget::Load(const QString& path) const
{
    const auto file = platform::OpenForReading(path);
    // The reader only borrows the device, so `file` has to live until `read` is done.
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Twice the thumbnail, for dense screens.
    const QSize bound(m_baseWidth, m_baseHeight * 2);
    if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatioByExpanding));
    return QPixmap::fromImage(reader.read());
}

void ImageStackWidget::addImage(const QString& path)
{
    m_paths.append(path);
    m_pixmaps.append(Load(path));
    update();
}

void ImageStackWidget::addImages(const QList<QString>& paths)
{
    for (const QString& path : paths) {
        m_paths.append(path);
        m_pixmaps.append(Load(path));
    }
    update();
}

void ImageStackWidget::clearImages()
{
    m_paths.clear();
    m_pixmaps.clear();
    update();
}

void ImageStackWidget::paintEvent(QPaintEvent* /*event*/)
{
    if (m_pixmaps.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A stack of 300 by 120 gives thumbnails of at most 120 by 96.
    const int thumbWidth = static_cast<int>(m_baseWidth * 0.4);
    const int thumbHeight = static_cast<int>(m_baseHeight * 0.8);
    const double w = width();
    const double h = height();
    // The fan turns around a point well below the widget.
    const double pivotY = h + 3.0 * m_baseHeight;
    // Chosen so that a thumbnail at angle 0 has its centre in the middle of the widget.
    const double radius = pivotY - h / 2;
    // The angle, seen from the pivot, between the widget's middle and its side edge at half
    // height. For 300 by 120 the radius is 420 and the angle about 19.7 degrees.
    const double halfOpening = std::atan2(w / 2, radius) * 180 / std::numbers::pi;
    const double start = -halfOpening + kEdgeDegrees;
    const int count = static_cast<int>(m_pixmaps.size());
    // In that example the fan runs from -14.7 to 14.7 degrees. Up to 8 pictures are 29.3 / 7, or
    // about 4.2 degrees, apart; 15 pictures share the same span at about 2.1 degrees. A single
    // picture stands at the left end.
    const double step = count < 2 ? 0 : (halfOpening - kEdgeDegrees - start) / (std::max(count, kFullFan) - 1);
    for (int index = 0; index < count; ++index) {
        const QPixmap& pixmap = m_pixmaps[index];
        // The angle comes from the index, so a picture that could not be read leaves its place in
        // the fan empty.
        if (pixmap.isNull())
            continue;
        const double angle = start + index * step;
        const QPointF centre(std::sin(Radians(angle)) * radius + w / 2, pivotY - std::cos(Radians(angle)) * radius);
        QPixmap thumb;
        if (pixmap.width() < pixmap.height()) {
            thumb = pixmap.scaled(thumbWidth, thumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            // Landscape and square pictures are brought to the full height and then cut evenly at
            // both sides: 360 by 240 becomes 144 by 96 and loses 12 pixels on each side. A square
            // one is 96 wide, less than 120; the limits in the copy then keep the offset at 0 and
            // the width at 96.
            const int scaledWidth =
                static_cast<int>(std::lround(static_cast<double>(thumbHeight) / pixmap.height() * pixmap.width()));
            const QPixmap scaled =
                pixmap.scaled(scaledWidth, thumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            thumb = scaled.copy(std::max((scaled.width() - thumbWidth) / 2, 0), 0, std::min(thumbWidth, scaled.width()),
                                thumbHeight);
        }
        // Position, rotation and clip belong to one picture; without saving and restoring they
        // would add up from one to the next.
        painter.save();
        painter.translate(centre);
        painter.rotate(angle);
        // Centred on the origin, so that the thumbnail turns about its own middle.
        const QRectF box(-thumb.width() / 2.0, -thumb.height() / 2.0, thumb.width(), thumb.height());
        QPainterPath clip;
        clip.addRoundedRect(box, kCornerRadius, kCornerRadius);
        painter.setClipPath(clip);
        painter.drawPixmap(box.topLeft(), thumb);
        painter.restore();
    }
}
