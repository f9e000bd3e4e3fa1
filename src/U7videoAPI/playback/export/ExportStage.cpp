#include "playback/export/ExportStage.h"

#include "playback/U7PlayThread.h"
#include "playback/U7PreviewScene.h"

ExportStage::ExportStage(U7PreviewScene& scene, QSize size)
    : m_scene(scene),
      m_size(size),
      m_wasSuspended(scene.GetPlayThread() && scene.GetPlayThread()->IsUserPreviewSuspended())
{
    scene.SuspendUserPreviewAndPlayback();
    // The film's frames position the clips as the pictures of playback do, so none of those may still be drawn.
    m_playbackLeft = scene.StopPlayAndWait();
    scene.SwitchPlayTo();
    ++s_live;
    m_playTime = scene.GetCurTime();
    if (U7PlayThread* playThread = scene.GetPlayThread())
        playThread->SetResolutionBlocking(size.width(), size.height());
}

bool ExportStage::ReadyToDraw()
{
    if (m_scene.GetPlayThread())
        return true;
    if (!m_scene.OutputReady())
        return false;
    m_scene.SuspendUserPreviewAndPlayback();
    m_scene.SwitchPlayTo();
    m_scene.GetPlayThread()->SetResolutionBlocking(m_size.width(), m_size.height());
    return true;
}

ExportStage::~ExportStage()
{
    const U7PreviewSetting canvas = m_scene.GetPreviewSettings();
    // This also waits for a frame that is still being drawn.
    if (U7PlayThread* playThread = m_scene.GetPlayThread())
        playThread->SetResolutionBlocking(canvas.width, canvas.height);
    m_scene.SetPlayPos(m_playTime);
    m_scene.NotifyPlayTime(m_playTime);
    --s_live;
    if (!m_wasSuspended)
        m_scene.ResumeUserPreviewAndPlayback();
}
