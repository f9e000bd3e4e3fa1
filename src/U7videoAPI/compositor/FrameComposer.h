#pragma once

#include "compositor/ClipTextures.h"
#include "compositor/FrameContext.h"
#include "compositor/text/DrawnPicture.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class SceneBaseContainer;
class U7TemplateClip;

/// Whether a clip known by its address and id when a frame began is still in `scene` after the frame let another
/// thread have the scene's lock: the clip may have gone, and a clip made meanwhile may have its address. Under the
/// scene's lock; `clip` itself is read only once it is found.
bool ClipFoundAgain(SceneBaseContainer& scene, const U7TrackClip* clip, const QString& id);

/// Composes the frames of one scene, and keeps on the GPU what its clips need from one frame to the next.
/// A template's scene has a composer of its own, so drawing it leaves the targets and caches of this one alone.
/// Lives on the thread that draws, and is destroyed before its device and its textures.
class FrameComposer {
public:
    FrameComposer(IU7RenderDevice& device, BuiltinTextures& textures, int targetFlip);

    /// Draws the clips in order into the frame of Targets. What was kept for any other clip is released. False when
    /// the frame gave way to a thread waiting for the scene (`FrameGivesWay`) before its end: what it drew is to be
    /// thrown away, and what is kept for the clips is left as it was. A frame that pauses for such a thread instead
    /// (with a `request.scene`) draws on without the clips that went meanwhile, and so does a template's scene, which
    /// ends at once when its template went.
    bool DrawClips(const FrameRequest& request, const std::vector<U7TrackClip*>& clips);
    /// Also looks in the scenes of templates.
    void ClearClipCache(const QString& clipId);

    U7ContainerRenderResource& Targets() { return m_targets; }

    /// For tests, which need a frame that takes long to compose: from now on each clip drawn takes this much longer,
    /// spent in one piece under the scene's hold before the clip is drawn. Zero, the default, adds nothing.
    static void SetTestDelay(std::chrono::milliseconds perClip);
    /// As `SetTestDelay`, for each video frame uploaded before the clips are drawn.
    static void SetTestUploadDelay(std::chrono::milliseconds perUpload);

private:
    /// Keyed by the clip's id, since its address may pass to another clip.
    struct ClipCache {
        bool used = false;
        ClipTextures textures;
        std::unique_ptr<FrameComposer> subScene;
        std::unique_ptr<DrawnPicture> drawn;
    };

    /// Fills the textures of the video clips before anything of the frame is drawn. A frame that pauses between them
    /// leaves out the clips that went meanwhile (known by `ids`); false when a template that holds the scene went.
    bool UploadVideoFrames(const FrameContext& frame, std::vector<U7TrackClip*>& clips,
                           const std::vector<QString>& ids);
    void DrawClip(const FrameContext& frame, U7TrackClip& clip);
    /// The clip's picture with all that belongs to it; left out when it went while its picture was composed.
    void DrawPicture(const FrameContext& frame, U7TrackClip& clip);
    /// The transition that the clip draws in place of itself, drawn without a pause.
    void DrawInTransition(const FrameContext& frame, U7TrackClip& clip);
    /// Draws the clip only within that rectangle of the frame, top row first.
    void DrawConfined(const FrameContext& frame, U7TrackClip& clip, const QRect& within);
    ClipPicture ResolvePicture(const FrameContext& frame, U7TrackClip& clip);
    ClipPicture ComposeTemplate(const FrameContext& frame, U7TemplateClip& clip, ClipCache& cache);

    IU7RenderDevice& m_device;
    BuiltinTextures& m_textures;
    const int m_targetFlip;
    U7ContainerRenderResource m_targets;
    std::map<QString, ClipCache> m_clipCaches;
};
