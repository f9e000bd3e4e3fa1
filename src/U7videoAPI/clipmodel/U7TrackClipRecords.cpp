// U7TrackClip: the parameter map, the scene record and the stream record.

#include "clipmodel/U7TrackClip.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/Saturate.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clipmodel/U7Track.h"
#include "foundation/U7FileUtility.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <type_traits>

namespace {

/// The keys that SetParameters() reads before the table's, in this order.
enum FixedBaseKey { kOriginX, kOriginY, kWidth, kHeight, kHasAudio, kFixedBaseKeyCount };
// Turns a clip into a map of text parameters, a scene record that wraps this map with times, ids
// and the media path, and a binary stream that also serves to copy clips. The writers and readers
// share the same key lists and parameter tables, so a change to a table or its order reaches both
// sides. Loading has an order to keep: times and attribute types come first, because reading
// keyframes, custom attributes and animation lengths depends on them. Keys missing from a map
// leave the clip's current values alone.
constexpr std::array<const char*, kFixedBaseKeyCount> kFixedBaseKeys = {"image_origin_x", "image_origin_y",
                                                                        "image_width", "image_height", "has_audio"};
/// Room for the texts of BaseParamKeys().
constexpr std::size_t kMaxBaseParamKeys = 16;

/// Older drafts have no usable reference pair.
constexpr int kFirstVersionWithReferencePair = 20260603;
/// Two texts, a type and a flag.
constexpr int kMinAttrBytes = 13;

std::string AnimIdText(const QString& id)
{
    // An empty id is written as "none", which NormalizeAnimId() turns back into an empty one.
    return id.isEmpty() ? "none" : id.toStdString();
}

/// Nothing unless both keys are there.
std::optional<QPoint> FindPoint(const ParamMap& params, std::string_view xKey, std::string_view yKey)
{
    QPoint point;
    if (U7DraftParam::Get(params, xKey, point.rx()) && U7DraftParam::Get(params, yKey, point.ry()))
        return point;
    return std::nullopt;
}

/// The keyframed properties of a parameter map, by their index, in ascending order. Their keys are the indexes
/// as written by `U7DraftParam::ToText`, so a key with a leading zero names none.
std::vector<std::pair<int, const std::string*>> AnimPropertyTexts(const ParamMap& params, int count)
{
    std::vector<std::pair<int, const std::string*>> texts;
    // Only keys that begin with a digit; the map keeps them together.
    for (auto entry = params.lower_bound("0"); entry != params.end() && entry->first.front() <= '9'; ++entry) {
        const std::string& key = entry->first;
        int index = -1;
        // Parsing "12a" stops before the end and a number too large for an int sets the error, so
        // neither counts as an index.
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
        const bool canonical =
            error == std::errc() && end == key.data() + key.size() && (key[0] != '0' || key.size() == 1);
        if (canonical && index < count)
            texts.emplace_back(index, &entry->second);
    }
    // The map orders its keys as text, with "10" before "2"; this puts them in numeric order. No
    // index occurs twice, so the pointers are never compared.
    std::sort(texts.begin(), texts.end());
    return texts;
}

/// Keeps sums of stored times from overflowing.
void LimitTimes(auto&... timesMs)
{
    ((timesMs = std::clamp(timesMs, -U7Time::kMaxMs, U7Time::kMaxMs)), ...);
}

} // namespace

const ParamTable<U7TrackClip>& U7TrackClip::TurnAndScaleParams()
{
    using Clip = U7TrackClip;
    // The stream uses these rows too, so adding, removing or moving one changes the layout of the
    // binary record as well as the parameter map.
    static const ParamTable<Clip> table = {
        Param("image_rotation", &Clip::m_rotation, 0),
        Param("image_scale_x", &Clip::m_scaleX, 1.0f).Range(kMinScale, kMaxScale),
        Param("image_scale_y", &Clip::m_scaleY, 1.0f).Range(kMinScale, kMaxScale),
    };
    return table;
}

