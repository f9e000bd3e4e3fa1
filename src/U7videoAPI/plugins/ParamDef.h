#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QDataStream;

/// The kind of a plug-in parameter and what its value slots hold. Data streams store the numbers.
enum class ParamType : std::int32_t {
    Bool = 0,
    Int = 1,
    IntSlider = 2, ///< value, minimum, maximum
    Float = 3,
    ScopedFloat = 4, ///< value, minimum, maximum; no manifest declares it and no uniform receives it
    FloatSlider = 5, ///< value, minimum, maximum
    Point = 6,       ///< x, y
    ScopedPoint = 7, ///< x, y, minimum x, maximum x, minimum y, maximum y
    IntPoint = 8,    ///< x, y
    HiddenInt = 9,   ///< never shown, never keyframed
    NoValue = 10,
    Color = 11,  ///< red, green, blue, alpha, each 0..1
    Color3 = 12, ///< red, green, blue, each 0..1
};

/// How a parameter type uses the slots of a ParamDef.
struct ParamLayout {
    int valueSlots = 0;    ///< the leading slots that hold the current value
    int usedSlots = 0;     ///< value and bounds together
    bool integral = false; ///< whole numbers, else 32-bit floats
};

/// All zero for a number that is no ParamType.
ParamLayout LayoutOf(ParamType type);

/// One user parameter of a shader plug-in: a plain value, copied between registries, clips and pages.
/// The bounds are for sliders; the engine never clamps a value to them.
struct ParamDef {
    std::string name;       ///< key inside its plug-in, and the English display name
    QString nameCn;         ///< may be empty
    std::string shaderName; ///< the uniform that receives the value
    ParamType type = ParamType::NoValue;
    std::array<double, 6> values{}; ///< a double holds either kind of slot exactly

    bool Bool() const { return values[0] != 0; }
    int Int(std::size_t slot = 0) const { return static_cast<int>(values[slot]); }
    float Float(std::size_t slot = 0) const { return static_cast<float>(values[slot]); }
    /// Narrows the number to the slot's kind; an integer slot cuts it toward zero.
    void Set(std::size_t slot, double number);

    /// The current value as parameter maps hold it: numbers joined by "|".
    std::string ValueText() const;
    /// A text with the wrong number of parts changes nothing.
    void ReadValueText(std::string_view text);

    bool operator==(const ParamDef&) const = default;
};

QDataStream& operator<<(QDataStream& stream, const ParamDef& param);
QDataStream& operator>>(QDataStream& stream, ParamDef& param);
