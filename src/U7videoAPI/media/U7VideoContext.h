#pragma once

#include "clipmodel/U7Image.h"
#include "foundation/FileStamp.h"
#include "media/VideoFramePlanes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class U7VideoContextImpl;

/// The description of a video stream.
struct VideoParam {
    bool operator==(const VideoParam&) const = default;

    int width = 0; ///< Upright, that is after rotation.
    int height = 0;
    int timeBaseNum = 0;
    int timeBaseDen = 1;
    std::int64_t durationMs = 0;
    int rotation = 0;    ///< Degrees, as the stream states them: negative is clockwise.
    int outputWidth = 0; ///< The size of `GetPlayFrame`.
    int outputHeight = 0;
    int frameRateNum = 0; ///< 0 when the stream states no rate.
    int frameRateDen = 1;
    /// Whether the stream's pixels have no alpha, so that every picture of it is opaque.
    bool opaque = false;
};

/// Reads the pictures of one video file. Times are milliseconds from the stream's first frame.
///
/// A context is cheap: `Initialize` only looks the file up (each file is probed once), the decoder opens when a
/// picture is first asked for, and it is closed again when it has been idle or others need its place. The context
/// then finds its position again by itself. One thread at a time.
class U7VideoContext {
public:
    U7VideoContext();
    ~U7VideoContext();

    /// Opens a decoder of the file with the description that `Initialize(path)` gives, and decodes its picture at the
    /// time, on the caller's thread. The first context of the file to need a decoder takes that one over, standing on
    /// that picture (`DecoderPool::Offer`): a draft about to open decodes its first pictures while its window is made.
    /// Nothing is offered for a file that does not open, and a file changed before its context needs a decoder has a
    /// decoder of its own.
    static void DecodeAhead(const QString& path, std::int64_t ms);
    /// Closes the decoders opened ahead that no context took over: a closed draft holds none of its files open.
    static void CloseDecodedAhead();

    /// False when the file has no decodable video. A positive `targetSize` scales `GetPlayFrame`: landscape pictures
    /// to that height, others to 16/9 of it in width. Decoding is done in software whatever `forceSoftware` says.
    bool Initialize(const QString& path, int targetSize = 0, bool forceSoftware = false);
    void Unitialize();
    bool Initialized() const;

    /// On by default. When off, `GetFramePlanes` offers nothing.
    void SetFormatConvertByOpenGL(bool enabled);

    QString GetFilePath() const;
    const VideoParam& GetVideoParam() const;
    std::int64_t GetDuration() const;
    /// At least 1; 33 when the rate is unknown.
    std::int64_t GetFrameDurationMs() const;
    int GetKeyFrameNum() const;

    /// Makes the frame that contains the time current, by decoding on or seeking, whichever is cheaper.
    /// Past the end the last frame stays.
    void Play(std::int64_t ms);
    void Preview(std::int64_t ms) { Play(ms); }
    /// Like `Play` at a time clamped into the media, but costs nothing until a picture is asked for.
    void SetPlayPos(std::int64_t ms);
    /// Makes the key frame at or before the time current; `convert` also makes its RGBA image now.
    bool GetKeyFrame(std::int64_t ms, bool convert);
    /// Whether the current frame is that of `Play(ms)`, so that asking for it decodes nothing: the last position given
    /// was that time and was reached, on a decoder still open, or found no decoder to be had.
    bool StandsAt(std::int64_t ms) const;
    /// Whether a frame is at hand, of whatever time, that asking for decodes nothing.
    bool HoldsFrame() const;
    /// Whether the last request lay past the last frame, or nothing can be decoded.
    bool PlayEnd() const;
    /// Whether the last request lay past the frames that could be read of a file that goes on: one cut short or
    /// damaged; or past the end, by more than a frame or two, of a file that has been replaced by a shorter one since
    /// it was described; or whether the file, still there, no longer opened, as one cut before its index does.
    /// Decodes nothing. Where slow work is allowed, the look at the file's version may describe the file afresh.
    bool ReadFailed() const;
    /// The length that the file had when the clip took it, as the clip's draft recorded it before this open; 0, the
    /// default, when unknown. A file found shorter than that, by more than the rounding of a length to its frames, has
    /// been replaced by a shorter one since, as one put in its place while the draft was closed: `ReadFailed` then
    /// holds past its end as it does for a file replaced while open. `Initialize` forgets it.
    void SetRecordedLength(std::int64_t ms) { m_recordedMs = ms; }

    /// What `ReadFailed` learns of the file's version, made apart from the context: describing a changed file opens
    /// it, which may take long (a large file, a slow drive), so that a caller that holds the context under a lock of
    /// its own makes the look without that lock. Any thread.
    struct VersionLook {
        QString path;
        /// The version that the context describes.
        FileStamp described;
        /// The version found, before the file was described again, and whether it was still that version after.
        FileStamp found;
        bool steady = false;
        /// The file as it is now; nothing when it no longer describes.
        std::optional<VideoParam> now;

        /// Looks at the file, describing it where it is another version than the one described.
        void Make();
    };
    /// The look that `ReadFailed` would make now, not yet made: nothing when none is due, the decoder failed already
    /// or slow work is not allowed here. Asking notes that a look was made at this position.
    std::optional<VersionLook> VersionLookDue() const;
    /// `ReadFailed` with the look, if any, made elsewhere since `VersionLookDue` gave it. A look at another file or
    /// version than the context's, or at a file that changed during it, tells nothing, and the next look is due at
    /// once; only after a few looks in a row at a file that changed during each is the latest taken as it stands.
    bool ReadFailed(const std::optional<VersionLook>& look) const;

    /// The current frame for the GPU, unconverted, unscaled and unturned; false when it has to be `GetPlayFrame`.
    VideoFramePlanes GetFramePlanes() const;
    /// The current frame as upright RGBA at the output size, converted on first demand; empty before any position
    /// was given. Later frames overwrite its pixels: copy it to keep it.
    U7Image GetPlayFrame() const;
    /// `GetPlayFrame` as an RGBA8888 image with pixels of its own; null when there is none.
    QImage CopyPlayFrame() const;
    /// Converts the current frame now; false when there is none. The time is that of the preceding `Play`.
    bool EnsureCpuPlayFrame(std::int64_t ms = -1);

    /// When the current frame begins; the duration once `PlayEnd`; -1 without a frame.
    std::int64_t GetPlayFrameTime() const;
    /// When the picture of `GetPlayFrame` begins; -1 without one.
    std::int64_t GetPlayImageTime() const;

    /// The key frame at or before the time, stretched to width x height; nothing past the end.
    std::vector<QImage> GetPreview(std::int64_t ms, int count, int width, int height);

    /// How many contexts of the process have their decoder open.
    static int OpenDecoderCount();

private:
    class Playhead;

    std::shared_ptr<U7VideoContextImpl> Decoder() const;
    bool EndsBefore(const VersionLook& look, std::int64_t ms) const;

    QString m_path;
    VideoParam m_param;
    /// The version of the file that `m_param` describes.
    FileStamp m_stamp;
    /// As `SetRecordedLength` gave it.
    std::int64_t m_recordedMs = 0;
    static constexpr std::int64_t kVersionCheckEveryMs = 500;
    /// The position at which `ReadFailed` last looked at the file's version.
    mutable std::optional<std::int64_t> m_versionCheckedAtMs;
    static constexpr int kUnsteadyLooksAtMost = 3;
    /// The looks in a row, since the last that was taken, at a file that changed while it was looked at.
    mutable int m_unsteadyLooks = 0;
    bool m_gpuConversion = true;
    std::unique_ptr<Playhead> m_playhead;
};
