// U7TrackClip: identity, the time model and the keyframed properties as a group.

#include "clipmodel/U7TrackClip.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/Saturate.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <mutex>

// Keeps two measures of a clip in step: its place on the timeline (m_trackPos, m_duration) and the
// stretch of material it plays (m_materialStartPos, m_rawDuration, in milliseconds). SetDuration
// and ChangeTrackPos convert through the time scale, stop at the material's bounds and update both
// sides. Left-edge moves count from the reference pair, so whoever changes the material start or
// the speed must renew it with SetTrackRefPos. Keys are frame offsets from the clip's start,
// reached through the table that BindAnimProperties fills.
U7TrackClip::U7TrackClip(const U7Material* material)
    : m_material(material ? *material : U7Material(ResourceType::None, {}, {}))
{
    BindAnimProperties({&m_position, &m_rotation, &m_scaleX, &m_scaleY});
    CreateDefaultCustomizeAttr();
}

U7TrackClip::~U7TrackClip() = default;

QString U7TrackClip::GetIDString() const
{
    // The acquire pairs with the release below: a thread that sees the flag set also sees the
    // finished m_id and may read it without the lock.
    if (!m_idMade.load(std::memory_order_acquire)) {
        // Rare: once a clip. One lock for all clips keeps the clip small.
        static std::mutex making;
        const std::lock_guard lock(making);
        // Another thread may have made the id while this one waited for the lock.
        if (!m_idMade.load(std::memory_order_relaxed)) {
            m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_idMade.store(true, std::memory_order_release);
        }
    }
    return m_id;
}

bool U7TrackClip::RelinkMaterial(const U7Material& material, const U7PreviewSetting& /*setting*/)
{
    m_material = material;
    return true;
}

void U7TrackClip::SetUserLabelColor(int index)
{
    m_userLabelColor = index >= 0 && index <= kMaxUserLabelColor ? index : 0;
}

bool U7TrackClip::IsMaterialPathLost(const QString& path)
{
    return path.isEmpty() || MediaLinkManager::GetInstance().HasLostMaterial(path) || !QFileInfo::exists(path);
}

