#pragma once

#include "clips/U7EffectClip.h"
#include "plugins/U7GenerateClipInterface.h"

/// An effect drawn by a plug-in of the `U7EffectPluginManager`.
class U7EffectTextureClip : public U7EffectClip, public U7GenerateClipInterface {
public:
    using U7EffectClip::U7EffectClip;

    std::string GetName() const override { return GetLabel().toStdString(); }
    bool IsPluginMissing() const override;

    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
};
