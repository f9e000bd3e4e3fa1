/*
 * Keeps a plug-in's parameters in two linked forms: plain values, which are handed out for
 * drawing, and keyframed properties, from which those values are computed for a given frame.
 * SetParamDefs() comes first, since it builds the properties from the definitions; text that
 * arrives earlier is only stored. A new value goes to the parameter and on to its property's
 * static value, and ApplyGenerateParamsAtTime() brings the property's value back. Drafts use
 * prefixed text entries, data streams a tagged block that follows the parameters.
 */
#include "plugins/U7GenerateClipInterface.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7ColorAnimProperty.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7Float2AnimProperty.h"
#include "clipmodel/U7FloatAnimProperty.h"
#include "clipmodel/U7IntAnimProperty.h"
#include "foundation/NumberText.h"
#include "plugins/kit/Truncate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::string_view kValuePrefix = "gen_";
constexpr std::string_view kKeysPrefix = "genanim_";
constexpr int kFirstPropertyId = 100000;
constexpr int kMaxProperties = 256;
constexpr qint32 kPropertyBlockTag = 0x47454E41; // "GENA"

bool IsColor(ParamType type)
{
    return type == ParamType::Color || type == ParamType::Color3;
}

QColor UnitColor(float red, float green, float blue, float alpha)
{
    // Rounds before clamping: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and ends at 255.
    const auto channel = [](float unit) { return std::clamp(TruncateToInt(std::round(unit * 255.0f)), 0, 255); };
    return {channel(red), channel(green), channel(blue), channel(alpha)};
}

/// The parameter's value as its keyframed property reads it.
std::string FormatAnimValueFromParam(const ParamDef& param)
{
    if (!IsColor(param.type))
        return param.ValueText();
    // Color3 has no alpha slot to read, so it counts as opaque.
    const float alpha = param.type == ParamType::Color ? param.Float(3) : 1.0f;
    return U7DraftParam::ToText(UnitColor(param.Float(0), param.Float(1), param.Float(2), alpha));
}

std::unique_ptr<U7AnimPropertyInterface> MakeProperty(int id, const ParamDef& param)
{
    const ParamLayout layout = LayoutOf(param.type);
    // The order of the tests matters: colours are picked by type first, pairs by slot count next,
    // and only single numbers reach the integral test. Bool ends up as an integer property.
    if (IsColor(param.type))
        return std::make_unique<U7ColorAnimProperty>(id,
                                                     U7DraftParam::FromText<QColor>(FormatAnimValueFromParam(param)));
    if (layout.valueSlots == 2)
        return std::make_unique<U7Float2AnimProperty>(id, QPointF(param.values[0], param.values[1]));
    if (!layout.integral)
        return std::make_unique<U7FloatAnimProperty>(id, param.Float());

    auto property = std::make_unique<U7IntAnimProperty>(id, param.Int());
    // A switch has no value between off and on, so it keeps a key's value instead of blending
    // towards the next.
    if (param.type == ParamType::Bool)
        property->SetInterpolationMode(AnimInterpolationMode::Hold);
    return property;
}

void ApplyAnimValueToParamDef(ParamDef& param, const U7AnimPropertyInterface* property, int frameOffset)
{
    // Values are kept to the six decimals that a draft stores, so that a reopened draft draws the same picture.
    const auto set = [&](std::initializer_list<double> numbers) {
        // Stops at the parameter's own slot count: a colour property delivers four numbers, and
        // for Color3 the alpha is dropped.
        for (std::size_t slot = 0; slot < numbers.size() && std::cmp_less(slot, LayoutOf(param.type).valueSlots);
             ++slot)
            param.Set(slot, NumberText::ToDouble(NumberText::Fixed(std::data(numbers)[slot])));
    };
    // A cast of null gives null, so a parameter without a property falls through all the branches
    // and keeps its value.
    if (const auto* whole = dynamic_cast<const U7IntAnimProperty*>(property)) {
        const int value = whole->GetValueAtTime(frameOffset);
        // Any non-zero number is stored as 1 for a Bool.
        param.Set(0, param.type == ParamType::Bool ? value != 0 : value);
    } else if (const auto* number = dynamic_cast<const U7FloatAnimProperty*>(property)) {
        set({number->GetValueAtTime(frameOffset)});
    } else if (const auto* pair = dynamic_cast<const U7Float2AnimProperty*>(property)) {
        const QPointF point = pair->GetValueAtTime(frameOffset);
        set({point.x(), point.y()});
    } else if (const auto* colors = dynamic_cast<const U7ColorAnimProperty*>(property)) {
        const QColor color = colors->GetValueAtTime(frameOffset);
        set({color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, color.alpha() / 255.0});
    }
}

void SyncAnimStatic(const ParamDef& param, U7AnimPropertyInterface* property)
{
    // Once there are keys they decide the value, and the parameter must not write over them.
    if (property && property->GetKeyCount() == 0)
        property->SetValue(0, 0, FormatAnimValueFromParam(param));
}