bool U7TrackClip::IsUnopenedFileThere(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString U7TrackClip::TryGetLocalFilePath(bool wait) const
{
    return CloudMediaManager::GetInstance().TryGetLocalFilePath(&m_material, wait);
}

// With 10000 ms of material, a start at 4000 and factor 2, asking for 4 s wants 8000 ms but only
// 6000 are left, so the clip gets 3 s. Asking again changes nothing and returns false, without
// notifying.
bool U7TrackClip::SetDuration(const U7Time& duration, bool notify)
{
    const std::int64_t wanted = ReverseTimeScale(duration.toNormalTime());
    const std::int64_t available = m_maxDuration - m_materialStartPos;
    if (wanted <= available) {
        m_duration = duration;
        m_rawDuration = wanted;
    } else if (m_rawDuration != available) {
        SetRawDuration(available);
    } else {
        return false;
    }
    if (notify)
        AfterDurationChanged();
    return true;
}

void U7TrackClip::SetRawDuration(std::int64_t ms)
{
    m_rawDuration = ms;
    m_duration = ApplyTimeScale(ms);
}

bool U7TrackClip::ChangeTrackPos(const U7Time& start, bool notify)
{
    const U7Time oldStart = m_trackPos;
    const int frames = GetOffsetFrame(start);
    // A start exactly at the end passes and leaves a clip of no length.
    if (frames > 0 && (m_duration <= U7Time() || start > GetEndPos()))
        return false;
    if (frames < 0 && MaterialStartAfterShift(frames) < m_minMaterialStartPos) {
        if (m_materialStartPos == m_minMaterialStartPos)
            return false;
        GrowToMaterialStart();
    } else if (frames != 0) {
        ShiftLeftEdgeInMaterial(frames);
        SetTrackPos(start);
    }

    // Uses the distance really moved, since GrowToMaterialStart may stop short of the requested
    // start.
    if (const int moved = (m_trackPos - oldStart).getFrameNo(); moved != 0)
        ForEachAnimProperty([&](U7AnimPropertyInterface* property) { property->OffsetStartPos(moved); });
    if (notify)
        AfterTrackPosChanged();
    return true;
}

void U7TrackClip::MoveMaterialStartPos(const U7Time& shift)
{
    ShiftLeftEdgeInMaterial(shift.getFrameNo());
    // The keys have not been offset here, so the cut lies at the shift itself; after
    // ChangeTrackPos they have, and AfterTrackPosChanged cuts at 0.
    CutAnimKeyAfter(shift.getFrameNo());
}

// Converts the whole distance from the reference at once. At factor 1.5, two steps of 33 ms
// converted apart give 49 + 49 = 98 ms, together 99.
std::int64_t U7TrackClip::MaterialStartAfterShift(int frames) const
{
    return m_refMaterialPos + ReverseTimeScale(U7Time::FromFrame(std::int64_t{m_refStartPos} + frames).toNormalTime());
}

void U7TrackClip::ShiftLeftEdgeInMaterial(int frames)
{
    const std::int64_t materialStart = MaterialStartAfterShift(frames);
    m_refStartPos = static_cast<int>(std::int64_t{m_refStartPos} + frames);
    // Needs the old material start, so it must run before the next line; the material's end then
    // stays where it was.
    m_rawDuration -= materialStart - m_materialStartPos;
    m_materialStartPos = materialStart;
    m_duration -= U7Time::FromFrame(frames);
}

// Takes in all the material before the current start: with 500 ms of it at factor 2, the clip
// starts 250 ms earlier and the right edge stays. The start may be zeroed only after the lines
// that read it.
void U7TrackClip::GrowToMaterialStart()
{
    const U7Time growth = ApplyTimeScale(m_materialStartPos);
    m_trackPos -= growth;
    m_duration += growth;
    m_rawDuration = std::min(m_rawDuration + m_materialStartPos, m_maxDuration);
    m_materialStartPos = 0;
    SetTrackRefPos(0, 0);
}

void U7TrackClip::SetTrackRefPos(int offsetFrames, std::int64_t materialMs)
{
    m_refStartPos = offsetFrames;
    m_refMaterialPos = materialMs;
}

U7Time U7TrackClip::MinTimelineDuration() const
{
    constexpr int kFramesPerAnimation = 3;
    // Two animations need 6 frames, one needs 3, and a clip without them 1.
    return U7Time::FromFrame(std::max(kFramesPerAnimation * (int{HasEnterAnim()} + int{HasExitAnim()}), 1));
}

void U7TrackClip::AfterDurationChanged()
{
    ForEachAnimProperty(
        [last = GetLastKeyFrameOffset()](U7AnimPropertyInterface* property) { property->CutBeforeOffset(last); });
    ClampEnterExitDurations();
}

void U7TrackClip::AfterTrackPosChanged()
{
    CutAnimKeyAfter(0);
}

void U7TrackClip::TimeScaleFactorChanged()
{
    m_duration = ApplyTimeScale(m_rawDuration);
    // The old pair counts frames at the old speed. With 40 ms frames, 10 frames from material 0
    // mean 400 ms at factor 1 but would mean 800 at factor 2, moving the material start.
    SetTrackRefPos(0, m_materialStartPos);
    ForEachAnimProperty([this](U7AnimPropertyInterface* property) {
        property->ScaleKeyTime(m_materialStartPos, static_cast<float>(TimeScaleFactor()));
    });
}

U7Time U7TrackClip::ApplyTimeScale(std::int64_t materialMs) const
{
    if (!HasTimeScale())
        return U7Time(materialMs, true);
    return U7Time(TruncateTo<std::int64_t>(static_cast<double>(materialMs) / TimeScaleFactor()), true);
}

std::int64_t U7TrackClip::ReverseTimeScale(std::int64_t timelineMs) const
{
    return HasTimeScale() ? TruncateTo<std::int64_t>(TimeScaleFactor() * static_cast<double>(timelineMs)) : timelineMs;
}

std::int64_t U7TrackClip::ToLocalTime(std::int64_t timelineMs) const
{
    // Only the offset is scaled, as the start is already material time: 300 ms into a clip that
    // starts at 500, at factor 2, gives 1100. Times outside the clip are not refused.
    return m_materialStartPos + ReverseTimeScale(timelineMs - m_trackPos.toNormalTime());
}

U7Time U7TrackClip::ToLocalTime(const U7Time& time) const
{
    // Unlike the millisecond overload, this passes on the -1 of ConvertToClipTime for a time
    // outside the clip.
    return U7Time(ConvertToClipTime(time), true);
}

U7Time U7TrackClip::ClipGlobalToLocalTime(std::int64_t offsetMs) const
{
    return U7Time(m_materialStartPos + ReverseTimeScale(offsetMs));
}

std::int64_t U7TrackClip::ConvertToClipTime(const U7Time& time) const
{
    if (time < m_trackPos || time > GetEndPos())
        return -1;
    // The offset is added unscaled; a time scale counts here only if a kind overrides this.
    return (U7Time(m_materialStartPos) + (time - m_trackPos)).toNormalTime();
}

std::int64_t U7TrackClip::ConvertToClipTime(std::int64_t timelineMs) const
{
    return ConvertToClipTime(U7Time(timelineMs, true));
}

std::int64_t U7TrackClip::ScaleTimeToClip(std::int64_t timelineMs) const
{
    // The qualified call skips a kind's own ReverseTimeScale, though the factor still comes from
    // the kind.
    const std::int64_t played = U7TrackClip::ReverseTimeScale(timelineMs - m_trackPos.toNormalTime());
    return played < 0 || played > m_rawDuration ? -1 : m_materialStartPos + played;
}

std::int64_t U7TrackClip::ToGlobalTime(std::int64_t materialMs) const
{
    return m_trackPos.toNormalTime() + materialMs - m_materialStartPos;
}

void U7TrackClip::BindAnimProperties(std::initializer_list<U7AnimPropertyInterface*> properties)
{
    // Grown once for the whole list: a kind binds a few dozen properties, a few at a time, in every clip it makes.
    std::size_t size = m_animProperties.size();
    for (const U7AnimPropertyInterface* property : properties)
        size = std::max(size, static_cast<std::size_t>(property->GetId()) + 1);
    // Reserving at least double keeps repeated small binds from reallocating each time: at
    // capacity 4, id 4 needs 5 places and gets 8.
    if (size > m_animProperties.capacity())
        m_animProperties.reserve(std::max(size, 2 * m_animProperties.capacity()));
    m_animProperties.resize(size);
    for (U7AnimPropertyInterface* property : properties)
        m_animProperties[static_cast<std::size_t>(property->GetId())] = property;
}

U7AnimPropertyInterface* U7TrackClip::GetAnimProperty(int id)
{
    // A gap within the table returns null; ExtraAnimProperty is asked only for ids outside it.
    return id >= 0 && id < std::ssize(m_animProperties) ? m_animProperties[id] : ExtraAnimProperty(id);
}

void U7TrackClip::ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    for (U7AnimPropertyInterface* property : m_animProperties) {
        if (property)
            visit(property);
    }
}

