/*
 * Keeps one animated integer property for each beauty parameter, in the order of the enum, and
 * carries them between memory, the draft's key map and a versioned binary record. Both ways of
 * loading first take the stored numbers as they are and then convert those of older versions, so
 * the conversions have to come after the reads and run once. Evaluate turns the properties into
 * the plain values of one frame. Extremes builds on it to answer for a whole clip, which is what
 * the header's stage questions use.
 */
#include "aimodels/U7BeautyRetouchParams.h"

#include "aimodels/SettingsMath.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"

#include <algorithm>
#include <string_view>

using namespace SettingsMath;
using enum BeautyParam;

namespace {

/// Of both the parameter map and the stream record.
constexpr std::int32_t kVersion = 9;

constexpr const char* kVersionKey = "beauty_param_ver";
constexpr const char* kFaceSwitchKey = U7BeautyRetouchParams::kFaceSwitchKey;
constexpr const char* kBodySwitchKey = U7BeautyRetouchParams::kBodySwitchKey;
constexpr const char* kLegacyBrowThicknessKey = "beauty_brow_thickness";
constexpr const char* kLegacyBrowPositionKey = "beauty_brow_position";

/// Every key of these settings begins so.
constexpr std::string_view kKeyPrefix = "beauty_";
// HoldsAnyKey rests on this: a key with another beginning could be the sole one in a map, and Load
// would return without reading it.
static_assert([] {
    const auto prefixed = [](std::string_view key) { return key.starts_with(kKeyPrefix); };
    return std::ranges::all_of(kBeautyParams, prefixed, &BeautyParamInfo::key) && prefixed(kVersionKey) &&
           prefixed(kFaceSwitchKey) && prefixed(kBodySwitchKey) && prefixed(kLegacyBrowThicknessKey) &&
           prefixed(kLegacyBrowPositionKey);
}());

/// A map keeps its keys in order, so those of these settings lie together: one look tells whether there are any.
bool HoldsAnyKey(const ParamMap& params)
{
    // The first key not less than the prefix is either one of these or proof that there are none:
    // in a map holding just "blur" the search lands on "blur", which fails the prefix test.
    const auto first = params.lower_bound(std::string(kKeyPrefix));
    return first != params.end() && first->first.starts_with(kKeyPrefix);
}

// The groups of static values in the stream record, in the order in which its versions added them.
using Group = std::initializer_list<BeautyParam>;
// The order is that of the record, not of the enum: MouthSize stands before MouthSmile here and
// EyeBright comes in a later group. Moving an entry would give stored values to the wrong
// parameters.
constexpr Group kFirstFaceGroup = {Smooth,    Whiten,     Sharpen,   Nasolabial, Pouch,   Teeth,
                                   SlimFace,  FaceWidth,  Chin,      Forehead,   EyeSize, EyeDistance,
                                   NoseWidth, NoseHeight, MouthSize, MouthSmile};
constexpr Group kBodyGroup = {BodySlim, LongLeg, SmallHead};
constexpr Group kNoseGroup = {NoseSlim, NoseBridge, NoseRoot};
constexpr Group kEyeGroup = {EyeBright, EyeOpenCorner, EyeHeight, EyeTilt};
constexpr Group kMouthGroup = {LipThickness, MouthHeight};
constexpr Group kBrowGroup = {BrowTilt, BrowDistance, BrowHeight, BrowLength, BrowWidth, BrowPeak};

/// Slimming the face had a fifth of today's range.
constexpr int kOldFaceGain = 5;

const BeautyParamInfo& InfoOf(BeautyParam param)
{
    return kBeautyParams[static_cast<std::size_t>(param)];
}

/// A value of the time when its parameter was neutral at 0, on the scale that is neutral at 50.
int TwoSided(int oneSided, int gain = 1)
{
    // With gain 1 an old 40 becomes 40 / 2 + 50 = 70, and an old 0 becomes the new neutral 50.
    // With gain 5 an old 10 becomes 75, and from 20 upwards the result is 100. The product is
    // taken in 64 bits, so a wild stored number cannot overflow before it is clamped.
    return ClampPercent(std::int64_t{gain} * oneSided / 2 + 50);
}

} // namespace

U7BeautyRetouchParams::U7BeautyRetouchParams()
{
    // The place in the vector, the enum value and the property id run in step: EyeBright is 11 in
    // the enum, so it lies at index 11 and has the id 67 + 11 = 78.
    m_properties.reserve(kCount);
    for (int id = kFirstId; const BeautyParamInfo& info : kBeautyParams)
        m_properties.emplace_back(id++, info.neutral);
}

U7IntAnimProperty* U7BeautyRetouchParams::AnimOf(int id)
{
    // Accepts the ids 67 to 100 for the 34 parameters. The pointer leads into the vector, whose
    // length stays the same after the constructor.
    return id >= kFirstId && id < kFirstId + kCount ? &Property(static_cast<BeautyParam>(id - kFirstId)) : nullptr;
}

void U7BeautyRetouchParams::ForEachAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    for (const U7IntAnimProperty& property : m_properties)
        visit(const_cast<U7IntAnimProperty*>(&property));
}

