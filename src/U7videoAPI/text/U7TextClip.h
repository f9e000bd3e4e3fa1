#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "text/TextAnimTiming.h"
#include "text/TextBlock.h"
#include "text/TextImageExtent.h"
#include "text/TextPath.h"
#include "text/TextStyle.h"

#include <QRect>

#include <atomic>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class StreamReader;
struct DecoratedLetterPluginDesc;

/// Styled text on a text track. The clip lays the text out and works out the image it needs; it has no pixels of its
/// own, as the compositor draws it from the glyphs. Its look is the TextStyle it holds.
///
/// Owned by its track. The GUI thread edits it and the play thread plays it, both under the scene lock. A `frame` is an
/// offset inside the clip, and a `timeMs` a time on the timeline.
class U7TextClip : public U7TrackClip, public U7ImageInterface {
public:
    /// The text animation that plays at a frame.
    struct TextAnimFrame {
        QString id; ///< Empty when none plays.
        float progress = 1;
        bool active = false;
        bool composite = false;
    };

    explicit U7TextClip(const U7Material* material);
    ~U7TextClip() override;

    /// The words and their look. Its setters leave keyframes and layout alone; the clip's own edits below lay out.
    const TextStyle& Style() const { return m_style; }
    TextStyle& Style() { return m_style; }

    /// False when there is no font at all.
    bool Initialize(const U7PreviewSetting& setting) override;
    /// Opens the font but lays out nothing: the record's parameters lay the clip out.
    bool InitializeForRecord(const U7PreviewSetting& setting) override;
    void Unitialize() override;
    /// Text has nothing to seek in.
    void SetPlayPos(const U7Time&) override {}
    /// Brings the font size and the image size to their values at that time, then tells `SetFrameWork`'s function, so
    /// that a frame being gathered may ask for the text's painting as its work.
    void Play(std::int64_t timeMs, PlayContent content) override;
    /// What a text clip played for a frame tells whoever paints texts, and what a clip that goes tells them, so that
    /// what they painted for it goes too: set once, from any thread.
    using FrameWork = void (*)(U7TextClip& clip, std::int64_t timeMs);
    using LetGoOfWork = void (*)(const QString& clipId);
    static void SetFrameWork(FrameWork work, LetGoOfWork letGo);
    void AdaptToResolution(std::pair<int, int> oldSize, int width, int height) override;
    U7Time MinTimelineDuration() const override;
    void OnAnimPropertyChanged() override;

