#pragma once

#include "clipmodel/ClipData.h"
#include "clipmodel/CustomizeAttrManager.h"
#include "clipmodel/ImageParam.h"
#include "clipmodel/ParamMap.h"
#include "clipmodel/ParamSpec.h"
#include "clipmodel/PlayContent.h"
#include "clipmodel/U7FloatAnimProperty.h"
#include "clipmodel/U7IntAnimProperty.h"
#include "clipmodel/U7Material.h"
#include "clipmodel/U7PreviewSetting.h"
#include "clipmodel/U7Vector2AnimProperty.h"
#include "foundation/U7Time.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class MonitorGeometry;
class ParamKeyIndex;
class QDataStream;
class U7Track;
class U7Transition;
struct U7SceneLoadContext;
struct U7SceneSaveContext;
template <class Owner>
class ParamTable;

/// The base of every clip on the timeline: its material, its place in time, its placement on the canvas, its enter
/// and exit animations and its stored forms.
///
/// A clip plays its material from the material start for the raw duration, both in material milliseconds, and
/// covers its duration on the timeline; a kind with a play speed relates the two by its time scale.
///
/// Owned by its track. It has no lock: the GUI thread edits and the play thread plays under the scene lock.
class U7TrackClip {
public:
    /// Ids of the keyframed properties that every clip has.
    static constexpr int kPositionId = 0;
    static constexpr int kRotationId = 1;
    static constexpr int kScaleXId = 2;
    static constexpr int kScaleYId = 3;

    static constexpr float kMinScale = 0.01f;
    static constexpr float kMaxScale = 5.0f;
    static constexpr int kMaxUserLabelColor = 8;
    /// Seconds. The engine itself limits an animation only by the clip's duration.
    static constexpr float kDefaultEnterExitAnimDuration = 0.5f;
    static constexpr float kMinEnterExitAnimDuration = 0.1f;
    static constexpr float kMaxEnterExitAnimDuration = 2.0f;
    /// The keys of the enter and exit animations: each one's plug-in id and its length in seconds.
    static constexpr const char* kEnterAnimKey = "enter_anim";
    static constexpr const char* kEnterAnimDurationKey = "enter_anim_duration";
    static constexpr const char* kExitAnimKey = "exit_anim";
    static constexpr const char* kExitAnimDurationKey = "exit_anim_duration";
    /// The colour of the clip's label on the timeline, by its index (0 for none, up to kMaxUserLabelColor).
    static constexpr const char* kUserLabelColorKey = "user_label_color";
    /// The play speed of a video or sound clip, as a factor of the media's own.
    static constexpr const char* kPlaySpeedKey = "play_speed";
    /// Four corners and the rotation handle.
    static constexpr int kRectPointCount = 5;

    /// The enter or exit animation at one frame.
    struct EnterExitEval {
        float value = 1.0f;    ///< Multiplies the clip's opacity.
        float progress = 0.0f; ///< Of the running animation, 0 to 1.
        QString animId;        ///< Empty when none runs.
    };

    struct CustomizeAttr {
        QString name; ///< See ToCustomizeName.
        CustomizeAttrManager::AttrType type = CustomizeAttrManager::AttrType::String;
        bool flag = false; ///< A bool's value.
        QString value;     ///< A string's value; for an enum "selected||first|second|...".
    };

    /// Copies the material; null gives an empty one.
    explicit U7TrackClip(const U7Material* material);
    U7TrackClip(const U7TrackClip&) = delete;
    U7TrackClip& operator=(const U7TrackClip&) = delete;
    virtual ~U7TrackClip();

    // Life and playing.

    /// Opens the media or builds the content for that canvas.
    virtual bool Initialize(const U7PreviewSetting& setting) = 0;
    /// As `Initialize`, for a clip whose saved record is loaded right after (`LoadScene`): a kind may leave out
    /// what the record redoes in any case.
    virtual bool InitializeForRecord(const U7PreviewSetting& setting) { return Initialize(setting); }
    virtual void Unitialize() {}
    virtual bool RelinkMaterial(const U7Material& material, const U7PreviewSetting& setting);
    /// Whether the clip holds a scene of its own and implements U7CompositeClipInterface.
    virtual bool IsCompositeClip() const { return false; }
    /// Seeks to a timeline time.
    virtual void SetPlayPos(const U7Time& time) = 0;
    /// Prepares the picture or sound of a timeline time.
    virtual void Play(std::int64_t timeMs, PlayContent content) = 0;
    virtual void PlayAudio(std::int64_t /*timeMs*/) {}
    /// Whether the last `Play` needed media that could not be read: a file cut short or damaged, not one that is
    /// merely shorter than the clip.
    virtual bool MediaReadFailed() const { return false; }
    /// Thumbnails for the timeline; call GetPreviewImageDone when finished with them.
    virtual std::vector<QImage>& GetPreviewImage(int /*height*/) { return m_previewImages; }
    virtual void GetPreviewImageDone() {}

