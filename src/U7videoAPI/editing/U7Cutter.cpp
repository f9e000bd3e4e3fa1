#include "editing/U7Cutter.h"

#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/CanvasTransformer.h"
#include "editing/SceneEditScope.h"
#include "editing/TextGroupsMuted.h"
#include "editing/TimelineEditor.h"
#include "editing/U7MaterialPreview.h"
#include "playback/U7PlayThread.h"

#include <QDebug>

#include <memory>

namespace {

using RatioType = U7PreviewSetting::RatioType;

/// Drafts up to this version store neither their ratio nor their original canvas.
constexpr int kLastVersionWithoutRatio = 20250517;

U7PreviewSetting CanvasFor(RatioType ratio, const U7PreviewSetting& original)
{
    switch (ratio) {
    case RatioType::Original: break;
    case RatioType::Ratio16x9: return U7PreviewSetting::FromSize(1920, 1080);
    case RatioType::Ratio4x3: return U7PreviewSetting::FromSize(1440, 1080);
    case RatioType::Ratio2x1: return U7PreviewSetting::FromSize(2160, 1080);
    case RatioType::Ratio9x16: return U7PreviewSetting::FromSize(1080, 1920);
    case RatioType::Ratio3x4: return U7PreviewSetting::FromSize(1080, 1440);
    case RatioType::Ratio1x1: return U7PreviewSetting::FromSize(1080, 1080);
    }
    return original;
}

} // namespace

U7Cutter& U7Cutter::Instance()
{
    static U7Cutter instance;
    return instance;
}

U7Cutter::U7Cutter()
    : m_editor(std::make_unique<TimelineEditor>(*this)), m_transformer(std::make_unique<CanvasTransformer>(*this))
{
    // A clip's file that came after the clip is put in place between two frames, and the frame shows it.
    ArrivedMedia::Current().apply = [this](U7TrackClip& clip, const std::function<void()>& change) {
        {
            const std::lock_guard lock(Mutex());
            change();
        }
        m_editor->FinishArrivedMedia(clip);
        if (!GetContainer(&clip)) {
            // A library material that the monitor shows instead of the draft.
            if (auto* shown = dynamic_cast<U7MaterialPreview*>(s_playedScene.load());
                shown && shown->GetContainer(&clip))
                shown->ShowArrivedMedia();
            return;
        }
        onClipPropertyChanged(&clip);
        // A clip that waited at a length of its own takes its file's.
        RefreshLength();
        RefreshScene();
        Preview(GetCurTime());
    };
}

U7Cutter::~U7Cutter()
{
    ArrivedMedia::Current().apply = nullptr;
    UninitializeOutput();
}

bool U7Cutter::LoadScene(SceneDocument document, ClipRecordSource* records, const QString& token,
                         U7SceneLoadContext& context)
{
    // The base takes the document; what is read here after the tracks have loaded is kept first.
    const PreviewSettings original = document.original_preview_settings;
    const auto ratio = static_cast<RatioType>(document.preview_ratio);
    const ExportSetting exportSetting = document.export_setting;
    {
        const TextGroupsMuted muted;
        if (!SceneBaseContainer::LoadScene(std::move(document), records, token, context))
            return false;
    }
    m_canvas = {.original = m_previewSettings, .changeResolutionInFirstVideo = false};
    if (context.fileVersion > kLastVersionWithoutRatio) {
        if (original.width > 0 && original.height > 0)
            m_canvas.original = U7PreviewSetting::FromSize(original.width, original.height);
        m_canvas.ratio = ratio;
    }
    m_exportSetting.LoadScene(exportSetting);

    if (context.timelineLoaded)
        context.timelineLoaded();
    Q_EMIT resolutionChanged();
    Q_EMIT ratioSetted(m_canvas.ratio);
    Q_EMIT mediaLengthChanged(GetTimeLength());
    Q_EMIT sceneLoaded();
    return true;
}

SceneDocument U7Cutter::SaveScene(U7SceneSaveContext& context) const
{
    SceneDocument document = SceneBaseContainer::SaveScene(context);
    document.original_preview_settings.width = m_canvas.original.width;
    document.original_preview_settings.height = m_canvas.original.height;
    document.preview_ratio = static_cast<std::int32_t>(m_canvas.ratio);
    document.export_setting = m_exportSetting.SaveScene();
    return document;
}

void U7Cutter::Reset()
{
    ClearScene();
    m_materials.clear();
    m_canvas = {};
    m_exportSetting = {};
    // The next draft opens at its start, not where this one was left or last exported.
    SetCurTime({});
    AdaptToResolution(m_canvas.original.width, m_canvas.original.height);
    // What shows the canvas must not go on showing the closed draft's size and ratio.
    Q_EMIT resolutionChanged();
    Q_EMIT ratioSetted(m_canvas.ratio);
}

