#pragma once

#include "clips/U7EffectClip.h"
#include "plugins/U7GenerateClipInterface.h"

/// An effect clip that a plug-in draws: it stores the plug-in's parameters along with its own.
class U7PluginEffectClip : public U7EffectClip, public U7GenerateClipInterface {
public:
    using U7EffectClip::U7EffectClip;

    std::string GetName() const override { return GetLabel().toStdString(); }

    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
};