    // Identity.

    /// Safe from any thread.
    QString GetIDString() const;
    const U7Material& GetMaterial() const { return m_material; }
    QString GetLabel() const { return m_material.GetLabel(); }
    ResourceType GetType() const { return m_material.GetType(); }
    ResourceSubType GetSubType() const { return m_material.GetSubType(); }
    int GetResourceId() const { return m_material.GetResourceId(); }
    QString GetFilepath() const { return m_material.GetFilePath(); }
    bool HasImage() const { return m_hasImage; }
    bool HasPreview() const { return m_hasPreview; }
    bool HasAudio() const { return m_hasAudio; }
    /// 0 is no label, and what any index out of range becomes.
    int GetUserLabelColor() const { return m_userLabelColor; }
    void SetUserLabelColor(int index);
    /// Null while the clip is on no track.
    U7Track* GetTrack() const { return m_track; }

    // Time. `notify` lets the clip cut its keys and fit its animations to the change.

    U7Time GetTrackPos() const { return m_trackPos; }
    U7Time GetDuration() const { return m_duration; }
    /// The first frame after the clip.
    U7Time GetEndPos() const { return m_trackPos + m_duration; }
    virtual void SetTrackPos(const U7Time& time) { m_trackPos = time; }
    /// Moves the right edge as far as the material allows; false when it allows nothing more.
    bool SetDuration(const U7Time& duration, bool notify);
    /// Moves the left edge as far as the material allows, keeping the right edge and the keys where they are.
    bool ChangeTrackPos(const U7Time& start, bool notify);
    /// Drops the first `shift` of the clip without moving it, as the second half of a cut needs.
    void MoveMaterialStartPos(const U7Time& shift);
    virtual U7Time MinTimelineDuration() const;

    std::int64_t GetMaterialStartPos() const { return m_materialStartPos; }
    void SetMaterialStartPos(std::int64_t ms) { m_materialStartPos = ms; }
    std::int64_t GetRawDuration() const { return m_rawDuration; }
    /// The timeline duration follows through the time scale.
    void SetRawDuration(std::int64_t ms);
    /// Moves the played range by less than a frame: the place on the timeline stays as it is.
    void SetMaterialRange(std::int64_t startMs, std::int64_t rawDurationMs)
    {
        m_materialStartPos = startMs;
        m_rawDuration = rawDurationMs;
    }
    /// The length of the whole material.
    std::int64_t GetMaxDuration() const { return m_maxDuration; }
    /// The material start is always recomputed from this pair, so that trims do not accumulate rounding: the left
    /// edge lies `offsetFrames` after where it showed `materialMs`.
    void SetTrackRefPos(int offsetFrames, std::int64_t materialMs);
    int GetRefStartPos() const { return m_refStartPos; }
    std::int64_t GetRefMaterialPos() const { return m_refMaterialPos; }

    virtual bool HasTimeScale() const { return false; }
    virtual double TimeScaleFactor() const { return 1.0; }
    /// A length of material, counted from the material start, as a length on the timeline.
    virtual U7Time ApplyTimeScale(std::int64_t materialMs) const;
    virtual std::int64_t ReverseTimeScale(std::int64_t timelineMs) const;
    /// Timeline time to material time.
    virtual std::int64_t ToLocalTime(std::int64_t timelineMs) const;
    U7Time ToLocalTime(const U7Time& time) const;
    /// A time from the clip's first frame to material time.
    virtual U7Time ClipGlobalToLocalTime(std::int64_t offsetMs) const;
    /// Timeline time to material time; -1 outside the clip, whose end frame still counts as inside.
    virtual std::int64_t ConvertToClipTime(const U7Time& time) const;
    std::int64_t ConvertToClipTime(std::int64_t timelineMs) const;
    /// The same without snapping to frames.
    virtual std::int64_t ScaleTimeToClip(std::int64_t timelineMs) const;
    /// Material time to timeline time, ignoring the time scale.
    std::int64_t ToGlobalTime(std::int64_t materialMs) const;

