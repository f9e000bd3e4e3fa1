// The parameter keys, the scene record and the stream record of U7VideoClip.

#include "Audio/AudioParams.h"
#include "clips/U7VideoClip.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clips/DraftPathText.h"
#include "convert/U7VideoProxyContext.h"

namespace {

constexpr const char* kSpeedKey = U7TrackClip::kPlaySpeedKey;
constexpr const char* kCurveTypeKey = "speed_curve_type";
constexpr const char* kCurvePointsKey = "speed_curve_cps";
constexpr const char* kAudioSplitKey = "audio_splitted";

} // namespace

const ParamTable<U7VideoClip>& U7VideoClip::Params()
{
    const auto origin = [](auto member) { return [member](auto& clip) -> auto& { return clip.m_origin.*member; }; };
    static const ParamTable<U7VideoClip> table = {
        Param("volume", &U7VideoClip::m_volume, 1.0f),
        Param(AudioParam::kFadeIn.key, &U7VideoClip::m_fadeIn, 0.0f),
        Param(AudioParam::kFadeOut.key, &U7VideoClip::m_fadeOut, 0.0f),
        Param("reverse_play", &U7VideoClip::m_reversePlay, false),
        Param("origin_play_path", origin(&ReverseOrigin::playPath), "").As(DraftPathText::Write, DraftPathText::Read),
        Param("origin_material_start", origin(&ReverseOrigin::materialStart), 0),
        Param("origin_raw_duration", origin(&ReverseOrigin::rawDuration), 0),
        Param("origin_max_duration", origin(&ReverseOrigin::maxDuration), 0),
        Param("enhance_level", &U7VideoClip::m_enhanceLevel, 0),
        Param("enhance_origin_path", &U7VideoClip::m_enhanceOriginPath, "")
            .As(DraftPathText::Write, DraftPathText::Read),
    };
    return table;
}

void U7VideoClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    VisualClip::GetParameters(params, onlyIfChanged);
    U7MarkableClip::GetParameters(params, onlyIfChanged);
    Params().Write(*this, params, onlyIfChanged);
    m_reversed.GetParameters(params, onlyIfChanged);
    m_enhanced.GetParameters(params, onlyIfChanged);
    U7DraftParam::PutBool(params, onlyIfChanged, kAudioSplitKey, m_audioSplitted, false);
    U7DraftParam::PutFloat(params, onlyIfChanged, kSpeedKey, m_playSpeed, 1.0f);
    if (!onlyIfChanged || m_curve.Type() != SpeedCurveType::None) {
        params[kCurveTypeKey] = U7DraftParam::ToText(m_curve.Type());
        params[kCurvePointsKey] = SpeedCurve::PointsToText(m_curve.Points(m_curve.Type()));
    }
}

void U7VideoClip::SetParameters(const ParamMap& params)
{
    VisualClip::SetParameters(params);
    // The record may tell a length that the clip did not know when it opened its file: a clip taken back by an undo.
    PassRecordedLength();
    U7MarkableClip::SetParameters(params);
    Params().Read(*this, params);
    m_reversed.SetParameters(params);
    m_enhanced.SetParameters(params);
    if (U7DraftParam::GetOr(params, kAudioSplitKey, false))
        SetSoundSplit(true);
    ReadSpeed(params);
    RestoreFaceAnalysis(params);
}

void U7VideoClip::TakeMeasuresOf(const VisualClip& original)
{
    VisualClip::TakeMeasuresOf(original);
    PassRecordedLength();
    // Opened afresh, the piece would find a sound that became shorter meanwhile as long as it is now.
    if (const auto* video = dynamic_cast<const U7VideoClip*>(&original);
        video && m_media.SoundOpen() && video->m_media.SoundOpen() && m_media.SoundPath() == video->m_media.SoundPath())
        m_soundLengthMs = video->m_soundLengthMs;
}

void U7VideoClip::PassRecordedLength()
{
    if (m_media.Open() && GetPlaybackDecodePath() == GetFilepath())
        m_media->SetRecordedLength(KnownLengthOf(GetFilepath()));
}

// A map is the clip's whole state with some keys edited. A new speed therefore replaces the curve that the map still
// names, and a curve takes effect only when it differs from the clip's.
void U7VideoClip::ReadSpeed(const ParamMap& params)
{
    const bool curveChanged = ReadCurvePoints(params);
    const SpeedCurveType type = m_curve.Type();
    SetPlaySpeed(U7DraftParam::GetOr(params, kSpeedKey, 1.0f));
    if (curveChanged) {
        SetCurveData(type, m_curve.Points(type));
        SampleSpeedCurve();
        TimeScaleFactorChanged();
    }
}

