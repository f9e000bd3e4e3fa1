// Placing a text template's texts and images on its canvas, frame by frame.

#include "clipmodel/Saturate.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"

#include <QPolygonF>
#include <QtMath>

#include <algorithm>

using namespace TextTemplate;

namespace {

constexpr double kCanvasMarginPx = 2;
constexpr std::int64_t kFallbackDurationMs = 2500;
constexpr double kInvisibleOpacity = 0.001;
constexpr double kInvisibleSizePx = 0.5;

// Keys marked invalid give an empty polygon, whose bounding box is a null rectangle at the origin.
QPolygonF KeyValues(const AnimKeys& keys)
{
    QPolygonF values;
    for (std::size_t i = 0; keys.valid && i < keys.times.size(); ++i)
        values << keys.Value(i);
    return values;
}

QPointF RestingCentre(const ImageDef& image, const QRectF& textBox)
{
    return AnchorPoint(image.anchor, textBox) + QPointF(image.offsetX, image.offsetY);
}

/// All that an image can cover: at its largest, turned any way, anywhere on its way.
QRectF Reach(const ImageDef& image, const QRectF& textBox)
{
    // Starting from 1 keeps the unscaled size as the least, both for an image without scale keys
    // and for keys that only shrink it.
    QSizeF largest(1, 1);
    for (const QPointF& scale : KeyValues(image.scaleKeys))
        largest = largest.expandedTo({std::abs(scale.x()), std::abs(scale.y())});
    const double width = image.image.width() * image.scaleX * largest.width();
    const double height = image.image.height() * image.scaleY * largest.height();
    // Half the diagonal covers the image at every angle: 30 by 40 px reaches 25 px from its
    // centre.
    const double radius = std::hypot(width, height) / 2;
    const QRectF way = KeyValues(image.positionKeys).boundingRect().translated(RestingCentre(image, textBox));
    return way.adjusted(-radius, -radius, radius, radius);
}

// The smallest rectangle around `bounds` that has `pivot` at its centre. Across, a pivot at 10
// with bounds from 0 to 30 gives a half width of 20, so the result runs from -10 to 30.
QRectF CentredOn(const QPointF& pivot, const QRectF& bounds)
{
    const QPointF half(std::max(bounds.right() - pivot.x(), pivot.x() - bounds.left()),
                       std::max(bounds.bottom() - pivot.y(), pivot.y() - bounds.top()));
    return {pivot - half, pivot + half};
}

} // namespace

// At least 1 by 1, so that a text without a size still has a box. Its place is current only after
// PlaceSlots.
QRectF U7TextTemplateClip::TextSlot::Box() const
{
    const auto [width, height] = textClip->GetImageSize(0, 0);
    return {position, QSizeF(std::max(width, 1), std::max(height, 1))};
}

// The order matters: the texts get their times before Play, Play comes before the sync counts are
// compared, and the layout is settled before AddSprites reads the positions and the canvas origin.
void U7TextTemplateClip::PrepareFrame(std::int64_t timeMs)
{
    SyncChildren();
    for (const TextSlot& slot : m_slots) {
        slot.textClip->Play(timeMs, PlayContent::All);
        m_layoutDirty |= slot.syncCount != slot.textClip->GetSyncCount();
    }
    if (m_layoutDirty)
        RebuildLayout();

    // Animation keys are sampled from the clip's own start; any earlier time counts as 0.
    const std::int64_t clipMs = std::max<std::int64_t>((U7Time(timeMs, true) - GetTrackPos()).toNormalTime(), 0);
    m_sprites.clear();
    for (const TextSlot& slot : m_slots)
        AddSprites(slot, static_cast<float>(clipMs) / 1000);
}

void U7TextTemplateClip::SyncChildren()
{
    const U7Time duration = GetDuration() > U7Time() ? GetDuration() : U7Time(kFallbackDurationMs);
    for (const TextSlot& slot : m_slots) {
        if (slot.textClip->GetDuration() != duration)
            slot.textClip->SetDuration(duration, false);
        slot.textClip->SetTrackPos(GetTrackPos());
    }
}