    // Keyframed properties.

    /// One more than the largest id in the property table.
    virtual int GetAnimPropertyNum() const { return static_cast<int>(m_animProperties.size()); }
    /// Null when the clip has no such property.
    virtual U7AnimPropertyInterface* GetAnimProperty(int id);
    /// A property outside the table.
    virtual U7AnimPropertyInterface* ExtraAnimProperty(int /*id*/) { return nullptr; }
    /// Kinds with extra properties add them, so that they follow every edit of the clip's time.
    virtual void ForEachAnimProperty(const std::function<void(U7AnimPropertyInterface*)>& visit) const;
    /// Called by whoever has changed a property.
    virtual void OnAnimPropertyChanged() {}

    /// A timeline time as a key offset; may lie outside the clip.
    int GetOffsetFrame(const U7Time& time) const { return (time - m_trackPos).getFrameNo(); }
    int GetLastKeyFrameOffset() const;
    int ClampKeyFrameOffset(int offset) const;
    /// The timeline times at which any property has a key, ascending.
    std::vector<U7Time> GetKeyTimes() const;
    void ChangeKeyTime(const U7Time& from, const U7Time& to);
    void CutAnimKeyAfter(int offset);

    // Placement.

    /// With `atStart`, at the clip's first frame whatever the time.
    ImageParam GetImageParam(const U7Time& time, bool atStart = false) const;
    ImageParam GetImageParam(std::int64_t timeMs, bool atStart = false) const;
    /// Properties that have keys get one at that time.
    void SetImageParam(const ImageParam& param, const U7Time& time);
    void SetImageParam(const ImageParam& param, std::int64_t timeMs);
    virtual void AdaptToResolution(std::pair<int, int> oldSize, int width, int height);
    /// Writes kRectPointCount points in the output's pixels.
    void GetRectPoints(std::int64_t timeMs, QPoint* points, const MonitorGeometry* output);
    /// The same before they are rounded to whole pixels.
    void GetExactRectPoints(std::int64_t timeMs, QPointF* points, const MonitorGeometry* output);
    /// The clip under that point of the output, or null.
    virtual U7TrackClip* HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output);

    // Transitions; the track owns and links them.

    U7Transition* GetTransition(bool atStart) const { return atStart ? m_startTransition : m_endTransition; }
    /// The transition that runs at a timeline time, or null. Where the clip draws the half of one that lies in it, that
    /// one; where it would draw both, the one into it.
    U7Transition* GetTransition(std::int64_t timeMs) const;
    /// Whether the time lies within half the length of one of the clip's transitions from the cut: the clip's half of
    /// it, which the clip draws in place of itself.
    bool InItsHalfOf(const U7Transition& transition, std::int64_t timeMs) const;
    /// The other clip of the transition that runs at `time`, and the time at which it stands still; else null.
    U7TrackClip* RequiredNeighborClipPreview(const U7Time& time, U7Time& neighborTime) const;

    // Enter and exit animations. An empty id is none; durations are seconds.

    const QString& GetEnterAnimId() const { return m_enterAnimId; }
    const QString& GetExitAnimId() const { return m_exitAnimId; }
    bool HasEnterAnim() const { return !m_enterAnimId.isEmpty(); }
    bool HasExitAnim() const { return !m_exitAnimId.isEmpty(); }
    /// "none", in any case, clears the animation.
    void SetEnterAnimId(const QString& id);
    void SetExitAnimId(const QString& id);
    /// The id that a stored text stands for; "fade" and "zoom" are short forms.
    static QString NormalizeEnterAnimId(const std::string& text);
    static QString NormalizeExitAnimId(const std::string& text);
    float GetEnterAnimDuration() const { return m_enterAnimDuration; }
    float GetExitAnimDuration() const { return m_exitAnimDuration; }
    void SetEnterAnimDuration(float seconds);
    void SetExitAnimDuration(float seconds);
    float ClipDurationSec() const;
    float MaxEnterExitDurationSec() const { return ClipDurationSec(); }
    float MaxEnterDurationSec() const;
    float MaxExitDurationSec() const;
    /// Where each animation starts on the timeline.
    U7Time GetEnterAnimPreviewTime() const { return m_trackPos; }
    U7Time GetExitAnimPreviewTime() const;
    EnterExitEval EvalEnterExit(int frameOffset) const;

    // Custom attributes.

    const std::vector<CustomizeAttr>& GetCustomizeAttrs() const { return m_customizeAttrs; }
    void AddCustomizeAttr(const QString& rawName, CustomizeAttrManager::AttrType type, bool flag, QString value);
    void RemoveCustomizeAttr(const QString& rawName);
    /// The attribute's key in the parameter map.
    static QString ToCustomizeName(const QString& rawName);
    static QString GetCustomizeRawName(const CustomizeAttr& attr);

    // Stored forms. Kinds call the base and add their own.

    virtual void GetParameters(ParamMap& params, bool omitDefaults) const;
    /// The specs of the parameters and keyframed properties that the editor changes; an edit through a command is held
    /// to them (see ParamSpec), reading a draft is not. Those of the placement (see PlacementParam) unless a kind
    /// declares its own.
    virtual std::span<const ParamSpec* const> ParamSpecs() const;
    /// The text of an edit of the parameter `key`, held to the range of its declared row (see ParamSpec::Limit). A
    /// kind whose parameter holds several declared numbers holds each of them.
    virtual std::string LimitParameter(const std::string& key, const std::string& value) const;
    /// Keys that are missing leave the clip as it is.
    virtual void SetParameters(const ParamMap& params);
    virtual ClipData SaveScene(U7SceneSaveContext& context) const;
    /// Whether the times and lengths that `SaveScene` writes fit a draft (`FitsADraft` of its record), so that the
    /// draft can be read again.
    bool FitsADraft() const;
    virtual bool LoadScene(const ClipData& data, U7SceneLoadContext& context);
    /// Adds the files of the draft that the clip uses besides its material.
    virtual void GetDraftMediaResource(std::set<QString>& /*files*/) const {}

    /// The state without id, material, label colour and transitions. Use a RecordStream.
    virtual void serialize(QDataStream& out) const;
    /// A damaged record fails the stream.
    virtual void deserialize(QDataStream& in);
    /// The track index in the record last read; -1 before.
    int GetSerializedTrackIndex() const { return m_serializedTrackIndex; }
    /// Initialises this new clip and reads a record into it; false when the record is damaged.
    virtual bool Duplicate(QDataStream& in, const U7PreviewSetting& setting);
    /// Initialises a new clip of the same kind and material, and copies this clip's state into it.
    virtual bool Duplicate(U7TrackClip* target, const U7PreviewSetting& setting);

