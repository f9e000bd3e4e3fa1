/*
 * Ties one sound file to a stretch of the timeline: a timeline time becomes a position in the
 * file, by way of the reference position and the speed. Sound leaves either through PlayAudio,
 * which drives the clip's own context, or through SoundAt, which only describes the step and
 * leaves the context alone. The speed is held both here and in the context, so it is changed
 * through StorePlaySpeed, which sets the two together. A file that does not open leaves the clip
 * in place, marked lost.
 */
#include "Audio/U7AudioClip.h"

#include "Audio/AudioParams.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

U7AudioClip::U7AudioClip(const U7Material* material)
    : U7TrackClip(material), m_materialLost(MediaLinkManager::GetInstance().HasLostMaterial(GetFilepath()))
{
    m_hasAudio = true;
    BindAnimProperties({&m_volume});
    for (U7AnimPropertyInterface* property : m_animProperties)
        property->SetKeyTimeScalable(true);
}

bool U7AudioClip::OpenMaterial()
{
    if (!m_context.Initialize(TryGetLocalFilePath(false)))
        return false;
    m_maxDuration = m_context.GetDuration();
    return true;
}

// Succeeds even when the file does not open: the clip is then lost, with a length of 0, rather
// than refused.
bool U7AudioClip::Initialize(const U7PreviewSetting& /*setting*/)
{
    m_minMaterialStartPos = 0;
    m_materialLost = !OpenMaterial();
    if (m_materialLost)
        m_maxDuration = 0;
    SetRawDuration(m_maxDuration);
    return true;
}

bool U7AudioClip::RelinkMaterial(const U7Material& material, const U7PreviewSetting& /*setting*/)
{
    // Closed here because a lost path skips OpenMaterial, and the context would otherwise keep the
    // old file open and go on playing it.
    m_context.Unitialize();
    m_material = material;
    ResetAudioWaveformCache();
    m_materialLost = IsMaterialPathLost(GetFilepath()) || !OpenMaterial();
    // A clip that starts at 2000 and lasts 5000 needs 7000 ms of media. A new file of 6000 ms cuts
    // it to 4000; had it started at 7000, it would restart at 0 and keep its 5000.
    if (m_materialLost || m_materialStartPos + m_rawDuration <= m_maxDuration)
        return true;

    // The new file is shorter: keep as much of the clip as it allows.
    if (m_materialStartPos >= m_maxDuration)
        m_materialStartPos = 0;
    SetRawDuration(std::min(m_rawDuration, m_maxDuration - m_materialStartPos));
    TimeScaleFactorChanged();
    return true;
}

bool U7AudioClip::MediaReadFailed() const
{
    return m_materialLost ? IsUnopenedFileThere(GetFilepath()) : m_context.ReadFailed();
}

// Gives -1 outside the clip, while the end itself still counts as inside, which FadeRange relies
// on. With a reference position of 1000 ms, a reference start of frame 0 and speed 1.5, a time
// 2000 ms into the clip gives 1000 + 3000 = 4000.
std::int64_t U7AudioClip::ConvertToClipTime(const U7Time& time) const
{
    if (time < m_trackPos || time > GetEndPos())
        return -1;
    const U7Time sinceReference = time - m_trackPos + U7Time::FromFrame(m_refStartPos);
    return m_refMaterialPos +
           static_cast<std::int64_t>(static_cast<double>(sinceReference.toNormalTime()) * m_playSpeed);
}

std::int64_t U7AudioClip::MaterialTimeAt(const U7Time& time) const
{
    // The -1 for a time outside the clip becomes the clip's first media position here, so the
    // context is not handed a negative one because of it.
    return std::max(ConvertToClipTime(time), m_materialStartPos);
}

std::pair<std::int64_t, std::int64_t> U7AudioClip::FadeRange() const
{
    std::int64_t start = ConvertToClipTime(m_trackPos);
    std::int64_t end = ConvertToClipTime(GetEndPos());
    // When the two ends do not convert to a usable range, it is rebuilt from the start position
    // and the length: start 1000, duration 4000 ms and speed 2 give 1000 to 9000.
    if (start < 0 || end <= start) {
        start = m_materialStartPos;
        end = start + static_cast<std::int64_t>(static_cast<double>(m_duration.toNormalTime()) * m_playSpeed);
    }
    return {start, end};
}

