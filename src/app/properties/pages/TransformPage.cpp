#include "properties/pages/TransformPage.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7ImageInterface.h"
#include "clips/VisualPropertyId.h"
#include "editing/U7Cutter.h"
#include "foundation/NumberText.h"
#include "kit/Theme.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>

namespace {

constexpr double kPercent = 100;
constexpr NumberRange kScaleRange{1, 500};

/// Where a picture goes along each axis: -1 and 1 are the canvas's edges, 0 its centre.
struct Alignment {
    const char* name;
    const char* icon;
    std::optional<int> x;
    std::optional<int> y;
};

constexpr Alignment kAlignments[] = {
    {"leftAlignBtn", "LeftAlignUnsel.png", -1, {}},  {"hCenterAlignBtn", "HCenterUnsel.png", 0, {}},
    {"rightAlignBtn", "RightAlignUnsel.png", 1, {}}, {"topAlignBtn", "TopAlignUnsel.png", {}, 1},
    {"vCenterAlignBtn", "VCenterUnsel.png", {}, 0},  {"bottomAlignBtn", "BottomAlignUnsel.png", {}, -1},
};

ImageParam PlacementOf(const U7TrackClip& clip)
{
    return clip.GetImageParam(clip.GetTrackPos() + U7Time::FromFrame(PlayHeadOffset(clip)));
}

std::string PositionText(int x, int y)
{
    return std::to_string(x) + '|' + std::to_string(y);
}

ClipChange MoveTo(int x, int y)
{
    return {.animated = {{U7TrackClip::kPositionId, PositionText(x, y)}}};
}

ClipValue Coordinate(int ImageParam::*axis)
{
    return {[axis](U7TrackClip& clip) { return PlacementOf(clip).*axis; },
            [axis](U7TrackClip& clip, double value) {
                ImageParam placement = PlacementOf(clip);
                placement.*axis = static_cast<int>(value);
                return MoveTo(placement.x, placement.y);
            }};
}

ClipChange Align(const U7TrackClip& clip, const Alignment& to)
{
    const U7PreviewSetting& canvas = U7Cutter::Instance().GetPreviewSettings();
    const ImageParam at = PlacementOf(clip);
    return MoveTo(to.x ? static_cast<int>(*to.x * (canvas.width - at.width * at.scaleX) / 2) : at.x,
                  to.y ? static_cast<int>(*to.y * (canvas.height - at.height * at.scaleY) / 2) : at.y);
}

bool KeepsRatio(U7TrackClip& clip)
{
    const auto* picture = dynamic_cast<U7ImageInterface*>(&clip);
    return picture && picture->IsScaleSameRatio();
}

ClipChange ScaleWidth(U7TrackClip& clip, double percent)
{
    const double scale = percent / kPercent;
    ClipChange change{.animated = {{U7TrackClip::kScaleXId, NumberText::Fixed(scale)}}};
    if (KeepsRatio(clip)) {
        const ImageParam at = PlacementOf(clip);
        change.animated[U7TrackClip::kScaleYId] =
            NumberText::Fixed(at.scaleX == 0 ? scale : scale * at.scaleY / at.scaleX);
    }
    return change;
}

} // namespace

TransformPage::TransformPage(PropertyPageId id, QWidget* parent) : ClipPage(id, parent)
{
    if (id == PropertyPageId::Text_Text || id == PropertyPageId::DecoratedLetter)
        AddWording();
    auto* title = Add(new CaptionRow(tr("位置大小")));
    QPushButton* reset = MakeIconButton(Theme::Icon("Reset.png"), {16, 16}, title);
    reset->setObjectName("resetBtn");
    connect(reset, &QPushButton::pressed, this, &TransformPage::ResetPlacement);
    title->Row()->addStretch();
    title->Row()->addWidget(reset);
    AddScale();
    AddPosition();
    AddAlignment();
    AddBlend();
}

void TransformPage::AddWording()
{
    auto* edit = Add(new QPlainTextEdit);
    edit->setObjectName("wording");
    edit->setFixedHeight(76);
    edit->setUndoRedoEnabled(false);
    Theme::SetStyle(edit, "QPlainTextEdit { background: @field; color: @text; border: none; border-radius: 4px; }");
    connect(edit, &QPlainTextEdit::textChanged, this, [=, this] {
        Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{"text", edit->toPlainText().toStdString()}}}; });
    });
    OnRefresh([=, this] {
        edit->setVisible(Clips().size() == 1);
        ParamMap parameters;
        Clips().back()->GetParameters(parameters, false);
        const QSignalBlocker quiet(edit);
        if (const QString text = QString::fromStdString(parameters["text"]); text != edit->toPlainText())
            edit->setPlainText(text);
    });
}

