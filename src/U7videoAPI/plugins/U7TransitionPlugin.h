/*
 * Combines a transition's clips and length with a plug-in's parameters in one object, which finds
 * its plug-in by name. Functions that both bases offer are overridden here so that a call through
 * either base handles both parts.
 */
#pragma once

#include "plugins/U7GenerateClipInterface.h"
#include "plugins/U7Transition.h"

/// A transition that a plug-in of U7TransitionPluginManager draws. Its parameters are never keyframed.
class U7TransitionPlugin : public U7Transition, public U7GenerateClipInterface {
public:
    U7TransitionPlugin(QString pluginName, U7TrackClip* first, U7TrackClip* second);

    QString GetTransitionName() const override { return m_pluginName; }
    TransitionData SaveScene() const override;
    bool LoadScene(const TransitionData& data) override;
    void GetParameters(ParamMap& params, bool skipDefaults) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;

    std::string GetName() const override { return m_pluginName.toStdString(); }
    bool SupportsParamAnimation() const override { return false; }

private:
    // The key for registry lookups. The constructor and deserialize set it; LoadScene leaves it
    // alone.
    QString m_pluginName;
};
