#pragma once

#include "clipmodel/U7Image.h"
#include "foundation/U7Time.h"
#include "media/VideoFramePlanes.h"
#include "project/U7ExportSetting.h"
#include "render/RenderImageBuffer.h"

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExportStage;
class SoundVoices;
class U7PreviewScene;
class U7TrackClip;
class U7VideoEncode;

/// Exports the open draft to a video file in short steps, so that a window can repaint and offer to cancel between
/// them. The caller steps while the result lies in 0..99 and does not edit the draft meanwhile. However the export
/// ends, the draft is as it was, and there is either the whole film or no new file.
/// The steps are taken on one thread at a time: the GUI thread, or a worker while the GUI thread leaves the draft
/// alone. Like the play thread, they change the scene's clips only under its lock, draw only through the play thread,
/// and tell the play time by the scene's signal, which reaches the GUI thread's listeners queued.
class U7Muxer {
public:
    static constexpr int kFailed = -1;
    static constexpr int kFinished = 100;

    struct OutputFormat {
        QSize size;
        std::int64_t bitrate = 0;
    };

    /// An empty `cover` is none.
    U7Muxer(U7PreviewScene& cutter, const QString& path, const U7ExportSetting& settings, const U7Image& cover = {});
    /// Cancels an export that has not ended.
    ~U7Muxer();
    Q_DISABLE_COPY_MOVE(U7Muxer)

    /// One step over the whole timeline; returns the progress. An empty timeline finishes at once, with no file.
    /// A cancel answers `kFinished`, or 0 before the first step.
    int StepMux(bool cancel);
    /// The same for the stretch from `start` up to `end`, without the cover.
    int StepClipMux(U7Time start, U7Time end, bool cancel);
    /// Asks the step under way to end after the frame that it writes, or the step of sound that it mixes, for a caller
    /// that cancels next. Any thread.
    void RequestStop() { m_stopRequested = true; }

    /// The media file that could not be read as far as the film needs it, when that is what failed the export; empty
    /// for any other failure, such as a film that could not be written.
    const QString& UnreadMedia() const { return m_unreadMedia; }
    /// Whether that file is a cloud medium still on its way, rather than one that could not be read.
    bool UnreadMediaOnItsWay() const { return m_unreadOnItsWay; }
    /// Why the faces of a clip that the film must hide could not be covered, when that is what failed the export, in
    /// words for the user; empty for any other end.
    const QString& UncoveredFaces() const { return m_uncoveredFaces; }
    /// What the film lacks of what its draft asks for, a line for the user each, once a clip: a retouch that cannot be
    /// made, as when its models are missing, leaves the clip's pictures as they are and the export goes on.
    const QStringList& Shortfalls() const { return m_shortfalls; }
    /// Whether the export failed for want of a video output to draw its frames with.
    bool NoOutput() const { return m_noOutput; }

    /// What these settings make of a canvas.
    static OutputFormat GetResolution(const U7ExportSetting& settings, QSize canvas);

    /// For tests, which need a draft changed by another thread at a given moment of a frame: from now on each frame
    /// calls `gathered` once its clips are gathered and their hold has ended, before anything else is done with them.
    /// Set while no export runs; empty, the default, calls nothing.
    static void SetTestGathered(std::function<void()> gathered);

    /// Of the frames written so far, those that the compositor drew; the others went to the encoder as decoded, or
    /// as decoded pictures laid over one another.
    std::int64_t FramesComposed() const { return m_framesComposed; }
    /// Of those, the frames whose lowest video the compositor left out: what it drew went over that video as decoded.
    std::int64_t FramesOverPictures() const { return m_framesOverPictures; }
    /// Of the videos over a frame's lowest one, those laid over it as decoded, scaled in their own samples, one for
    /// each frame, whether anything was drawn over them or not.
    std::int64_t LayersLaid() const { return m_layersLaid; }

private:
    enum class Stage { New, Opened, Video, Audio, Written, Ended };

    /// What a drawn frame goes over: none, or a decoded picture with the pictures laid over it first.
    struct PictureBelow {
        VideoFramePlanes picture;
        std::vector<PlacedFramePlanes> insets;
    };

    int Step(U7Time start, U7Time end, const U7Image& cover, bool cancel);
    bool Advance(U7Time start, U7Time end, const U7Image& cover);
    bool Open(const U7Image& cover);
    bool WriteVideo(U7Time start, U7Time end);
    bool WriteFrame(U7Time time);
    /// A frame that needs no compositor, after the one that the play thread may still hold: a decoded picture, with
    /// the pictures laid over it.
    bool WritePicture(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets = {});
    /// Takes the frame that the play thread drew last, if it holds one.
    bool TakeDrawnFrame();
    /// Asks the play thread for the frame in the buffer, encodes the pending one meanwhile, and takes the answer.
    bool Request();
    bool WritePendingFrame();
    /// Mixes the sound from where it was left up to `until` and hands it to the encoder.
    bool MixAudio(U7Time until);
    void NoteUnread(const U7TrackClip& clip);
    bool WriteAudio(U7Time end);
    int End(int result);

    U7PreviewScene& m_cutter;
    QString m_path;
    U7ExportSetting m_settings;
    U7Image m_cover;

    std::atomic<bool> m_stopRequested = false;
    Stage m_stage = Stage::New;
    QString m_unreadMedia;
    bool m_unreadOnItsWay = false;
    QString m_uncoveredFaces;
    QStringList m_shortfalls;
    /// The clips whose shortfall has been told.
    QSet<QString> m_shortfallClips;
    bool m_noOutput = false;
    int m_progress = 0;
    std::int64_t m_framesWritten = 0;
    std::int64_t m_framesComposed = 0;
    std::int64_t m_framesOverPictures = 0;
    std::int64_t m_layersLaid = 0;
    QSize m_size;
    U7Time m_audioTime;

    /// Shared with the request queued for the play thread, which outlives a wait given up.
    std::shared_ptr<RenderImageBuffer> m_frameBuffer = std::make_shared<RenderImageBuffer>();
    /// The last frame handed over, which is encoded while the next one is drawn; valid until the buffer's next pop.
    std::optional<RenderImageBuffer::Image> m_pendingFrame;
    /// What the pending frame goes over; none when it was drawn whole.
    PictureBelow m_pendingUnderlay;
    /// What lies under each frame requested and not yet taken, oldest first.
    std::deque<PictureBelow> m_underlays;
    /// Whether the play thread holds the frame that it drew at the last request.
    bool m_drawnAside = false;
    /// The clips that the last frame showed: those that the next one hides let go of their still pictures.
    std::vector<U7TrackClip*> m_shownClips;
    std::unique_ptr<ExportStage> m_exportStage;
    /// The sound's voices, which keep their files open from step to step.
    std::unique_ptr<SoundVoices> m_voices;
    std::unique_ptr<U7VideoEncode> m_encoder;
};