const ParamTable<U7TrackClip>& U7TrackClip::EnterExitParams()
{
    using Clip = U7TrackClip;
    // Also streamed directly, at the end of the binary record, so the order of the rows is part of
    // that layout.
    static const ParamTable<Clip> table = {
        Param(kEnterAnimKey, &Clip::m_enterAnimId, QString()).As(AnimIdText, NormalizeEnterAnimId),
        Param(kEnterAnimDurationKey, &Clip::m_enterAnimDuration, kDefaultEnterExitAnimDuration),
        Param(kExitAnimKey, &Clip::m_exitAnimId, QString()).As(AnimIdText, NormalizeExitAnimId),
        Param(kExitAnimDurationKey, &Clip::m_exitAnimDuration, kDefaultEnterExitAnimDuration),
    };
    return table;
}

const ParamTable<U7TrackClip>& U7TrackClip::BaseParams()
{
    static const ParamTable<U7TrackClip> table = [] {
        // Starts from a copy of the turn and scale rows and appends the others. The label colour
        // belongs to the parameter map only: serialize() streams the two smaller tables without
        // it.
        ParamTable<U7TrackClip> rows = TurnAndScaleParams();
        rows.Add(Param(kUserLabelColorKey, &U7TrackClip::GetUserLabelColor, &U7TrackClip::SetUserLabelColor, 0));
        rows.Add(EnterExitParams());
        return rows;
    }();
    return table;
}

void U7TrackClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    using U7DraftParam::ToText;
    // A pending size has to be settled before the width and height are read below.
    SizeImageIfPending();
    // A kind may have put its own values under these keys.
    params.try_emplace("image_origin_x", ToText(m_position.GetValue().x()));
    params.try_emplace("image_origin_y", ToText(m_position.GetValue().y()));
    // An unknown size is left out, because ReadFixedBaseParams() takes the presence of both keys
    // as proof that the size is known.
    if (m_imageSizeKnown) {
        params.try_emplace("image_width", ToText(m_imageWidth));
        params.try_emplace("image_height", ToText(m_imageHeight));
    }
    U7DraftParam::PutBool(params, omitDefaults, "has_audio", m_hasAudio, GetType() == ResourceType::Audio);
    BaseParams().Write(*this, params, omitDefaults);

    for (int id = 0; id < std::ssize(m_animProperties); ++id) {
        const U7AnimPropertyInterface* property = m_animProperties[id];
        // The position is written even at its initial value, while the others may be left out.
        // Empty slots are skipped without renumbering, so a key stays the property's index in
        // m_animProperties.
        if (property && !(omitDefaults && id != kPositionId && property->IsAtInitialValue()))
            params.try_emplace(ToText(id), property->ToString());
    }
    WriteCustomizeAttrs(params, omitDefaults);
}

// The order is a contract with the readers: the fixed keys, then the table's rows, then the
// keyframed ids. ReadBaseParams() and ReadFixedBaseParams() cut their spans by it.
void U7TrackClip::AddBaseParamKeys(ParamKeyIndex& keys, int animPropertyCount)
{
    for (const char* key : kFixedBaseKeys)
        keys.Add(key);
    const ParamTable<U7TrackClip>& table = BaseParams();
    for (int row = 0; row < table.Size(); ++row)
        keys.Add(table.Key(row));
    for (int id = 0; id < animPropertyCount; ++id)
        keys.Add(U7DraftParam::ToText(id));
}

int U7TrackClip::BaseParamKeyCount(int animPropertyCount)
{
    // Has to match what AddBaseParamKeys() adds. With a count of 0 it gives the position at which
    // the keyframed ids begin.
    return kFixedBaseKeyCount + BaseParams().Size() + animPropertyCount;
}

const ParamKeyIndex& U7TrackClip::BaseParamKeys()
{
    static const ParamKeyIndex keys = [] {
        ParamKeyIndex index;
        AddBaseParamKeys(index, 0);
        // SetParameters() collects into a fixed array of that many slots, and a larger index would
        // run past its end. The present 5 fixed keys and 8 table rows make 13, so a few more rows
        // fit before the constant must grow.
        if (index.Size() > static_cast<int>(kMaxBaseParamKeys))
            qFatal("U7TrackClip: more base keys than kMaxBaseParamKeys");
        return index;
    }();
    return keys;
}

