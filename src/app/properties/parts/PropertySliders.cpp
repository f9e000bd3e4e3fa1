/*
 * Turns slider movements into commands on a clip or transition, run through the command manager. A
 * press stores the value and property text in the slider's SliderDrag before the base class
 * handles the mouse. While the handle is down, value changes run commands kept out of the history;
 * the release goes through the same handler again with recording on, unless an apply function
 * takes over. Plain sliders address clip parameters by key, while the animated ones address a
 * property by id at the play head.
 */
#include "properties/parts/PropertySliders.h"

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "foundation/NumberText.h"
#include "plugins/TransitionParams.h"
#include "plugins/U7Transition.h"

namespace {

constexpr double kMsPerSecond = 1000;
constexpr const char* kLengthKey = TransitionParam::kLength.key;

U7Cutter& Facade()
{
    return U7Cutter::Instance();
}

void Run(U7CommandBase* command, bool record)
{
    // Set before the call, because that is where the manager first sees the command.
    command->recordInHistory = record;
    U7CommandManager::Instance()->CallCommand(command);
}

// Empty when the key is absent, in which case the press handlers build the text from the slider's
// own value.
std::string StoredText(const U7TrackClip& clip, const std::string& key)
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    const auto found = parameters.find(key);
    return found == parameters.end() ? std::string() : found->second;
}

// Empty when the clip lacks the property; SliderDrag hands out no empty text, so no old state is
// then forced on a command.
std::string PropertyText(U7TrackClip& clip, int id)
{
    const U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
    return property ? property->ToString() : std::string();
}

/// The value of a property at the clip's frame under the play head.
double ValueAtPlayHead(U7TrackClip& clip, int id)
{
    const U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
    if (!property)
        return 0;
    // The time becomes a frame offset within the clip first and is clamped after that. Only
    // channel 0 is read, so the result is a single number.
    const int offset = clip.ClampKeyFrameOffset(clip.GetOffsetFrame(Facade().GetCurTime()));
    return property->EvaluateChannel(offset, 0);
}

/// Null when the clip lacks the property, which pages avoid by binding only clips that have it.
U7AnimPropChangeCommand* MakeAnimCommand(U7TrackClip& clip, int id, const std::string& text)
{
    U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
    if (!property)
        return nullptr;
    return new U7AnimPropChangeCommand(&Facade(), &clip, property, Facade().GetCurTime(), text);
}

} // namespace

U7FloatPropertySlider::U7FloatPropertySlider(QWidget* parent) : U7FloatSlider(parent)
{
    connect(this, &U7FloatSlider::valueChanged, this, &U7FloatPropertySlider::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &U7FloatPropertySlider::onSliderReleased);
}

void U7FloatPropertySlider::mousePressEvent(QMouseEvent* event)
{
    // Taken before the base class sees the press, since that may move the handle at once and the
    // value to return to would be lost.
    std::string text = m_clip ? StoredText(*m_clip, m_key) : std::string();
    m_drag.Press(value(), {text.empty() ? NumberText::Fixed(value()) : std::move(text)});
    U7FloatSlider::mousePressEvent(event);
}

void U7FloatPropertySlider::SetClip(U7TrackClip* clip)
{
    // Binding the same clip again in mid-drag keeps the state at press, so the release can still
    // return to it.
    if (clip != m_clip)
        m_drag.Forget();
    m_clip = clip;
}

void U7FloatPropertySlider::onValueChanged(double value)
{
    if (!m_clip)
        return;
    auto* command = new U7ClipPropertyChangeCommand(&Facade(), m_clip);
    command->SetProperty(m_key, NumberText::Fixed(value));
    command->refreshScene = command->reportLength = m_updateScene;
    // None when the clip was bound after the press: the command keeps the state it finds.
    if (const std::string* before = m_drag.TextAtPress())
        command->SetInitProperty(m_key, *before);
    Run(command, m_drag.Records(*this));
}

void U7FloatPropertySlider::onSliderReleased()
{
    m_drag.Release(MovedSincePress(), [this] {
        // With an apply function the release passes on just the two values and runs no command
        // itself. The unrecorded commands of the drag have run by then, and changes made without
        // the handle held still go through onValueChanged.
        if (m_apply)
            m_apply(static_cast<float>(m_drag.ValueAtPress()), static_cast<float>(value()));
        else
            onValueChanged(value());
    });
}