protected:
    /// What the frame of GetRectPoints surrounds within the picture; null for the whole picture.
    virtual QRect FramedPart(std::int64_t /*timeMs*/) const { return {}; }

    /// Enters properties into the table under their ids. They must live as long as the clip.
    void BindAnimProperties(std::initializer_list<U7AnimPropertyInterface*> properties);
    /// Room for ids below `count`, for a kind that binds many properties a few at a time.
    void ReserveAnimProperties(std::size_t count) { m_animProperties.reserve(count); }

    virtual void AfterDurationChanged();
    virtual void AfterTrackPosChanged();
    /// Kinds call it when their speed has changed.
    virtual void TimeScaleFactorChanged();
    /// Whether the material's path names a media file rather than a built-in resource or plug-in.
    virtual bool mediaPathIsResource() const { return true; }
    /// For a kind that works its picture's size out only once it is asked for: brings m_imageWidth and
    /// m_imageHeight up to date before they are read.
    virtual void SizeImageIfPending() const {}

    /// For a kind that finds every key it reads in one walk of its parameter map: adds to `keys` those that
    /// SetParameters() reads, then the ids of the first `animPropertyCount` keyframed properties, BaseParamKeyCount()
    /// in all. ReadBaseParams() takes their texts by position, null for a key the map lacks, and `params` for the
    /// custom attributes, whose names are the clip's own.
    static void AddBaseParamKeys(ParamKeyIndex& keys, int animPropertyCount);
    static int BaseParamKeyCount(int animPropertyCount);
    void ReadBaseParams(std::span<const std::string* const> texts, int animPropertyCount, const ParamMap& params);

    void ClampEnterExitDurations();
    void ComputeEnterExitWindows(int& enterFrames, int& exitFrames, int& totalFrames) const;

    /// True for an empty path, a path known as lost, and a file that does not exist.
    static bool IsMaterialPathLost(const QString& path);
    /// For media that did not open: whether something is there all the same (a file cut short, its index lost, damaged;
    /// a pipe, a device or a socket, which no medium is), so that it is unreadable rather than missing, and a film that
    /// needs it cannot be made whole.
    static bool IsUnopenedFileThere(const QString& path);
    /// See CloudMediaManager::TryGetLocalFilePath.
    QString TryGetLocalFilePath(bool wait) const;

    bool m_hasImage = false;
    bool m_hasPreview = false;
    bool m_hasAudio = false;
    U7Material m_material;

    U7Time m_trackPos;
    U7Time m_duration;
    std::int64_t m_rawDuration = 0;
    std::int64_t m_materialStartPos = 0;
    /// The bounds of the material; unlimited until a kind with media sets them.
    std::int64_t m_maxDuration = U7Time(U7Time::kMaxMs).toNormalTime();
    std::int64_t m_minMaterialStartPos = -m_maxDuration;
    int m_refStartPos = 0;
    std::int64_t m_refMaterialPos = 0;

    U7Vector2AnimProperty m_position{kPositionId, QPoint()};
    U7IntAnimProperty m_rotation{kRotationId, 0};
    U7FloatAnimProperty m_scaleX{kScaleXId, 1.0f};
    U7FloatAnimProperty m_scaleY{kScaleYId, 1.0f};
    /// The picture's size on the canvas before scaling.
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    /// False while that size only stands in for a picture whose shape the clip has never known, as for media out of
    /// reach since the clip was made: it is shown, but not stored, so that the file's own shape wins once it opens.
    bool m_imageSizeKnown = true;
    /// Indexed by id, with null in the gaps. What it holds is saved and streamed by the base.
    std::vector<U7AnimPropertyInterface*> m_animProperties;
    std::vector<QImage> m_previewImages;

