#include "clips/U7VideoPropertyInterface.h"

#include <algorithm>

namespace {

constexpr int kShiftsPerColor = 3;

template <class Property, std::size_t... Index>
std::array<Property, sizeof...(Index)> ZeroProperties(auto idOf, std::index_sequence<Index...>)
{
    return {Property(idOf(static_cast<int>(Index)), 0)...};
}

/// A list of properties with the static value 0, whose ids `idOf` makes from their indexes.
template <class List>
List ZeroProperties(auto idOf)
{
    return ZeroProperties<typename List::value_type>(idOf, std::make_index_sequence<std::tuple_size_v<List>>());
}

int AdjustmentId(int index)
{
    return VisualPropertyId::FirstAdjustment + index;
}

int HslId(int index)
{
    constexpr int kFirstIds[] = {VisualPropertyId::FirstHslHue, VisualPropertyId::FirstHslSaturation,
                                 VisualPropertyId::FirstHslLightness};
    return kFirstIds[index % kShiftsPerColor] + index / kShiftsPerColor;
}

int WheelId(int index)
{
    return VisualPropertyId::FirstWheel + index;
}

std::vector<int> ValuesAt(const auto& shifts, int frame)
{
    std::vector<int> values;
    values.reserve(shifts.values.size());
    for (const U7IntAnimProperty& property : shifts.values)
        values.push_back(property.GetValueAtTime(frame));
    return values;
}

int PercentAt(const U7IntAnimProperty& property, int frame)
{
    return std::clamp(property.GetValueAtTime(frame), 0, 100);
}

} // namespace

U7VideoPropertyInterface::U7VideoPropertyInterface()
    : m_adjustments(ZeroProperties<AdjustParam>(AdjustmentId)),
      m_hsl{false, ZeroProperties<decltype(m_hsl.values)>(HslId)},
      m_wheels{false, ZeroProperties<decltype(m_wheels.values)>(WheelId)}
{
    m_dropShadow.kind.SetInterpolationMode(AnimInterpolationMode::Hold);
    m_dropShadow.type.SetInterpolationMode(AnimInterpolationMode::Hold);
}

std::vector<U7AnimPropertyInterface*> U7VideoPropertyInterface::VisualAnimProperties()
{
    std::vector<U7AnimPropertyInterface*> properties = {
        &m_blend.transparent,   &m_filterColor.transparent,
        &m_dropShadow.kind,     &m_dropShadow.type,
        &m_dropShadow.color,    &m_dropShadow.angle,
        &m_dropShadow.distance, &m_dropShadow.blur,
        &m_dropShadow.opacity,  &m_volume,
    };
    const auto addAll = [&](auto& list) {
        for (auto& property : list)
            properties.push_back(&property);
    };
    addAll(m_adjustments);
    addAll(m_hsl.values);
    addAll(m_wheels.values);
    ForEachMaskAnim([&](U7AnimPropertyInterface* property) { properties.push_back(property); });
    return properties;
}

float U7VideoPropertyInterface::GetAdjustment(Adjustment adjustment, int frame) const
{
    return m_adjustments[static_cast<std::size_t>(adjustment)].GetValueAtTime(frame);
}

const std::vector<float>& U7VideoPropertyInterface::GetAdjustCurveParam(int channel, int count) const
{
    return m_curves.channels.at(static_cast<std::size_t>(channel)).Table(count);
}

std::vector<int> U7VideoPropertyInterface::GetAdjustHSLParamData(int frame) const
{
    return ValuesAt(m_hsl, frame);
}

std::vector<int> U7VideoPropertyInterface::GetAdjustWheelParamData(int frame) const
{
    return ValuesAt(m_wheels, frame);
}

int U7VideoPropertyInterface::GetTransparent(int frame) const
{
    return m_blend.transparent.GetValueAtTime(frame);
}

void U7VideoPropertyInterface::SetBackgroundFillBlurLevel(int level)
{
    m_backgroundFill.blurLevel = std::clamp(level, 0, 100);
}

void U7VideoPropertyInterface::SetBackgroundFillPatternId(const QString& id)
{
    m_backgroundFill.patternId = U7BackgroundFillPattern(id).id;
}

U7VideoPropertyInterface::DropShadowKind U7VideoPropertyInterface::GetDropShadowKind(int frame) const
{
    const auto kind = static_cast<DropShadowKind>(m_dropShadow.kind.GetValueAtTime(frame));
    return kind == DropShadowKind::Inner ? kind : DropShadowKind::Outer;
}

U7VideoPropertyInterface::DropShadowType U7VideoPropertyInterface::GetDropShadowType(int frame) const
{
    const auto type = static_cast<DropShadowType>(m_dropShadow.type.GetValueAtTime(frame));
    return std::clamp(type, DropShadowType::Default, DropShadowType::Cast);
}

QColor U7VideoPropertyInterface::GetDropShadowColor(int frame) const
{
    return m_dropShadow.color.GetValueAtTime(frame);
}

int U7VideoPropertyInterface::GetDropShadowAngle(int frame) const
{
    return std::clamp(m_dropShadow.angle.GetValueAtTime(frame), -180, 180);
}

int U7VideoPropertyInterface::GetDropShadowDistance(int frame) const
{
    return PercentAt(m_dropShadow.distance, frame);
}

int U7VideoPropertyInterface::GetDropShadowBlur(int frame) const
{
    return PercentAt(m_dropShadow.blur, frame);
}

int U7VideoPropertyInterface::GetDropShadowOpacity(int frame) const
{
    return PercentAt(m_dropShadow.opacity, frame);
}

int U7VideoPropertyInterface::GetDropShadowKindDefaultAngle(DropShadowKind kind)
{
    return kind == DropShadowKind::Inner ? -45 : 135;
}

QColor U7VideoPropertyInterface::GetDropShadowKindDefaultColor(DropShadowKind kind)
{
    return kind == DropShadowKind::Inner ? QColor(173, 216, 230) : QColor(144, 238, 144);
}

U7VideoPropertyInterface::DropShadowTypeDefaults
U7VideoPropertyInterface::GetDropShadowTypeDefaults(DropShadowType type)
{
    switch (type) {
    case DropShadowType::Soft: return {.distance = 0, .blur = 20, .opacity = 30};
    case DropShadowType::Spread: return {.distance = 4, .blur = 5, .opacity = 60};
    case DropShadowType::Cast: return {.distance = 8, .blur = 3, .opacity = 50};
    default: return {.distance = 10, .blur = 20, .opacity = 80};
    }
}
