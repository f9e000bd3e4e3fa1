/*
 * Builds the two property pages for sound: one for volume and fades, one for play speed. A user's
 * change goes from a slider or box through a clamp and, on most paths, a rounding into
 * `ApplyVolume`, `ApplyFade` or `ApplySpeed`, which write to the bound clips. The way back is the
 * refresh functions registered with `OnRefresh`: they reduce the selection to one value with
 * `Uniform` and fill the controls with signals blocked, so showing a value is not taken for an
 * edit. During a multi-clip volume drag, `m_volumeBak` carries the keys from press to release and
 * must be filled before the first write.
 */
#include "properties/pages/AudioPages.h"

#include "Audio/AudioParams.h"
#include "Audio/U7AudioClip.h"
#include "clipmodel/U7AnimPropertyInterface.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualPropertyId.h"
#include "foundation/NumberText.h"
#include "kit/Labels.h"
#include "kit/Translations.h"
#include "properties/parts/PropertySliders.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/NumberBox.h"
#include "shell/controls/U7Slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize kBoxSize{92, 26};
/// Values this near the first clip's count as the same.
constexpr double kSameValue = 0.05;
/// Below this a step writes nothing: the clips have the value already.
constexpr double kUnchanged = 1e-6;

/// The volume slider's positions are tenths; the fades are kept to tenths of a second.
constexpr int kVolumeTenths = 10;
// A double, so that divisions by it keep their fraction.
constexpr double kTenths = 10;
constexpr double kMaxFade = AudioParam::kFadeIn.range.maximum;

// `ApplySpeed` clamps to these bounds, whatever control the number came from.
constexpr float kMinSpeed = 0.1F;
constexpr float kMaxSpeed = 10.0F;
constexpr float kSpeedStep = 0.1F;
/// The slider carries ten-thousandths: its keys step by a tenth, as the arrows do, and its page keys by one.
constexpr int kSpeedSliderStep = 1000;
// With ten-thousandths as the unit, 10000 positions are a speed of 1.0 and the single step of 1000
// is 0.1.
constexpr int kSpeedSliderPage = 10000;

/// The box shows a tenth, and a speed from the slider is kept to the tenth it shows.
float ToTenth(double speed)
{
    // Scales, rounds and scales back: 1.26 becomes 12.6, then 13, then 1.3.
    return static_cast<float>(std::round(speed * kTenths) / kTenths);
}

// The selection may hold null entries. The helpers below dereference what they get, so their
// callers filter through here first.
std::vector<U7TrackClip*> WithoutNull(const std::vector<U7TrackClip*>& clips)
{
    std::vector<U7TrackClip*> kept;
    std::ranges::copy_if(clips, std::back_inserter(kept), [](const U7TrackClip* clip) { return clip != nullptr; });
    return kept;
}

/// The first clip's value, unless another differs from it by more than `kSameValue`.
std::optional<double> Uniform(const std::vector<U7TrackClip*>& clips, const std::function<double(U7TrackClip*)>& read)
{
    if (clips.empty())
        return std::nullopt;
    // Each clip is measured against the first, not against its neighbours: 1.00, 1.04 and 0.96
    // count as the same although the last two lie 0.08 apart. An empty list has no value and shows
    // as mixed.
    const double first = read(clips.front());
    const bool same =
        std::ranges::all_of(clips, [&](U7TrackClip* clip) { return std::abs(read(clip) - first) <= kSameValue; });
    return same ? std::optional(first) : std::nullopt;
}

/// A box that its owner fills: one decimal, or "多个值".
void ShowInBox(NumberBox* box, std::optional<double> value)
{
    if (!value)
        return box->SetMixed();
    // The text goes in after `SetValue`, so the one-decimal form is what stays in the edit: 0.84
    // reads "0.8".
    box->SetValue(0);
    box->GetEdit()->setText(QString::number(*value, 'f', 1));
}

int VolumeIdOf(const U7TrackClip* clip)
{
    // A null clip fails the cast and gets the sound clip's id, so `VolumeAnimPropId` works with
    // nothing bound.
    return dynamic_cast<const U7VideoClip*>(clip) ? VisualPropertyId::Volume : U7AudioClip::kVolumeId;
}

float FadeOf(U7TrackClip* clip, const std::string& key)
{
    if (!dynamic_cast<U7AudioClip*>(clip) && !dynamic_cast<U7VideoClip*>(clip))
        return 0;
    // The fades are stored as text among the clip's parameters, so they are read into a map and
    // parsed.
    ParamMap parameters;
    clip->GetParameters(parameters, false);
    return NumberText::ToFloat(parameters[key]);
}

