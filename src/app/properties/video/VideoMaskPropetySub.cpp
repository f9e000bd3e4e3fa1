/*
 * Builds the rows of the mask page and translates between the numbers they show and those the clip
 * stores. A row works through a ClipValue: its reader evaluates a channel of the mask at the play
 * head, and its writer returns a ClipChange instead of touching the clip. Animated properties
 * travel in that change as text under their ids, the shape as a parameter under its key. Refresh
 * callbacks read the last bound clip to mark the shape's tile and to lay out the size rows for the
 * ratio lock.
 */
#include "properties/video/VideoMaskPropetySub.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/MaskParams.h"
#include "clips/U7MaskProperty.h"
#include "clips/VisualPropertyId.h"
#include "foundation/NumberText.h"
#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/video/KeyedRows.h"
#include "properties/video/Placement.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace VisualPropertyId;

/// The icons of the shapes, in the order of their stored numbers.
const QString itemImg[7] = {
    ":/icon/resources/icon/Null.png",      ":/icon/resources/icon/Linear.png",
    ":/icon/resources/icon/Mirror.png",    ":/icon/resources/icon/Stencil_Circle.png",
    ":/icon/resources/icon/Rectangle.png", ":/icon/resources/icon/LoveHeart.png",
    ":/icon/resources/icon/Star.png",
};

namespace {

constexpr auto kTile = "background-color:@field;border-radius:6px;";
constexpr auto kChosenTile = "background-color:@accent;border-radius:6px;";

// The cast asks the clip's actual class whether it also is a U7MaskProperty. It gives null for a
// kind of clip without a mask, so the result has to be tested before use.
const U7MaskProperty* MaskOf(const U7TrackClip& clip)
{
    return dynamic_cast<const U7MaskProperty*>(&clip);
}

// Reads 0 when the clip has no mask or lacks the property, so that a reader always has a number to
// show.
double Channel(U7TrackClip& clip, int id, int channel = 0)
{
    const U7AnimPropertyInterface* property = MaskOf(clip) ? clip.GetAnimProperty(id) : nullptr;
    return property ? property->EvaluateChannel(PlayHeadOffset(clip), channel) : 0;
}

/// One coordinate of the mask's centre; the other keeps the clip's own value, however far out it lies.
ClipValue Coordinate(int channel)
{
    return {[=](U7TrackClip& clip) { return std::round(Channel(clip, MaskPosition, channel)); },
            [=](U7TrackClip& clip, double value) {
                // Both coordinates live in the one property MaskPosition, so an edit of either has
                // to write the pair. With a centre at (12.4, -30.6), setting X to 50 writes 50 and
                // -31.
                int x = static_cast<int>(std::round(Channel(clip, MaskPosition, 0)));
                int y = static_cast<int>(std::round(Channel(clip, MaskPosition, 1)));
                (channel == 0 ? x : y) = static_cast<int>(value);
                return ClipChange{.animated = {{MaskPosition, Placement::PositionText(x, y)}}};
            }};
}

/// A scale factor shown in percent, rounded.
ClipValue Scale(const ParamSpec& spec)
{
    // Both functions hold the spec by reference, so it must outlive the row; the callers pass
    // constants of MaskParam. With a scale of 100, a stored 1.5 shows as 150, and an entered 80 is
    // written as 0.8.
    return {[&spec](U7TrackClip& clip) { return std::round(Channel(clip, spec.id) * spec.scale); },
            [&spec](U7TrackClip&, double percent) {
                return ClipChange{.animated = {{spec.id, NumberText::Fixed(percent / spec.scale)}}};
            }};
}

bool LocksRatio(const U7TrackClip& clip)
{
    const U7MaskProperty* mask = MaskOf(clip);
    return mask && mask->Mask().sameRatio;
}

/// The width, and under the lock the height in the same proportion, taken from the mask's own scales.
ClipChange Width(U7TrackClip& clip, double percent)
{
    // The old width and height can still be read from the clip here, because the change is only
    // returned and not yet applied. Under the lock, a mask of 0.5 by 0.25 that gets a width of 1.0
    // needs a height of 0.5.
    const double width = percent / MaskParam::kWidth.scale;
    ClipChange change{.animated = {{MaskWidth, NumberText::Fixed(width)}}};
    if (LocksRatio(clip))
        change.animated[MaskHeight] =
            NumberText::Fixed(Placement::RatioKeptScale(width, Channel(clip, MaskWidth), Channel(clip, MaskHeight)));
    return change;
}

// The pointer to member picks which bool of the mask is read, so one function serves both the
// ratio lock and the inversion. A clip without a mask reads as off.
ClipValue MaskSwitch(const ParamSpec& spec, bool U7MaskProperty::MaskParam::*field)
{
    return {[=](U7TrackClip& clip) { return double(MaskOf(clip) && MaskOf(clip)->Mask().*field); },
            ClipValue::Of(spec).write};
}

} // namespace