const ParamDef* FindByName(const std::vector<ParamDef>& params, const std::string& name)
{
    const auto found = std::ranges::find(params, name, &ParamDef::name);
    return found == params.end() ? nullptr : &*found;
}

} // namespace

U7GenerateClipInterface::U7GenerateClipInterface() = default;
U7GenerateClipInterface::U7GenerateClipInterface(U7GenerateClipInterface&&) noexcept = default;
U7GenerateClipInterface& U7GenerateClipInterface::operator=(U7GenerateClipInterface&&) noexcept = default;
U7GenerateClipInterface::~U7GenerateClipInterface() = default;

void U7GenerateClipInterface::SetSupportFormat(const std::vector<PixelFormat>& formats)
{
    // Adds to what earlier calls left; the whole list is then sorted again.
    m_supportedFormats.insert(m_supportedFormats.end(), formats.begin(), formats.end());
    // Ranks by format value; a value without a rank of its own ranks first, with the invalid format.
    static constexpr std::array<int, 9> kRank{0, 7, 3, 1, 8, 4, 2, 9, 5};
    const auto rank = [](PixelFormat format) {
        const auto value = static_cast<std::size_t>(format);
        return value < kRank.size() ? kRank[value] : 0;
    };
    // Lowest rank first: formats with the values 1, 3 and 6 rank 7, 1 and 2, and end up in the
    // order 3, 6, 1.
    std::ranges::sort(m_supportedFormats, {}, rank);
}

bool U7GenerateClipInterface::IsSupportedFormat(PixelFormat format) const
{
    return std::ranges::find(m_supportedFormats, format) != m_supportedFormats.end();
}

PixelFormat U7GenerateClipInterface::GetBestSupportFormat() const
{
    constexpr auto kNoFormat = static_cast<PixelFormat>(100);
    return m_supportedFormats.empty() ? kNoFormat : m_supportedFormats.front();
}

void U7GenerateClipInterface::SetParamDefs(const std::vector<ParamDef>& definitions)
{
    m_params = m_defaults = definitions;
    // Stored text is discarded here, not applied. A caller that still wants it must fetch it with
    // GetParameters() beforehand and pass it to SetParameters() afterwards.
    m_unclaimed.clear();
    RebuildParamAnimProperties();
}

void U7GenerateClipInterface::GetParameters(ParamMap& params, bool onlyChanged) const
{
    for (const ParamDef& param : m_params) {
        const std::string text = param.ValueText();
        // Without onlyChanged there is nothing to compare with, so each value is written.
        // Otherwise a value is left out only if a default of the same name and type has the same
        // text.
        const ParamDef* initial = onlyChanged ? FindByName(m_defaults, param.name) : nullptr;
        if (!initial || initial->type != param.type || initial->ValueText() != text)
            params.emplace(GetFullParamName(param.name), text);
    }
    for (const auto& [name, property] : m_propertyByName) {
        // A property without keys needs no entry, as its static value is the parameter's, which is
        // covered by the loop above.
        if (property->GetKeyCount() > 0)
            params.emplace(GetFullAnimParamName(name), property->ToString());
    }
    params.insert(m_unclaimed.begin(), m_unclaimed.end());
}

void U7GenerateClipInterface::SetParameters(const ParamMap& params)
{
    // The map's order puts every value before the keyframes.
    for (const auto& [key, text] : params) {
        // The prefixes cannot be confused: "genanim_" has an "a" where "gen_" has its underscore.
        // The underscore also sorts before "a", which puts the values first.
        const bool isValue = key.starts_with(kValuePrefix);
        if (!isValue && !key.starts_with(kKeysPrefix))
            continue;
        // With no definitions a name cannot be resolved, so the entry is kept under its full key
        // and GetParameters() returns it unchanged. Once there are definitions, an entry with an
        // unknown name is ignored.
        if (m_params.empty())
            m_unclaimed[key] = text;
        else if (isValue)
            ReadValue(key.substr(kValuePrefix.size()), text);
        else if (auto* property = GetAnimPropertyByName(key.substr(kKeysPrefix.size())))
            property->FromString(text);
    }
}

void U7GenerateClipInterface::ReadValue(const std::string& name, const std::string& text)
{
    for (ParamDef& param : m_params) {
        if (param.name == name) {
            param.ReadValueText(text);
            // Without this the property would keep the old static value, and the next
            // ApplyGenerateParamsAtTime() would put that back into the parameter.
            SyncAnimStatic(param, GetAnimPropertyByName(name));
        }
    }
}

std::string U7GenerateClipInterface::GetFullParamName(const std::string& name)
{
    return std::string(kValuePrefix) + name;
}

std::string U7GenerateClipInterface::GetFullAnimParamName(const std::string& name)
{
    return std::string(kKeysPrefix) + name;
}

void U7GenerateClipInterface::ApplyGenerateParamsAtTime(int frameOffset)
{
    for (ParamDef& param : m_params)
        ApplyAnimValueToParamDef(param, GetAnimPropertyByName(param.name), frameOffset);
}

void U7GenerateClipInterface::SyncAnimStaticFromParamDefs()
{
    for (const ParamDef& param : m_params)
        SyncAnimStatic(param, GetAnimPropertyByName(param.name));
}