float SpeedOf(const U7TrackClip* clip)
{
    // A clip that is not a sound counts as running at normal speed, also when `Uniform` compares
    // it with the others.
    const auto* sound = dynamic_cast<const U7AudioClip*>(clip);
    return sound ? sound->GetPlaySpeed() : 1.0F;
}

/// A read-only box whose arrows only signal: the page fills it and does the stepping.
NumberBox* MakeFilledBox(const QString& name, QWidget* parent)
{
    auto* box = new NumberBox(parent);
    box->setObjectName(name);
    box->setFixedSize(kBoxSize);
    box->GetLabel()->clear();
    box->SetCustom(true);
    box->GetEdit()->setReadOnly(true);
    return box;
}

QLabel* MakeHeading(const QString& text)
{
    QLabel* label = MakeLabel(text, nullptr);
    label->setObjectName("label");
    return label;
}

} // namespace

/// The base page's controls that it reaches after building them.
struct Ui_AudioBasePropety {
    U7IntAnimPropertySlider* volumeSlider = nullptr;
    NumberBox* volumeBox = nullptr;
    AnimPropertyWidget* anim_volume = nullptr;
    QSlider* fadeInSlider = nullptr;
    QSlider* fadeOutSlider = nullptr;
};

struct Ui_AudioSpeedPropety {
    U7FloatPropertySlider* speedSlider = nullptr;
    NumberBox* speedBox = nullptr;
};

AudiBasePropety::AudiBasePropety(PropertyPageId id, QWidget* parent)
    : ClipPage(id, parent), ui(std::make_unique<Ui_AudioBasePropety>())
{
    setObjectName("AudioBasePropety");
    Add(MakeHeading(tr("基础")));

    // The slider holds whole tenths, so the range is multiplied by ten here and positions are
    // divided by ten on the way out: position 8 is a volume of 0.8.
    const NumberRange& volumes = AudioParam::kSoundVolume.range;
    auto* volume = Add(new CaptionRow(Tr(AudioParam::kSoundVolume.caption), Place()));
    volume->setObjectName("volume");
    volume->Caption()->setObjectName("label_2");
    ui->volumeSlider = new U7IntAnimPropertySlider(volume);
    ui->volumeSlider->setObjectName("volumeSlider");
    ui->volumeSlider->setRange(qRound(volumes.minimum * kVolumeTenths), qRound(volumes.maximum * kVolumeTenths));
    ui->volumeSlider->SetValueScale(kVolumeTenths, 0);
    volume->Row()->addWidget(ui->volumeSlider, 1);
    ui->volumeBox = MakeFilledBox("volumeBox", volume);
    volume->Row()->addWidget(ui->volumeBox);
    OnRefresh([this] { ShowVolume(); }, true);
    AddKeyButtons(volume, [](U7TrackClip& clip) { return std::vector{VolumeIdOf(&clip)}; });
    ui->anim_volume = volume->KeyButtons();
    ui->anim_volume->setObjectName("anim_volume");

    for (const ParamSpec* fade : {&AudioParam::kFadeIn, &AudioParam::kFadeOut})
        SetupFadeControls(Add(new PropertyRow(Tr(fade->caption), fade->range, tr("秒"), Place())), fade->key);

    connect(ui->volumeBox, &NumberBox::upBtnClicked, this, &AudiBasePropety::VolumeUpClicked);
    connect(ui->volumeBox, &NumberBox::downBtnClicked, this, &AudiBasePropety::VolumeDownClicked);
    // For one clip the slider writes by itself; for several the page writes them all.
    connect(ui->volumeSlider, &QSlider::sliderPressed, this, [this] {
        if (Clips().size() >= 2)
            CaptureAnimBak(VolumeAnimPropId());
    });
    // Without the guard a single clip would be written twice, by the slider and by the page. With
    // several clips, a change made while the handle is up, such as by a key, is recorded at once.
    connect(ui->volumeSlider, &QSlider::valueChanged, this, [this](int position) {
        ShowInBox(ui->volumeBox, position / double(kVolumeTenths));
        if (Clips().size() >= 2)
            ApplyVolume(position / double(kVolumeTenths));
    });
    // Qt has already marked the handle as up when this signal comes, so `ApplyVolume` now records
    // the step. The kept keys are cleared after it because it still reads them.
    connect(ui->volumeSlider, &QSlider::sliderReleased, this, [this] {
        if (Clips().size() < 2)
            return;
        // A press that moved nothing is no edit.
        if (ui->volumeSlider->MovedSincePress())
            ApplyVolume(ui->volumeSlider->value() / double(kVolumeTenths));
        m_volumeBak.clear();
    });
}