void U7TextTemplateClip::PlaceSlots()
{
    // A text may hang on one that comes later in the list. One on a cycle or an unknown target stays where it is.
    std::set<const TextSlot*> placed;
    // Each pass places the texts whose target already has its place. If A hangs on B and B on C,
    // in that list order, the first pass places C, the second B and the third A. A chain so needs
    // no more passes than there are texts, and the limit also ends the loop on a cycle.
    for (std::size_t pass = 0; pass < m_slots.size() && placed.size() < m_slots.size(); ++pass) {
        for (TextSlot& slot : m_slots) {
            const auto target = std::ranges::find_if(
                m_slots, [&](const TextSlot& other) { return other.id == slot.relativeTo && placed.contains(&other); });
            if (placed.contains(&slot) || (!slot.relativeTo.isEmpty() && target == m_slots.end()))
                continue;
            const QPointF anchor =
                slot.relativeTo.isEmpty() ? QPointF() : AnchorPoint(slot.targetAnchor, target->Box());
            // Puts the text's own anchor point on the target's point plus the offset. With a
            // target point of (100, 50), an offset of (0, 10) and an own point of (30, 10), the
            // top left corner comes to (70, 50).
            slot.position =
                anchor + QPointF(slot.offsetX, slot.offsetY) - AnchorPoint(slot.selfAnchor, {{}, slot.Box().size()});
            placed.insert(&slot);
        }
    }
}

void U7TextTemplateClip::RebuildLayout()
{
    PlaceSlots();
    // A null rectangle adds nothing to a union, so the bounds start from the first text's box and
    // do not take in the origin.
    QRectF bounds = m_slots.empty() ? QRectF(0, 0, 2, 2) : QRectF();
    for (TextSlot& slot : m_slots) {
        bounds |= slot.Box();
        for (const ImageDef& image : slot.images) {
            if (!image.image.isNull())
                bounds |= Reach(image, slot.Box());
        }
        // Remembered so that PrepareFrame rebuilds the layout only when this count has changed.
        slot.syncCount = slot.textClip->GetSyncCount();
    }

    // Without its template the clip has no layout of its own, and must keep the stored pivot and size.
    if (!m_slots.empty()) {
        // A pivot that is already set stays, so a text that changes its size widens the canvas
        // around the same point instead of shifting its centre.
        m_pivot = m_pivot.value_or(QVector2D(bounds.center()));
        bounds = CentredOn(m_pivot->toPointF(), bounds);
    }
    bounds += QMarginsF(kCanvasMarginPx, kCanvasMarginPx, kCanvasMarginPx, kCanvasMarginPx);
    // Taken after the margin is added, as AddSprites subtracts it to turn template coordinates
    // into canvas coordinates.
    m_canvasOrigin = bounds.topLeft();
    // Offsets from a damaged template can put a text past any size that an image can have.
    m_composeSize = {PicturePx(std::ceil(static_cast<float>(bounds.width()))),
                     PicturePx(std::ceil(static_cast<float>(bounds.height())))};
    if (!m_slots.empty()) {
        m_imageWidth = ComposeWidth();
        m_imageHeight = ComposeHeight();
    }
    m_layoutDirty = false;
}

void U7TextTemplateClip::AddSprites(const TextSlot& slot, float clipSec)
{
    const auto add = [this](const QRectF& area) -> ComposeSprite& {
        ComposeSprite& sprite = m_sprites.emplace_back();
        sprite.x = static_cast<float>(area.x() - m_canvasOrigin.x());
        sprite.y = static_cast<float>(area.y() - m_canvasOrigin.y());
        sprite.width = static_cast<float>(area.width());
        sprite.height = static_cast<float>(area.height());
        return sprite;
    };
    add(slot.Box()).textClip = slot.textClip;

    for (const ImageDef& image : slot.images) {
        const double opacity = std::clamp(image.visibilityKeys.Sample(clipSec, {1, 1}).x(), 0.0, 1.0);
        const QPointF scale = image.scaleKeys.Sample(clipSec, {1, 1});
        QRectF area(0, 0, image.image.width() * image.scaleX * scale.x(),
                    image.image.height() * image.scaleY * scale.y());
        // An image that is null has no size and drops out here too.
        if (opacity <= kInvisibleOpacity || area.width() < kInvisibleSizePx || area.height() < kInvisibleSizePx)
            continue;
        // Placed by its centre, so a changing scale grows the image evenly to all sides. The area
        // leaves rotation out; the sprite carries it as a value of its own.
        area.moveCenter(RestingCentre(image, slot.Box()) + image.positionKeys.Sample(clipSec, {}));
        ComposeSprite& sprite = add(area);
        sprite.imagePath = image.file;
        sprite.image = image.image;
        sprite.opacity = static_cast<float>(opacity);
        sprite.rotation = static_cast<float>(image.rotationKeys.Sample(clipSec, {}).x());
    }
}