    U7Image GetKeyFrame(const U7Time&) override { return GetPlayFrame(); }
    void Preview(const U7Time& time) override { Play(time.toNormalTime(), PlayContent::All); }
    U7Image GetPlayFrame() override { return {}; }
    U7Image GetFirstFrame() override { return {}; }
    bool IsGlRender() const override { return true; }
    std::pair<int, int> GetImageSize(int, int) override
    {
        EnsureLaidOut();
        return {m_imageWidth, m_imageHeight};
    }
    ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) override;

    // Edits that lay the text out again.

    void SetText(const QString& text);
    /// Ignores a name that the font registry does not list.
    void SetFont(const QString& family);
    void SetFontSize(int size);
    void SetItalic(bool on);
    /// Breaks a text that is too wide for a canvas of that size, and moves it to where subtitles go.
    void SetPosForSubtitle(int canvasWidth, int canvasHeight);

    /// -1 outside any group; see U7TextGroupManager.
    int GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);

    // What the compositor draws from. Pixels have y upward from the lower-left corner of the image.

    /// Grows whenever glyphs, layout or sizes change, to a value that no other layout of the process had.
    std::int64_t GetSyncCount() const { return (EnsureLaidOut(), m_syncCount); }
    /// A hash of all else that changes the picture: with the same key and sync count, a raster can be reused.
    std::int64_t GetTextRasterCacheKey(std::int64_t timeMs) const;
    /// The opacity in percent, with the clip's enter or exit animation applied.
    int GetTransparent(int frame) const;

    const GlyphMap& GetCharacterGlyph() const { return Block().Glyphs(); }
    const std::vector<LineLayout>& GetLineLayout() const { return Block().Lines(); }
    QSize GetTextSize() const { return Block().Size(); }
    int GetTextSizeX() const { return Block().Size().width(); }
    int GetLineHeight() const { return Block().Metrics().lineHeight; }
    /// The font's descender: zero or negative.
    int GetMargin() const { return Block().Metrics().descender; }
    int GetCharacterWidth() const { return Block().Metrics().characterWidth; }
    int GetUnderLinePos() const { return Block().Metrics().underlinePosition; }
    int GetUnderLineThick() const { return Block().Metrics().underlineThickness; }
    /// Where the text block's lower-left corner lies.
    QPoint GetCenterOffset() const { return Extent().centerOffset; }
    /// The rectangle that a gradient spans for those lines; null when they cover nothing.
    QRectF GradientContentRect(const std::vector<LineLayout>& lines, int offsetX, int offsetY) const;
    /// The text's selection frame, with y downward from the image's top-left corner.
    bool TryGetTextSelectImageRect(std::int64_t timeMs, QRect& rect) const;

    QSize GetBackgroundSize() const { return Extent().background; }
    QSize GetFrontgroundSize() const { return Extent().frontground; }
    /// The lower-left corners of the two plates.
    int GetBackgroundOffsetPixelX(OptionalFrame frame = {}) const;
    int GetBackgroundOffsetPixelY(OptionalFrame frame = {}) const;
    int GetFrontgroundOffsetPixelX(OptionalFrame frame = {}) const;
    int GetFrontgroundOffsetPixelY(OptionalFrame frame = {}) const;
    /// RGBA8888; null for a plate without a picture or video.
    QImage GetBackgroundImageAt(std::int64_t timeMs) const { return m_style.m_background.ImageAt(MomentAt(timeMs)); }
    QImage GetFrontgroundImageAt(std::int64_t timeMs) const { return m_style.m_frontground.ImageAt(MomentAt(timeMs)); }
    /// Both replace `plates`, and leave it empty unless the background is drawn that way.
    void CollectPerLineBackgroundPlates(const std::vector<LineLayout>& lines, int offsetX, int offsetY, int frame,
                                        std::vector<TextCharBackgroundPlate>& plates) const;
    void CollectPerCharBackgroundPlates(const std::vector<LineLayout>& lines, int offsetX, int offsetY, int frame,
                                        std::vector<TextCharBackgroundPlate>& plates) const;

    // Text on a path; see TextPath.

    bool IsPathTextEnabled() const { return m_path.enabled; }
    void EnablePathText(bool on);
    bool IsPathTextAnimated() const { return m_path.enabled && m_path.durationMs > 0; }
    bool IsPathLoop() const { return m_path.loop; }
    void EnablePathLoop(bool on);
    int GetPathOffset() const { return m_path.offset; }
    void SetPathOffset(int percent);
    int GetPathDurationMs() const { return m_path.durationMs; }
    void SetPathDurationMs(int ms);
    const std::vector<QPointF>& GetPathProgressCurve() const { return m_path.progressCurve; }
    void SetPathProgressCurve(const std::vector<QPointF>& curve);
    /// A path that has too few points is given the default one by the layout.
    const std::vector<QPointF>& GetPathPoints() const { return (EnsureLaidOut(), m_path.points); }
    void SetPathPoints(const std::vector<QPointF>& points);
    void ResetDefaultPath() { m_path.ResetToDefault(Block().Size()); }
    int GetPathSelectedIndex() const { return m_path.selectedIndex; }
    void SetPathSelectedIndex(int index) { m_path.selectedIndex = m_path.IsPointIndex(index) ? index : -1; }
    /// A path keeps 2 to 20 points. Without `relayout` the image keeps its size, as a drag needs.
    bool InsertPathPoint(int index, const QPointF& point, bool relayout);
    bool MovePathPoint(int index, const QPointF& point, bool relayout);
    bool RemovePathPoint(int index);
    void BeginPathEdit() { m_editingPath = true; }
    void EndPathEdit() { m_editingPath = false; }
    bool IsEditingPath() const { return m_editingPath; }

    /// These map between path coordinates and image pixels with y downward.
    QPoint GetPathImageOffset() const { return Extent().pathOffset; }
    QPointF ImageToPath(const QPointF& point) const;
    QPointF PathToImage(const QPointF& point) const;
    /// Moves a copy of GetLineLayout() onto the path.
    void WarpLineLayoutToPath(std::int64_t timeMs, std::vector<LineLayout>& lines) const;
    /// Changes when the text has moved along the path.
    std::int64_t GetPathAnimCacheKey(std::int64_t timeMs) const;
    bool TryGetPathSelectImageRect(std::int64_t timeMs, QRect& rect) const;

    // Text animations; see TextAnimTiming. The id "none" clears a slot.

    const QString& GetTextEnterAnimId() const { return m_anims.enterId; }
    const QString& GetTextExitAnimId() const { return m_anims.exitId; }
    const QString& GetTextLoopAnimId() const { return m_anims.loopId; }
    void SetTextEnterAnimId(const QString& id) { m_anims.enterId = TextAnimTiming::IdFromName(id); }
    void SetTextExitAnimId(const QString& id) { m_anims.exitId = TextAnimTiming::IdFromName(id); }
    void SetTextLoopAnimId(const QString& id) { m_anims.loopId = TextAnimTiming::IdFromName(id); }
    bool HasTextEnterAnim() const { return !m_anims.enterId.isEmpty(); }
    bool HasTextExitAnim() const { return !m_anims.exitId.isEmpty(); }
    bool HasTextLoopAnim() const { return !m_anims.loopId.isEmpty(); }
    bool HasTextAnim() const { return HasTextEnterAnim() || HasTextExitAnim() || HasTextLoopAnim(); }
    float GetTextEnterAnimDuration() const { return m_anims.enterSec; }
    float GetTextExitAnimDuration() const { return m_anims.exitSec; }
    float GetTextLoopCycle() const { return m_anims.loopCycleSec; }
    void SetTextEnterAnimDuration(float seconds) { m_anims.SetEnterSec(seconds, ClipDurationSec()); }
    void SetTextExitAnimDuration(float seconds) { m_anims.SetExitSec(seconds, ClipDurationSec()); }
    void SetTextLoopCycle(float seconds) { m_anims.SetLoopCycleSec(seconds, ClipDurationSec()); }
    float MaxTextEnterDurationSec() const { return m_anims.MaxEnterSec(ClipDurationSec()); }
    float MaxTextExitDurationSec() const { return m_anims.MaxExitSec(ClipDurationSec()); }
    float MaxTextLoopCycleSec() const { return m_anims.MaxLoopCycleSec(ClipDurationSec()); }
    const TextAnimTiming& GetTextAnims() const { return m_anims; }
    /// Inactive when the slot's plug-in is not installed.
    TextAnimFrame EvalTextAnimFrame(int frame) const;
    U7Time GetTextAnimPreviewTime(TextAnimSlot slot) const;
    /// 0 when no animation plays; else a hash of the animation and its progress.
    std::int64_t GetTextAnimSampleKey(std::int64_t timeMs) const;

    // Style presets.

    /// Reads a preset into `params` and copies its media into the draft. False when the file holds no style.
    static bool LoadStylePresetFile(const QString& path, ParamMap& params);
    bool ApplyStylePresetFile(const QString& path);
    void ApplyStyleParams(const ParamMap& params, bool keepText);
    void ApplyDecoratedLetterPreset(const DecoratedLetterPluginDesc& style);
    /// Adds the keyframes of the text's own properties, under their ids.
    void CaptureTextPropertyAnims(ParamMap& params) const;
    /// The keyframes of the placement; empty for a property that has none.
    void CaptureTransformAnims(std::string& position, std::string& rotation, std::string& scaleX,
                               std::string& scaleY) const;
    /// A thumbnail of the style, approximated on the CPU.
    QImage RenderStylePreview(QSize size) const;

    // Stored forms.

    using U7TrackClip::LoadScene;
    using U7TrackClip::SaveScene;
    void GetParameters(ParamMap& params, bool omitDefaults) const override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    /// The other clips of the group follow, each keeping its text.
    void SetParameters(const ParamMap& params) override;
    /// Applies all keys but the text and the group, to this clip alone.
    void SetFontCommonParams(const ParamMap& params);
    void serialize(QDataStream& out) const override;
    void deserialize(QDataStream& in) override;