AudiBasePropety::~AudiBasePropety() = default;

// One function serves both rows and tells them apart by `key` alone; any key other than the
// fade-in's is treated as the fade-out. It stores the slider in `ui`, where `ApplyFade` looks it
// up to learn whether the handle is held.
void AudiBasePropety::SetupFadeControls(PropertyRow* row, const std::string& key)
{
    const bool in = key == AudioParam::kFadeIn.key;
    row->setObjectName(in ? "fadeIn" : "fadeOut");
    row->Caption()->setObjectName(in ? "label_3" : "label_4");
    QSlider* slider = row->Slider();
    slider->setObjectName(in ? "fadeInSlider" : "fadeOutSlider");
    (in ? ui->fadeInSlider : ui->fadeOutSlider) = slider;
    row->Box()->setObjectName(in ? "fadeInBox" : "fadeOutBox");
    // The row's steps of a drag come with `commit` off; its release, arrows and typed numbers with it on.
    connect(row, &PropertyRow::edited, this,
            [this, key](double seconds, bool commit) { ApplyFade(key, seconds, !commit); });
    // The reader is chosen once, when the row is set up. Clips whose fades differ leave the row
    // without a common value.
    OnRefresh([this, row, read = in ? &ClipFadeIn : &ClipFadeOut] {
        row->ShowValue(Uniform(WithoutNull(Clips()), [read](U7TrackClip* clip) { return read(clip); }));
    });
}

void AudiBasePropety::ApplyFade(const std::string& key, double seconds, bool fromSlider)
{
    if (WithoutNull(Clips()).empty())
        return;
    // Clamps first, then rounds: 2.34 becomes 2.3, and a negative number becomes 0.
    const double tenths = std::round(std::clamp(seconds, 0.0, kMaxFade) * kTenths) / kTenths;
    const QSlider* slider = key == AudioParam::kFadeIn.key ? ui->fadeInSlider : ui->fadeOutSlider;
    // Both conditions are needed: a change from the slider with the handle up has no release to
    // follow, so it has to be recorded now.
    const bool held = fromSlider && slider->isSliderDown();
    const std::string text = NumberText::Fixed(tenths, 1);
    // Each clip's value at the press is what the drag's recorded step returns it to.
    Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{key, text}}}; }, !held);
}

int AudiBasePropety::VolumeAnimPropId() const
{
    // The last clip of the selection decides the id for the whole write.
    return VolumeIdOf(CurrentClip());
}

float AudiBasePropety::ClipVolume(U7TrackClip* clip, int frameOffset)
{
    const U7AnimPropertyInterface* property = clip ? clip->GetAnimProperty(VolumeIdOf(clip)) : nullptr;
    // The default of 1 also covers a null clip, which leaves `property` null, and a clip without
    // that property.
    if (!property || (!dynamic_cast<U7AudioClip*>(clip) && !dynamic_cast<U7VideoClip*>(clip)))
        return 1;
    // Evaluates the keys at the given offset, so the result changes as the play head moves over a
    // keyed clip.
    return static_cast<float>(property->EvaluateChannel(frameOffset, 0));
}

float AudiBasePropety::ClipFadeIn(U7TrackClip* clip)
{
    return FadeOf(clip, AudioParam::kFadeIn.key);
}

float AudiBasePropety::ClipFadeOut(U7TrackClip* clip)
{
    return FadeOf(clip, AudioParam::kFadeOut.key);
}

void AudiBasePropety::OnBound()
{
    // The map is keyed by clip pointers, so entries from the former selection must not outlive a
    // new binding.
    m_volumeBak.clear();
    // The property id is set before `SyncMultiSelectChrome` hands the slider its clip, so the
    // slider does not meet the new clip with the former id.
    ui->volumeSlider->SetProperty(VolumeAnimPropId());
    SyncMultiSelectChrome();
}

void AudiBasePropety::SyncMultiSelectChrome()
{
    const bool one = Clips().size() == 1;
    // With no clip the slider writes nothing by itself, which leaves a multi-selection to
    // `ApplyVolume`.
    ui->volumeSlider->SetClip(one ? CurrentClip() : nullptr);
    ui->anim_volume->setVisible(one);
}

bool AudiBasePropety::IsWritingVolumeFromSlider() const
{
    return ui->volumeSlider->isSliderDown();
}

