/*
 * Forwards saving, loading and streaming to both base classes, since U7Transition keeps the length
 * and U7GenerateClipInterface the plug-in's parameters.
 */
#include "plugins/U7TransitionPlugin.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/TransitionData.h"

U7TransitionPlugin::U7TransitionPlugin(QString pluginName, U7TrackClip* first, U7TrackClip* second)
    : U7Transition(TransitionLabel::Plugin, first, second), m_pluginName(std::move(pluginName))
{
}

TransitionData U7TransitionPlugin::SaveScene() const
{
    TransitionData data = U7Transition::SaveScene();
    // Defaults are skipped. The virtual call also puts a length other than 0 into the properties.
    GetParameters(data.properties, true);
    return data;
}

bool U7TransitionPlugin::LoadScene(const TransitionData& data)
{
    U7Transition::LoadScene(data);
    // Runs after the base has taken the length field, so a "timeLen" property wins: a field of 500
    // with a property of 800 gives 800.
    SetParameters(data.properties);
    return true;
}

void U7TransitionPlugin::GetParameters(ParamMap& params, bool skipDefaults) const
{
    U7GenerateClipInterface::GetParameters(params, skipDefaults);
    U7Transition::GetParameters(params, skipDefaults);
}

void U7TransitionPlugin::SetParameters(const ParamMap& params)
{
    U7GenerateClipInterface::SetParameters(params);
    U7Transition::SetParameters(params);
}

void U7TransitionPlugin::serialize(QDataStream& stream) const
{
    U7Transition::serialize(stream);
    StreamWriter{stream}(m_pluginName);
    U7GenerateClipInterface::serialize(stream);
}

void U7TransitionPlugin::deserialize(QDataStream& stream)
{
    U7Transition::deserialize(stream);
    // The name stands between the two base records, as serialize writes it.
    StreamReader{stream}(m_pluginName);
    U7GenerateClipInterface::deserialize(stream);
}
