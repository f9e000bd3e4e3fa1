/*
 * Moves the face privacy settings between the struct and its two stored forms, and hashes them.
 * Load and Save go through one table of keys, defaults and ranges; Serialize and Deserialize use a
 * versioned binary record whose field order must match on both sides. Both forms carry the face
 * selection as the same text.
 */
#include "aimodels/U7FacePrivacyParams.h"

#include "aimodels/SettingsMath.h"
#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"

using namespace SettingsMath;

namespace {

using Params = U7FacePrivacyParams;

constexpr std::int32_t kRecordVersion = 1;
constexpr const char* kAllFaces = "*";
constexpr const char* kNoFaces = "none";

// A value outside the enum leaves the current style in place.
void SetKnownStyle(Params& params, Params::Style style)
{
    if (style >= Params::Style::Blur && style <= Params::Style::Solid)
        params.style = style;
}

const ParamTable<Params>& Table()
{
    static const Params defaults;
    static const ParamTable<Params> table = {
        Param(Params::kEnabled, &Params::enabled, defaults.enabled).As(SwitchToText, SwitchFromText),
        Param(Params::kStyle, &Params::style, SetKnownStyle, defaults.style),
        Param(Params::kStrength, &Params::strength, defaults.strength).Range(0, 100),
        Param(Params::kFeather, &Params::feather, defaults.feather).Range(0, 100),
        Param(Params::kOpacity, &Params::opacity, defaults.opacity).Range(0, 100),
        Param(Params::kInvert, &Params::invert, defaults.invert).As(SwitchToText, SwitchFromText),
        Param(Params::kSelected, &Params::SelectedToString, &Params::SelectedFromString, kAllFaces),
    };
    return table;
}

} // namespace

std::string U7FacePrivacyParams::SelectedToString() const
{
    if (selectAll)
        return kAllFaces;
    std::string text;
    for (const int id : selected)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    // An empty selection needs its own word, since empty text reads back as all faces. The set is
    // ordered, so ids 7 and 2 give "2,7".
    return text.empty() ? kNoFaces : text;
}

void U7FacePrivacyParams::SelectedFromString(const std::string& text)
{
    selected.clear();
    selectAll = text.empty() || text == kAllFaces;
    if (selectAll || text == kNoFaces)
        return;
    for (const std::string_view id : U7DraftParam::SplitFields(text, ',')) {
        if (!id.empty())
            selected.insert(U7DraftParam::FromText<int>(id));
    }
}

void U7FacePrivacyParams::Load(const ParamMap& params)
{
    Table().Read(*this, params);
}

void U7FacePrivacyParams::Save(ParamMap& params, bool skipDefaults) const
{
    Table().Write(*this, params, skipDefaults);
}

void U7FacePrivacyParams::Serialize(QDataStream& stream) const
{
    StreamWriter write(stream);
    write(kRecordVersion, enabled, style, strength, feather, opacity, invert,
          QString::fromStdString(SelectedToString()));
}

void U7FacePrivacyParams::Deserialize(QDataStream& stream)
{
    StreamReader read(stream);
    // A version of 0 marks a record with no fields after it; the settings then stay as they are.
    if (!read.HasMore() || read.Next<std::int32_t>() == 0)
        return;

    // Read into a copy first, so that an unknown stored number never reaches the style field.
    Style storedStyle = style;
    QString selection;
    if (read(enabled, storedStyle, strength, feather, opacity, invert, selection))
        SelectedFromString(selection.toStdString());
    SetKnownStyle(*this, storedStyle);
    // The record bypasses the table and its ranges, so the percentages are limited here.
    for (int* percent : {&strength, &feather, &opacity})
        *percent = ClampPercent(*percent);
}

std::uint64_t U7FacePrivacyParams::Fingerprint() const
{
    std::uint64_t hash = enabled;
    for (const int value : {static_cast<int>(style), strength, feather, opacity, int{invert}, int{selectAll}})
        hash = HashCombine(hash, value);
    // The set's ascending order makes equal selections hash alike, whatever order the ids were
    // added in.
    for (const int id : selected)
        hash = HashCombine(hash, id);
    return hash;
}