void AudiBasePropety::ShowVolume()
{
    const std::vector<U7TrackClip*> clips = WithoutNull(Clips());
    if (clips.empty())
        return;
    // Without the blocker, `setValue` would emit `valueChanged`, and under a multi-selection that
    // would write the rounded slider position back to the clips.
    const QSignalBlocker quietSlider(ui->volumeSlider);
    const QSignalBlocker quietBox(ui->volumeBox);
    const std::optional<double> volume =
        Uniform(clips, [](U7TrackClip* clip) { return ClipVolume(clip, PlayHeadOffset(*clip)); });
    // The box is filled even while the slider is held, but the handle is left to the pointer. For
    // differing volumes the box shows mixed and the handle stays where it was.
    ShowInBox(ui->volumeBox, volume);
    if (volume && !IsWritingVolumeFromSlider())
        ui->volumeSlider->setValue(static_cast<int>(std::lround(*volume * kVolumeTenths)));
}

void AudiBasePropety::CaptureAnimBak(int propertyId)
{
    // Starts from empty so that no entry from an earlier drag is taken for the state at this
    // press. A clip without the property gets no entry.
    m_volumeBak.clear();
    for (U7TrackClip* clip : WithoutNull(Clips())) {
        if (const U7AnimPropertyInterface* property = clip->GetAnimProperty(propertyId))
            m_volumeBak[clip] = property->ToString();
    }
}

void AudiBasePropety::ApplyVolume(double volume)
{
    if (WithoutNull(Clips()).empty())
        return;
    // Outside a drag the map is empty, so arrow and key changes pass an empty string for every
    // clip.
    const auto before = [this](U7TrackClip* clip) {
        const auto found = m_volumeBak.find(clip);
        return found == m_volumeBak.end() ? std::string() : found->second;
    };
    PropertyBatchApply::ApplyAnim(Clips(), VolumeAnimPropId(), NumberText::Fixed(volume), !IsWritingVolumeFromSlider(),
                                  before);
}

void AudiBasePropety::VolumeUpClicked()
{
    StepVolume(1);
}

void AudiBasePropety::VolumeDownClicked()
{
    StepVolume(-1);
}

void AudiBasePropety::StepVolume(int tenths)
{
    U7TrackClip* current = CurrentClip();
    // With no common number to step from, the arrows start at 1.0: up gives 1.1 and down gives
    // 0.9, for all clips alike.
    const bool fromOne = !current || ui->volumeBox->IsMixed() || ui->volumeBox->GetEdit()->text().isEmpty();
    const double base = fromOne ? 1.0 : ClipVolume(current, PlayHeadOffset(*current));
    // Rounding on whole tenths puts an uneven volume back on the grid and keeps binary fractions
    // from piling up: 0.84 plus 0.1 is 9.4 tenths, which becomes 9, so 0.9.
    const long stepped = std::lround((base + tenths / double(kVolumeTenths)) * kVolumeTenths);
    const double volume = AudioParam::kSoundVolume.Limit(stepped / double(kVolumeTenths));
    // At a bound every clip has the value already: no step that changes nothing.
    const std::vector<U7TrackClip*> clips = WithoutNull(Clips());
    // Compares every clip and not just the current one, because a mixed selection can have its
    // current clip at the target while others still need the write.
    if (std::ranges::all_of(clips, [&](U7TrackClip* clip) {
            return std::abs(ClipVolume(clip, PlayHeadOffset(*clip)) - volume) < kUnchanged;
        }))
        return;
    ApplyVolume(volume);
}