U7FloatTransitionPropertySlider::U7FloatTransitionPropertySlider(QWidget* parent) : U7FloatSlider(parent)
{
    connect(this, &U7FloatSlider::valueChanged, this, &U7FloatTransitionPropertySlider::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &U7FloatTransitionPropertySlider::onSliderReleased);
}

void U7FloatTransitionPropertySlider::mousePressEvent(QMouseEvent* event)
{
    // The kept length comes from the transition when one is bound, so 1500 ms gives a value of 1.5
    // and a text for 1500.
    const double seconds = m_transition ? m_transition->GetTimeLen() / kMsPerSecond : value();
    m_drag.Press(seconds, {NumberText::Fixed(seconds * kMsPerSecond)});
    U7FloatSlider::mousePressEvent(event);
}

void U7FloatTransitionPropertySlider::onValueChanged(double value)
{
    if (!m_transition)
        return;
    auto* command = new U7TransitionPropertyChangeCommand(&Facade(), m_transition);
    // Seconds go back to milliseconds, the unit of the text kept at press, so both states of the
    // command use one unit: 1.5 is written as 1500.
    command->SetProperty(kLengthKey, NumberText::Fixed(value * kMsPerSecond));
    if (const std::string* before = m_drag.TextAtPress())
        command->SetInitProperty(kLengthKey, *before);
    Run(command, m_drag.Records(*this));
}

void U7FloatTransitionPropertySlider::onSliderReleased()
{
    m_drag.Release(MovedSincePress(), [this] { onValueChanged(value()); });
}

U7IntPropertySlider::U7IntPropertySlider(QWidget* parent) : U7Slider(parent)
{
    connect(this, &QAbstractSlider::valueChanged, this, &U7IntPropertySlider::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &U7IntPropertySlider::onSliderReleased);
}

void U7IntPropertySlider::mousePressEvent(QMouseEvent* event)
{
    std::string text = m_clip ? StoredText(*m_clip, m_key) : std::string();
    // The fallback uses std::to_string, the same form in which onValueChanged writes new values.
    m_drag.Press(value(), {text.empty() ? std::to_string(value()) : std::move(text)});
    U7Slider::mousePressEvent(event);
}

void U7IntPropertySlider::SetClip(U7TrackClip* clip)
{
    if (clip != m_clip)
        m_drag.Forget();
    m_clip = clip;
}

void U7IntPropertySlider::onValueChanged(int value)
{
    if (!m_clip)
        return;
    auto* command = new U7ClipPropertyChangeCommand(&Facade(), m_clip);
    command->SetProperty(m_key, std::to_string(value));
    if (const std::string* before = m_drag.TextAtPress())
        command->SetInitProperty(m_key, *before);
    Run(command, m_drag.Records(*this));
}

void U7IntPropertySlider::onSliderReleased()
{
    // The lambda reads value() only when Release calls it, with m_releasing set; that flag makes
    // onValueChanged record and find the text at press.
    m_drag.Release(MovedSincePress(), [this] { onValueChanged(value()); });
}

U7IntAnimPropertySlider::U7IntAnimPropertySlider(QWidget* parent) : U7Slider(parent)
{
    connect(this, &QAbstractSlider::valueChanged, this, &U7IntAnimPropertySlider::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &U7IntAnimPropertySlider::onSliderReleased);
}

void U7IntAnimPropertySlider::SetValueScale(int divisor, float offset)
{
    // A divisor of 0 or less becomes 1, since ValueText divides by it.
    m_divisor = divisor > 0 ? divisor : 1;
    m_offset = offset;
}

std::string U7IntAnimPropertySlider::ValueText(int position) const
{
    if (m_divisor == 1 && m_offset == 0)
        return std::to_string(position);
    // Float division keeps the fraction: position 50 with divisor 100 and offset 1 gives 1.5,
    // where integer division would give 1.
    return NumberText::Fixed(static_cast<float>(position) / static_cast<float>(m_divisor) + m_offset);
}

