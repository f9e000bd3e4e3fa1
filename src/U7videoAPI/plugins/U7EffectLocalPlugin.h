#pragma once

#include "clips/U7EffectClip.h"
#include "plugins/U7GenerateClipInterface.h"

/// A clip that a plug-in of the U7EffectLocalPluginManager draws, on an effect track or a filter track.
class U7EffectLocalPlugin final : public U7EffectClip, public U7GenerateClipInterface {
public:
    using U7EffectClip::U7EffectClip;

    std::string GetName() const override { return GetLabel().toStdString(); }

    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
};