void U7AudioClip::UpdateFadeRange()
{
    const auto [start, end] = FadeRange();
    m_context.SetFadeMediaRange(start, end, m_playSpeed);
}

void U7AudioClip::SetPlayPos(const U7Time& time)
{
    m_context.SetPlayPos(MaterialTimeAt(time), time.toNormalTime());
}

void U7AudioClip::Play(std::int64_t timeMs, PlayContent content)
{
    if (content != PlayContent::Video)
        PlayAudio(timeMs);
}

// Fade range and volume must be set before the context plays, as it applies the gain to the block
// while producing it. The volume is read anew for each step, so keyframes take effect step by
// step.
void U7AudioClip::PlayAudio(std::int64_t timeMs)
{
    const U7Time time(timeMs, true);
    UpdateFadeRange();
    m_context.SetVolume(GetVolume(GetOffsetFrame(time)));
    m_context.Play(MaterialTimeAt(time), timeMs);
}

std::optional<SoundingClip> U7AudioClip::SoundAt(std::int64_t timelineMs) const
{
    if (!m_context.Initialized())
        return std::nullopt;
    const U7Time time(timelineMs, true);
    const auto [fadeStart, fadeEnd] = FadeRange();
    // The file was described afresh at the draft's open: one replaced by a shorter file while the draft was closed is
    // told by the length that the draft recorded. Nothing is measured here, under the scene's lock.
    const std::int64_t recorded = !m_measuredFile.isEmpty() && GetFilepath() == m_measuredFile ? m_measuredMs : 0;
    // The longer of the two lengths is passed on: if the draft recorded 10000 ms and the file now
    // states 6000, describedMs is 10000, and the player can tell that the file was replaced.
    return SoundingClip{.clipId = GetIDString(),
                        .path = m_context.GetFilePath(),
                        .mediaMs = MaterialTimeAt(time),
                        .timelineMs = timelineMs,
                        .speed = m_playSpeed,
                        .volume = GetVolume(GetOffsetFrame(time)),
                        .volumeScale = m_context.GetVolumeScale(),
                        .fadeIn = GetFadeIn(),
                        .fadeOut = GetFadeOut(),
                        .fadeStartMs = fadeStart,
                        .fadeEndMs = fadeEnd,
                        .fadeSpeed = m_playSpeed,
                        .describedMs = std::max(m_context.GetDuration(), recorded)};
}

std::vector<float> U7AudioClip::GetAudioData(int msPerValue)
{
    return DoGetAudioData(m_material, msPerValue, U7AudioFrequencyBand::Full);
}

void U7AudioClip::SetPlaySpeed(float speed)
{
    if (StorePlaySpeed(speed))
        TimeScaleFactorChanged();
}

// Zero, negative, infinite and NaN speeds all become 1, so later arithmetic can rely on a positive
// finite factor. The context clamps its own copy to between 0.02 and 100, while m_playSpeed keeps
// the value given.
bool U7AudioClip::StorePlaySpeed(float speed)
{
    const float previous = std::exchange(m_playSpeed, std::isfinite(speed) && speed > 0 ? speed : 1);
    m_context.SetPlaySpeed(m_playSpeed);
    return m_playSpeed != previous;
}

float U7AudioClip::GetVolume(int frameOffset) const
{
    return m_volume.GetValueAtTime(frameOffset);
}

std::int64_t U7AudioClip::MarkPositionAt(const U7Time& time) const
{
    return time < m_trackPos || time > GetEndPos() ? -1 : ScaleTimeToClip(time.toNormalTime());
}

std::set<U7Time> U7AudioClip::GetMarks() const
{
    // Marks that scale to the same time merge into one entry of the set.
    std::set<U7Time> times;
    for (const std::int64_t mark : CaptureMarkState().marks)
        times.insert(ApplyTimeScale(mark));
    return times;
}

// Marks are kept as media positions, so the clip's start in the media comes off first: with a
// start of 2000, a mark at 5000 lies 3000 media milliseconds into the clip, which are then scaled
// and added to the track position.
U7Time U7AudioClip::LocalMarkToTimelineTime(std::int64_t position) const
{
    return m_trackPos + ApplyTimeScale(position - m_materialStartPos);
}

