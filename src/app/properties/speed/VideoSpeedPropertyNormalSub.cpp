/*
 * Edits one constant play speed for all bound clips through a slider and a number box. Typed
 * numbers, arrow clicks and slider changes all end in `OnValueChanged`, which compares the wanted
 * speed with what the clips have, passes a real difference to `PropertyBatchApply` and then
 * redraws. The clips hold the truth: `RefreshSpeedUi` rewrites both controls from them after a
 * binding, an update or an edit, with the controls' signals blocked so that a redraw is not taken
 * for an edit.
 */
#include "properties/speed/VideoSpeedPropertyNormalSub.h"

#include "clips/U7VideoClip.h"
#include "kit/Theme.h"
#include "properties/PropertyBatchApply.h"
#include "properties/parts/PropertySliders.h"
#include "shell/controls/NumberBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// The slider ends at these bounds, and typed and stepped speeds are clamped to them: typing 25
// applies 10.0, typing 0 applies 0.1.
constexpr float kMinSpeed = 0.1F;
constexpr float kMaxSpeed = 10.0F;
constexpr float kStep = 0.1F;
/// Speeds this near the first clip's count as the same.
constexpr double kSameSpeed = 0.05;

constexpr const char* kSliderStyle = "QSlider::groove\n{\n\theight: 2px;\n  \tborder-radius:2px;\n     "
                                     "background:rgba(102, 101, 101, 1);\n} \n\nQSlider::handle\n{\n\twidth:10px;\n "
                                     "   \theight:2px;\n     margin-top: -4px;\n     margin-left: 0px;\n     "
                                     "margin-bottom: -4px;\n     margin-right: 0px;\n     "
                                     "image:url(:/icon/resources/icon/Circle.png)\n}\n\nQSlider::add-page\n{\n\twidth:"
                                     "0px;\n     background:rgba(102, 101, 101, 1);\n}\n\nQSlider::sub-page\n "
                                     "{\n \twidth:0px;\n     background:rgba(255,255,255,1);\n}";

// Null and clips that are not videos read as 1.0, so in a mixed selection they take part in the
// comparisons as clips at normal speed.
float SpeedOf(const U7TrackClip* clip)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    return video ? video->GetPlaySpeed() : 1.0F;
}

} // namespace

VideoSpeedPropertyNormalSub::VideoSpeedPropertyNormalSub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_Speed, parent)
{
    // Must come first, since it fills `m_ui` and the lines below use those widgets. Called from a
    // constructor, `SetupContentUI` resolves to this class's version even if a subclass overrides
    // it.
    SetupUI(SetupContentUI());
    m_ui.speedBox->AcceptTypedDecimals();
    connect(m_ui.speedBox, &NumberBox::numberTyped, this, [this](double speed) {
        OnValueChanged(SpeedOf(m_video), std::clamp(static_cast<float>(speed), kMinSpeed, kMaxSpeed));
    });
    connect(m_ui.speedBox, &NumberBox::downBtnClicked, this, &VideoSpeedPropertyNormalSub::DownClicked);
    connect(m_ui.speedBox, &NumberBox::upBtnClicked, this, &VideoSpeedPropertyNormalSub::UpClicked);
    // The slider is bound to no clip: it writes nothing while dragged, and its release is the one change.
    m_ui.speedSlider->SetProperty(U7TrackClip::kPlaySpeedKey);
    m_ui.speedSlider->SetUpdateScene(true);
    m_ui.speedSlider->setMinimum(kMinSpeed);
    m_ui.speedSlider->setMaximum(kMaxSpeed);
    m_ui.speedSlider->SetApplyFunction([this](float, float released) { OnValueChanged(SpeedOf(m_video), released); });
    // While the handle is held, only the box's text follows, and the clips wait for the release. A
    // value that changes with the handle up has no release to come, so it is applied at once.
    connect(m_ui.speedSlider, &U7FloatSlider::valueChanged, this, [this](double speed) {
        if (m_ui.speedSlider->isSliderDown())
            m_ui.speedBox->GetEdit()->setText(QString::number(speed, 'f', 1));
        else
            OnValueChanged(SpeedOf(m_video), static_cast<float>(speed));
    });
}

