/*
 * Turns a parameter's slots into text and stream data and back, with LayoutOf telling each method
 * how many slots to visit and whether they are whole numbers. The text holds the current value
 * alone, while the stream holds the bounds too. Both readers store through Set, so each number is
 * narrowed to the kind of its slot.
 */
#include "plugins/ParamDef.h"

#include "clipmodel/StreamIO.h"
#include "foundation/NumberText.h"
#include "plugins/kit/Truncate.h"

ParamLayout LayoutOf(ParamType type)
{
    switch (type) {
    case ParamType::Bool:
    case ParamType::Int:
    case ParamType::HiddenInt: return {1, 1, true};
    case ParamType::IntSlider: return {1, 3, true};
    case ParamType::Float: return {1, 1, false};
    case ParamType::ScopedFloat:
    case ParamType::FloatSlider: return {1, 3, false};
    case ParamType::Point: return {2, 2, false};
    case ParamType::ScopedPoint: return {2, 6, false};
    case ParamType::IntPoint: return {2, 2, true};
    case ParamType::Color: return {4, 4, false};
    case ParamType::Color3: return {3, 3, false};
    case ParamType::NoValue: break;
    }
    return {};
}

void ParamDef::Set(std::size_t slot, double number)
{
    if (LayoutOf(type).integral)
        values[slot] = TruncateToInt(number);
    else
        values[slot] = static_cast<float>(number);
}

std::string ParamDef::ValueText() const
{
    const ParamLayout layout = LayoutOf(type);
    std::string text;
    // An IntSlider of 5 within 0 to 10 gives "5"; an IntPoint of 3 and 4 gives "3|4".
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout.valueSlots); ++slot) {
        if (slot > 0)
            text += '|';
        text += layout.integral ? std::to_string(Int(slot)) : NumberText::Fixed(values[slot]);
    }
    return text;
}

void ParamDef::ReadValueText(std::string_view text)
{
    if (type == ParamType::Bool) {
        // Any text but "1" counts as false.
        Set(0, text == "1");
        return;
    }

    const ParamLayout layout = LayoutOf(type);
    // Checked before the first Set, so a Point is not left half changed. "3|4" has one separator
    // and hence two parts; a single value is not checked.
    if (layout.valueSlots > 1 && std::count(text.begin(), text.end(), '|') + 1 != layout.valueSlots)
        return;
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout.valueSlots); ++slot) {
        Set(slot, layout.integral ? NumberText::ToInt(text) : NumberText::ToDouble(text));
        // After the last part find returns npos, and npos + 1 wraps to 0, so nothing is removed.
        text.remove_prefix(text.find('|') + 1);
    }
}

QDataStream& operator<<(QDataStream& stream, const ParamDef& param)
{
    stream << static_cast<qint32>(param.type) << QString::fromStdString(param.name) << param.nameCn
           << QString::fromStdString(param.shaderName);
    const ParamLayout layout = LayoutOf(param.type);
    // The type written above fixes how many slots follow and their kind, so operator>> must read
    // in this same order.
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout.usedSlots); ++slot) {
        if (param.type == ParamType::Bool)
            stream << param.Bool();
        else if (layout.integral)
            stream << static_cast<qint32>(param.Int(slot));
        else
            stream << param.Float(slot);
    }
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ParamDef& param)
{
    StreamReader in(stream);
    // Slots that the type does not use must be zero, as operator== compares all six.
    param = {};
    param.type = in.Next<ParamType>();
    param.name = in.Next<QString>().toStdString();
    param.nameCn = in.Next<QString>();
    param.shaderName = in.Next<QString>().toStdString();
    const ParamLayout layout = LayoutOf(param.type);
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout.usedSlots); ++slot) {
        if (param.type == ParamType::Bool)
            param.Set(slot, in.Next<bool>());
        else if (layout.integral)
            param.Set(slot, in.Next<qint32>());
        else
            param.Set(slot, in.Next<float>());
    }
    return stream;
}
