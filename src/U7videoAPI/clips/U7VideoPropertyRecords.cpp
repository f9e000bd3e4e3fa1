// The parameter keys and the stream records of U7VideoPropertyInterface.

#include "clips/U7VideoPropertyInterface.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"
#include "clips/VisualParams.h"

#include <QStringList>

namespace {

using Block = U7VideoPropertyInterface;
using FilterColor = Block::FilterColorParam;
using Blend = Block::BlendParam;
using Fill = Block::BackgroundFillParam;
using Shadow = Block::DropShadowParam;

using VisualParam::kCurveEnableKey;
using VisualParam::kCurveKeys;
using VisualParam::kHslEnableKey;
constexpr const char* kHslValuesKey = "adjust_hsl_param";
using VisualParam::kWheelEnableKey;
constexpr const char* kWheelValuesKey = "adjust_wheel_param";
constexpr QLatin1StringView kListSeparator(", ");

const ParamTable<Block::AdjustParam>& AdjustmentTable()
{
    static const auto table = [] {
        const auto& keys = VisualParam::kAdjustmentKeys;
        static_assert(std::size(VisualParam::kAdjustmentKeys) == Block::kAdjustmentCount);
        ParamTable<Block::AdjustParam> rows;
        for (std::size_t i = 0; i < std::size(keys); ++i)
            rows.Add(Param(
                         keys[i], [i](auto& values) -> auto& { return values[i]; }, 0.0f)
                         .ResetWhenMissing());
        return rows;
    }();
    return table;
}

auto KeyColorRow(const char* key, int (QColor::*get)() const noexcept, void (QColor::*set)(int))
{
    const auto getter = [get](const FilterColor& filter) { return (filter.color.*get)(); };
    const auto setter = [set](FilterColor& filter, int value) { (filter.color.*set)(value); };
    return Param(key, getter, setter, 0).Range(0, 255).ResetWhenMissing();
}

const ParamTable<FilterColor>& FilterColorTable()
{
    static const FilterColor defaults;
    static const ParamTable<FilterColor> table = {
        KeyColorRow(VisualParam::kKeyColorRedKey, &QColor::red, &QColor::setRed),
        KeyColorRow(VisualParam::kKeyColorGreenKey, &QColor::green, &QColor::setGreen),
        KeyColorRow(VisualParam::kKeyColorBlueKey, &QColor::blue, &QColor::setBlue),
        KeyColorRow(VisualParam::kKeyColorAlphaKey, &QColor::alpha, &QColor::setAlpha),
        Param(VisualParam::kKeyColorIntensity.key, &FilterColor::intensity, defaults.intensity).ResetWhenMissing(),
        Param(VisualParam::kKeyColorTransparency.key, &FilterColor::transparent, defaults.transparent.GetValue())
            .ResetWhenMissing(),
    };
    return table;
}

const ParamTable<Blend>& BlendTable()
{
    static const Blend defaults;
    static const ParamTable<Blend> table = {
        Param(VisualParam::kBlend.key, &Blend::enabled, defaults.enabled),
        Param(VisualParam::kBlendMode.key, &Blend::mode, defaults.mode),
        Param("blend_transparent", &Blend::transparent, defaults.transparent.GetValue()),
    };
    return table;
}

std::string FillColorToText(const QColor& color)
{
    return color.name().toStdString();
}

std::optional<QColor> FillColorFromText(const std::string& text)
{
    const QColor color(QString::fromStdString(text));
    return color.isValid() ? std::optional(QColor(color.rgb())) : std::nullopt;
}

const ParamTable<Fill>& FillTable()
{
    static const Fill defaults;
    static const ParamTable<Fill> table = {
        Param(VisualParam::kFillEnabledKey, &Fill::enabled, defaults.enabled).ResetWhenMissing(),
        Param(VisualParam::kFillType.key, &Fill::type, defaults.type).ResetWhenMissing(),
        Param(VisualParam::kFillBlurLevel.key, &Fill::blurLevel, defaults.blurLevel).ResetWhenMissing(),
        Param(VisualParam::kFillColorKey, &Fill::color, defaults.color)
            .ResetWhenMissing()
            .As(FillColorToText, FillColorFromText),
        Param(VisualParam::kFillPatternKey, &Fill::patternId, defaults.patternId).ResetWhenMissing(),
    };
    return table;
}

const ParamTable<Shadow>& ShadowTable()
{
    static const Shadow defaults;
    static const ParamTable<Shadow> table = {
        Param(VisualParam::kDropShadowEnabledKey, &Shadow::enabled, defaults.enabled).ResetWhenMissing(),
        Param("drop_shadow_kind", &Shadow::kind, defaults.kind.GetValue()),
        Param("drop_shadow_type", &Shadow::type, defaults.type.GetValue()),
        Param("drop_shadow_color", &Shadow::color, defaults.color.GetValue()),
        Param("drop_shadow_angle", &Shadow::angle, defaults.angle.GetValue()),
        Param("drop_shadow_distance", &Shadow::distance, defaults.distance.GetValue()),
        Param("drop_shadow_blur", &Shadow::blur, defaults.blur.GetValue()),
        Param("drop_shadow_opacity", &Shadow::opacity, defaults.opacity.GetValue()),
    };
    return table;
}

void WriteCurves(const Block::AdjustCurveParam& curves, ParamMap& params, bool onlyIfChanged)
{
    const auto hasPoints = [](const ToneCurve& curve) { return !curve.Points().isEmpty(); };
    if (onlyIfChanged && !curves.enabled && std::ranges::none_of(curves.channels, hasPoints))
        return;
    params[kCurveEnableKey] = U7DraftParam::ToText(curves.enabled);
    for (std::size_t i = 0; i < std::size(kCurveKeys); ++i)
        params[kCurveKeys[i]] = curves.channels[i].ToText();
}

void ReadCurves(Block::AdjustCurveParam& curves, const ParamMap& params)
{
    if (!U7DraftParam::Get(params, kCurveEnableKey, curves.enabled)) {
        curves.channels = {};
        return;
    }
    for (std::size_t i = 0; i < std::size(kCurveKeys); ++i) {
        if (const std::string* text = U7DraftParam::Find(params, kCurveKeys[i]))
            curves.channels[i].FromText(*text);
    }
}

bool IsChanged(const auto& shifts)
{
    return !std::ranges::all_of(shifts.values, &U7IntAnimProperty::IsAtInitialValue);
}

std::string StaticValuesToText(const auto& shifts)
{
    QStringList numbers;
    for (const U7IntAnimProperty& property : shifts.values)
        numbers << QString::number(property.GetValue());
    return numbers.join(kListSeparator).toStdString();
}

/// Keyframes stay, and so does everything when the list is missing or has the wrong length.
void ReadStaticValues(auto& shifts, const ParamMap& params, const char* key)
{
    const QStringList numbers = U7DraftParam::GetOr(params, key, QString()).split(kListSeparator);
    if (numbers.size() != std::ssize(shifts.values))
        return;
    for (auto number = numbers.begin(); U7IntAnimProperty & property : shifts.values)
        property.SetValue((number++)->toInt());
}

// Without its switch, HSL is on exactly when it changes something.
void WriteHsl(const Block::AdjustHSLParam& hsl, ParamMap& params, bool onlyIfChanged)
{
    const bool changed = IsChanged(hsl);
    U7DraftParam::PutBool(params, onlyIfChanged, kHslEnableKey, hsl.enabled, changed);
    if (!onlyIfChanged || changed)
        params[kHslValuesKey] = StaticValuesToText(hsl);
}

void ReadHsl(Block::AdjustHSLParam& hsl, const ParamMap& params)
{
    ReadStaticValues(hsl, params, kHslValuesKey);
    if (const std::string* text = U7DraftParam::Find(params, kHslEnableKey))
        hsl.enabled = *text == "1" || *text == "true" || *text == "True" || *text == "TRUE";
    else if (IsChanged(hsl))
        hsl.enabled = true;
}

// The scene file gets the wheels' values from the clip's property table alone.
void WriteWheels(const Block::AdjustWheelParam& wheels, ParamMap& params, bool onlyIfChanged)
{
    if (!onlyIfChanged || wheels.enabled || IsChanged(wheels))
        params[kWheelEnableKey] = U7DraftParam::ToText(wheels.enabled);
    if (!onlyIfChanged)
        params[kWheelValuesKey] = StaticValuesToText(wheels);
}

void ReadWheels(Block::AdjustWheelParam& wheels, const ParamMap& params)
{
    if (U7DraftParam::Get(params, kWheelEnableKey, wheels.enabled)) {
        ReadStaticValues(wheels, params, kWheelValuesKey);
        return;
    }
    wheels.enabled = false;
    for (U7IntAnimProperty& property : wheels.values)
        property.Reset();
}

} // namespace