void U7TrackClip::SetParameters(const ParamMap& params)
{
    const ParamKeyIndex& keys = BaseParamKeys();
    std::array<const std::string*, kMaxBaseParamKeys> found;
    const std::span texts(found.data(), static_cast<std::size_t>(keys.Size()));
    // Gives one slot for each key, in the order of the index; the readers take a null slot as a
    // key that the map lacks.
    keys.Collect(params, texts);
    ReadFixedBaseParams(texts);
    // Kinds have different numbers of keyframed properties: their ids are found by their digits.
    for (const auto& [id, text] : AnimPropertyTexts(params, static_cast<int>(m_animProperties.size()))) {
        // The keyframe texts are read against m_materialStartPos, which must therefore be set
        // before the parameters.
        if (m_animProperties[id])
            m_animProperties[id]->FromString(*text, m_materialStartPos);
    }
    ReadCustomizeAttrs(params);
}

// Does the work of SetParameters() for texts that the caller has already collected, in the order
// of AddBaseParamKeys(). The span must hold at least the base keys and animPropertyCount more; the
// map is needed only for the custom attributes.
void U7TrackClip::ReadBaseParams(std::span<const std::string* const> texts, int animPropertyCount,
                                 const ParamMap& params)
{
    const auto fixed = static_cast<std::size_t>(BaseParamKeyCount(0));
    ReadFixedBaseParams(texts.first(fixed));
    const std::span<const std::string* const> anims = texts.subspan(fixed, static_cast<std::size_t>(animPropertyCount));
    // The caller's count and the clip's own may differ, and the smaller one keeps both accesses in
    // range.
    const std::size_t count = std::min(anims.size(), m_animProperties.size());
    for (std::size_t id = 0; id < count; ++id) {
        if (anims[id] && m_animProperties[id])
            m_animProperties[id]->FromString(*anims[id], m_materialStartPos);
    }
    ReadCustomizeAttrs(params);
}

void U7TrackClip::ReadFixedBaseParams(std::span<const std::string* const> texts)
{
    using U7DraftParam::FromText;
    // One coordinate alone changes nothing. Both callers read the keyframed texts afterwards, so
    // the position's own text, if there is one, is applied on top of this.
    if (texts[kOriginX] && texts[kOriginY])
        m_position.SetValue({FromText<int>(*texts[kOriginX]), FromText<int>(*texts[kOriginY])});
    const auto read = [&](FixedBaseKey key, auto& value) {
        if (const std::string* text = texts[key])
            value = FromText<std::remove_cvref_t<decltype(value)>>(*text);
    };
    read(kWidth, m_imageWidth);
    read(kHeight, m_imageHeight);
    // One dimension alone is stored but does not make the size known.
    if (texts[kWidth] && texts[kHeight])
        m_imageSizeKnown = true;
    read(kHasAudio, m_hasAudio);
    BaseParams().Read(*this, texts.subspan(kFixedBaseKeyCount));
    // The table writes the animation lengths straight into their members, past the setters that
    // would limit them. They are fitted here instead, against the clip's duration, which must be
    // set by now.
    ClampEnterExitDurations();
}

ClipData U7TrackClip::SaveScene(U7SceneSaveContext& context) const
{
    ClipData data{.id = GetIDString().toStdString(),
                  .type = static_cast<std::int32_t>(GetType()),
                  .subType = static_cast<std::int32_t>(GetSubType()),
                  .duration = m_rawDuration,
                  .scaledDuration = m_duration.toNormalTime(),
                  .trackPos = m_trackPos.toNormalTime(),
                  .materialStartPos = m_materialStartPos,
                  .refStartPos = m_refStartPos,
                  .refMaterialPos = m_refMaterialPos,
                  .media_path = MediaPathToStore(context).toStdString(),
                  .media_label = GetLabel().toStdString(),
                  .resource_id = GetResourceId(),
                  .customizeAttrs = SaveCustomizeAttrTypes(),
                  .properties = {}};
    // Values at their defaults are left out here, but customizeAttrs above names each attribute
    // that has a type word, so loading can still restore one whose value is missing.
    GetParameters(data.properties, true);
    return data;
}

