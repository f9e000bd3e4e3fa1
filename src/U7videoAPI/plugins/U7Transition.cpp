/*
 * Holds what the transition kinds share, which is the length and the two joined clips, and turns
 * materials into transitions and back. GenerateTransition picks the class from the material and
 * leaves the clips null, so they have to be linked later through SetTrackClip. The length comes in
 * through LoadScene, SetParameters or deserialize, none of which looks at the clips. FitToClips is
 * the step that cuts it to what they allow, so it belongs after both the links and the length are
 * set.
 */
#include "plugins/U7Transition.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/TransitionData.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "plugins/TransitionParams.h"
#include "plugins/U7TransitionLocal.h"
#include "plugins/U7TransitionMaskPlugin.h"
#include "plugins/U7TransitionPluginManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTimeLenKey = TransitionParam::kLength.key;

} // namespace

U7Transition::U7Transition(TransitionLabel label, U7TrackClip* first, U7TrackClip* second)
    : m_label(label), m_first(first), m_second(second)
{
}

U7Track* U7Transition::GetTrack() const
{
    // Asks the first clip alone. With just a second clip the track is null, and SaveScene then
    // writes -1 for both indexes.
    return m_first ? m_first->GetTrack() : nullptr;
}

std::int64_t U7Transition::GetLongestTimeLen() const
{
    // Without both clips there is no bound, so the present length is returned and FitToClips
    // changes nothing.
    if (!m_first || !m_second)
        return m_timeLen;
    // Clips of 3000 and 800 ms give 800, which puts 400 ms into each.
    return std::min(m_first->GetDuration().toNormalTime(), m_second->GetDuration().toNormalTime());
}

// Never lengthens. The initial 500 ms between clips that allow 300 becomes 300 and gives true; a
// second call gives false.
bool U7Transition::FitToClips()
{
    const std::int64_t longest = GetLongestTimeLen();
    if (m_timeLen <= longest)
        return false;
    m_timeLen = longest;
    return true;
}

TransitionData U7Transition::SaveScene() const
{
    const U7Track* track = GetTrack();
    TransitionData data;
    // The label's number is a plug-in's final type. U7TransitionLocal replaces it with the number
    // of its own effect.
    data.transitionType = static_cast<std::int32_t>(m_label);
    data.firstClipIndex = track ? track->GetClipIndex(m_first) : -1;
    data.secClipIndex = track ? track->GetClipIndex(m_second) : -1;
    data.timeLength = m_timeLen;
    if (m_label != TransitionLabel::Local)
        data.transitionName = GetTransitionName().toStdString();
    return data;
}

// Takes the length alone. The clip links, the label and the name stay as they are, whatever the
// data says.
bool U7Transition::LoadScene(const TransitionData& data)
{
    m_timeLen = data.timeLength;
    return true;
}

void U7Transition::GetParameters(ParamMap& params, bool skipDefaults) const
{
    // The value skipped as a default is 0, not the initial 500, so a fresh transition's length is
    // written out.
    if (!skipDefaults || m_timeLen != 0)
        params.emplace(kTimeLenKey, U7DraftParam::ToText(m_timeLen));
}

void U7Transition::SetParameters(const ParamMap& params)
{
    // Pages write the length as a decimal fraction. The bound keeps the conversion defined.
    constexpr double kLimit = 0x1p62;
    // std::clamp lets NaN through, so NaN is caught first and becomes 0. The cast drops the
    // fraction: 1500.75 is stored as 1500. Without the key the length stays unchanged.
    if (double ms = 0; U7DraftParam::Get(params, kTimeLenKey, ms))
        m_timeLen = std::isnan(ms) ? 0 : static_cast<std::int64_t>(std::clamp(ms, -kLimit, kLimit));
}

void U7Transition::serialize(QDataStream& stream) const
{
    StreamWriter{stream}(m_label, m_timeLen);
}

// The object must already be of the record's kind. Fields are read in the order in which serialize
// writes them.
void U7Transition::deserialize(QDataStream& stream)
{
    // Callers downcast by the label, so another kind's record must not change it.
    StreamReader in(stream);
    if (in.Next(m_label) != m_label)
        in.Fail();
    in(m_timeLen);
}

std::unique_ptr<U7Transition> GenerateTransition(const U7Material* material)
{
    if (!material)
        return nullptr;
    // A path that matches no built-in name still gives a transition, of type None.
    if (material->GetSubType() == ResourceSubType::Local)
        return std::make_unique<U7TransitionLocal>(U7TransitionLocal::GetTransitionType(material), nullptr, nullptr);
    if (material->GetSubType() != ResourceSubType::LocalPlugin)
        return nullptr;

    const auto* registry = U7TransitionPluginManager::GetInstance();
    const QString name = material->GetLabel();
    // Both branches end as a pointer to U7TransitionPlugin, through which the definitions are set
    // below. The class is fixed here, by whether the registry holds mask frames for the name.
    auto transition = registry->IsMaskSequence(name) ? std::make_unique<U7TransitionMaskPlugin>(name, nullptr, nullptr)
                                                     : std::make_unique<U7TransitionPlugin>(name, nullptr, nullptr);
    transition->SetParamDefs(registry->GetParamDefs(name));
    return transition;
}

std::unique_ptr<U7Material> GetMaterialFromTransition(const U7Transition* transition)
{
    if (!transition)
        return nullptr;
    const QString name = transition->GetTransitionName();
    const bool builtIn = transition->GetLabel() == U7Transition::TransitionLabel::Local;
    // The name is passed twice because GenerateTransition reads the file path for a built-in
    // transition and the label for a plug-in.
    return std::make_unique<U7Material>(ResourceType::Transition, name, name,
                                        builtIn ? ResourceSubType::Local : ResourceSubType::LocalPlugin);
}