void U7VideoPropertyInterface::GetAdjustParameters(ParamMap& params, bool onlyIfChanged) const
{
    AdjustmentTable().Write(m_adjustments, params, onlyIfChanged);
    FilterColorTable().Write(m_filterColor, params, onlyIfChanged);
    WriteCurves(m_curves, params, onlyIfChanged);
    WriteHsl(m_hsl, params, onlyIfChanged);
    WriteWheels(m_wheels, params, onlyIfChanged);
    WriteMaskParameters(params, onlyIfChanged);
    BlendTable().Write(m_blend, params, onlyIfChanged);
    FillTable().Write(m_backgroundFill, params, onlyIfChanged);
    ShadowTable().Write(m_dropShadow, params, onlyIfChanged);
}

void U7VideoPropertyInterface::SetAdjustParameters(const ParamMap& params)
{
    AdjustmentTable().Read(m_adjustments, params);
    FilterColorTable().Read(m_filterColor, params);
    ReadCurves(m_curves, params);
    ReadHsl(m_hsl, params);
    ReadWheels(m_wheels, params);
    ReadMaskParameters(params, false);
    BlendTable().Read(m_blend, params);
    FillTable().Read(m_backgroundFill, params);
    NormalizeBackgroundFill();
    ShadowTable().Read(m_dropShadow, params);
}