bool U7TrackClip::FitsADraft() const
{
    // Only the times matter to the check, so the other fields stay at their defaults. The leading
    // :: is needed to reach the free function, which this method's own name hides.
    const ClipData times{.duration = m_rawDuration,
                         .scaledDuration = m_duration.toNormalTime(),
                         .trackPos = m_trackPos.toNormalTime(),
                         .materialStartPos = m_materialStartPos,
                         .refStartPos = m_refStartPos,
                         .refMaterialPos = m_refMaterialPos};
    return ::FitsADraft(times);
}

QString U7TrackClip::MediaPathToStore(U7SceneSaveContext& context) const
{
    const QString path = GetFilepath();
    // In an ordinary save, or for a medium that is no template resource, a resource id is enough
    // to name the medium and the path stays empty. Only clips without an id store one.
    if (!context.templateSave || !mediaPathIsResource()) {
        if (GetResourceId() >= 0)
            return {};
        // A cloud medium is named by its address, never by its cached copy: the cache may lose that copy, and only
        // the address brings it back.
        const QString stored = m_material.IsLocal() ? path : m_material.GetOriginalFilePath();
        return U7DraftResourceMgr::GetInstance().AbsoluteToRelativePath(stored);
    }

    // Slots are pairs of track index and clip index, so the clip is looked up through its track. A
    // clip without a track matches none.
    const auto isThisClip = [this](const std::pair<int, int>& slot) {
        return m_track && slot.first == m_track->GetIndex() && m_track->GetClipByIndex(slot.second) == this;
    };
    // Clips in kept slots store their real path and take no number in the resource map.
    if (std::any_of(context.keptSlots.begin(), context.keptSlots.end(), isThisClip))
        return path;
    // A cloud medium whose address the service did not give (it did not answer, or the wait was cancelled) has no file
    // to pack, and packed empty it would be lost for good. Named by its id alone, as the draft's own clips name theirs,
    // it is asked for again by the next load.
    if (GetResourceId() >= 0 && U7FileUtility::IsLocalPath(path) && !QFileInfo::exists(path))
        return {};
    // Each new path is named by the size of the map before it goes in: the first becomes "0", the
    // second "1". Clips that share a path share its name, and namedCount rises only when a clip
    // other than an audio one brings the path in.
    const auto [entry, isNew] = context.resourceMap.try_emplace(path, QString::number(context.resourceMap.size()));
    if (isNew && GetType() != ResourceType::Audio)
        ++context.namedCount;
    return entry->second;
}

bool U7TrackClip::LoadScene(const ClipData& data, U7SceneLoadContext& context)
{
    // Before the clip is shared, so no reader can meet the id half written.
    if (!data.id.empty()) {
        m_id = QString::fromStdString(data.id);
        // Set after the id and with release order, so a thread that sees the flag through an
        // acquiring load also sees the finished id.
        m_idMade.store(true, std::memory_order_release);
    }
    m_rawDuration = data.duration;
    // A scaled duration of 0 counts as not given, and the raw duration takes its place.
    m_duration = data.scaledDuration != 0 ? U7Time(data.scaledDuration, true) : U7Time(data.duration);
    SetTrackPos(U7Time(data.trackPos, true));
    m_materialStartPos = U7Time(data.materialStartPos, true).toNormalTime();
    if (context.fileVersion < kFirstVersionWithReferencePair)
        SetTrackRefPos(0, data.materialStartPos);
    else
        SetTrackRefPos(data.refStartPos, data.refMaterialPos);
    LimitTimes(m_rawDuration, m_refMaterialPos);

    // Has to come before SetParameters(), which fills values only into attributes that exist. The
    // durations and the material start above are needed by it as well.
    LoadCustomizeAttrTypes(data.customizeAttrs);
    SetParameters(data.properties);

    // Old drafts place the picture by its top left corner, with y downwards.
    if (const auto corner = FindPoint(data.properties, "image_left", "image_top")) {
        const U7PreviewSetting& canvas = context.previewSetting;
        SizeImageIfPending();
        // Moves the corner into offsets from the centred position, with y upwards. On a canvas of
        // 1920x1080 a picture of 960x540 is centred at (480, 270), so a corner at (500, 300) gives
        // (20, -30). It runs after SetParameters(), so the corner overrides an origin read there.
        const QPointF centred(canvas.width / 2 - m_imageWidth / 2, canvas.height / 2 - m_imageHeight / 2);
        m_position.SetValue({TruncateTo<int>(corner->x() - centred.x()), TruncateTo<int>(centred.y() - corner->y())});
    }
    return true;
}

