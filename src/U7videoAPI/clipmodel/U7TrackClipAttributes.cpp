// U7TrackClip: the custom attributes.

#include "clipmodel/U7TrackClip.h"

#include "clipmodel/U7DraftParam.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using AttrType = CustomizeAttrManager::AttrType;
using Attr = U7TrackClip::CustomizeAttr;

// Each custom attribute in m_customizeAttrs holds a prefixed name, a type and either a flag or a
// text, and the registry supplies the ones a clip starts with. Saving splits them in two: one map
// gets the types and another the values, where a value equal to the registry's default can be left
// out. Loading must therefore take the types first: LoadCustomizeAttrTypes() rebuilds the list,
// filling in today's defaults, and ReadCustomizeAttrs() then only overwrites the entries it finds
// there.
constexpr QStringView kNamePrefix = u"clip_customize_";
/// As the scene file spells them, by AttrType.
constexpr std::array<std::string_view, 3> kTypeWords = {"bool", "string", "enum"};

Attr DefaultAttr(const QString& rawName, const CustomizeAttrManager::CustomizeAttr& definition)
{
    Attr attr{.name = U7TrackClip::ToCustomizeName(rawName), .type = definition.type, .flag = false, .value = {}};
    const QString& text = definition.defaultValue;
    switch (definition.type) {
    case AttrType::Bool: attr.flag = text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0; break;
    case AttrType::String: attr.value = text; break;
    case AttrType::Enum:
        // An enum carries its choice and its options in one text: options a and b without a
        // default give "a||a|b". With no options either, value(0) is an empty string and only "||"
        // is left.
        attr.value = (text.isEmpty() ? definition.options.value(0) : text) + "||" + definition.options.join(u'|');
        break;
    }
    return attr;
}

/// What the registry gives a new clip of that type, in the order of their names.
std::vector<Attr> DefaultAttrs(ResourceType type)
{
    // Every clip asks as it is made; most deployments define none.
    const CustomizeAttrManager* registry = CustomizeAttrManager::GetInstance();
    if (!registry->HasDefinitions())
        return {};
    std::map<QString, CustomizeAttrManager::CustomizeAttr> definitions;
    registry->GetCustomizeAttrs(GetResourceTypeName(type), definitions);
    std::vector<Attr> attrs;
    for (const auto& [rawName, definition] : definitions)
        attrs.push_back(DefaultAttr(rawName, definition));
    return attrs;
}

// The type has to match as well as the name, so an attribute whose definition has since changed
// type does not take the new default. The result points into the vector passed in and lives no
// longer than it.
const Attr* FindDefault(const std::vector<Attr>& defaults, const Attr& attr)
{
    const auto found = std::find_if(defaults.begin(), defaults.end(), [&](const Attr& candidate) {
        return candidate.name == attr.name && candidate.type == attr.type;
    });
    return found == defaults.end() ? nullptr : &*found;
}

std::string ValueText(const Attr& attr)
{
    return attr.type == AttrType::Bool ? U7DraftParam::ToText(attr.flag) : attr.value.toStdString();
}

} // namespace

QString U7TrackClip::ToCustomizeName(const QString& rawName)
{
    return kNamePrefix.toString() + rawName;
}

QString U7TrackClip::GetCustomizeRawName(const CustomizeAttr& attr)
{
    return attr.name.mid(kNamePrefix.size());
}

void U7TrackClip::AddCustomizeAttr(const QString& rawName, AttrType type, bool flag, QString value)
{
    m_customizeAttrs.push_back({ToCustomizeName(rawName), type, flag, std::move(value)});
}

void U7TrackClip::RemoveCustomizeAttr(const QString& rawName)
{
    // Removes each attribute of that name, and does nothing when there is none.
    std::erase_if(m_customizeAttrs, [name = ToCustomizeName(rawName)](const Attr& attr) { return attr.name == name; });
}

void U7TrackClip::CreateDefaultCustomizeAttr()
{
    std::vector<Attr> defaults = DefaultAttrs(GetType());
    // Replaces the whole list, but leaves it as it is when the registry has no definitions for the
    // type or the feature is switched off.
    if (!defaults.empty() && CustomizeAttrManager::GetInstance()->IsCustomizeAttrEnabled())
        m_customizeAttrs = std::move(defaults);
}

void U7TrackClip::WriteCustomizeAttrs(ParamMap& params, bool omitDefaults) const
{
    // With nothing to omit the list stays empty, FindDefault() finds nothing and each value is
    // written.
    const auto omitted = omitDefaults && !m_customizeAttrs.empty() ? DefaultAttrs(GetType()) : std::vector<Attr>();
    for (const Attr& attr : m_customizeAttrs) {
        const Attr* byDefault = FindDefault(omitted, attr);
        // A key already in the map keeps its value, so of two attributes with the same name the
        // first one wins.
        if (!byDefault || ValueText(*byDefault) != ValueText(attr))
            params.try_emplace(attr.name.toStdString(), ValueText(attr));
    }
}

void U7TrackClip::ReadCustomizeAttrs(const ParamMap& params)
{
    // Goes by the clip's own list, not by the map: a value whose attribute was not declared
    // beforehand is ignored.
    for (Attr& attr : m_customizeAttrs) {
        if (attr.type == AttrType::Bool)
            U7DraftParam::Get(params, attr.name.toStdString(), attr.flag);
        else
            U7DraftParam::Get(params, attr.name.toStdString(), attr.value);
    }
}

ParamMap U7TrackClip::SaveCustomizeAttrTypes() const
{
    ParamMap types;
    for (const Attr& attr : m_customizeAttrs) {
        // Keeps the array access in bounds: a type without a word is left out of the map.
        if (const auto index = static_cast<std::size_t>(attr.type); index < kTypeWords.size())
            types.try_emplace(attr.name.toStdString(), kTypeWords[index]);
    }
    return types;
}

void U7TrackClip::LoadCustomizeAttrTypes(const ParamMap& types)
{
    m_customizeAttrs.clear();
    // Most records have none, and the registry's defaults are worth asking for only to fill some in.
    if (types.empty())
        return;
    const std::vector<Attr> defaults = DefaultAttrs(GetType());
    for (const auto& [name, word] : types) {
        const auto found = std::find(kTypeWords.begin(), kTypeWords.end(), word);
        // An unknown word drops the attribute, and with it the value that the parameters may hold
        // for it. For a known one, its place in kTypeWords becomes the enum value, so the two must
        // stay in the same order.
        if (found == kTypeWords.end())
            continue;
        const Attr blank{.name = QString::fromStdString(name),
                         .type = static_cast<AttrType>(found - kTypeWords.begin()),
                         .flag = false,
                         .value = {}};
        // A draft leaves out the values that are the registry's defaults.
        const Attr* byDefault = FindDefault(defaults, blank);
        m_customizeAttrs.push_back(byDefault ? *byDefault : blank);
    }
}