AudioSpeedPropety::AudioSpeedPropety(PropertyPageId id, QWidget* parent)
    : ClipPage(id, parent), ui(std::make_unique<Ui_AudioSpeedPropety>())
{
    setObjectName("AudioSpeedPropety");
    Add(MakeHeading(tr("倍速")));
    auto* controls = Add(new QWidget);
    controls->setObjectName("widget_2");
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    ui->speedSlider = new U7FloatPropertySlider(controls);
    ui->speedSlider->setObjectName("speedSlider");
    ui->speedSlider->SetProperty(U7TrackClip::kPlaySpeedKey);
    ui->speedSlider->SetUpdateScene(true);
    ui->speedSlider->setMinimum(kMinSpeed);
    ui->speedSlider->setMaximum(kMaxSpeed);
    ui->speedSlider->setSingleStep(kSpeedSliderStep);
    ui->speedSlider->setPageStep(kSpeedSliderPage);
    row->addWidget(ui->speedSlider, 1);
    ui->speedBox = MakeFilledBox("speedBox", controls);
    row->addWidget(ui->speedBox);
    OnRefresh([this] { RefreshSpeedUi(); });

    // The volume box takes no typed numbers, but this one does. They reach `ApplySpeed` without
    // passing `ToTenth`.
    ui->speedBox->AcceptTypedDecimals();
    connect(ui->speedBox, &NumberBox::numberTyped, this,
            [this](double speed) { ApplySpeed(static_cast<float>(speed)); });
    connect(ui->speedBox, &NumberBox::upBtnClicked, this, &AudioSpeedPropety::UpClicked);
    connect(ui->speedBox, &NumberBox::downBtnClicked, this, &AudioSpeedPropety::DownClicked);
    // The slider is bound to no clip: a speed written on the way of a drag would let a clip that grows run over its
    // successor. The box follows the handle, and the release is the one change.
    ui->speedSlider->SetApplyFunction([this](float, float released) { ApplySpeed(ToTenth(released)); });
    // While the handle is down only the box follows. A change with the handle up, such as a key
    // step, has no release to wait for and is applied directly.
    connect(ui->speedSlider, &U7FloatSlider::valueChanged, this, [this](double speed) {
        if (ui->speedSlider->isSliderDown())
            ShowInBox(ui->speedBox, ToTenth(speed));
        else
            ApplySpeed(ToTenth(speed));
    });
}

AudioSpeedPropety::~AudioSpeedPropety() = default;

void AudioSpeedPropety::OnBound()
{
    // The last clip is the current one. The cast leaves null when it is not a sound.
    m_audio = Clips().empty() ? nullptr : dynamic_cast<U7AudioClip*>(Clips().back());
}

float AudioSpeedPropety::DisplaySpeed() const
{
    return m_audio ? m_audio->GetPlaySpeed() : 1.0F;
}

void AudioSpeedPropety::RefreshSpeedUi()
{
    // Without the blocker the slider's `valueChanged` would call `ApplySpeed` again with the speed
    // rounded to a tenth, so merely showing a speed of 1.26 would change it to 1.3.
    const QSignalBlocker quietSlider(ui->speedSlider);
    const QSignalBlocker quietBox(ui->speedBox);
    std::vector<U7TrackClip*> clips = WithoutNull(Clips());
    if (clips.empty() && m_audio)
        clips.push_back(m_audio);
    const std::optional<double> speed = Uniform(clips, [](U7TrackClip* clip) { return SpeedOf(clip); });
    ShowInBox(ui->speedBox, speed);
    // Clips of differing speeds leave the handle where it was, and a held handle is not pulled
    // from under the pointer.
    if (speed && !ui->speedSlider->isSliderDown())
        ui->speedSlider->setValue(*speed, true);
}

void AudioSpeedPropety::ApplySpeed(float speed)
{
    const std::vector<U7TrackClip*> clips = WithoutNull(Clips());
    const float clamped = std::clamp(speed, kMinSpeed, kMaxSpeed);
    // Compares after clamping, so stepping down from 0.1 gives 0, is clamped to 0.1 and writes
    // nothing. With no clips the test holds trivially and nothing is written either.
    const bool unchanged = std::ranges::all_of(
        clips, [&](const U7TrackClip* clip) { return std::abs(SpeedOf(clip) - clamped) < kUnchanged; });
    if (!unchanged)
        PropertyBatchApply::ApplyPlaySpeed(clips, clamped, true);
    // Runs also when nothing was written: a typed 50 on a clip already at 10 has to turn back into
    // 10.0 in the box.
    RefreshSpeedUi();
}

void AudioSpeedPropety::UpClicked()
{
    // A mixed or empty box gives no speed to step from, and the slider may still stand at an older
    // value, so the step then starts at 1.0 and gives 1.1.
    const bool fromOne = ui->speedBox->IsMixed() || ui->speedBox->GetEdit()->text().isEmpty();
    ApplySpeed((fromOne ? 1.0F : static_cast<float>(ui->speedSlider->value())) + kSpeedStep);
}

void AudioSpeedPropety::DownClicked()
{
    const bool fromOne = ui->speedBox->IsMixed() || ui->speedBox->GetEdit()->text().isEmpty();
    // Steps from the slider's value and not from the box, whose text is cut to one decimal.
    // `ApplySpeed` keeps the result within bounds.
    ApplySpeed((fromOne ? 1.0F : static_cast<float>(ui->speedSlider->value())) - kSpeedStep);
}