/// Selects the map's curve; false when it has none or the clip's own.
bool U7VideoClip::ReadCurvePoints(const ParamMap& params)
{
    SpeedCurveType type{};
    if (!U7DraftParam::Get(params, kCurveTypeKey, type))
        return false;
    const auto points = U7DraftParam::GetOr(params, kCurvePointsKey, std::string());
    if (type == m_curve.Type() &&
        (type == SpeedCurveType::None || points == SpeedCurve::PointsToText(m_curve.Points(type))))
        return false;
    m_curve.Select(type, SpeedCurve::PointsFromText(points));
    return true;
}

ClipData U7VideoClip::SaveScene(U7SceneSaveContext& context) const
{
    if (m_reversePlay)
        m_reversed.KeepInDraft();
    if (m_enhanceLevel > 0)
        m_enhanced.KeepInDraft();
    return U7TrackClip::SaveScene(context);
}

bool U7VideoClip::LoadScene(const ClipData& record, U7SceneLoadContext& context)
{
    // The record's length and keys are those at its speed. Taken beforehand, that speed re-times nothing.
    if (record.scaledDuration != 0) {
        m_playSpeed = UsableSpeed(U7DraftParam::GetOr(record.properties, kSpeedKey, 1.0f));
        ReadCurvePoints(record.properties);
    }
    U7TrackClip::LoadScene(record, context);
    // The file was opened before its record was read: one replaced by a shorter file while the draft was closed is
    // told by the length that the record keeps.
    if (m_media.Open())
        m_media->SetRecordedLength(KnownLengthOf(GetFilepath()));
    RestoreSpeedCurve();
    SyncPlaybackMedia();
    const U7PreviewSetting& canvas = context.previewSetting;
    TakeOwnSizeOverStandIn(canvas);
    if (!m_media.Open())
        m_maxDuration = m_materialStartPos + m_rawDuration;
    // A lost file that the record measured keeps its shape, though the record placed none.
    if (const MediaMeasure media = MeasuredMedia(); !m_imageSizeKnown && media.width > 0 && media.height > 0) {
        const ImageParam measured = GetDefaultImageParam(canvas.width, canvas.height, media.width, media.height);
        std::tie(m_imageWidth, m_imageHeight) = std::pair(measured.width, measured.height);
        m_imageSizeKnown = true;
    }
    return true;
}

void U7VideoClip::serialize(QDataStream& stream) const
{
    StreamWriter write(stream);
    VisualClip::serialize(stream);
    write(m_playSpeed, m_scaleSameRatio, m_audioSplitted);
    m_curve.Serialize(stream);
    write(m_reversePlay);
    U7MarkableClip::serialize(stream);
    write(m_reversed.Path(), m_origin.playPath, m_origin.materialStart, m_origin.rawDuration);
    write(m_origin.maxDuration);
    write(m_reversed.StoredName());
    SerializeFaceSettings(stream);
    write(m_enhanceLevel, m_enhanced.Path(), m_enhanced.StoredName(), m_enhanceOriginPath);
    write(m_fadeIn, m_fadeOut);
}

void U7VideoClip::deserialize(QDataStream& stream)
{
    const bool playedCopy = m_reversePlay || m_enhanceLevel > 0;

    StreamReader read(stream);
    VisualClip::deserialize(stream);
    m_playSpeed = UsableSpeed(read.Next(m_playSpeed));
    read(m_scaleSameRatio);
    SetSoundSplit(read.Next(m_audioSplitted));
    m_curve.Deserialize(stream);
    read(m_reversePlay);
    U7MarkableClip::deserialize(stream);
    ReadOptionalGroups(stream);

    m_curveDirty = true;
    RestoreSpeedCurve();
    if (playedCopy)
        ReopenOriginal({});
    SyncPlaybackMedia();
}

bool U7VideoClip::Duplicate(QDataStream& in, const U7PreviewSetting& setting)
{
    if (!U7TrackClip::Duplicate(in, setting))
        return false;
    // The record holds the size shown, not whether the clip knew it: of a file out of reach, only the stand-in's is
    // one that it may never have known, and that one is as good as none.
    if (!m_media.Open())
        m_imageSizeKnown = !PlacedAsStandIn(setting);
    return true;
}

/// An older record ends after any of these groups.
void U7VideoClip::ReadOptionalGroups(QDataStream& stream)
{
    StreamReader read(stream);
    if (read.HasMore()) {
        m_reversed.SetPath(read.Next<QString>());
        read(m_origin.playPath, m_origin.materialStart, m_origin.rawDuration);
    }
    if (read.HasMore())
        read(m_origin.maxDuration);
    if (read.HasMore())
        m_reversed.SetStoredName(read.Next<QString>());
    DeserializeFaceSettings(stream);
    if (read.HasMore()) {
        read(m_enhanceLevel);
        m_enhanced.SetPath(read.Next<QString>());
        m_enhanced.SetStoredName(read.Next<QString>());
        read(m_enhanceOriginPath);
    }
    if (read.HasMore())
        read(m_fadeIn, m_fadeOut);
}