// Members are initialised in the order of their declaration, so m_tile must stay declared before
// m_button, which takes it as its parent.
VideoMaskItem::VideoMaskItem(const QString& caption, const QString& icon, QWidget* parent)
    : QWidget(parent),
      m_tile(new QWidget(this)),
      m_button(new U7FixedPushButton(m_tile)),
      m_label(MakeLabel(caption, this))
{
    setObjectName("VideoMaskItem");
    // The tile takes 72 of the height and the spacing 4, which leaves 17 for the caption.
    setFixedSize(72, 93);
    m_tile->setObjectName("widget");
    m_tile->setFixedSize(72, 72);
    m_tile->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(m_tile, kTile);
    m_button->setObjectName("pushButton");
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIcon(QIcon(icon));
    m_button->setIconSize({30, 30});
    Theme::SetStyle(m_button, "QPushButton { border: none; background: transparent; }");
    // The button covers the whole tile, so a press anywhere on it counts; being transparent, it
    // lets the tile's colour show through.
    m_button->setGeometry(0, 0, 72, 72);
    m_label->setObjectName("label");
    m_label->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_tile);
    column->addWidget(m_label);
}

VideoMaskPropetySub::VideoMaskPropetySub(QWidget* parent) : ClipPage(PropertyPageId::Video_Base_Mask, parent)
{
    setMouseTracking(true);
    AddShapes();
    AddPosition();
    AddSize();
    AddFeatherAndInvert();
}

void VideoMaskPropetySub::AddShapes()
{
    auto* shapes = Add(new QWidget);
    shapes->setObjectName("VideoMaskItemContent");
    auto* flow = new FlowLayout(shapes, true, false);
    flow->setAnimation(250, QEasingCurve::OutQuad);
    flow->setContentsMargins(11, 12, 12, 12);
    flow->setVerticalSpacing(13);
    flow->setHorizontalSpacing(14);
    // The captions come from MaskParam::kShapes and the icons from itemImg, matched by position. A
    // shape added to the one needs an entry at the same place in the other.
    for (int index = 0; index < static_cast<int>(std::size(MaskParam::kShapes)); ++index) {
        auto* item = new VideoMaskItem(Tr(MaskParam::kShapes[index]), itemImg[index], shapes);
        // UpdateBtnStatus() finds the chosen tile by this number, which is also the shape's stored
        // number.
        item->setProperty("index", index);
        item->GetButton()->setObjectName(QString("maskShape%1").arg(index));
        connect(item->GetButton(), &QPushButton::pressed, this, [this, index] { HandleMaskBtnClicked(index); });
        flow->addWidget(item);
        m_items.push_back(item);
    }
    // With several clips bound the last one decides which tile is marked. Without a mask the index
    // is -1, which matches no tile, so none is marked. The list of clips must not be empty when
    // this runs.
    OnRefresh([this] {
        const U7MaskProperty* mask = MaskOf(*Clips().back());
        UpdateBtnStatus(mask ? static_cast<int>(mask->Mask().type) : -1);
    });
}

