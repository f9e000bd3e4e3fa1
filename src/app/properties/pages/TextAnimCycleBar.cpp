/*
 * Edits the length of a text's loop animation with a slider and a number box that show the same
 * value. Both lead to `ApplyCycle`, which limits and rounds the length and emits `cycleEdited`;
 * the bar does not write to the clip itself. `SyncFromClip` then reads the clip back into both
 * controls. While it does so `m_syncing` is set, so that its own writes are not taken for edits.
 * The bar is hidden unless its clip has a loop animation.
 */
#include "properties/pages/TextAnimCycleBar.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/pages/ClipAnimDurationBar.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/U7Slider.h"
#include "text/TextParams.h"
#include "text/U7TextClip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr double kShortestSeconds = TextParam::kLoopCycle.range.minimum;
constexpr double kLongestSeconds = TextParam::kLoopCycle.range.maximum;
// Lengths are whole tenths, so a difference below this is no change.
constexpr double kSameSeconds = 0.0005;
/// A slider step is a tenth of a second, and its first position is the shortest cycle.
constexpr double kStepsPerSecond = 10;
constexpr QSize kBoxSize{72, 26};
constexpr const char* kCaptionStyle = "color:@caption; font-size:12px;";
constexpr const char* kUnitStyle = "color:@text; font-size:12px; background:transparent; border:none;";

// For example, 1.27 becomes 1.3.
double RoundToTenth(double seconds)
{
    return std::round(seconds * kStepsPerSecond) / kStepsPerSecond;
}

// Position 0 is 0.1 s and position 4 is 0.5 s.
double SecondsAt(int position)
{
    return (position + 1) / kStepsPerSecond;
}

// The inverse of `SecondsAt`: 0.5 s gives 5 steps, less one, so position 4. It clamps to the
// parameter's limits, not to those of the clip.
int PositionOf(double seconds)
{
    return static_cast<int>(
               std::lround(RoundToTenth(std::clamp(seconds, kShortestSeconds, kLongestSeconds)) * kStepsPerSecond)) -
           1;
}

} // namespace

TextAnimCycleBar::TextAnimCycleBar(QWidget* parent)
    : QWidget(parent),
      m_caption(MakeLabel(Tr(TextParam::kLoopCycle.caption), this)),
      m_slider(new U7Slider(this)),
      m_box(new DoubleNumberBox(this))
{
    setObjectName("cycleBar");
    setFixedHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 10);
    row->setSpacing(8);
    m_caption->setFixedWidth(72);
    Theme::SetStyle(m_caption, kCaptionStyle);
    m_slider->setObjectName("cycleSlider");
    m_slider->setFixedHeight(28);
    m_slider->setRange(0, PositionOf(kLongestSeconds));
    m_box->setObjectName("cycleBox");
    m_box->SetDecimals(TextParam::kLoopCycle.range.decimals);
    m_box->SetStep(1 / kStepsPerSecond);
    m_box->SetMin(kShortestSeconds);
    m_box->SetMax(kLongestSeconds);
    m_box->setFixedSize(kBoxSize);
    m_box->GetLabel()->hide();
    m_box->GetEdit()->setAlignment(Qt::AlignCenter);
    auto* unit = MakeLabel("s", this);
    Theme::SetStyle(unit, kUnitStyle);
    row->addWidget(m_caption);
    row->addWidget(m_slider, 1);
    row->addWidget(m_box);
    row->addWidget(unit);
    connect(m_slider, &QSlider::valueChanged, this, &TextAnimCycleBar::OnSliderChanged);
    connect(m_slider, &QSlider::sliderReleased, this, &TextAnimCycleBar::OnSliderReleased);
    // The box is silent while the bar syncs; otherwise each number it reports is a finished edit.
    ConnectTypedNumber(
        m_box, this, [this] { return m_syncing; }, [this](double seconds) { OnBoxChanged(seconds); });
    hide();
}

void TextAnimCycleBar::SetClip(U7TextClip* clip)
{
    m_clip = clip;
    SyncFromClip();
}

void TextAnimCycleBar::Retranslate()
{
    m_caption->setText(Tr(TextParam::kLoopCycle.caption));
}

// Needs a clip. The clip's own limit is raised to the shortest cycle if it is below it, because
// `std::clamp` must not be given a lower bound above the upper one.
double TextAnimCycleBar::Longest() const
{
    return std::min(kLongestSeconds, std::max<double>(m_clip->MaxTextLoopCycleSec(), kShortestSeconds));
}

void TextAnimCycleBar::ApplyCycle(double seconds, bool commit)
{
    if (!m_clip)
        return;
    const double cycle = RoundToTenth(std::clamp(seconds, kShortestSeconds, Longest()));
    // A drag step that lands on the present tenth is dropped. A commit passes even when the value
    // is equal, since the steps before it may have brought the clip there already.
    if (!commit && std::abs(cycle - m_clip->GetTextLoopCycle()) < kSameSeconds)
        return;
    Q_EMIT cycleEdited(cycle, commit);
    // Shows what the clip holds after the signal, which may differ from what was asked for.
    SyncFromClip();
}

void TextAnimCycleBar::OnBoxChanged(double seconds)
{
    if (m_syncing || !m_clip)
        return;
    ApplyCycle(seconds, true);
}

void TextAnimCycleBar::OnSliderChanged(int position)
{
    if (m_syncing || !m_clip)
        return;
    // The steps of a drag only show; a change by a key has no release to record it, and is one step itself.
    ApplyCycle(SecondsAt(position), !m_slider->isSliderDown());
}

void TextAnimCycleBar::OnSliderReleased()
{
    // A press that moved nothing is no edit.
    if (m_syncing || !m_clip || !m_slider->MovedSincePress())
        return;
    // The release repeats the last position as a commit, which closes the drag.
    ApplyCycle(SecondsAt(m_slider->value()), true);
}

void TextAnimCycleBar::SyncFromClip()
{
    // The flag stops the bar's handlers and the blockers below stop the controls' signals. Setting
    // a range can already change a slider's value, so both are in place before the ranges.
    m_syncing = true;
    setVisible(m_clip && m_clip->HasTextLoopAnim());
    if (m_clip) {
        const double longest = Longest();
        const double cycle = RoundToTenth(std::clamp<double>(m_clip->GetTextLoopCycle(), kShortestSeconds, longest));
        const QSignalBlocker quietBox(m_box);
        const QSignalBlocker quietSlider(m_slider);
        m_box->SetMin(kShortestSeconds);
        m_box->SetMax(longest);
        // A longest cycle of 2.5 s gives the positions 0 to 24. The ranges are set before the
        // values, or a value beyond the old range would be cut to it.
        m_slider->setRange(0, std::max(0, static_cast<int>(std::lround(longest * kStepsPerSecond)) - 1));
        m_box->SetValue(cycle);
        m_slider->setValue(PositionOf(cycle));
    }
    m_syncing = false;
}