// One function serves the writer and the reader, so the order of the fields cannot drift apart.
// The track position is passed separately because the reader puts it into a local and stores it
// through SetTrackPos(). Only the position's static value goes here; its keyframes follow with the
// other properties.
void U7TrackClip::StreamHead(auto& self, auto& io, auto& trackPos)
{
    io(self.m_hasImage, self.m_hasPreview, self.m_hasAudio, self.m_rawDuration, self.m_duration, self.m_maxDuration,
       self.m_minMaterialStartPos, trackPos, self.m_materialStartPos, self.m_refStartPos, self.m_refMaterialPos,
       self.m_position.StaticValue(), self.m_imageWidth, self.m_imageHeight);
    TurnAndScaleParams().Stream(self, io);
}

void U7TrackClip::serialize(QDataStream& stream) const
{
    StreamWriter out(stream);
    SizeImageIfPending();
    // The record holds the track's index, or -1 without a track. The reader keeps it in
    // m_serializedTrackIndex and does not attach the clip to a track.
    out(m_track ? m_track->GetIndex() : -1);
    StreamHead(*this, out, m_trackPos);
    // The count goes ahead of the attributes to tell the reader how many follow.
    out.Count(m_customizeAttrs.size());
    for (const CustomizeAttr& attr : m_customizeAttrs)
        out(attr.name, attr.type, attr.flag, attr.value);
    // The qualified name picks this class's own list of properties even if a derived class has
    // another. deserialize() does the same, so both walk the same properties in the same order.
    U7TrackClip::ForEachAnimProperty([&](const U7AnimPropertyInterface* property) { property->Serialize(stream); });
    EnterExitParams().Stream(*this, out);
}

void U7TrackClip::deserialize(QDataStream& stream)
{
    StreamReader in(stream);
    U7Time trackPos = m_trackPos;
    in(m_serializedTrackIndex);
    StreamHead(*this, in, trackPos);
    LimitTimes(m_rawDuration, m_maxDuration, m_minMaterialStartPos, m_materialStartPos, m_refMaterialPos);
    SetTrackPos(trackPos);

    m_customizeAttrs.clear();
    for (int left = in.Count(kMinAttrBytes); left > 0; --left) {
        // An attribute that could not be read in full is not added.
        if (CustomizeAttr attr; in(attr.name, attr.type, attr.flag, attr.value))
            m_customizeAttrs.push_back(attr);
    }
    U7TrackClip::ForEachAnimProperty([&](U7AnimPropertyInterface* property) { property->Deserialize(stream); });
    EnterExitParams().Stream(*this, in);
    // The ids arrive as they were streamed, so bare names such as "fade" get their direction here;
    // ids that already have it stay as they are. The lengths are fitted last, once the clip's
    // duration and both ids are in place.
    m_enterAnimId = NormalizeEnterAnimId(m_enterAnimId.toStdString());
    m_exitAnimId = NormalizeExitAnimId(m_exitAnimId.toStdString());
    ClampEnterExitDurations();
}

bool U7TrackClip::Duplicate(QDataStream& in, const U7PreviewSetting& setting)
{
    // A clip whose media are lost can still be copied.
    Initialize(setting);
    // Comes after Initialize(), so the record's values replace what that has set. Success is
    // judged by the stream's state alone.
    deserialize(in);
    return in.status() == QDataStream::Ok;
}

bool U7TrackClip::Duplicate(U7TrackClip* target, const U7PreviewSetting& setting)
{
    // The copy goes through the binary record, so whatever serialize() does not write is not
    // carried over to the target.
    QByteArray record;
    RecordStream out(&record);
    serialize(out);
    // A failed write ends here, before the target is touched.
    if (out.status() != QDataStream::Ok)
        return false;
    RecordStream in(record);
    return target->Duplicate(in, setting);
}