void U7VideoPropertyInterface::NormalizeBackgroundFill()
{
    if (m_backgroundFill.type < BackgroundFillType::Blur || m_backgroundFill.type > BackgroundFillType::Pattern)
        m_backgroundFill.type = BackgroundFillType::Blur;
    SetBackgroundFillBlurLevel(m_backgroundFill.blurLevel);
    SetBackgroundFillPatternId(m_backgroundFill.patternId);
    if (m_backgroundFill.color.alpha() == 0)
        m_backgroundFill.color.setAlpha(255);
}

// The fields that every record has; the sections after them are missing in older records.
void U7VideoPropertyInterface::StreamFields(auto& self, auto& io, bool withMask)
{
    auto& sharpen = self.m_adjustments[static_cast<std::size_t>(Adjustment::Sharpen)];
    for (auto& adjustment : self.m_adjustments) {
        if (&adjustment != &sharpen)
            io(adjustment.StaticValue());
    }
    io(self.m_filterColor.color, self.m_curves.enabled);
    for (auto& curve : self.m_curves.channels)
        io(curve);
    io(self.m_hsl.enabled);
    if (withMask) {
        auto& mask = self.m_mask;
        io(mask.type, mask.position.StaticValue(), mask.rotation.StaticValue(), mask.widthScale.StaticValue(),
           mask.heightScale.StaticValue(), mask.sameRatio, mask.feather.StaticValue(), mask.invert);
    }
    BlendTable().Stream(self.m_blend, io);
    io(sharpen.StaticValue(), self.m_filterColor.intensity, self.m_filterColor.transparent.StaticValue());
}

void U7VideoPropertyInterface::serialize(QDataStream& stream, bool withMask) const
{
    StreamWriter write(stream);
    StreamFields(*this, write, withMask);
    FillTable().Stream(m_backgroundFill, write);
    ShadowTable().Stream(m_dropShadow, write);
    write(m_wheels.enabled);
}

void U7VideoPropertyInterface::deserialize(QDataStream& stream, bool withMask)
{
    StreamReader read(stream);
    StreamFields(*this, read, withMask);
    if (read.HasMore()) {
        FillTable().Stream(m_backgroundFill, read);
        NormalizeBackgroundFill();
    }
    // The shadow's values are taken only when all of them are there; its switch comes before them.
    if (read.HasMore()) {
        DropShadowParam shadow = m_dropShadow;
        if (ShadowTable().Stream(shadow, read))
            m_dropShadow = shadow;
        else
            m_dropShadow.enabled = shadow.enabled;
    }
    if (read.HasMore())
        read(m_wheels.enabled);
}

void U7VideoPropertyInterface::serializeParam(QDataStream& stream) const
{
    const auto writeAll = [&](const auto& properties) {
        for (const auto& property : properties)
            property.Serialize(stream);
    };
    serialize(stream, false);
    m_filterColor.transparent.Serialize(stream);
    writeAll(m_adjustments);
    writeAll(m_hsl.values);
    writeAll(m_wheels.values);
}

void U7VideoPropertyInterface::deserializeParam(QDataStream& stream)
{
    const auto readAll = [&](auto& properties) {
        for (auto& property : properties)
            property.Deserialize(stream);
    };
    deserialize(stream, false);
    m_filterColor.transparent.Deserialize(stream);
    readAll(m_adjustments);
    readAll(m_hsl.values);
    if (!stream.atEnd())
        readAll(m_wheels.values);
}