// Reading and writing share this table, so a changed key or default affects both. The speed is
// read through SetPlaySpeed and therefore re-times the clip if it differs from the speed already
// held.
const ParamTable<U7AudioClip>& U7AudioClip::Params()
{
    static const ParamTable<U7AudioClip> table = {
        Param(kPlaySpeedKey, &U7AudioClip::GetPlaySpeed, &U7AudioClip::SetPlaySpeed, 1.0f).ResetWhenMissing(),
        Param("volume", &U7AudioClip::m_volume, 1.0f),
        Param(AudioParam::kFadeIn.key, &U7AudioClip::GetFadeIn, &U7AudioClip::SetFadeIn, 0.0f),
        Param(AudioParam::kFadeOut.key, &U7AudioClip::GetFadeOut, &U7AudioClip::SetFadeOut, 0.0f),
        Param("src_from_video", &U7AudioClip::m_srcFromVideo, false),
    };
    return table;
}

// A const call that may still measure the file and write the mutable cache. The length counts only
// for the path it was taken from, so a lost clip relinked to another path reports 0 instead of the
// old file's length. A result of 0 is not kept as an answer: the next call measures again.
int U7AudioClip::MeasuredLengthMs() const
{
    // The clip may be relinked to another file, which has its own length.
    const QString file = GetFilepath();
    if ((m_measuredMs <= 0 || file != m_measuredFile) && !m_materialLost) {
        if (const QString local = MediaMeasure::FileOf(file); QFileInfo(local).isFile()) {
            m_measuredMs = MediaMeasure::Of(local, GetType()).durationMs;
            m_measuredFile = file;
        }
    }
    return file == m_measuredFile ? m_measuredMs : 0;
}

void U7AudioClip::TakeMeasureOf(const U7AudioClip& original)
{
    m_measuredMs = original.m_measuredMs;
    m_measuredFile = original.m_measuredFile;
}

void U7AudioClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    U7MarkableClip::GetParameters(params, omitDefaults);
    Params().Write(*this, params, omitDefaults);
    // A draft's media list does not know every clip's file, so each clip keeps the length of its own.
    U7DraftParam::PutInt(params, omitDefaults, MediaMeasure::kDurationKey, MeasuredLengthMs(), 0);
}

void U7AudioClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    U7MarkableClip::SetParameters(params);
    Params().Read(*this, params);
    // A record written before clips kept this leaves the length unknown, and a replacement of any length is taken.
    if (const int length = U7DraftParam::GetOr(params, MediaMeasure::kDurationKey, 0); length > 0) {
        // Length and path are stored as a pair; without the path, the recorded length would be
        // ignored and the file measured again.
        m_measuredMs = length;
        m_measuredFile = GetFilepath();
    }
}

// With a scaled duration and speed 2 in the record, 2 is stored first, so setting 2 again from the
// parameters finds no change and leaves the length alone. A lost clip that starts at 3000 and
// lasts 5000 gets a maximum of 8000.
bool U7AudioClip::LoadScene(const ClipData& data, U7SceneLoadContext& context)
{
    // The record's length and keys are those at its speed. Taken beforehand, that speed re-times nothing.
    if (data.scaledDuration != 0)
        StorePlaySpeed(U7DraftParam::GetOr(data.properties, kPlaySpeedKey, 1.0f));
    const bool loaded = U7TrackClip::LoadScene(data, context);
    // A lost file was at least this long; any less, and the next trim or cut would empty the clip.
    if (m_materialLost)
        m_maxDuration = m_materialStartPos + m_rawDuration;
    return loaded;
}

// The stream carries no keys, so deserialize must read the same values in the same order: track
// clip, own values, then marks. Of the volume, only the static value is written at this point.
void U7AudioClip::serialize(QDataStream& out) const
{
    U7TrackClip::serialize(out);
    StreamWriter{out}(m_playSpeed, m_volume.StaticValue(), GetFadeIn(), GetFadeOut(), m_srcFromVideo);
    U7MarkableClip::serialize(out);
}

void U7AudioClip::deserialize(QDataStream& in)
{
    U7TrackClip::deserialize(in);
    StreamReader read(in);
    // The record's times and keys are those at its speed already.
    StorePlaySpeed(read.Next(m_playSpeed));
    read(m_volume.StaticValue());
    SetFadeIn(read.Next(GetFadeIn()));
    SetFadeOut(read.Next(GetFadeOut()));
    read(m_srcFromVideo);
    U7MarkableClip::deserialize(in);
}