void U7IntAnimPropertySlider::mousePressEvent(QMouseEvent* event)
{
    // Without a clip the texts of an earlier drag are dropped, so a clip bound before the release
    // does not get them as its old state.
    if (m_clip)
        m_drag.Press(value(), {PropertyText(*m_clip, m_id)});
    else
        m_drag.Forget();
    U7Slider::mousePressEvent(event);
}

void U7IntAnimPropertySlider::SetClip(U7TrackClip* clip)
{
    if (clip != m_clip)
        m_drag.Forget();
    m_clip = clip;
}

void U7IntAnimPropertySlider::onValueChanged(int value)
{
    if (!m_clip)
        return;
    U7AnimPropChangeCommand* command = MakeAnimCommand(*m_clip, m_id, ValueText(value));
    if (!command)
        return;
    // Null while the handle is held, so preview commands keep the old state they were made with.
    // On release the text at press replaces it, because by then the property already holds the
    // last preview.
    if (const std::string* before = m_drag.TextAtPress())
        command->oldStateText = *before;
    Run(command, m_drag.Records(*this));
}

void U7IntAnimPropertySlider::onSliderReleased()
{
    m_drag.Release(MovedSincePress(), [this] { onValueChanged(value()); });
}

U7ScalePropertySlider::U7ScalePropertySlider(QWidget* parent) : U7Slider(parent)
{
    connect(this, &QAbstractSlider::valueChanged, this, &U7ScalePropertySlider::onValueChanged);
    connect(this, &QAbstractSlider::sliderReleased, this, &U7ScalePropertySlider::onSliderReleased);
}

void U7ScalePropertySlider::mousePressEvent(QMouseEvent* event)
{
    // Index 0 is this axis and index 1 the other. Without keep-ratio the second text is empty,
    // which TextAtPress(1) reports as null.
    if (m_clip)
        m_drag.Press(value(), {PropertyText(*m_clip, m_id), m_keepRatio ? PropertyText(*m_clip, m_id + 1) : ""});
    else
        m_drag.Forget();
    U7Slider::mousePressEvent(event);
}

void U7ScalePropertySlider::SetClip(U7TrackClip* clip)
{
    if (clip != m_clip)
        m_drag.Forget();
    m_clip = clip;
}

void U7ScalePropertySlider::onValueChanged(int value)
{
    if (!m_clip)
        return;
    const bool record = m_drag.Records(*this);
    // A divisor of 100 turns position 150 into a scale of 1.5.
    const float scale = static_cast<float>(value) / static_cast<float>(m_divisor);
    if (!m_keepRatio) {
        U7AnimPropChangeCommand* command = MakeAnimCommand(*m_clip, m_id, NumberText::Fixed(scale));
        if (!command)
            return;
        if (const std::string* before = m_drag.TextAtPress())
            command->oldStateText = *before;
        return Run(command, record);
    }
    // The proportion of the two axes of this very property pair at the play head; an axis at 0 has none.
    const double current = ValueAtPlayHead(*m_clip, m_id);
    const double other = ValueAtPlayHead(*m_clip, m_id + 1);
    // With this axis at 0.5 and the other at 1, a new scale of 0.75 gives 0.75 / 0.5 * 1 = 1.5.
    // With this axis at 0 there is nothing to divide by, so the new scale itself is used for the
    // other.
    const double otherScale = current == 0 ? scale : scale / current * other;
    auto* step = new U7CompositeCommand;
    U7AnimPropChangeCommand* second =
        MakeAnimCommand(*m_clip, m_id + 1, NumberText::Fixed(static_cast<float>(otherScale)));
    U7AnimPropChangeCommand* first = MakeAnimCommand(*m_clip, m_id, NumberText::Fixed(scale));
    if (second) {
        second->notifyOnRedo = false;
        if (const std::string* before = m_drag.TextAtPress(1))
            second->oldStateText = *before;
    }
    if (first) {
        first->notifyOnUndo = !second;
        if (const std::string* before = m_drag.TextAtPress())
            first->oldStateText = *before;
    }
    Run(step, record);
}

void U7ScalePropertySlider::onSliderReleased()
{
    m_drag.Release(MovedSincePress(), [this] { onValueChanged(value()); });
}
