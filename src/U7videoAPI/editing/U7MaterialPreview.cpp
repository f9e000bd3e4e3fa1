#include "editing/U7MaterialPreview.h"

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "convert/U7VideoProxyManager.h"
#include "editing/TextPreset.h"
#include "foundation/SceneLock.h"
#include "playback/U7PlayThread.h"
#include "project/ClipFactory.h"

void U7MaterialPreview::Release::operator()(U7MaterialPreview* preview) const
{
    scene_waits::AfterHolds([preview] { delete preview; });
}

U7MaterialPreview::Owner U7MaterialPreview::Make(U7PreviewScene* editingScene)
{
    return Owner(new U7MaterialPreview(editingScene));
}

U7MaterialPreview::U7MaterialPreview(U7PreviewScene* editingScene)
{
    SetParent(editingScene);
}

U7MaterialPreview::~U7MaterialPreview()
{
    if (!_playThread)
        return;
    // Requests queued before the switch find the editing scene when they run; what runs now must end first, as going on
    // without it is no option. That may be a run of playback or a frame begun before the monitor last switched away
    // from this scene. `Release` has made sure that this thread holds no scene, so it may wait.
    if (s_playedScene == this)
        static_cast<U7PreviewScene*>(GetParentContainer())->SwitchPlayTo();
    while (!StopPlayAndWait()) {
    }
}

bool U7MaterialPreview::PreviewMaterial(const U7Material* material, const U7PreviewSetting& setting)
{
    AdaptToResolution(setting.width, setting.height);
    std::unique_ptr<U7TrackClip> clip = material ? GenerateTrackClip(material) : nullptr;
    if (!clip)
        return false;
    // A material that is only looked at is not worth a proxy.
    U7VideoProxyManager::GetInstance()->EnableTranscode(false);
    clip->Initialize(setting);
    U7VideoProxyManager::GetInstance()->EnableTranscode(true);
    ApplyTextPreset(*clip, *material);
    {
        const std::lock_guard lock(Mutex());
        AppendTrack(std::make_unique<U7Track>(material->GetType()))->InsertClip(std::move(clip), {});
        LinkSubScenes();
    }
    Q_EMIT mediaLengthChanged(CountTimeLength());
    StartPlay(PlayContent::All);
    return true;
}

void U7MaterialPreview::Preview(const U7Time& time)
{
    StopPlay();
    NotifyPlayTime(time);
    if (_playThread)
        _playThread->Preview(time);
}

void U7MaterialPreview::StopPreview()
{
    StopPlay();
    Clear();
    SetCurTime({});
}

void U7MaterialPreview::ShowArrivedMedia()
{
    Q_EMIT mediaLengthChanged(CountTimeLength());
    if (!IsPlaying() || IsPause())
        Preview(GetCurTime());
}

const U7VideoOutputBase* U7MaterialPreview::GetOutput() const
{
    return GetParentContainer() ? GetParentContainer()->GetOutput() : nullptr;
}

U7VideoOutputBase* U7MaterialPreview::GetOutput()
{
    return GetParentContainer() ? GetParentContainer()->GetOutput() : nullptr;
}