protected:
    void AfterDurationChanged() override;
    /// The drawn text, as the selection frame surrounds it.
    QRect FramedPart(std::int64_t timeMs) const override;
    bool mediaPathIsResource() const override { return false; }
    void SizeImageIfPending() const override { EnsureLaidOut(); }

private:
    /// The ids of the keyframed properties that a text clip binds are below this.
    static constexpr std::size_t kAnimPropertyIds = 40;
    /// Every key that SetParameters() reads, found in one walk of the map.
    struct ParamKeys;
    static const ParamKeys& Keys();
    /// What all three readers of a map share, from the texts of Keys() by position.
    void ReadCommonParams(std::span<const std::string* const> texts, const ParamMap& params);

    static const ParamTable<U7TextClip>& MotionParams();
    /// The first rows of MotionParams(), which the stream record holds as one group.
    static const ParamTable<U7TextClip>& PathParams();
    static void StreamFixedBlock(auto& self, auto& io);
    void ReadMotionGroups(StreamReader& in);
    void ReadBloomAndFillGroups(StreamReader& in);
    void ReadPlateGroups(StreamReader& in);

    int FrameAt(std::int64_t timeMs) const { return GetOffsetFrame(U7Time(timeMs, true)); }
    TextPlate::Moment MomentAt(std::int64_t timeMs) const;
    int GetFontPixelSize(int fontSize) const;
    /// Brings media, font, layout and image size in line with the fields.
    void AfterChangeParam();
    /// Opens the font again when its name or its file changed; true when it did.
    bool LoadFontIfChanged();
    /// What `Initialize` sets before the font is opened.
    /// Without the default text for a clip whose record is read next (m_textAwaitsRecord).
    void SetInitialState(const U7PreviewSetting& setting, bool withDefaultText = true);
    /// Whether a face is open, logged when not.
    bool ReportFont() const;
    void Relayout();
    /// Lays out the text that a loaded record left for later. Safe to call from any thread that may read the clip.
    void EnsureLaidOut() const;
    const TextBlock& Block() const { return (EnsureLaidOut(), m_block); }
    const TextImageExtent& Extent() const { return (EnsureLaidOut(), m_extent); }
    bool NeedsGlyphBoxes() const;
    /// With a time, for the keyframed values at that time; without, for the static ones.
    void AdjustImageSize(std::optional<std::int64_t> timeMs = {});
    void PathChanged(bool relayout);

    TextStyle m_style;
    int m_groupIndex = -1;
    TextPath m_path;
    bool m_editingPath = false;
    /// Set by InitializeForRecord(): the record's text stands in for the default, which a record without one gets.
    bool m_textAwaitsRecord = false;
    TextAnimTiming m_anims;

    QSize m_resolution{1920, 1080};
    /// The font reference that m_block was opened for; empty for a font that is not installed.
    std::optional<QString> m_loadedFont;
    /// U7FontDatabase::Registrations() when m_loadedFont was looked up.
    mutable std::atomic<std::uint64_t> m_fontsSeen = 0;
    TextBlock m_block;
    TextImageExtent m_extent;
    /// Taken from one count of the whole process whenever the rasters change, so that two clips, or a clip and the
    /// one that a reopened draft makes with its id, never share a value for different words: a copy shares it with
    /// its original, whose words it has.
    std::int64_t m_syncCount = 0;
    static std::int64_t NextSyncCount();

    /// A draft of many subtitles opens without laying out one of them: each is laid out when it is first drawn,
    /// measured or saved. Until then the fields above hold nothing of its text.
    enum class LayoutState : std::uint8_t { Done, Deferred, Pending, Running };
    /// Deferred from InitializeForRecord() until the record's parameters have been applied, then Pending.
    mutable std::atomic<LayoutState> m_layout = LayoutState::Done;
    /// Lets one reader lay the text out while others wait.
    mutable std::recursive_mutex m_layoutMutex;
};