bool U7BeautyRetouchParams::HasAnimKeys() const
{
    return std::ranges::any_of(m_properties, [](const auto& property) { return property.GetKeyCount() > 0; });
}

U7BeautyRetouchState U7BeautyRetouchParams::Evaluate(std::int64_t frame) const
{
    U7BeautyRetouchState state;
    state.faceEnabled = m_faceEnabled;
    state.bodyEnabled = m_bodyEnabled;
    std::ranges::transform(m_properties, state.values.begin(), [frame](const U7IntAnimProperty& property) {
        return ClampPercent(property.GetValueAtTime(static_cast<int>(frame)));
    });
    return state;
}

// A keyframed parameter may leave its neutral value at any frame, so it counts as fully applied.
U7BeautyRetouchState U7BeautyRetouchParams::Extremes() const
{
    // Frame 0 supplies the switches and the values of the parameters without keys, which hold for
    // the whole clip.
    U7BeautyRetouchState state = Evaluate(0);
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        // 100 is neutral for no parameter, and it is enough for the whitenings to lift by a step,
        // so a keyed parameter counts as acting even if its keys all hold the neutral value.
        if (m_properties[i].GetKeyCount() > 0)
            state.values[i] = 100;
    }
    return state;
}

void U7BeautyRetouchParams::Save(ParamMap& params, bool compact) const
{
    U7DraftParam::PutBool(params, compact, kFaceSwitchKey, m_faceEnabled, false);
    U7DraftParam::PutBool(params, compact, kBodySwitchKey, m_bodyEnabled, false);
    bool wroteAny = m_faceEnabled || m_bodyEnabled;
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        // A compact map leaves out what is still at its initial value, and Load keeps the current
        // value for a missing key.
        if (compact && m_properties[i].IsAtInitialValue())
            continue;
        params[kBeautyParams[i].key] = m_properties[i].ToString();
        wroteAny = true;
    }
    // Values without a version would be read as those of version 0 and converted again: a slim
    // face of 60 would come back as 5 * 60 / 2 + 50, clamped to 100.
    if (wroteAny)
        params[kVersionKey] = std::to_string(kVersion);
}

void U7BeautyRetouchParams::Load(const ParamMap& params)
{
    // Most clips have never been retouched, and looking for each of the forty keys in turn made up a good part of
    // opening a draft.
    if (!HoldsAnyKey(params))
        return;
    if (const std::string* text = U7DraftParam::Find(params, kFaceSwitchKey))
        m_faceEnabled = SwitchFromText(*text);
    if (const std::string* text = U7DraftParam::Find(params, kBodySwitchKey))
        m_bodyEnabled = SwitchFromText(*text);

    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        const std::string* text = U7DraftParam::Find(params, kBeautyParams[i].key);
        if (!text)
            continue;
        U7IntAnimProperty& property = m_properties[i];
        // Text with a comma goes to the property's own parser; a bare number such as "70" becomes
        // the value directly.
        if (text->find(',') != std::string::npos)
            property.FromString(*text);
        else
            property.SetValue(U7DraftParam::FromText<int>(*text));
        property.SetValue(ClampPercent(property.GetValue()));
    }

    m_legacyBrowThickness = ClampPercent(U7DraftParam::GetOr(params, kLegacyBrowThicknessKey, m_legacyBrowThickness));
    m_legacyBrowPosition = ClampPercent(U7DraftParam::GetOr(params, kLegacyBrowPositionKey, m_legacyBrowPosition));
    // Has to come last, as it converts in place the values read above.
    MigrateMap(params);
}

void U7BeautyRetouchParams::MigrateMap(const ParamMap& params)
{
    // A map without a version counts as older than every numbered one.
    const int version = U7DraftParam::GetOr(params, kVersionKey, 0);
    // The key must be in the map because a parameter that was not stored already has the new
    // neutral 50, which a conversion would turn into 75. Keyframed parameters are left as they
    // were stored. The parameter asked about answers for its whole pair.
    const auto holdsOld = [&](int lastOldVersion, BeautyParam param) {
        return version <= lastOldVersion && params.contains(InfoOf(param).key) && Property(param).GetKeyCount() == 0;
    };
    if (holdsOld(1, SlimFace))
        MakeTwoSided({SlimFace, FaceWidth}, kOldFaceGain);
    if (holdsOld(2, NoseWidth))
        MakeTwoSided({NoseWidth, NoseHeight});
    if (holdsOld(3, EyeDistance))
        MakeTwoSided({EyeDistance});
    if (holdsOld(4, MouthSize))
        MakeTwoSided({MouthSize, MouthSmile});
    // A stored brow width of the new kind wins over the legacy values.
    if (version <= 7 && params.contains(kLegacyBrowThicknessKey) && !params.contains(InfoOf(BrowWidth).key))
        MigrateBrows();
}

// Running it twice shifts the values twice: 20 becomes 60 and then 80. Callers therefore guard it
// with the stored version.
void U7BeautyRetouchParams::MakeTwoSided(Group params, int gain)
{
    for (const BeautyParam param : params)
        Property(param).SetValue(TwoSided(Property(param).GetValue(), gain));
}

