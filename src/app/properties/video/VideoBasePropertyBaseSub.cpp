/*
 * Builds the placement rows at once and the other sections later, and keeps what shows in step
 * with the bound clips. showEvent queues BuildLowerSections, which fills the empty holder
 * m_lowerSections and ends in a refresh. SyncSections alone turns the wanted flag and the kind of
 * the bound clips into m_sectionsShown; it runs on binding, on a refresh and when the flag
 * changes. Alignment and reset do not go through a row: they work out an edit for the whole
 * selection.
 */
#include "properties/video/VideoBasePropertyBaseSub.h"

#include "clipmodel/PlacementParams.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualParams.h"
#include "editing/U7Cutter.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/parts/FoldableSection.h"
#include "properties/video/BackgroundFillSection.h"
#include "properties/video/CustomAttributesSection.h"
#include "properties/video/DropShadowSection.h"
#include "properties/video/EnhanceSection.h"
#include "properties/video/KeyedRows.h"
#include "properties/video/Placement.h"
#include "properties/video/PlacementValues.h"
#include "properties/video/VideoFacePrivacyPropertySub.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

using Placement::Alignment;
using PlacementValues::AlignmentButton;
using PlacementValues::Coordinate;
using PlacementValues::ScaleWidth;

namespace {

// AddAlignment makes one button per entry, from left to right in this order.
constexpr AlignmentButton kAlignmentButtons[] = {
    {"leftAlignBtn", "LeftAlignUnsel.png", Alignment::Left},
    {"hCenterAlignBtn", "HCenterUnsel.png", Alignment::HorizontalCentre},
    {"rightAlignBtn", "RightAlignUnsel.png", Alignment::Right},
    {"topAlignBtn", "TopAlignUnsel.png", Alignment::Top},
    {"vCenterAlignBtn", "VCenterUnsel.png", Alignment::VerticalCentre},
    {"bottomAlignBtn", "BottomAlignUnsel.png", Alignment::Bottom},
};

QFrame* MakeSeparator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background-color:@edge;");
    return line;
}

} // namespace

VideoBasePropertyBaseSub::VideoBasePropertyBaseSub(PropertyPageId id, QWidget* parent) : ClipPage(id, parent)
{
    auto* title = Add(new CaptionRow(tr("位置大小"), Place()));
    QPushButton* reset = MakeIconButton(Theme::Icon("Reset.png"), {14, 14}, title);
    reset->setObjectName("resetBtn");
    connect(reset, &QPushButton::pressed, this, &VideoBasePropertyBaseSub::ResetPlacement);
    title->Row()->addStretch();
    title->Row()->addWidget(reset);
    AddScale();
    AddPosition();
    AddAlignment();
    AddBlend();
    m_lowerSections = Add(new QWidget);
    auto* lower = new QVBoxLayout(m_lowerSections);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(12);
    m_attributes = Add(new CustomAttributesSection(*this));
    OnRefresh([this] { SyncSections(); });
}

VideoBasePropertyBaseSub::~VideoBasePropertyBaseSub() = default;

void VideoBasePropertyBaseSub::AddScale()
{
    // While a clip keeps its ratio, the width row stands for both scales, so its keys cover X and
    // Y; otherwise they cover X alone and the height row looks after Y.
    const auto keyed = [](U7TrackClip& clip) {
        return Placement::KeepsRatio(clip) ? std::vector{U7TrackClip::kScaleXId, U7TrackClip::kScaleYId}
                                           : std::vector{U7TrackClip::kScaleXId};
    };
    // Only the reader of ScalePercent is taken here, with ScaleWidth as the writer; the height row
    // uses ScalePercent whole.
    PropertyRow* width = AddRow("scale", PlacementParam::kScaleWidth,
                                {PlacementValues::ScalePercent(&ImageParam::scaleX).read, ScaleWidth}, keyed);
    m_scaleCaption = width->Caption();
    QWidget* height =
        AddRow("scaleHeight", PlacementParam::kScaleHeight, PlacementValues::ScalePercent(&ImageParam::scaleY));
    AddSwitch("equalScaleCheckBox", PlacementParam::kSameRatio, PlacementValues::KeepsRatio());
    OnRefresh([=, this] {
        // One clip with a free ratio is enough to bring the height row back: of three clips, two
        // of which keep the ratio, both rows show. With no clip bound all_of is true, so the
        // height row hides and the caption is that of the joint scale.
        const bool allKeep =
            std::ranges::all_of(Clips(), [](U7TrackClip* clip) { return Placement::KeepsRatio(*clip); });
        height->setVisible(!allKeep);
        m_scaleCaption->setText(allKeep ? tr("缩放") : Tr(PlacementParam::kScaleWidth.caption));
    });
}

