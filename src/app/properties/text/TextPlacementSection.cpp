/*
 * Builds the rows for scale, position, rotation, canvas alignment and opacity, binding the value
 * rows to text parameters and, where needed, to readers and writers from PlacementValues. Beyond
 * the rows, it keeps the two scale rows in step with the ratio lock at each refresh, and turns a
 * click on an alignment button into one edit of the bound clips. Nothing is cached here: the
 * caption and the visibility are derived from the clips each time.
 */
#include "properties/text/TextPlacementSection.h"

#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertySub.h"
#include "properties/video/KeyedRows.h"
#include "properties/video/Placement.h"
#include "properties/video/PlacementValues.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/TextParams.h"

#include <QHBoxLayout>
#include <QLabel>

using Placement::Alignment;
using PlacementValues::Coordinate;

namespace {

constexpr PlacementValues::AlignmentButton kCanvasButtons[] = {
    {"pushButton_video_left", "Text10.png", Alignment::Left},
    {"pushButton_video_center", "Text11.png", Alignment::HorizontalCentre},
    {"pushButton_video_right", "Text12.png", Alignment::Right},
    {"pushButton_video_top", "Text14.png", Alignment::Top},
    {"pushButton_video_vert_center", "Text15.png", Alignment::VerticalCentre},
    {"pushButton_video_bottom", "Text16.png", Alignment::Bottom},
};

} // namespace

TextPlacementSection::TextPlacementSection(TextPropertySub& page) : QObject(&page), m_page(page)
{
    m_page.Add(TextPageKit::MakeSeparator());
    m_page.Add(new CaptionRow(tr("Position Size"), m_page.Place()))->setObjectName("pos_size_Label");
    AddScale();
    AddPosition();
    AddCanvasAlignment();
    AddBlend();
}

void TextPlacementSection::AddScale()
{
    // With the ratio locked, a keyframe set in this row covers both axes. Unlocked, it covers the
    // width alone, because the height has a row of its own.
    const auto keyed = [](U7TrackClip& clip) {
        return Placement::KeepsRatio(clip) ? std::vector{U7TrackClip::kScaleXId, U7TrackClip::kScaleYId}
                                           : std::vector{U7TrackClip::kScaleXId};
    };
    // Only the reader of this pair is used; writing goes through ScaleWidth in place of the pair's
    // own writer.
    const ClipValue width = PlacementValues::ScalePercent(&ImageParam::scaleX);
    PropertyRow* scale =
        m_page.AddRow("scale", TextParam::kScaleWidth, {width.read, PlacementValues::ScaleWidth}, keyed);
    QLabel* caption = scale->Caption();
    QWidget* heightRow =
        m_page.AddRow("scaleHeight", TextParam::kScaleHeight, PlacementValues::ScalePercent(&ImageParam::scaleY));
    m_page.AddSwitch("checkBox_scale", TextParam::kSameRatio, PlacementValues::KeepsRatio());
    m_page.OnRefresh([this, caption, heightRow] {
        // One clip with an unlocked ratio is enough to show the height row. With no clips all_of
        // is true, so the height hides and the caption is the one for a joint scale.
        const bool allKeep =
            std::ranges::all_of(m_page.Clips(), [](U7TrackClip* c) { return Placement::KeepsRatio(*c); });
        heightRow->setVisible(!allKeep);
        caption->setText(allKeep ? tr("缩放") : Tr(TextParam::kScaleWidth.caption));
    });
}

void TextPlacementSection::AddPosition()
{
    PropertyRow* x = m_page.AddRow("posX", TextParam::kPositionX, Coordinate(&ImageParam::x), "X");
    // The keyframe buttons of the position sit in the row of its first coordinate.
    LineUpWithKeyedRow(
        m_page.AddRow("posY", TextParam::kPositionY, Coordinate(&ImageParam::y), TextPropertySub::KeyedIds(), "Y"), x);
    m_page.AddRow("rotation", TextParam::kRotation, PlacementValues::Rotation());
}

void TextPlacementSection::AddCanvasAlignment()
{
    auto* row = m_page.Add(new CaptionRow({}, m_page.Place()));
    row->Row()->addStretch();
    auto* frame = new QWidget(row);
    // The style below selects by this name, so the border stays on the frame and does not spread
    // to the buttons in it.
    frame->setObjectName("widget_video_align");
    Theme::SetStyle(frame, "#widget_video_align { border: 1px solid @faintLine; border-radius: 4px; }");
    auto* buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(8, 2, 8, 2);
    buttons->setSpacing(10);
    row->Row()->addWidget(frame);
    for (const PlacementValues::AlignmentButton& button : kCanvasButtons) {
        QPushButton* push = MakeIconButton(TextPageKit::Icon(button.icon), {22, 22}, frame);
        push->setObjectName(button.name);
        buttons->addWidget(push);
        connect(push, &QPushButton::clicked, this, [this, alignment = button.alignment] {
            // AlignEdit may give no edit, and then the click changes nothing.
            if (const auto edit = PlacementValues::AlignEdit(m_page.Clips(), alignment))
                m_page.Apply(*edit);
        });
    }
}

void TextPlacementSection::AddBlend()
{
    m_page.Add(TextPageKit::MakeSeparator());
    m_page.AddSwitch("blendCB", TextParam::kBlend);
    m_page.AddRow("transparent", TextParam::kOpacity);
}