void U7BeautyRetouchParams::MigrateBrows()
{
    // The legacy pair covers two of the six brow parameters; the other four go to neutral. A
    // legacy thickness of 30 gives a width of 65, and 0 gives 50.
    ResetValues(kBrowGroup);
    Property(BrowWidth).SetValue(TwoSided(m_legacyBrowThickness));
    Property(BrowHeight).SetValue(TwoSided(m_legacyBrowPosition));
}

void U7BeautyRetouchParams::ResetValues(Group params)
{
    for (const BeautyParam param : params)
        Property(param).SetValue(InfoOf(param).neutral);
}

void U7BeautyRetouchParams::Serialize(QDataStream& stream) const
{
    StreamWriter write(stream);
    const auto writeValues = [&](Group params) {
        for (const BeautyParam param : params)
            write(Property(param).GetValue());
    };
    // The version goes first, since Deserialize chooses by it what to read next. Any change of
    // this layout needs the matching change there and a higher kVersion.
    write(kVersion, m_faceEnabled);
    writeValues(kFirstFaceGroup);
    write(m_legacyBrowThickness, m_legacyBrowPosition, m_bodyEnabled);
    for (const Group group : {kBodyGroup, kNoseGroup, kEyeGroup, kMouthGroup, kBrowGroup})
        writeValues(group);
    // The full properties follow the plain values, and Deserialize reads them from version 9 on.
    for (const U7IntAnimProperty& property : m_properties)
        property.Serialize(stream);
}

void U7BeautyRetouchParams::Deserialize(QDataStream& stream)
{
    StreamReader read(stream);
    // An empty stream or a version of 0 leaves the settings untouched.
    const auto version = read.HasMore() ? read.Next<std::int32_t>() : 0;
    if (version == 0)
        return;

    read(m_faceEnabled);
    ReadValues(stream, kFirstFaceGroup);
    read(m_legacyBrowThickness, m_legacyBrowPosition, m_bodyEnabled);
    ReadValues(stream, kBodyGroup);
    // The face pair became two-sided in version 2, which added no group, so it is converted here
    // and not in ReadLaterGroups.
    if (version < 2)
        MakeTwoSided({SlimFace, FaceWidth}, kOldFaceGain);
    ReadLaterGroups(stream, version);

    // Runs for every version: older records end before the properties, but their plain values,
    // read without a check, still have to be clamped.
    for (U7IntAnimProperty& property : m_properties) {
        if (version >= 9)
            property.Deserialize(stream);
        property.SetValue(ClampPercent(property.GetValue()));
    }
    m_legacyBrowThickness = ClampPercent(m_legacyBrowThickness);
    m_legacyBrowPosition = ClampPercent(m_legacyBrowPosition);
}

// Each version that added a group also made the older parameters of that part of the face two-sided.
void U7BeautyRetouchParams::ReadLaterGroups(QDataStream& stream, int version)
{
    // A record has either the group or the old scale of its neighbours. For version 3 the nose
    // values are read, while the eye group is set to neutral and EyeDistance is converted, an old
    // 30 becoming 65.
    const auto readGroup = [&](int since, Group added, Group madeTwoSided) {
        if (version >= since) {
            ReadValues(stream, added);
        } else {
            ResetValues(added);
            MakeTwoSided(madeTwoSided);
        }
    };
    readGroup(3, kNoseGroup, {NoseWidth, NoseHeight});
    readGroup(4, kEyeGroup, {EyeDistance});
    // These two versions kept a third value between the two of the mouth. It is read and dropped,
    // or MouthHeight would receive it. MouthSize and MouthSmile are already two-sided here and
    // need no conversion.
    if (version == 5 || version == 6) {
        int retired = 0;
        StreamReader{stream}(Property(LipThickness).StaticValue(), retired, Property(MouthHeight).StaticValue());
    } else {
        readGroup(5, kMouthGroup, {MouthSize, MouthSmile});
    }
    if (version >= 8)
        ReadValues(stream, kBrowGroup);
    else
        MigrateBrows();
}

void U7BeautyRetouchParams::ReadValues(QDataStream& stream, Group params)
{
    StreamReader read(stream);
    // The values go straight into the properties as stored; Deserialize clamps them at its end,
    // after the conversions.
    for (const BeautyParam param : params)
        read(Property(param).StaticValue());
}

// Covers what Evaluate depends on: both switches, the values, and the frame and value of each key.
// The legacy brow values are left out because they reach a frame only through the properties.
std::uint64_t U7BeautyRetouchParams::Fingerprint() const
{
    std::uint64_t hash = m_faceEnabled;
    for (const U7IntAnimProperty& property : m_properties) {
        // The key count marks where the list of one property ends and the next begins.
        hash = HashCombine(HashCombine(hash, property.GetValue()), static_cast<std::int64_t>(property.GetKeyCount()));
        for (const int frame : property.GetKeyTimes())
            hash = HashCombine(HashCombine(hash, frame), property.GetValueAtTime(frame));
    }
    return HashCombine(hash, m_bodyEnabled);
}
