#pragma once

#include "clipmodel/U7TrackClip.h"

/// Base of the clips that colour-grade all that lies below them. They have no picture, sound or media of their own;
/// the material's path names the filter.
class U7FilterClip : public U7TrackClip {
public:
    virtual QString GetFilterName() const = 0;

    /// A fraction for a built-in filter, percent for a LUT filter. Not checked.
    float GetIntensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }

    bool Initialize(const U7PreviewSetting& setting) override;
    void SetPlayPos(const U7Time&) override {}
    void Play(std::int64_t, PlayContent) override {}
    void GetParameters(ParamMap& params, bool omitDefaults) const override;
    void SetParameters(const ParamMap& params) override;

protected:
    U7FilterClip(const U7Material* material, float intensity);

    /// The intensity that a draft need not store.
    virtual float DefaultIntensity() const = 0;
    bool mediaPathIsResource() const override { return false; }

    float m_intensity;
};
