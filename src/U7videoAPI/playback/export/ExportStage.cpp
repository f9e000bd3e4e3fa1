#include "playback/export/ExportStage.h"

#include "editing/U7Cutter.h"
#include "playback/U7PlayThread.h"
#include "project/U7ProjectManager.h"

namespace {

U7Vector2AnimProperty& PositionOf(U7TrackClip& clip)
{
    return static_cast<U7Vector2AnimProperty&>(*clip.GetAnimProperty(U7TrackClip::kPositionId));
}

void ScaleKeys(U7AnimPropertyInterface& position, int channel, float factor)
{
    for (const int offset : position.GetKeyTimes())
        position.SetKeyChannelValue(offset, channel, position.GetKeyChannelValue(offset, channel) * factor);
    // Only slopes set by hand do not follow the values by themselves.
    for (const int offset : position.GetKeyTimes()) {
        const AnimCurveKeyMeta meta = position.GetKeyMeta(offset);
        AnimChannelTangent tangent = position.GetKeyTangent(offset, channel);
        tangent.inSlope *= meta.inMode == AnimTangentMode::Free ? factor : 1;
        tangent.outSlope *= meta.outMode == AnimTangentMode::Free ? factor : 1;
        if (tangent != position.GetKeyTangent(offset, channel))
            position.SetKeyTangent(offset, channel, tangent);
    }
}

} // namespace

ExportStage::ExportStage(U7Cutter& cutter, QSize size)
    : m_cutter(cutter), m_wasSuspended(cutter.GetPlayThread()->IsUserPreviewSuspended())
{
    cutter.SuspendUserPreviewAndPlayback();
    cutter.StopPlay();
    cutter.SwitchPlayTo();
    U7ProjectManager::Instance().HoldAutoSave(true);
    m_playTime = cutter.GetCurTime();
    m_canvas = {cutter.GetPreviewSettings().width, cutter.GetPreviewSettings().height};
    if (size != m_canvas) {
        for (U7TrackClip* clip : cutter.GetClips())
            m_placements.push_back({clip->GetIDString(), PositionOf(*clip)});
        cutter.AdaptToResolution(size.width(), size.height());
        // A change of canvas moves only pictures that stand still; a moving one must take the same way in the film.
        const std::scoped_lock lock(cutter.Mutex());
        for (U7TrackClip* clip : cutter.GetClips()) {
            ScaleKeys(PositionOf(*clip), 0, float(size.width()) / float(m_canvas.width()));
            ScaleKeys(PositionOf(*clip), 1, float(size.height()) / float(m_canvas.height()));
        }
    }
    cutter.GetPlayThread()->SetResolutionBlocking(size.width(), size.height());
}

ExportStage::~ExportStage()
{
    if (!m_placements.empty()) {
        m_cutter.AdaptToResolution(m_canvas.width(), m_canvas.height());
        const std::scoped_lock lock(m_cutter.Mutex());
        for (const Placement& placement : m_placements) {
            if (U7TrackClip* clip = m_cutter.FindClip(placement.clipId))
                PositionOf(*clip) = placement.position;
        }
    }
    // This also waits for a frame that is still being drawn.
    if (U7PlayThread* playThread = m_cutter.GetPlayThread())
        playThread->SetResolutionBlocking(m_canvas.width(), m_canvas.height());
    m_cutter.SetPlayPos(m_playTime);
    m_cutter.NotifyPlayTime(m_playTime);
    U7ProjectManager::Instance().HoldAutoSave(false);
    if (!m_wasSuspended)
        m_cutter.ResumeUserPreviewAndPlayback();
}
