#pragma once

#include "clipmodel/ArrivedMedia.h"
#include "clips/VisualClip.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class AnimatedImage;
class FrameDecodes;
class U7DecalImageExtractor;

/// A sticker or picture on a video track: one still or animated image file, shown as it is or with its background
/// cut out.
class U7DecalClip : public VisualClip {
public:
    explicit U7DecalClip(const U7Material* material);
    ~U7DecalClip() override;

    /// Always true: a file that does not open makes the material lost.
    bool Initialize(const U7PreviewSetting& setting) override;
    /// For a sticker just made of a material whose picture is on its way: it is `PendingMedia::kLengthUntilItComesMs`
    /// long meanwhile, and takes the picture's own length once it has come. False, with nothing changed, for any other.
    bool TakeOwnLengthWhenItComes();
    /// The own length that the picture which came to such a sticker gave it, where the clip after it on its track left
    /// less room and the sticker ends there; 0 where it was not cut. Told once, to whoever then gives the sticker the
    /// rest of its length.
    std::int64_t TakeOwnLengthCut() { return std::exchange(m_ownLengthCut, 0); }
    std::span<const ParamSpec* const> ParamSpecs() const override;
    /// Keeps the clip's place, length and placement. Always true.
    bool RelinkMaterial(const U7Material& material, const U7PreviewSetting& setting) override;
    void GetDraftMediaResource(std::set<QString>& files) const override;

    /// @name Pictures
    /// @{
    void SetPlayPos(const U7Time& time) override { Preview(time); }
    void Play(std::int64_t ms, PlayContent content) override;
    void Preview(const U7Time& time) override;
    U7Image GetKeyFrame(const U7Time& time) override;
    /// With the faces hidden that its settings choose.
    U7Image GetPlayFrame() override;
    U7Image GetFirstFrame() override { return GetKeyFrame(GetTrackPos()); }
    /// Changes whenever the current picture does, and only then.
    int GetFrameGeneration() const { return m_frameGeneration; }
    /// Whether the current picture has no transparent pixel. Looked at once for each picture.
    bool ShowsOpaquePicture() const;
    /// Whether the still, opened when the sticker was, could not be read from its file when it was to show: the file
    /// has gone or been damaged since, and the sticker shows nothing where its picture was.
    bool MediaReadFailed() const override;
    /// Lets go of the decoded picture of a still file shown as it is, while nothing shows it; it is read again when
    /// next needed. A sticker's still is read on first use, so that a draft of many pictures holds only those seen.
    /// While a frame is gathered, a still to read and an animation's frame to decode are asked of the frame as work
    /// done without the scene's lock; the sticker shows the picture when the frame gathers it again.
    void LetGoOfStill();
    /// For tests, which need a picture that takes long to make: from now on each read of a still from its file and
    /// each decode of an animation's frame lasts at least this much longer. Zero, the default, ends any such wait.
    static void SetTestReadDelay(std::chrono::milliseconds delay);
    /// A picture smaller than the canvas keeps its own size.
    std::pair<int, int> GetImageSize(int canvasWidth, int canvasHeight) override;
    ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) override;

    /// Starts making the thumbnails on first use; `GetPreviewImageDone` collects those made so far.
    std::vector<QImage>& GetPreviewImage(int height) override;
    void GetPreviewImageDone() override;
    /// @}

    /// @name Background cut-out
    /// The switches, the edge and the blur are set through the parameter map.
    /// @{
    /// The three files that a cut-out job makes.
    void SetCutoutImage(const QString& image, const QString& mask, const QString& finalMask);
    /// Makes the picture again from the cut-out's settings and files.
    void CutOutChanged();
    QString GetCutoutImage() const { return m_cutout.image; }
    bool GetBackgroundRemove() const { return m_cutout.enabled; }
    bool GetBgRemoveReversed() const { return m_cutout.inverted; }
    int GetCutoutBlur() const { return m_cutout.blur; }
    int GetCutoutEdget() const { return m_cutout.edge; }
    /// @}

    /// @name Enhanced image
    /// @{
    /// Makes the enhanced file the material. False, still on the present file, when it does not open.
    bool ApplyEnhancedImage(const QString& path, int level, const U7PreviewSetting& setting);
    /// False when the sticker is not enhanced.
    bool ClearEnhancedImage(const U7PreviewSetting& setting);
    /// The file to make an enhanced copy of.
    QString GetEnhanceSourcePath() const;
    int GetEnhanceLevel() const { return m_enhanceLevel; }
    /// @}

    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;

