#pragma once

#include "clipmodel/U7TrackClip.h"
#include "clips/U7MaskProperty.h"

/// Base of the clips that apply a plug-in to the whole picture composed below them, limited by a mask. They have no
/// picture and no media of their own; the material's label names the plug-in.
class U7EffectClip : public U7TrackClip, public U7MaskProperty {
public:
    explicit U7EffectClip(const U7Material* material);

    virtual QString GetEffectName() const { return GetLabel(); }
    virtual bool IsPluginMissing() const { return false; }

    bool Initialize(const U7PreviewSetting& setting) override;
    void SetPlayPos(const U7Time&) override {}
    void Play(std::int64_t, PlayContent) override {}

    /// Both include the plug-in's parameters when the clip is also a `U7GenerateClipInterface`.
    U7AnimPropertyInterface* ExtraAnimProperty(int id) override;
    void ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const override;

    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    /// Those of the mask (see MaskParam).
    std::span<const ParamSpec* const> ParamSpecs() const override;
    void SetParameters(const ParamMap& params) override;

protected:
    bool mediaPathIsResource() const override { return false; }
    /// Reads the mask record that ends a kind's stream record, unless the stream ends before it.
    void ReadOptionalMask(QDataStream& stream) { DeserializeMask(stream); }
};
