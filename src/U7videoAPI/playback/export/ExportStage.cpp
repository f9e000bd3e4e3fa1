#include "playback/export/ExportStage.h"

#include "editing/U7Cutter.h"
#include "playback/U7PlayThread.h"
#include "session/U7ProjectManager.h"

ExportStage::ExportStage(U7Cutter& cutter, QSize size)
    : m_cutter(cutter), m_wasSuspended(cutter.GetPlayThread()->IsUserPreviewSuspended())
{
    cutter.SuspendUserPreviewAndPlayback();
    cutter.StopPlay();
    cutter.SwitchPlayTo();
    U7ProjectManager::Instance().HoldAutoSave(true);
    m_playTime = cutter.GetCurTime();
    cutter.GetPlayThread()->SetResolutionBlocking(size.width(), size.height());
}

ExportStage::~ExportStage()
{
    const U7PreviewSetting canvas = m_cutter.GetPreviewSettings();
    // This also waits for a frame that is still being drawn.
    if (U7PlayThread* playThread = m_cutter.GetPlayThread())
        playThread->SetResolutionBlocking(canvas.width, canvas.height);
    m_cutter.SetPlayPos(m_playTime);
    m_cutter.NotifyPlayTime(m_playTime);
    U7ProjectManager::Instance().HoldAutoSave(false);
    if (!m_wasSuspended)
        m_cutter.ResumeUserPreviewAndPlayback();
}