void VideoBasePropertyBaseSub::AddPosition()
{
    PropertyRow* x = AddRow("x", PlacementParam::kPositionX, Coordinate(&ImageParam::x), "X");
    // The keyframe buttons of the position sit in the row of its first coordinate.
    LineUpWithKeyedRow(AddRow("y", PlacementParam::kPositionY, Coordinate(&ImageParam::y), KeyedIds(), "Y"), x);
    AddRow("rotation", PlacementParam::kRotation, PlacementValues::Rotation());
}

void VideoBasePropertyBaseSub::AddAlignment()
{
    auto* row = Add(new CaptionRow(tr("排布"), Place()));
    row->Row()->addStretch();
    auto* frame = new QWidget(row);
    frame->setObjectName("widget_5");
    Theme::SetStyle(frame, "#widget_5 { border: 1px solid @faintLine; border-radius: 4px; }");
    auto* buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(12, 2, 12, 2);
    buttons->setSpacing(20);
    row->Row()->addWidget(frame);
    for (const AlignmentButton& button : kAlignmentButtons) {
        QPushButton* push = MakeIconButton(Theme::Icon(button.icon), {22, 22}, frame);
        push->setObjectName(button.name);
        buttons->addWidget(push);
        // The alignment is copied into the handler, because the loop variable is gone by the time
        // the button is pressed. An empty result from AlignEdit applies nothing.
        connect(push, &QPushButton::pressed, this, [this, alignment = button.alignment] {
            if (const auto edit = PlacementValues::AlignEdit(Clips(), alignment))
                Apply(*edit);
        });
    }
}

void VideoBasePropertyBaseSub::AddBlend()
{
    // These four are not children of m_lowerSections, so hiding that holder does not reach them;
    // SyncSections goes through this list instead.
    m_blend = {Add(MakeSeparator()), AddParam("blendCB", VisualParam::kBlend),
               AddParam("blendModeComboBox", VisualParam::kBlendMode), AddParam("opacity", VisualParam::kOpacity)};
}

void VideoBasePropertyBaseSub::ResetPlacement()
{
    const std::vector<int> ids{U7TrackClip::kPositionId, U7TrackClip::kRotationId, U7TrackClip::kScaleXId,
                               U7TrackClip::kScaleYId};
    const U7PreviewSetting canvas = U7Cutter::Instance().GetPreviewSettings();
    // A picture that has its default placement and no keys on it is left out: a reset of none is no undo step.
    const auto atDefault = [&](U7TrackClip* clip) {
        auto* picture = dynamic_cast<U7ImageInterface*>(clip);
        // A clip without a picture counts as being at its default, which drops it from the list.
        // That is also what lets the cast to a reference below succeed: on such a clip it would
        // throw std::bad_cast.
        if (!picture)
            return true;
        const ImageParam at = Placement::AtPlayHead(*clip);
        const ImageParam start = picture->GetDefaultParam(canvas.width, canvas.height);
        // A missing property counts as unkeyed. A single key left on the rotation keeps the clip
        // in the reset even where the play head shows default values, since the comparison below
        // sees that one moment only.
        const bool unkeyed = std::ranges::all_of(ids, [clip](int id) {
            const U7AnimPropertyInterface* property = clip->GetAnimProperty(id);
            return !property || property->GetKeyCount() == 0;
        });
        return unkeyed && at.x == start.x && at.y == start.y && at.rotation == start.rotation &&
               at.scaleX == start.scaleX && at.scaleY == start.scaleY;
    };
    std::vector<U7TrackClip*> pictures = Clips();
    std::erase_if(pictures, atDefault);
    PropertyBatchApply::ApplyReset(pictures, ids, [&](U7TrackClip& clip) {
        return Placement::DefaultTexts(dynamic_cast<U7ImageInterface&>(clip), canvas.width, canvas.height);
    });
}

