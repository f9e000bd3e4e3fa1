// The clip item's geometry and drawing.

#include "timeline/items/TimelineItem.h"

#include "Audio/U7MarkableClip.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "foundation/TimeAlgor.h"
#include "kit/Theme.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/ItemPainting.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

using namespace timeline;

namespace {

constexpr double kMinWidth = 10;
constexpr double kRadius = 4;
constexpr double kKeySize = 12;
/// Half the size of the area in which a pin takes the pointer.
constexpr double kPinReach = 7;
constexpr double kLabelHeight = 16;

} // namespace

// The item has no size or position until the first Place. Marks exist only for a markable clip, so
// every use of m_marks has to allow for null.
TimelineItem::TimelineItem(TimelineScene& scene, U7TrackClip& clip, const QColor& color, bool withLabel)
    : m_scene(scene), m_clip(clip), m_color(color), m_withLabel(withLabel)
{
    setZValue(ItemLayer::kClip);
    // The item is not flagged movable, because the drags are worked out by its own mouse handlers.
    // The extended option gives paint the exposed rectangle by which it limits its shapes.
    setFlags(ItemIsSelectable | ItemUsesExtendedStyleOption);
    setAcceptHoverEvents(true);
    if (auto* markable = dynamic_cast<U7MarkableClip*>(&clip))
        m_marks = std::make_unique<ClipMarks>(clip, *markable);
}

// Defined here, where U7AdjustClipPosCommand is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
TimelineItem::~TimelineItem() = default;

void TimelineItem::Place(const TrackRows::Row& row)
{
    // Both edges are rounded alike, so that clips which touch are seen to touch.
    const double left = std::round(m_scene.Scale().XOf(m_clip.GetTrackPos()));
    const double right = std::round(m_scene.Scale().XOf(m_clip.GetEndPos()));
    // Edges at 300.4 and 303.7 round to 300 and 304, and the width of 4 is raised to 10 so that
    // the clip can still be seen and grabbed.
    m_body = QRectF(0, 0, std::max(right - left, kMinWidth), row.height);
    // The margin at the sides and on top holds the pins and keyframes that stick out of the block;
    // without it they would leave traces when the item moves.
    SetBounds(m_body.adjusted(-kPinReach, -kPinReach, kPinReach, 0));
    setPos(left, row.top);
    // Disabling the item on a locked row also drops its selection and its hold on the mouse.
    if (isEnabled() == row.locked)
        setEnabled(!row.locked);
}

QRectF TimelineItem::Inner() const
{
    // A block narrower than two handles gives a negative width, so users of this rectangle check
    // isValid before drawing content.
    return m_body.adjusted(kHandleWidth, 0, -kHandleWidth, 0);
}

// Limits the pointer to the block, although the bounds are larger. A pin is therefore first caught
// by its lower part, in the top 7 pixels of the block.
QPainterPath TimelineItem::shape() const
{
    QPainterPath path;
    path.addRect(m_body);
    return path;
}

double TimelineItem::XOf(const U7Time& time) const
{
    return m_scene.Scale().WidthOf(time - m_clip.GetTrackPos());
}

// Drawing and hit testing both use this list, so a keyframe that is not shown cannot be grabbed.
// Keys can lie outside the clip's span; its start counts as inside, its end does not.
std::vector<U7Time> TimelineItem::ShownKeys() const
{
    std::vector<U7Time> keys = isSelected() ? m_clip.GetKeyTimes() : std::vector<U7Time>();
    std::erase_if(keys, [this](const U7Time& key) { return key < m_clip.GetTrackPos() || key >= m_clip.GetEndPos(); });
    return keys;
}

QRectF TimelineItem::KeyRect(const U7Time& time) const
{
    return {std::round(XOf(time)) - kKeySize / 2, (m_body.height() - kKeySize) / 2, kKeySize, kKeySize};
}

std::optional<U7Time> TimelineItem::KeyAt(const QPointF& point) const
{
    for (const U7Time& key : ShownKeys()) {
        if (KeyRect(key).contains(point))
            return key;
    }
    return std::nullopt;
}

std::optional<ClipMarks::Pin> TimelineItem::PinAt(const QPointF& point) const
{
    std::optional<ClipMarks::Pin> top;
    if (m_marks && point.y() < kPinReach) {
        for (const ClipMarks::Pin& pin : m_marks->Pins()) {
            // Later matches replace earlier ones, which picks the pin that is drawn on top.
            if (std::abs(XOf(pin.time) - point.x()) <= kPinReach)
                top = pin;
        }
    }
    return top;
}

// Pins and keyframes come before the edges, since they may lie over a handle. In a block 10 wide
// the inner left is 6 and the inner right is 4, so x up to 6 is the start, the rest is the end,
// and the body is never hit.
TimelineItem::Grip TimelineItem::GripAt(const QPointF& point) const
{
    if (PinAt(point))
        return Grip::Pin;
    if (KeyAt(point))
        return Grip::Key;
    if (point.x() <= Inner().left())
        return Grip::Start;
    return point.x() >= Inner().right() ? Grip::End : Grip::Body;
}

void TimelineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // A long clip is far wider than the rasteriser can take, so its shapes end just outside what is drawn.
    const QRectF near = option->exposedRect.adjusted(-2 * kRadius, -m_body.height(), 2 * kRadius, m_body.height());
    // Unselected, the block ends one pixel early, which leaves a gap between clips that touch.
    const QRectF block = (isSelected() ? Inner() : m_body.adjusted(0, 0, -1, 0)) & near;
    if (isSelected()) {
        // The light plate spans the whole body and the coloured block then covers its middle, so
        // what remains at both ends are the handles. The block has square corners there to meet
        // them.
        FillRounded(painter, m_body & near, Theme::kText, kRadius);
        DrawGrips(painter, m_body);
    }
    FillRounded(painter, block, m_color, isSelected() ? 0 : kRadius);

    QFont font = painter->font();
    font.setPixelSize(Theme::kFontSize - 1);
    painter->setFont(font);
    const QString missing = MissingText();
    // Inner has to be tested by itself, because the intersection normalises a negative width: from
    // 6 to 4 would pass as a valid 4 to 6.
    if (const QRectF exposed = Inner() & option->exposedRect; Inner().isValid() && exposed.isValid()) {
        painter->save();
        painter->setClipRect(exposed, Qt::IntersectClip);
        // Drawn before the content, so whatever paintItem fills along the top covers the label.
        if (m_withLabel)
            DrawLabel(painter);
        if (missing.isEmpty())
            paintItem(painter, exposed);
        else
            DrawMissing(painter, missing);
        painter->restore();
    }
    // Painted after the content and outside its clipping, so the strip runs over the full block. A
    // colour entry that is not valid means no strip.
    if (const QColor& label = TimelineColors::kLabels[m_clip.GetUserLabelColor()]; label.isValid())
        FillRounded(painter, QRectF(block.left(), 0, block.width(), 3), label, 2);

    DrawKeys(painter);
    if (m_scene.mouseCutMode && m_razorX) {
        painter->setPen(QPen(TimelineColors::kPointerLine, 1, Qt::DashLine));
        painter->drawLine(QLineF(*m_razorX, 0, *m_razorX, m_body.bottom() - 1));
    }
    // Last, so that nothing of this item hides a pin.
    DrawPins(painter);
}

void TimelineItem::DrawLabel(QPainter* painter) const
{
    QString label = m_clip.GetLabel().section('\n', 0, 0) + ' ' +
                    TimeAlgor::toHMS(static_cast<int>(m_clip.GetDuration().toNormalTime()));
    const EnhanceTaskQueue& enhancement = EnhanceTaskQueue::Instance();
    if (const QString id = m_clip.GetIDString();
        dynamic_cast<const U7VideoClip*>(&m_clip) && (enhancement.GetState(id) == EnhanceTaskQueue::Queued ||
                                                      enhancement.GetState(id) == EnhanceTaskQueue::Processing))
        label += "  " + enhancement.StatusText(id);
    if (const QString id = m_clip.GetIDString(); dynamic_cast<const VisualClip*>(&m_clip)) {
        const U7FacePrivacyAnalyzer* faces = U7FacePrivacyAnalyzer::Instance();
        if (faces->GetState(id) == U7FacePrivacyAnalyzeState::Analyzing)
            label +=
                "  " + QCoreApplication::translate("TimelineItem", "正在识别人脸… %1%").arg(faces->GetProgress(id));
    }
    const QFontMetrics metrics = painter->fontMetrics();
    // The 8 pixels are the plate's inset of 2 and its padding of 6: in an inner width of 100 the
    // text gets at most 92, and the plate runs from 2 to 100.
    const QString text = metrics.elidedText(label, Qt::ElideRight, static_cast<int>(Inner().width()) - 8);
    if (text.isEmpty())
        return;
    const QRectF plate(Inner().left() + 2, 2, metrics.horizontalAdvance(text) + 6, kLabelHeight);
    FillRounded(painter, plate, TimelineColors::kLabelPlate, 2);
    painter->setPen(Theme::kText);
    painter->drawText(plate, Qt::AlignCenter, text);
}

void TimelineItem::DrawMissing(QPainter* painter, const QString& text) const
{
    // With a label the box starts at 20, just below the plate, which ends at 18.
    const QRectF box = m_withLabel ? Inner().adjusted(2, 20, -2, -4) : Inner().adjusted(2, 1, -2, -1);
    FillRounded(painter, box, TimelineColors::kLostMedia, kRadius);
    painter->setPen(Theme::kText);
    painter->drawText(box, Qt::AlignCenter, text);
}

void TimelineItem::DrawKeys(QPainter* painter) const
{
    // The keys selected in the curve panel are marked like the one being dragged.
    const std::vector<int> chosen = m_scene.KeyframeCurveSelection(&m_clip);
    for (const U7Time& key : ShownKeys()) {
        // During the drag the clip still holds the key at its old time, so the key is recognised
        // by that time and drawn at the new one.
        const bool dragged = m_drag.grip == Grip::Key && key == m_drag.from;
        const bool marked = dragged || std::ranges::find(chosen, m_clip.GetOffsetFrame(key)) != chosen.end();
        DrawIcon(painter, KeyRect(dragged ? m_drag.to : key),
                 marked ? "animation/BlueKey.png" : "animation/WhiteKey.png");
    }
}

void TimelineItem::DrawPins(QPainter* painter) const
{
    if (!m_marks)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(TimelineColors::kPin);
    painter->setBrush(TimelineColors::kPin);
    for (const ClipMarks::Pin& pin : m_marks->Pins()) {
        const double x = XOf(pin.time);
        // The whole pin is compared, and an empty m_hoveredPin equals none.
        const double size = pin == m_hoveredPin ? 5 : 4;
        // A square head above the block's top edge with a point reaching into it: at size 4 the
        // head spans y -4 to 0 and the tip is at y 4, on the mark's time.
        const QPointF outline[] = {{x, size}, {x - size, 0}, {x - size, -size}, {x + size, -size}, {x + size, 0}};
        painter->drawPolygon(outline, std::size(outline));
    }
}
