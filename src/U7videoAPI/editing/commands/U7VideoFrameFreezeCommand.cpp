/*
 * Puts a still picture into a video clip at a chosen time. The clip is split there, the rest moves
 * back by the still's length, and the still fills the opening; what would run into the next clip
 * goes to an inserted track. The picture is written once, and later runs use it again.
 */
#include "editing/commands/U7VideoFrameFreezeCommand.h"

#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7VideoClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7Cutter.h"
#include "foundation/U7TempFileManager.h"
#include "media/U7videoUtility.h"
#include "project/ClipFactory.h"

#include <QFile>
#include <QUuid>

#include <algorithm>

namespace {

constexpr U7Time kStillDuration(3000);

void stripVideoOnlyParams(ParamMap& parameters)
{
    for (const char* key : {U7TrackClip::kPlaySpeedKey, "has_audio", "audio_splitted", "speed_curve_type",
                            "speed_curve_cps", "clip_marks", "reverse_play", "reverse_media_path", "origin_play_path",
                            "origin_material_start", "origin_raw_duration", "origin_max_duration", "reverse_media_name",
                            "enhance_level", "enhance_media_name", "enhance_media_path", "enhance_origin_path"})
        parameters.erase(key);
}

QImage FrameAt(U7VideoClip& video, const U7Time& time)
{
    // Decodes the playback file only when the clip has no key frame to give. The result may still
    // be null, which then makes the save fail.
    QImage frame = video.GetKeyFrame(time).ToQImage();
    if (frame.isNull()) {
        const std::int64_t mediaMs = std::max<std::int64_t>(video.ConvertToClipTime(time), 0);
        U7videoUtility::GetFrameData(video.GetPlaybackDecodePath(), mediaMs, 0, 0, frame);
    }
    return frame;
}

} // namespace

U7VideoFrameFreezeCommand::U7VideoFrameFreezeCommand(U7Cutter* cutter, U7VideoClip* clip, const U7Time& time)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_time(time)
{
}

bool U7VideoFrameFreezeCommand::Apply(TimelineEditor& editor)
{
    auto* video = dynamic_cast<U7VideoClip*>(m_clip.TopLevel());
    if (!video)
        return false;
    // Turns the requested time into a whole frame within the clip's limits; the split, the picture
    // and the still's start all use this one value.
    const U7Time time =
        video->GetTrackPos() + U7Time::FromFrame(video->ClampKeyFrameOffset(video->GetOffsetFrame(m_time)));
    // Made before the first edit, so that a failed picture leaves the timeline as it was.
    std::unique_ptr<U7TrackClip> still = MakeStill(*video, time);
    if (!still)
        return false;

    U7Track* track = video->GetTrack();
    // Looked up before the split, after which the rest of the video may be the clip at that index.
    const U7TrackClip* next = track->GetClipByIndex(track->GetClipIndex(video) + 1);
    // At the clip's very start there is no front piece to keep, so the whole clip moves.
    U7TrackClip* rest = time > video->GetTrackPos() ? editor.DoCutClip(time, video, U7Cutter::kCutSplit) : video;
    if (!rest)
        return false;

    const auto fitsUpTo = [next](const U7Time& end) { return !next || end <= next->GetTrackPos(); };
    const U7Time resumeTime = time + kStillDuration;
    // With the freeze at 5000, a rest of 4000 would run from 8000 to 12000. If the next clip
    // starts at 10000, the rest needs the inserted track, while the still, ending at 8000, stays.
    U7Track* restTrack = fitsUpTo(resumeTime + rest->GetDuration()) ? track : editor.InsertTrackAfter(*rest);
    // The rest moves first, to clear the span that the still takes.
    if (!editor.DoMoveClip(rest, resumeTime, restTrack) ||
        !editor.DoAddClip(fitsUpTo(resumeTime) ? track : restTrack, std::move(still)))
        return false;
    m_cutter.Preview(time);
    return true;
}

std::unique_ptr<U7TrackClip> U7VideoFrameFreezeCommand::MakeStill(U7VideoClip& video, const U7Time& time)
{
    if (!ensureFreezeImageOnDisk(video, time))
        return nullptr;
    std::unique_ptr<U7TrackClip> still = GenerateTrackClip(m_cutter.ImportMaterial(
        ResourceType::Decal, m_stillPath, QObject::tr("定格"), ResourceSubType::Local, U7Material::kNoResourceId));
    if (!still || !still->Initialize(m_cutter.GetPreviewSettings()))
        return nullptr;
    ParamMap look = ParametersOf(video);
    stripVideoOnlyParams(look);
    still->SetParameters(look);
    // Length and position follow the copied parameters, so that the still's own values stand.
    still->SetDuration(kStillDuration, false);
    still->SetTrackPos(time);
    return still;
}

bool U7VideoFrameFreezeCommand::ensureFreezeImageOnDisk(U7VideoClip& video, const U7Time& time)
{
    if (m_stillPath.isEmpty()) {
        const QString file = U7TempFileManager::GetInstance().GetTempDir("u7video_freeze") +
                             QString("/freeze_%1.png").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!FrameAt(video, time).convertToFormat(QImage::Format_RGBA8888).save(file, "PNG"))
            return false;
        // A still that could not be copied into the draft would be gone with the temporary folder.
        const QString copy = U7DraftResourceMgr::GetInstance().ToDraftResource(file);
        QFile::remove(file);
        m_stillPath = copy;
    }
    return QFile::exists(m_stillPath);
}
