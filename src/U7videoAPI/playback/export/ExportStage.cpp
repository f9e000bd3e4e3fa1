#include "playback/export/ExportStage.h"

#include "editing/U7Cutter.h"
#include "playback/U7PlayThread.h"

ExportStage::ExportStage(U7Cutter& cutter, QSize size)
    : m_cutter(cutter),
      m_size(size),
      m_wasSuspended(cutter.GetPlayThread() && cutter.GetPlayThread()->IsUserPreviewSuspended())
{
    cutter.SuspendUserPreviewAndPlayback();
    // The film's frames position the clips as the pictures of playback do, so none of those may still be drawn.
    m_playbackLeft = cutter.StopPlayAndWait();
    cutter.SwitchPlayTo();
    ++s_live;
    m_playTime = cutter.GetCurTime();
    if (U7PlayThread* playThread = cutter.GetPlayThread())
        playThread->SetResolutionBlocking(size.width(), size.height());
}

bool ExportStage::ReadyToDraw()
{
    if (m_cutter.GetPlayThread())
        return true;
    if (!m_cutter.OutputReady())
        return false;
    m_cutter.SuspendUserPreviewAndPlayback();
    m_cutter.SwitchPlayTo();
    m_cutter.GetPlayThread()->SetResolutionBlocking(m_size.width(), m_size.height());
    return true;
}

ExportStage::~ExportStage()
{
    const U7PreviewSetting canvas = m_cutter.GetPreviewSettings();
    // This also waits for a frame that is still being drawn.
    if (U7PlayThread* playThread = m_cutter.GetPlayThread())
        playThread->SetResolutionBlocking(canvas.width, canvas.height);
    m_cutter.SetPlayPos(m_playTime);
    m_cutter.NotifyPlayTime(m_playTime);
    --s_live;
    if (!m_wasSuspended)
        m_cutter.ResumeUserPreviewAndPlayback();
}
