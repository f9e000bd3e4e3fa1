#pragma once

#include "plugins/U7FilterClip.h"

/// A clip of a filter of the U7LutFilterManager. Its intensity is in percent and starts at the filter's default.
class U7FilterLut final : public U7FilterClip {
public:
    explicit U7FilterLut(const U7Material* material);

    QString GetFilterName() const override { return GetLabel(); }
    bool Initialize(const U7PreviewSetting& setting) override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    void serialize(QDataStream& out) const override;
    void deserialize(QDataStream& in) override;

private:
    float DefaultIntensity() const override;
};