void TransformPage::AddScale()
{
    const auto keyed = [](U7TrackClip& clip) {
        return KeepsRatio(clip) ? std::vector{U7TrackClip::kScaleXId, U7TrackClip::kScaleYId}
                                : std::vector{U7TrackClip::kScaleXId};
    };
    AddRow("scale", tr("缩放"), kScaleRange,
           {ClipValue::Animated(U7TrackClip::kScaleXId, 6, kPercent).read, ScaleWidth}, keyed);
    QWidget* height = AddRow("scaleHeight", tr("缩放高度"), kScaleRange,
                             ClipValue::Animated(U7TrackClip::kScaleYId, 6, kPercent), Keys(U7TrackClip::kScaleYId));
    AddSwitch("keepRatio", tr("等比缩放"), {KeepsRatio, ClipValue::Parameter("scale_same_ratio", 0).write});
    OnRefresh([=, this] {
        height->setVisible(!std::ranges::all_of(Clips(), [](U7TrackClip* clip) { return KeepsRatio(*clip); }));
    });
}

void TransformPage::AddPosition()
{
    const NumberRange whole = NumberRange::Unbounded(0);
    AddRow("x", tr("位置"), whole, Coordinate(&ImageParam::x), Keys(U7TrackClip::kPositionId), "X");
    AddRow("y", {}, whole, Coordinate(&ImageParam::y), Keys(U7TrackClip::kPositionId), "Y");
    AddRow("rotation", tr("旋转"), whole, ClipValue::Animated(U7TrackClip::kRotationId, 0),
           Keys(U7TrackClip::kRotationId));
}

void TransformPage::AddAlignment()
{
    auto* row = Add(new CaptionRow(tr("排布")));
    row->Row()->addStretch();
    for (const Alignment& alignment : kAlignments) {
        QPushButton* button = MakeIconButton(Theme::Icon(alignment.icon), {20, 20}, row);
        button->setObjectName(alignment.name);
        connect(button, &QPushButton::pressed, this,
                [this, &alignment] { Apply([&](U7TrackClip& clip) { return Align(clip, alignment); }); });
        row->Row()->addWidget(button);
    }
}

void TransformPage::AddBlend()
{
    const QStringList modes{tr("Normal"),        tr("Lighten"),       tr("Filter"),     tr("Darken"),
                            tr("Add"),           tr("Hard Light"),    tr("Soft Light"), tr("Color Deepening"),
                            tr("Linear Deepen"), tr("Color Dodging"), tr("Multiply")};
    const int opacity = VisualPropertyId::Transparent;
    QWidget* blend = AddSwitch("blend", tr("Blend"), ClipValue::Parameter("blend_enabled", 0))->parentWidget();
    QWidget* mode =
        AddChoice("blendMode", tr("Blend Mode"), modes, ClipValue::Parameter("blend_mode", 0))->parentWidget();
    QWidget* level = AddRow("opacity", tr("Transparent"), {0, 100}, ClipValue::Animated(opacity, 0), Keys(opacity));
    OnRefresh([=, this] {
        // In other kinds of clip the opacity's id means something else.
        const bool blends = std::ranges::all_of(Clips(), [](const U7TrackClip* clip) {
            return clip->GetType() == ResourceType::Video || clip->GetType() == ResourceType::Decal;
        });
        const bool on = blends && CommonValue(ClipValue::Parameter("blend_enabled")) != 0;
        blend->setVisible(blends);
        mode->setVisible(on);
        level->setVisible(on);
    });
}

void TransformPage::ResetPlacement()
{
    std::vector<U7TrackClip*> pictures = Clips();
    std::erase_if(pictures, [](U7TrackClip* clip) { return !dynamic_cast<U7ImageInterface*>(clip); });
    const U7PreviewSetting canvas = U7Cutter::Instance().GetPreviewSettings();
    PropertyBatchApply::ApplyReset(
        pictures, {U7TrackClip::kPositionId, U7TrackClip::kRotationId, U7TrackClip::kScaleXId, U7TrackClip::kScaleYId},
        [&](U7TrackClip& clip) {
            const ImageParam at = dynamic_cast<U7ImageInterface&>(clip).GetDefaultParam(canvas.width, canvas.height);
            return std::vector{PositionText(at.x, at.y), std::to_string(at.rotation), NumberText::Fixed(at.scaleX),
                               NumberText::Fixed(at.scaleY)};
        });
}
