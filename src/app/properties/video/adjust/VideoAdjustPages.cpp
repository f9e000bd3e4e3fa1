/*
 * Builds the four colour adjustment pages and carries values between their controls and the
 * selected clips. Plain rows hand reading and writing to a `ClipValue`; the curve editor and the
 * wheels have their own code for both, since one gesture there sets several numbers. Their edits
 * arrive as live steps followed by one commit, and `m_moved` remembers between these calls whether
 * a live step went through, so that the commit is recorded even if the last step already wrote the
 * same value. Refreshing goes the other way, from the clips to the controls, with the first clip
 * as the reference for mixed values.
 */
#include "properties/video/adjust/VideoAdjustPages.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualParams.h"
#include "clips/VisualPropertyId.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ImageClipApplyAdjustParamCommand.h"
#include "foundation/NumberText.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/PropertyMixedUi.h"
#include "properties/parts/PchipCurveEditor.h"
#include "properties/video/adjust/ColorWheel.h"
#include "shell/Features.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>

using namespace VisualPropertyId;
using enum PropertyPageId;

namespace {

using VisualParam::kAdjustments;
using VisualParam::kHsl;
using VisualParam::kWheels;

/// The stored adjustments have four decimals.
constexpr int kAdjustmentDecimals = 4;
/// The band's centre on the colour circle.
constexpr int kBandDegrees = 45;

// The position in `kChannels` is also the button id in the channel group and the index into the
// clip's `Curves().channels`, so the order of the rows must stay in step with both.
struct Channel {
    const char* caption;
    const char* key;
    QColor colour;
};
const Channel kChannels[U7VideoPropertyInterface::kCurveCount] = {
    {QT_TRANSLATE_NOOP("VideoAdjustCurvePage", "亮度"), VisualParam::kCurveKeys[0], QColor(255, 255, 255)},
    {QT_TRANSLATE_NOOP("VideoAdjustCurvePage", "红色"), VisualParam::kCurveKeys[1], QColor(255, 80, 80)},
    {QT_TRANSLATE_NOOP("VideoAdjustCurvePage", "绿色"), VisualParam::kCurveKeys[2], QColor(80, 220, 100)},
    {QT_TRANSLATE_NOOP("VideoAdjustCurvePage", "蓝色"), VisualParam::kCurveKeys[3], QColor(90, 140, 255)}};

// Null for a clip that does not implement the interface; callers take that as "has no look" and
// pass over the clip.
const U7VideoPropertyInterface* LookOf(const U7TrackClip& clip)
{
    return dynamic_cast<const U7VideoPropertyInterface*>(&clip);
}

int IntAt(U7TrackClip& clip, int id)
{
    const U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
    return property ? static_cast<int>(std::lround(property->EvaluateChannel(PlayHeadOffset(clip), 0))) : 0;
}

/// A keyed whole number, shown as stored.
ClipValue Whole(int id)
{
    // Only the reader is replaced; writing is that of an ordinary animated value with no decimals.
    return {[id](U7TrackClip& clip) { return double(IntAt(clip, id)); }, ClipValue::Animated(id, 0).write};
}

std::vector<QPointF> PointsOf(const U7TrackClip& clip, int channel)
{
    std::vector<QPointF> points;
    const U7VideoPropertyInterface* look = LookOf(clip);
    if (!look)
        return points;
    const QList<float>& flat = look->Curves().channels[static_cast<std::size_t>(channel)].Points();
    // The list holds x and y in turn: 0, 0, 0.5, 0.7, 1, 1 gives three points. The test on `i + 1`
    // drops a last x that has no y and copes with an empty list.
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        points.emplace_back(flat[i], flat[i + 1]);
    return points;
}

// The points pass through `ToneCurve`, so that `Write` both stores and compares the text form
// which that class produces.
std::string CurveText(const std::vector<QPointF>& points)
{
    QList<float> flat;
    for (const QPointF& point : points)
        flat << static_cast<float>(point.x()) << static_cast<float>(point.y());
    ToneCurve curve;
    curve.SetPoints(flat);
    return curve.ToText();
}

// Each button's id is its index, so `checkedId` and `idClicked` give the band or channel directly.
// `count` must be at least 1, because button 0 is checked at the end. That check emits no
// `idClicked`: a page has to show its first choice itself.
QButtonGroup* AddChoiceButtons(QWidget* row, QHBoxLayout* layout, int count,
                               const std::function<QPushButton*(int)>& make)
{
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (int index = 0; index < count; ++index) {
        QPushButton* button = make(index);
        button->setCheckable(true);
        group->addButton(button, index);
        layout->addWidget(button);
    }
    layout->addStretch();
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

void RegisterVideoAdjustPages()
{
    using Factories = Features::Pages<PropertyPageId>;
    Factories::Register(Video_Adjust_Base, [](QWidget* parent) { return new VideoAdjustBasePage(parent); });
    Factories::Register(Video_Adjust_HSL, [](QWidget* parent) { return new VideoAdjustHslPage(parent); });
    Factories::Register(Video_Adjust_Curve, [](QWidget* parent) { return new VideoAdjustCurvePage(parent); });
    Factories::Register(Video_Adjust_Wheel, [](QWidget* parent) { return new VideoAdjustWheelPage(parent); });
}

VideoAdjustBasePage::VideoAdjustBasePage(QWidget* parent) : ClipPage(Video_Adjust_Base, parent)
{
    for (const ParamSpec& adjustment : kAdjustments)
        AddRow(adjustment.key, adjustment, ClipValue::Animated(adjustment.id, kAdjustmentDecimals, adjustment.scale));
    auto* buttons = Add(new QWidget);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* reset = new U7FixedPushButton(tr("重置"), buttons);
    reset->setObjectName("adjustReset");
    auto* all = new U7FixedPushButton(tr("应用到全部"), buttons);
    all->setObjectName("adjustApplyAll");
    layout->addWidget(reset);
    layout->addWidget(all);
    layout->addStretch();
    connect(reset, &QPushButton::clicked, this, &VideoAdjustBasePage::Reset);
    connect(all, &QPushButton::clicked, this, &VideoAdjustBasePage::ApplyToAll);
    // One clip's look goes to the others: with several chosen, whose would be unclear.
    OnRefresh([this, all] { all->setEnabled(Clips().size() == 1); });
}

void VideoAdjustBasePage::Reset()
{
    std::vector<int> ids;
    for (const ParamSpec& adjustment : kAdjustments)
        ids.push_back(adjustment.id);
    // A clip whose nine are 0 with no keys on them is left out: a reset of none is no undo step.
    const auto atZero = [&](U7TrackClip* clip) {
        return std::ranges::all_of(ids, [clip](int id) {
            const U7AnimPropertyInterface* property = clip->GetAnimProperty(id);
            // A missing property counts as zero. The key count is tested first because a keyed
            // value can be 0 at time 0 and something else later; the value at 0 speaks for the
            // clip only when it has no keys.
            return !property || (property->GetKeyCount() == 0 && property->EvaluateChannel(0, 0) == 0);
        });
    };
    std::vector<U7TrackClip*> clips = Clips();
    std::erase_if(clips, atZero);
    // One "0" for each id: both lists are sized by `kAdjustments`, so they stay equally long when
    // a row is added to the table.
    PropertyBatchApply::ApplyReset(clips, ids,
                                   [](U7TrackClip&) { return std::vector<std::string>(std::size(kAdjustments), "0"); });
    Refresh();
}

void VideoAdjustBasePage::ApplyToAll()
{
    // The button's state depends on the number of clips alone, so a single clip without a look
    // still gets here and is turned away.
    if (Clips().size() != 1 || !LookOf(*Clips().front()))
        return;
    U7CommandManager::Instance()->CallCommand(
        new U7ImageClipApplyAdjustParamCommand(&U7Cutter::Instance(), Clips().front()));
}

VideoAdjustHslPage::VideoAdjustHslPage(QWidget* parent) : ClipPage(Video_Adjust_HSL, parent)
{
    auto* row = Add(new QWidget);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    m_bands = AddChoiceButtons(row, layout, U7VideoPropertyInterface::kHslBandCount, [&](int band) {
        auto* button = new QPushButton(row);
        button->setObjectName(QString("hslBand%1").arg(band));
        button->setToolTip(Tr(VisualParam::kHslBandNames[band]));
        button->setFixedSize(20, 20);
        // Band 3 sits at 3 * 45 = 135 degrees. With eight bands the last is at 315, within the 0
        // to 359 that `fromHsv` accepts.
        const QColor colour = QColor::fromHsv(band * kBandDegrees, 220, 235);
        Theme::SetStyle(button, QString("QPushButton { background: %1; border-radius: 10px; border: 2px solid %1; }"
                                        "QPushButton:checked { border-color: white; }")
                                    .arg(colour.name()));
        return button;
    });
    // Pointers to members let one loop build the three rows of a band, in the same order for each
    // band.
    const struct {
        const char* name;
        const ParamSpec VisualParam::HslBand::*shift;
    } shifts[] = {{"hslHue", &VisualParam::HslBand::hue},
                  {"hslSaturation", &VisualParam::HslBand::saturation},
                  {"hslLightness", &VisualParam::HslBand::lightness}};
    for (int band = 0; band < U7VideoPropertyInterface::kHslBandCount; ++band) {
        for (const auto& [name, member] : shifts) {
            const ParamSpec& shift = kHsl[band].*member;
            PropertyRow* shown = AddRow(QString("%1%2").arg(name).arg(band), shift, m_switch.Enabling(Whole(shift.id)));
            // Live steps leave the switch's state alone, so that the whole drag shares it; the
            // commit ends it.
            connect(shown, &PropertyRow::edited, this, [this](double, bool commit) {
                if (commit)
                    m_switch.Finish();
            });
            // Rows are stored band by band without gaps, which `ShowBand` needs to find a row's
            // band by division.
            m_rows.push_back(shown);
        }
    }
    connect(m_bands, &QButtonGroup::idClicked, this, &VideoAdjustHslPage::ShowBand);
    ShowBand(0);
}

// Rows are hidden, not rebuilt. With 24 rows and eight bands there are three per band, so row 7
// belongs to band 7 / 3 = 2.
void VideoAdjustHslPage::ShowBand(int band)
{
    const std::size_t perBand = m_rows.size() / U7VideoPropertyInterface::kHslBandCount;
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        m_rows[index]->setVisible(index / perBand == static_cast<std::size_t>(band));
}

VideoAdjustCurvePage::VideoAdjustCurvePage(QWidget* parent) : ClipPage(Video_Adjust_Curve, parent)
{
    auto* row = Add(new QWidget);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    m_channels = AddChoiceButtons(row, layout, U7VideoPropertyInterface::kCurveCount, [&](int channel) {
        auto* button = new U7FixedPushButton(tr(kChannels[channel].caption), row);
        button->setObjectName(QString("curveChannel%1").arg(channel));
        return button;
    });
    // The channel being edited must stand out: the curve beneath is that channel's alone.
    Theme::SetStyle(row, "QPushButton { background: @button; color: @softText; border: 1px solid @edge; "
                         "border-radius: 4px; padding: 4px 12px; }"
                         "QPushButton:hover { background: @hover; }"
                         "QPushButton:checked { background: @accent; color: @text; border-color: @accent; }");
    m_mixed = Add(new QLabel(PropertyMixedUi::MixedText()));
    m_mixed->setObjectName("curveMixed");
    m_mixed->hide();
    m_editor = Add(new PchipCurveEditor);
    m_editor->setObjectName("curveEditor");
    m_editor->setMinimumHeight(240);
    auto* reset = Add(new U7FixedPushButton(tr("重置")));
    reset->setObjectName("curveReset");

    connect(m_channels, &QButtonGroup::idClicked, this, [this] { ShowCurve(); });
    connect(m_editor, &PchipCurveEditor::editStarted, this, [this] { m_editing = true; });
    connect(m_editor, &PchipCurveEditor::pointsChanged, this, [this](const auto& points) { Write(points, false); });
    connect(m_editor, &PchipCurveEditor::editFinished, this, [this](const auto& points) {
        // Cleared before the write, because a recorded `Write` ends in `ShowCurve`, which does
        // nothing while an edit is running.
        m_editing = false;
        Write(points, true);
    });
    // A reset turns nothing on: pressed on a channel that has no curve, it is no step at all.
    connect(reset, &QPushButton::clicked, this, [this] { Write({}, true, false); });
    OnRefresh([this] { ShowCurve(); });
}

// A change of clips can cut a gesture off before its release. If `m_editing` stayed set,
// `ShowCurve` would keep returning early and the editor would go on showing the old clips' curve;
// a leftover `m_moved` would make the next plain press count as a change.
void VideoAdjustCurvePage::OnBound()
{
    m_editing = false;
    m_moved = false;
    ShowCurve();
}

int VideoAdjustCurvePage::Channel() const
{
    // `checkedId` is -1 when no button is checked; the result must be a valid index into
    // `kChannels`.
    return std::max(m_channels->checkedId(), 0);
}

void VideoAdjustCurvePage::ShowCurve()
{
    if (m_editing)
        return;
    const int channel = Channel();
    m_editor->SetCurveColor(kChannels[channel].colour);
    m_editor->SetReadOnly(Clips().empty());
    // Returns before `front()` is used, which needs at least one clip.
    if (Clips().empty()) {
        m_editor->SetPoints({});
        return;
    }
    const std::vector<QPointF> shown = PointsOf(*Clips().front(), channel);
    // Points are compared exactly. A clip without a look yields no points, so beside a clip that
    // has a curve it counts as mixed. The first clip's curve is shown either way.
    const bool mixed =
        std::ranges::any_of(Clips(), [&](U7TrackClip* clip) { return PointsOf(*clip, channel) != shown; });
    m_mixed->setVisible(mixed);
    m_editor->SetPoints(shown);
}

void VideoAdjustCurvePage::Write(const std::vector<QPointF>& points, bool record, bool enable)
{
    const std::string key = kChannels[Channel()].key;
    const std::string text = CurveText(points);
    // Takes the flag left by the previous call and sets it for the next: a live step leaves true,
    // a recorded one false. In a drag of two steps and a release, `moved` is false, true, true,
    // and the flag ends as false.
    const bool moved = std::exchange(m_moved, !record);
    // A press that moved nothing, on clips that have this curve on already, is no step.
    const auto unchanged = [&](U7TrackClip* clip) {
        ParamMap parameters;
        clip->GetParameters(parameters, false);
        // A clip without a look cannot change, so it never stands in the way of "unchanged". For a
        // reset the enable key is not compared, as a reset does not write it.
        return !LookOf(*clip) ||
               (parameters[key] == text && (!enable || parameters[VisualParam::kCurveEnableKey] == "1"));
    };
    // Without `moved`, a release after live steps would find its own text already in the clips and
    // the drag would never be recorded.
    if (record && !moved && std::ranges::all_of(Clips(), unchanged)) {
        ShowCurve();
        return;
    }
    // The other channels keep each clip's own curve: the command starts from the clip's own parameters.
    Apply(
        [&](U7TrackClip& clip) {
            if (!LookOf(clip))
                return ClipChange{};
            ClipChange change{.parameters = {{key, text}}};
            if (enable)
                change.parameters[VisualParam::kCurveEnableKey] = "1";
            return change;
        },
        record);
    if (record)
        ShowCurve();
}

VideoAdjustWheelPage::VideoAdjustWheelPage(QWidget* parent) : ClipPage(Video_Adjust_Wheel, parent)
{
    for (int wheel = 0; wheel < U7VideoPropertyInterface::kWheelCount; ++wheel)
        AddWheel(wheel);
}

void VideoAdjustWheelPage::OnBound()
{
    m_moved = false;
    m_switch.Finish();
}

void VideoAdjustWheelPage::AddWheel(int wheel)
{
    const VisualParam::Wheel& spec = kWheels[wheel];
    const int hueId = spec.hue.id;
    const int saturationId = spec.saturation.id;
    const int lumaId = spec.luma.id;
    auto* caption = Add(new CaptionRow(Tr(spec.hue.caption), Place()));
    // One set of key buttons in the caption serves hue, saturation and luma together.
    AddKeyButtons(caption, Keys({hueId, saturationId, lumaId}));
    auto* disc = Add(new ColorWheel);
    disc->setObjectName(QString("wheel%1").arg(wheel));
    disc->setFixedSize(120, 120);
    PropertyRow* luma =
        AddRow(QString("wheelLuma%1").arg(wheel), spec.luma, m_switch.Enabling(Whole(lumaId)), KeyedIds());
    connect(luma, &PropertyRow::edited, this, [this](double, bool commit) {
        if (commit)
            m_switch.Finish();
    });
    connect(disc, &ColorWheel::edited, this, [=, this](int hue, int saturation, bool commit) {
        const bool unchanged = std::ranges::all_of(Clips(), [&](U7TrackClip* clip) {
            // Clips without the hue property are ignored here, and are given an empty change in
            // the write below.
            return !clip->GetAnimProperty(hueId) ||
                   (IntAt(*clip, hueId) == hue && IntAt(*clip, saturationId) == saturation && m_switch.IsOn(*clip));
        });
        // A press that moves the handle nowhere, on clips that have the wheels on already, writes nothing and is no
        // step; nor does it keep a state at press that a later gesture would take for its own.
        if (!m_moved && unchanged) {
            if (commit) {
                m_switch.Finish();
                Refresh();
            }
            return;
        }
        m_moved = !commit;
        Apply(
            [&](U7TrackClip& clip) {
                if (!clip.GetAnimProperty(hueId))
                    return ClipChange{};
                // Hue and saturation go into a single change, since one position of the handle
                // sets both.
                return m_switch.With(
                    clip, {.animated = {{hueId, std::to_string(hue)}, {saturationId, std::to_string(saturation)}}});
            },
            commit);
        if (commit)
            m_switch.Finish();
    });
    OnRefresh(
        [=, this] {
            const int hue = IntAt(*Clips().front(), hueId);
            const int saturation = IntAt(*Clips().front(), saturationId);
            const bool same = std::ranges::all_of(Clips(), [&](U7TrackClip* clip) {
                // The comparison uses rounded values: hues of 29.6 and 30.4 are both 30 and do not
                // count as mixed.
                return IntAt(*clip, hueId) == hue && IntAt(*clip, saturationId) == saturation;
            });
            same ? disc->SetValue(hue, saturation) : disc->SetMixed();
        },
        true);
}