void Ui_VideoSpeedPropety::setupUi(QWidget* form)
{
    form->setObjectName("VideoSpeedPropety");
    form->resize(527, 415);
    form->setWindowTitle("Form");
    Theme::SetStyle(form, "#VideoSpeedPropety\n{\n\tbackground:@panel;\n\tborder-bottom-left-radius:10px;\n\tborder-"
                          "bottom-right-radius:10px;\n}");
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(form);
    widget->setObjectName("widget");
    horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    label = new QLabel(widget);
    label->setObjectName("label");
    Theme::SetStyle(label, "color:@text;");
    horizontalLayout_2->addWidget(label);
    verticalLayout->addWidget(widget);

    widget_2 = new QWidget(form);
    widget_2->setObjectName("widget_2");
    horizontalLayout = new QHBoxLayout(widget_2);
    horizontalLayout->setObjectName("horizontalLayout");
    speedSlider = new U7FloatPropertySlider(widget_2);
    speedSlider->setObjectName("speedSlider");
    speedSlider->setOrientation(Qt::Horizontal);
    Theme::SetStyle(speedSlider, kSliderStyle);
    speedBox = new NumberBox(widget_2);
    speedBox->setObjectName("speedBox");
    speedBox->GetLabel()->clear();
    // The stretch factor gives spare width to the slider, while the expanding spacer below takes
    // the spare height and keeps the rows at the top.
    horizontalLayout->addWidget(speedSlider, 1);
    horizontalLayout->addWidget(speedBox);
    verticalLayout->addWidget(widget_2);
    verticalLayout->addSpacerItem(new QSpacerItem(17, 283, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

QWidget* VideoSpeedPropertyNormalSub::SetupContentUI()
{
    auto* form = new QWidget;
    m_ui.setupUi(form);
    m_ui.label->setText(tr("倍速"));
    return form;
}

// Null becomes an empty list, so binding null has the same effect as unbinding.
void VideoSpeedPropertyNormalSub::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

// Keeps raw pointers, so the clips must be unbound before they are destroyed. `m_video` looks at
// the last clip only: a selection that ends in another kind of clip leaves it null even when
// earlier ones are videos.
void VideoSpeedPropertyNormalSub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    m_clips = clips;
    m_video = clips.empty() ? nullptr : dynamic_cast<U7VideoClip*>(clips.back());
    RefreshSpeedUi();
}

void VideoSpeedPropertyNormalSub::UpdateClipProperties(const std::vector<U7TrackClip*>& /*clips*/)
{
    RefreshSpeedUi();
}

void VideoSpeedPropertyNormalSub::UpdateClipProperty(U7TrackClip* /*clip*/)
{
    // The bound clips are the panel's selection; a clip handed in here is one of them.
    RefreshSpeedUi();
}

void VideoSpeedPropertyNormalSub::RefreshSpeedUi()
{
    // Without this, `setValue` below could emit `valueChanged` with the handle up, and the redraw
    // would run `OnValueChanged`, which calls this method again.
    const QSignalBlocker quietSlider(m_ui.speedSlider);
    const QSignalBlocker quietBox(m_ui.speedBox);
    std::vector<const U7TrackClip*> clips;
    std::ranges::copy_if(m_clips, std::back_inserter(clips), [](const U7TrackClip* clip) { return clip; });
    if (clips.empty() && m_video)
        clips.push_back(m_video);
    // Each clip is measured against the first, not against its neighbour: 1.0 and 1.04 show as one
    // speed, 1.0 and 1.1 as mixed. An empty selection counts as not the same and also ends in the
    // mixed display.
    const bool same = !clips.empty() && std::ranges::all_of(clips, [&](const U7TrackClip* clip) {
        return std::abs(SpeedOf(clip) - SpeedOf(clips.front())) <= kSameSpeed;
    });
    if (!same)
        return m_ui.speedBox->SetMixed();
    const float speed = SpeedOf(clips.front());
    m_ui.speedBox->SetValue(0);
    // The box shows one decimal, so a clip at 1.26 reads 1.3 here while its own speed stays 1.26.
    m_ui.speedBox->GetEdit()->setText(QString::number(speed, 'f', 1));
    // A refresh during a drag must not pull the handle away from the mouse.
    if (!m_ui.speedSlider->isSliderDown())
        m_ui.speedSlider->setValue(speed, true);
}

void VideoSpeedPropertyNormalSub::UpClicked()
{
    Step(kStep);
}

void VideoSpeedPropertyNormalSub::DownClicked()
{
    Step(-kStep);
}

// With a mixed or empty box there is no common speed to start from, so stepping begins at 1.0: one
// click up brings all clips to 1.1. Otherwise the slider's value is the base, and 9.95 plus a step
// stops at 10.0.
void VideoSpeedPropertyNormalSub::Step(float by)
{
    const bool fromOne = m_ui.speedBox->IsMixed() || m_ui.speedBox->GetEdit()->text().isEmpty();
    const float base = fromOne ? 1.0F : static_cast<float>(m_ui.speedSlider->value());
    OnValueChanged(base, std::clamp(base + by, kMinSpeed, kMaxSpeed));
}

// Applies one speed to every bound clip. Each path ends in a refresh, so a typed text that leads
// to no change is replaced by the clips' real speed.
void VideoSpeedPropertyNormalSub::OnValueChanged(float /*oldSpeed*/, float newSpeed)
{
    std::vector<U7TrackClip*> clips;
    std::ranges::copy_if(m_clips, std::back_inserter(clips), [](const U7TrackClip* clip) { return clip; });
    // One clip must be a video; undo gives each clip the speed that it has now.
    if (clips.size() < 2 && !m_video)
        return RefreshSpeedUi();
    if (clips.size() < 2)
        clips = {m_video};
    // Much tighter than `kSameSpeed` on purpose of levelling: clips at 1.0 and 1.04 are displayed
    // as one speed, yet entering 1.0 is still a change and brings both to 1.0. When all match
    // already, no undo step is made.
    const bool unchanged =
        std::ranges::all_of(clips, [&](const U7TrackClip* clip) { return std::abs(SpeedOf(clip) - newSpeed) < 1e-6F; });
    if (!unchanged)
        PropertyBatchApply::ApplyPlaySpeed(clips, newSpeed, true);
    RefreshSpeedUi();
}