int U7TrackClip::GetLastKeyFrameOffset() const
{
    // Ten frames give 9, and an empty clip gives 0, so the upper bound in ClampKeyFrameOffset is
    // never below its lower one.
    return std::max(m_duration.getFrameNo(), 1) - 1;
}

int U7TrackClip::ClampKeyFrameOffset(int offset) const
{
    return std::clamp(offset, 0, GetLastKeyFrameOffset());
}

std::vector<U7Time> U7TrackClip::GetKeyTimes() const
{
    // The set sorts the times and merges keys that several properties have on the same frame.
    std::set<U7Time> times;
    ForEachAnimProperty([&](const U7AnimPropertyInterface* property) {
        for (const int offset : property->GetKeyTimes())
            times.insert(m_trackPos + U7Time::FromFrame(offset));
    });
    return {times.begin(), times.end()};
}

void U7TrackClip::ChangeKeyTime(const U7Time& from, const U7Time& to)
{
    ForEachAnimProperty([&, clipTimeMs = ToLocalTime(to).toNormalTime()](U7AnimPropertyInterface* property) {
        property->ChangeKeyTime(GetOffsetFrame(from), GetOffsetFrame(to), clipTimeMs);
    });
}

void U7TrackClip::CutAnimKeyAfter(int offset)
{
    ForEachAnimProperty([offset](U7AnimPropertyInterface* property) { property->CutAfterOffset(offset); });
}