void VideoMaskPropetySub::AddPosition()
{
    PropertyRow* x = AddRow("maskX", MaskParam::kPositionX, Coordinate(0), "X");
    // The keyframe buttons of the position sit in the row of its first coordinate.
    LineUpWithKeyedRow(AddRow("maskY", MaskParam::kPositionY, Coordinate(1), KeyedIds(), "Y"), x);
    AddRow("maskRotation", MaskParam::kRotation,
           {[](U7TrackClip& clip) { return std::round(Channel(clip, MaskRotation)); },
            ClipValue::Animated(MaskRotation, 0).write});
}

void VideoMaskPropetySub::AddSize()
{
    // Under the lock the height is keyed with the width, so that keys keep the ratio too.
    const auto widthKeys = [](U7TrackClip& clip) {
        return LocksRatio(clip) ? std::vector<int>{MaskWidth, MaskHeight} : std::vector<int>{MaskWidth};
    };
    // The row reads like a plain scale but writes through Width(), which adds the height while the
    // ratio is locked.
    PropertyRow* width = AddRow("maskWidth", MaskParam::kWidth, {Scale(MaskParam::kWidth).read, Width}, widthKeys);
    QLabel* caption = width->Caption();
    QWidget* height = AddRow("maskHeight", MaskParam::kHeight, Scale(MaskParam::kHeight));
    AddSwitch("maskSameRatio", MaskParam::kSameRatio,
              MaskSwitch(MaskParam::kSameRatio, &U7MaskProperty::MaskParam::sameRatio));
    // Under the lock the width row stands for both sizes: the height row is hidden and the caption
    // changes to suit. Both are set on every refresh, so releasing the lock brings them back.
    OnRefresh([=, this] {
        const bool locked = LocksRatio(*Clips().back());
        height->setVisible(!locked);
        caption->setText(locked ? tr("缩放") : Tr(MaskParam::kWidth.caption));
    });
}

void VideoMaskPropetySub::AddFeatherAndInvert()
{
    // A stored feather beyond the range shows at its bound.
    const ClipValue feather{[](U7TrackClip& clip) {
                                // Only the shown number is limited; the clip keeps its stored
                                // feather until the row is edited. With a range of 0 to 100, a
                                // stored 130 shows as 100.
                                const NumberRange& range = MaskParam::kFeather.range;
                                return std::round(std::clamp(Channel(clip, MaskFeather), range.minimum, range.maximum));
                            },
                            ClipValue::Animated(MaskFeather, 0).write};
    AddRow("maskFeather", MaskParam::kFeather, feather, "%");
    AddSwitch("maskInvert", MaskParam::kInvert, MaskSwitch(MaskParam::kInvert, &U7MaskProperty::MaskParam::invert));
}

void VideoMaskPropetySub::HandleMaskBtnClicked(int index)
{
    // An index outside 1 to the highest shape number, such as -1, falls back to shape 0.
    const int shape = index >= 1 && index <= static_cast<int>(MaskParam::kShape.range.maximum) ? index : 0;
    // The tile is marked before any edit is made, and also when it turns out that no clip needs
    // one.
    UpdateBtnStatus(shape);
    std::vector<U7TrackClip*> masked = Clips();
    // The shape that a mask has already is no edit, and leaves no empty undo step.
    std::erase_if(masked, [shape](const U7TrackClip* clip) {
        const U7MaskProperty* mask = MaskOf(*clip);
        return !mask || static_cast<int>(mask->Mask().type) == shape;
    });
    if (masked.empty())
        return;
    // The function may be asked about clips that were filtered out above, and answers those with
    // an empty change. With shapes 2, 0 and 2 bound and tile 2 pressed, only the middle clip gets
    // a parameter.
    Apply([&](U7TrackClip& clip) {
        if (std::ranges::find(masked, &clip) == masked.end())
            return ClipChange{};
        return ClipChange{.parameters = {{MaskParam::kShape.key, std::to_string(shape)}}};
    });
}

void VideoMaskPropetySub::UpdateBtnStatus(int index)
{
    // Every tile is restyled, so the earlier choice loses its accent without having to be
    // remembered.
    for (VideoMaskItem* item : m_items)
        Theme::SetStyle(item->GetWidget(), item->property("index").toInt() == index ? kChosenTile : kTile);
}