protected:
    AnalysedMedia GetAnalysedMedia() const override;

private:
    struct Frames;
    struct Awaited;

    struct Cutout {
        bool enabled = false;
        QString image;
        QString mask;
        QString finalMask;
        bool inverted = false;
        int blur = 0;
        int edge = 0;

        static const ParamTable<Cutout>& Params();
        bool IsShown() const { return enabled && !image.isEmpty(); }
        bool operator==(const Cutout&) const = default;
    };

    /// Where the clip is being made on `canvas`, one whose file comes later and has no length by then takes its size
    /// and length as it would have taken them at once.
    void ReloadMovieSource(const std::optional<U7PreviewSetting>& canvas = std::nullopt);
    /// The placement that fits the picture into the canvas, and the length of one new on the timeline.
    void TakeSizeAndLength(const U7PreviewSetting& setting);
    /// The file to show, waited for here: where no event loop runs to bring it later, or off the main thread.
    QString WaitForSource() const;
    void ClearMovieSource();
    /// Shows the file at `local`; the clip stays lost when it cannot be read.
    void OpenSource(const QString& local);
    void ShowFrame(int index);
    void SetPicture(const QImage& picture);
    void SetPicture(U7Image picture);
    /// The current picture, with a still read if it is not held. While a frame is gathered the still is asked of it
    /// instead, and the picture stays empty until the frame has read it.
    const U7Image& Picture() const;
    /// The effects on the processor that the picture needs, with the picture and what their result is made from;
    /// none when it needs none. They are asked of the frame being gathered, and found by the compositor.
    struct FrameEffects {
        U7Image picture;
        CpuEffectsSource source;
        CpuFrameEffects::Effects effects;
    };
    std::optional<FrameEffects> FrameEffectsNow() const;
    /// The still that `frame`'s work read for this sticker, taken once it is there; until then the work is asked of
    /// `frame`. False while it is to come.
    bool TakeStillReadFor(FrameDecodes& frame) const;
    /// The same for frame `index` of the frames shown.
    bool TakeFrameDecodedFor(FrameDecodes& frame, int index);
    /// What the work made for the picture asked for, once it is there; otherwise the work is asked of `frame`.
    std::shared_ptr<const U7Image> AwaitPicture(FrameDecodes& frame, const std::shared_ptr<Frames>& frames,
                                                int index) const;
    const std::shared_ptr<Frames>& ShownFrames() const { return m_cutoutAnimation ? m_cutoutAnimation : m_animation; }
    QImage StillCutout() const;
    void SetCutout(const Cutout& cutout);

    /// The local file that is shown.
    QString m_sourcePath;
    QSize m_sourceSize{0, 0};
    /// Null for a still picture. It gives the timing also when the frames come from `m_cutoutAnimation`. Shared with
    /// the work of a frame that decodes from them.
    std::shared_ptr<Frames> m_animation;
    std::shared_ptr<Frames> m_cutoutAnimation;
    /// The picture shown; read through `Picture`. Reading a still on first use changes nothing that is seen.
    mutable U7Image m_picture;
    /// Holds the shared picture of a still file while `m_picture` shows it.
    mutable std::shared_ptr<const U7Image> m_still;
    /// Whether the picture is the still of `m_sourcePath`, not read yet or let go.
    mutable bool m_stillUnread = false;
    /// Whether the last read of the still gave no picture.
    mutable bool m_stillReadFailed = false;
    /// Whether the still looked opaque when its file was opened: told while it is being read.
    bool m_stillLooksOpaque = false;
    /// The picture that a frame's work is making, shared with that work. Dropped when the picture changes otherwise,
    /// so that a result made for what the sticker showed before an edit is never taken.
    mutable std::shared_ptr<Awaited> m_awaited;
    int m_frameIndex = 0;
    mutable int m_frameGeneration = 0;
    mutable int m_opaqueGeneration = -1;
    mutable bool m_opaque = false;
    std::unique_ptr<U7DecalImageExtractor> m_extractor;
    /// While a cloud file is on its way: the clip draws as lost until it has come.
    PendingMedia m_fetch{*this};
    /// Whether its cloud file could not be had, or did not open once it came.
    bool m_fetchFailed = false;
    /// Whether the length is a stand-in until the picture comes (`TakeOwnLengthWhenItComes`).
    bool m_takesOwnLength = false;
    /// See TakeOwnLengthCut.
    std::int64_t m_ownLengthCut = 0;

    Cutout m_cutout;
    int m_enhanceLevel = 0;
    QString m_enhanceOriginPath;
};