void U7GenerateClipInterface::SyncParamDefsFromAnimStatic()
{
    // Frame 0 stands for the static value; a property that has keys gives its value at that frame
    // instead.
    ApplyGenerateParamsAtTime(0);
}

void U7GenerateClipInterface::ClampParamAnimToDuration(int frames)
{
    // A negative length counts as 0.
    for (const auto& property : m_properties)
        property->CutBeforeOffset(std::max(frames, 0));
}

std::string U7GenerateClipInterface::FormatAnimValueFromUiString(const std::string& name, const std::string& text) const
{
    const ParamDef* param = FindByName(m_params, name);
    const auto parts = U7DraftParam::SplitFields(text, '|');
    // Text is returned as it came for an unknown name, for a parameter that is not a colour, and
    // for a colour with too few parts.
    if (!param || !IsColor(param->type) || std::ssize(parts) < LayoutOf(param->type).valueSlots)
        return text;
    // A missing fourth part means opaque: for a Color3, "1|0.5|0" becomes red 255, green 128, blue
    // 0, alpha 255.
    const auto unit = [&](std::size_t part) { return part < parts.size() ? NumberText::ToFloat(parts[part]) : 1.0f; };
    return U7DraftParam::ToText(UnitColor(unit(0), unit(1), unit(2), unit(3)));
}

bool U7GenerateClipInterface::IsAnimatableParam(ParamType type)
{
    return LayoutOf(type).valueSlots > 0 && type != ParamType::HiddenInt;
}

void U7GenerateClipInterface::ForEachParamAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    for (const auto& property : m_properties)
        visit(property.get());
}

U7AnimPropertyInterface* U7GenerateClipInterface::GetAnimPropertyById(int id) const
{
    // The id is the position in m_properties plus 100000, so with three properties 100000 to
    // 100002 are valid.
    if (id < kFirstPropertyId || id - kFirstPropertyId >= std::ssize(m_properties))
        return nullptr;
    return m_properties[static_cast<std::size_t>(id - kFirstPropertyId)].get();
}

U7AnimPropertyInterface* U7GenerateClipInterface::GetAnimPropertyByName(const std::string& name) const
{
    const auto found = m_propertyByName.find(name);
    return found == m_propertyByName.end() ? nullptr : found->second;
}

void U7GenerateClipInterface::RebuildParamAnimProperties()
{
    // The map holds bare pointers to objects that m_properties owns, so both are emptied together.
    // Pointers that callers got earlier are invalid from here on.
    m_propertyByName.clear();
    m_properties.clear();
    if (!SupportsParamAnimation())
        return;
    for (const ParamDef& param : m_params) {
        // Numbers the properties, not the parameters: if the second of three parameters cannot be
        // animated, the first and third get 100000 and 100001. Parameters beyond the 256th
        // property get none and keep their plain value.
        const auto count = static_cast<int>(m_properties.size());
        if (count < kMaxProperties && IsAnimatableParam(param.type))
            m_propertyByName[param.name] =
                m_properties.emplace_back(MakeProperty(kFirstPropertyId + count, param)).get();
    }
}

void U7GenerateClipInterface::serialize(QDataStream& stream) const
{
    StreamWriter out(stream);
    // ReadPropertyBlock() relies on this order: tag, count, then for each property its id and its
    // data.
    out(m_params, kPropertyBlockTag);
    out.Count(m_properties.size());
    for (const auto& property : m_properties) {
        out(property->GetId());
        property->Serialize(stream);
    }
}

void U7GenerateClipInterface::deserialize(QDataStream& stream)
{
    StreamReader in(stream);
    if (!in(m_params))
        return;
    // The properties must exist before the block is read, because its records find them by id.
    // Afterwards the parameters take over the values at frame 0.
    RebuildParamAnimProperties();
    ReadPropertyBlock(stream);
    SyncParamDefsFromAnimStatic();
}

void U7GenerateClipInterface::ReadPropertyBlock(QDataStream& stream)
{
    // Older records have no such block: what follows then belongs to the owner.
    QIODevice& device = *stream.device();
    // Tag and count take 8 bytes; with fewer left, nothing is consumed.
    if (device.bytesAvailable() < qint64{2 * sizeof(qint32)})
        return;
    StreamReader in(stream);
    const qint64 start = device.pos();
    if (in.Next<qint32>() != kPropertyBlockTag) {
        // Gives the four bytes back, so that the owner reads on from where the parameters ended.
        // This needs a device that can seek.
        device.seek(start);
        return;
    }

    // The count comes from the stream: a negative one reads nothing, one above 256 is cut to 256,
    // and a failed read ends the loop.
    for (int left = std::min(in.Next<qint32>(), kMaxProperties); left > 0 && in.Ok(); --left) {
        const int id = in.Next<qint32>();
        // Takes the data of a record whose id has no property. The record carries no length by
        // which it could be skipped.
        U7FloatAnimProperty dropped(id, 0.0f);
        U7AnimPropertyInterface* property = GetAnimPropertyById(id);
        (property ? *property : dropped).Deserialize(stream);
    }
}