void U7Cutter::ClearScene(std::chrono::milliseconds longest)
{
    // A draft that closes is not played on; a caller that holds the lock meanwhile is kept apart from a frame by it.
    const bool playbackLeft = StopPlayAndWait(longest);
    const std::lock_guard lock(Mutex());
    m_selectedTransitions.clear();
    m_selectionFocusOnTransition = false;
    m_pendingPropertyClip = nullptr;
    // A draft that is opened again has the same clip ids, and must not meet their old textures.
    if (m_output) {
        for (const U7TrackClip* clip : GetClips())
            m_output->ClearClipCache(clip);
    }
    if (playbackLeft)
        Clear();
    else
        DeleteOncePlaybackLeft(TakeTracks());
    SetProjectPath({});
}

void U7Cutter::DeleteOncePlaybackLeft(std::vector<std::unique_ptr<U7Track>> tracks)
{
    // A frame of them is still being drawn, and the window is not to be held until it is done: they go on this thread,
    // as a clear's do, once the play thread has served what it was doing. A quit that comes first ends the thread
    // and deletes them then, before the services that they use end.
    const auto kept = std::make_shared<LeftTracks>(std::move(tracks));
    m_leftForPlayback.push_back(kept);
    qWarning("U7Cutter: the play thread is still drawing the closed draft; its clips go once it is done");
    const bool queued = _playThread && _playThread->AfterRequests([this, left = std::weak_ptr(kept)] {
        QMetaObject::invokeMethod(
            this,
            [this, left] {
                if (const auto tracks = left.lock())
                    DeleteLeftTracks(tracks);
            },
            Qt::QueuedConnection);
    });
    // A play thread that has not started uses none of them.
    if (!queued)
        DeleteLeftTracks(kept);
}

void U7Cutter::DeleteLeftTracks(const std::shared_ptr<LeftTracks>& tracks)
{
    {
        const std::lock_guard lock(Mutex());
        // The frame may have kept textures of them meanwhile, which a draft opened again must not meet.
        if (m_output) {
            for (const auto& track : *tracks) {
                for (const U7TrackClip* clip : track->GetClips())
                    m_output->ClearClipCache(clip);
            }
        }
        tracks->clear();
    }
    std::erase(m_leftForPlayback, tracks);
}

void U7Cutter::SetProjectPath(const QString& path)
{
    m_projectPath = path;
    U7DraftResourceMgr::GetInstance().SetProjectPath(path);
}

void U7Cutter::ChangeResolutionRatio(RatioType ratio)
{
    StopIfPlaying();
    const SceneEditScope edit(*this);
    const U7PreviewSetting canvas = CanvasFor(ratio, m_canvas.original);
    m_canvas.ratio = ratio;
    AdaptToResolution(canvas.width, canvas.height);
    AnnounceCanvas();
}

void U7Cutter::AnnounceCanvas()
{
    Q_EMIT resolutionChanged();
    Q_EMIT ratioSetted(m_canvas.ratio);
    Preview(GetCurTime());
    if (U7TrackClip* selected = GetSelectTrackClip())
        Q_EMIT clipSelected(selected);
}

void U7Cutter::BeginEdit()
{
    Mutex().lock();
    ++m_editDepth;
}

void U7Cutter::EndEdit()
{
    Mutex().unlock();
    if (--m_editDepth > 0)
        return;
    if (const auto time = std::exchange(m_pendingPreview, std::nullopt))
        Preview(*time);
    if (std::exchange(m_refreshPending, false))
        RefreshScene();
}

void U7Cutter::EndPropertyBatchUpdate()
{
    if (m_propertyBatchDepth == 0 || --m_propertyBatchDepth > 0)
        return;
    U7TrackClip* changed = std::exchange(m_pendingPropertyClip, nullptr);
    onClipPropertyChanged(changed ? changed : GetSelectTrackClip());
    Preview(GetCurTime());
    RefreshScene();
}

void U7Cutter::onClipPropertyChanged(U7TrackClip* clip)
{
    if (IsPropertyBatchUpdating())
        m_pendingPropertyClip = clip;
    else if (IsSelected(clip))
        Q_EMIT clipPropertyChanged(clip);
}

void U7Cutter::onTransitonPropertyChanged(U7Transition* transition)
{
    Q_EMIT transitionPropertyChanged(transition, transition == FocusTransition());
}

void U7Cutter::RefreshScene()
{
    if (IsPropertyBatchUpdating())
        return;
    if (m_editDepth > 0)
        m_refreshPending = true;
    else
        Q_EMIT updateScene();
}

void U7Cutter::RefreshLength()
{
    Q_EMIT mediaLengthChanged(CountTimeLength());
}

U7Material* U7Cutter::ImportMaterial(ResourceType type, const QString& path, const QString& label,
                                     ResourceSubType subType, int resourceId)
{
    auto& material = m_materials[path];
    if (!material)
        material = std::make_unique<U7Material>(type, path, label, subType, resourceId);
    return material.get();
}

bool U7Cutter::RemoveMaterial(ResourceType, const QString& path)
{
    return m_materials.erase(path) > 0;
}