// The wish is stored apart from the outcome. If sections are wanted while a clip without visual
// properties is bound, m_sectionsShown is false, and binding videos later brings the sections back
// without another call.
void VideoBasePropertyBaseSub::SetNonTransformSectionsVisible(bool visible)
{
    m_sectionsWanted = visible;
    SyncSections();
}

bool VideoBasePropertyBaseSub::HasVisualProperties() const
{
    // An empty selection gives true, so with nothing bound the sections stay on show if they are
    // wanted.
    return std::ranges::all_of(Clips(),
                               [](U7TrackClip* clip) { return dynamic_cast<U7VideoPropertyInterface*>(clip); });
}

void VideoBasePropertyBaseSub::SyncSections()
{
    // Property 4 is the opacity only of videos and stickers.
    m_sectionsShown = m_sectionsWanted && HasVisualProperties();
    for (QWidget* part : m_blend)
        part->setVisible(m_sectionsShown);
    m_lowerSections->setVisible(m_sectionsShown);
    // Must follow the assignment of m_sectionsShown, which ShowsPerClipControls reads. That check
    // accepts an empty selection, while the face page below needs exactly one clip.
    m_attributes->setVisible(ShowsPerClipControls());
    // The face page is null until BuildLowerSections has run; syncs before that pass it by, and
    // the refresh at the end of the build makes up for them.
    if (m_facePrivacy) {
        const bool single = Clips().size() == 1 && m_sectionsShown;
        m_facePrivacy->setVisible(single);
        // When the page hides it is handed null in place of the clip it was given before.
        m_facePrivacy->UpdateClipProperty(single ? Clips().front() : nullptr);
    }
}

void VideoBasePropertyBaseSub::OnBound()
{
    // What the section holds for the previous selection goes before the new one is shown.
    // m_enhance may still be null here, as clips can be bound before the first show.
    m_attributes->Clear();
    if (m_enhance)
        m_enhance->ForgetTick();
    SyncSections();
}

void VideoBasePropertyBaseSub::showEvent(QShowEvent* event)
{
    ClipPage::showEvent(event);
    // exchange returns the old value, so the first show alone gets past this line; showing the
    // page again after a hide queues nothing.
    if (std::exchange(m_buildScheduled, true))
        return;
    // Naming this page as the receiver means that the queued call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, &VideoBasePropertyBaseSub::BuildLowerSections);
}

void VideoBasePropertyBaseSub::BuildLowerSections()
{
    if (m_backgroundFill)
        return;
    // The cast holds because the constructor gave the holder a QVBoxLayout.
    auto* layout = static_cast<QBoxLayout*>(m_lowerSections->layout());
    m_backgroundFill = new BackgroundFillSection(*this);
    m_dropShadow = new DropShadowSection(*this);
    m_enhance = new EnhanceSection(*this);
    // Right below the blending, above the background fill.
    layout->addWidget(m_enhance->Widget());
    // Registered here and not in the constructor because the handler uses m_enhance without a null
    // check.
    OnRefresh([this] { m_enhance->SyncFromClips(); });
    for (QWidget* section :
         {static_cast<QWidget*>(m_backgroundFill->Widget()), static_cast<QWidget*>(m_dropShadow->Widget())}) {
        // From the end of the page to their place above the custom attributes.
        Column()->removeWidget(section);
        layout->addWidget(section);
        section->show();
    }
    m_facePrivacy = new VideoFacePrivacyPropertySub(m_lowerSections);
    layout->addWidget(m_facePrivacy);
    // The new sections have missed any binding made before they existed. This refresh fills them
    // and, through SyncSections, sets their visibility and gives the face page its clip.
    Refresh();
}
