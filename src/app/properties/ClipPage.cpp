#include "properties/ClipPage.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "foundation/NumberText.h"
#include "properties/parts/Switch.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/DarkComboBox.h"

#include <QHBoxLayout>

#include <cmath>

namespace {

constexpr double kSameValue = 1e-4;

} // namespace

int PlayHeadOffset(const U7TrackClip& clip)
{
    return clip.ClampKeyFrameOffset(clip.GetOffsetFrame(U7Cutter::Instance().GetCurTime()));
}

ClipValue ClipValue::Parameter(const std::string& key, int decimals, double divisor)
{
    return {[=](U7TrackClip& clip) {
                ParamMap parameters;
                clip.GetParameters(parameters, false);
                return NumberText::ToDouble(parameters[key]) * divisor;
            },
            [=](U7TrackClip&, double value) {
                return ClipChange{.parameters = {{key, NumberText::Fixed(value / divisor, decimals)}}};
            }};
}

ClipValue ClipValue::Animated(int id, int decimals, double divisor)
{
    return {[=](U7TrackClip& clip) {
                const U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
                return property ? property->EvaluateChannel(PlayHeadOffset(clip), 0) * divisor : 0;
            },
            [=](U7TrackClip&, double value) {
                return ClipChange{.animated = {{id, NumberText::Fixed(value / divisor, decimals)}}};
            }};
}

void ClipPage::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    if (clips != m_clips) {
        m_clips = clips;
        m_batch.Abandon();
        for (AnimPropertyWidget* buttons : findChildren<AnimPropertyWidget*>())
            buttons->Unbind();
        for (PropertyRow* row : findChildren<PropertyRow*>())
            row->CancelTyping();
        OnBound();
    }
    Refresh();
}

void ClipPage::Refresh()
{
    Show(false);
}

void ClipPage::UpdateClipAnimProperty()
{
    Show(true);
}

void ClipPage::Show(bool animatedOnly)
{
    if (m_clips.empty() || !isVisible())
        return;
    for (const Shower& shower : m_showers) {
        if (shower.animated || !animatedOnly)
            shower.show();
    }
}

void ClipPage::OnRefresh(std::function<void()> show, bool animated)
{
    m_showers.push_back({std::move(show), animated});
}

void ClipPage::ClearControls()
{
    m_showers.clear();
    ClearContent();
}

std::optional<double> ClipPage::CommonValue(const ClipValue& value) const
{
    const double first = value.read(*m_clips.front());
    for (std::size_t i = 1; i < m_clips.size(); ++i) {
        if (std::abs(value.read(*m_clips[i]) - first) > kSameValue)
            return std::nullopt;
    }
    return first;
}

void ClipPage::Write(const ClipValue& value, double number, bool record)
{
    Apply([&](U7TrackClip& clip) { return value.write(clip, number); }, record);
}

PropertyRow* ClipPage::AddRow(const QString& name, const QString& caption, const NumberRange& range,
                              const ClipValue& value, const KeyedIds& keyed, const QString& unit)
{
    auto* row = Add(new PropertyRow(caption, range, unit));
    row->setObjectName(name);
    connect(row, &PropertyRow::edited, this, [=, this](double number, bool commit) { Write(value, number, commit); });
    OnRefresh([=, this] { row->ShowValue(CommonValue(value)); }, bool(keyed));
    if (keyed)
        AddKeyButtons(row, keyed);
    return row;
}

ClipPage::KeyedIds ClipPage::Keys(int id)
{
    return [id](U7TrackClip&) { return std::vector{id}; };
}

void ClipPage::AddKeyButtons(CaptionRow* row, const KeyedIds& keyed)
{
    auto* buttons = new AnimPropertyWidget(row);
    row->Row()->addWidget(buttons);
    const auto show = [=, this] {
        buttons->setVisible(m_clips.size() == 1);
        // Bound anew each time, as an undo may have replaced a plug-in's properties.
        U7TrackClip* clip = m_clips.back();
        std::vector<U7AnimPropertyInterface*> properties;
        for (const int id : keyed(*clip))
            properties.push_back(clip->GetAnimProperty(id));
        buttons->BindProperties(clip, properties);
        buttons->UpdateProperty(PlayHeadOffset(*clip));
    };
    OnRefresh(show, true);
}

QCheckBox* ClipPage::AddSwitch(const QString& name, const QString& caption, const ClipValue& value)
{
    auto* box = new Switch(Add(new CaptionRow(caption)));
    box->setObjectName(name);
    connect(box, &QCheckBox::clicked, this, [=, this](bool on) { Write(value, on); });
    OnRefresh([=, this] { box->ShowValue(CommonValue(value)); });
    return box;
}

QComboBox* ClipPage::AddChoice(const QString& name, const QString& caption, const QStringList& items,
                               const ClipValue& value)
{
    auto* row = Add(new CaptionRow(caption));
    auto* box = new DarkComboBox(row);
    box->setObjectName(name);
    box->setPlaceholderText(tr("多个值"));
    box->addItems(items);
    row->Row()->addWidget(box, 1);
    connect(box, &QComboBox::activated, this, [=, this](int index) { Write(value, index); });
    OnRefresh([=, this] { box->setCurrentIndex(qRound(CommonValue(value).value_or(-1))); });
    return box;
}
