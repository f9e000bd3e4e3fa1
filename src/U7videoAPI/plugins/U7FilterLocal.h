#pragma once

#include "plugins/U7FilterClip.h"

/// The built-in filters. A material names one by the enumerator's spelling; data streams store the number.
enum class FilterType : std::int32_t {
    None = 0,
    BlackWhite = 1,
    Nostalgia = 2,
    YellowTone = 3,
    Filte1977 = 4,
    Amaro = 5,
    Brannan = 6,
    FairyTale = 7,
    Hudson = 8,
    Nashville = 9,
    Sierra = 10,
    Vertigo = 11,
};

/// A clip of one of the built-in filters. Its intensity runs from 0 to 1.
class U7FilterLocal final : public U7FilterClip {
public:
    explicit U7FilterLocal(const U7Material* material);

    /// None until the clip is initialised, and for a material that names no built-in filter.
    FilterType GetFilterType() const { return m_filterType; }
    /// Every built-in filter, with the path by which a material names it.
    static std::vector<std::pair<FilterType, QString>> MaterialPaths();
    /// In the interface language; empty for None.
    static QString GetFilterName(FilterType type);

    QString GetFilterName() const override { return GetFilterName(m_filterType); }
    bool Initialize(const U7PreviewSetting& setting) override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    void serialize(QDataStream& out) const override;
    void deserialize(QDataStream& in) override;

private:
    static constexpr float kFullIntensity = 1.0f;

    float DefaultIntensity() const override { return kFullIntensity; }

    FilterType m_filterType = FilterType::None;
};