private:
    friend class U7Track;

    /// Those of the parameters that the stream record holds, in its order, as two groups.
    static const ParamTable<U7TrackClip>& TurnAndScaleParams();
    static const ParamTable<U7TrackClip>& EnterExitParams();
    /// Those two and the label colour.
    static const ParamTable<U7TrackClip>& BaseParams();
    /// The keys of BaseParamKeyCount(0), found in one walk.
    static const ParamKeyIndex& BaseParamKeys();
    /// Without the keyframed properties.
    void ReadFixedBaseParams(std::span<const std::string* const> texts);
    /// The part of the stream record before the custom attributes.
    static void StreamHead(auto& self, auto& io, auto& trackPos);

    std::int64_t MaterialStartAfterShift(int frames) const;
    void ShiftLeftEdgeInMaterial(int frames);
    void GrowToMaterialStart();
    QString MediaPathToStore(U7SceneSaveContext& context) const;

    void CreateDefaultCustomizeAttr();
    void WriteCustomizeAttrs(ParamMap& params, bool omitDefaults) const;
    void ReadCustomizeAttrs(const ParamMap& params);
    ParamMap SaveCustomizeAttrTypes() const;
    void LoadCustomizeAttrTypes(const ParamMap& types);

    /// Made when first asked for (GetIDString): a clip loaded from a record takes the record's instead.
    mutable QString m_id;
    mutable std::atomic<bool> m_idMade = false;
    U7Track* m_track = nullptr;
    U7Transition* m_startTransition = nullptr;
    U7Transition* m_endTransition = nullptr;
    /// The last of its track's seeks that reached this clip.
    std::uint64_t m_seekCount = 0;
    int m_serializedTrackIndex = -1;
    int m_userLabelColor = 0;
    std::vector<CustomizeAttr> m_customizeAttrs;
    QString m_enterAnimId;
    QString m_exitAnimId;
    float m_enterAnimDuration = kDefaultEnterExitAnimDuration;
    float m_exitAnimDuration = kDefaultEnterExitAnimDuration;
};
