#pragma once

#include "Audio/U7AudioInterface.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7TemplateUtil.h"

#include <functional>
#include <memory>
#include <vector>

class TemplateContainer;

/// A ready-made scene on the timeline as one clip. Its pictures and sound are those of the clips of its sub-scene; the
/// clips of that scene's video tracks are its slots, whose media the user may replace.
class U7TemplateClip : public U7TrackClip,
                       public U7ImageInterface,
                       public U7AudioInterface,
                       public U7CompositeClipInterface {
public:
    /// The results of `Replace`.
    static constexpr int kReplaced = 0;
    static constexpr int kWrongMediaType = -1;
    static constexpr int kMediaTooShort = -2;
    static constexpr int kReplaceFailed = -3;

    explicit U7TemplateClip(const U7Material* material = nullptr);
    ~U7TemplateClip() override;

    /// Reads the material's ".tpl" file, unless the sub-scene is filled already. False when it is missing or damaged.
    /// On the GUI thread a cloud file that is not at hand is asked for: the clip stays lost, with an empty sub-scene
    /// and no length, until the file has come, and is then filled in place.
    bool Initialize(const U7PreviewSetting& setting) override;
    /// The cloud resources that loading the template file into a clip asks the service for: those that its clips name
    /// by id alone, without packing them. Nothing for a file that is no template. A caller on the GUI thread asks for
    /// them ahead, on a worker, and makes the clip inside a `U7NetWorkResourceUtil::LookupBatch` of the answers.
    static std::vector<U7NetWorkResourceUtil::Lookup> CloudLookups(const QString& templateFile);
    /// Fills the sub-scene from a document whose media are the unpacked `resources`.
    bool Initialize(const SceneDocument& document, const U7TemplateUtil::ResourceMap& resources,
                    SceneBaseContainer* parent, const U7PreviewSetting& setting);

    /// @name On the timeline
    /// @{
    bool IsCompositeClip() const override { return true; }
    void SetTrackPos(const U7Time& time) override;
    U7TrackClip* HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output) override;
    void SetPlayPos(const U7Time& time) override;
    void Play(std::int64_t ms, PlayContent content) override;
    void PlayAudio(std::int64_t ms) override;
    void Preview(const U7Time& time) override;

    U7Image GetKeyFrame(const U7Time&) override { return {}; }
    U7Image GetPlayFrame() override { return {}; }
    U7Image GetFirstFrame() override { return {}; }
    U7Audio GetPlayAudio() override { return {}; }
    bool IsGlRender() const override { return false; }
    std::pair<int, int> GetImageSize(int canvasWidth, int canvasHeight) override;
    ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) override;
    /// @}

    /// @name The sub-scene
    /// @{
    std::vector<U7TrackClip*> GetPreviewClips(const U7Time& time) override;
    std::vector<U7TrackClip*> GetPlayTrackClips() override;
    void SetParentSceneContainer(SceneBaseContainer* container) override;
    SceneBaseContainer* GetSubSceneContainer() override;
    void RemoveFromScene() override;
    void AddToScene() override;
    void SetIsFirstVideo(bool first) override { m_isFirstVideo = first; }

    /// True while the template file that Initialize asked for has not been read: on its way, or not to be had.
    bool IsMaterialLost() const;
    float GetTplVolume() const;
    float GetMusicVolume() const;
    /// Null, or empty, when the sub-scene has no such clip.
    U7TrackClip* GetTemplateClip(int trackIndex, int clipIndex) const;
    QString GetResourceFile(int trackIndex, int clipIndex) const;
    std::vector<U7TrackClip*> GetTextClips() const;
    /// @}

    /// @name Slots
    /// @{
    const std::vector<VideoImageInfo>& GetVideoFirstImages() const { return m_slots; }
    void SetVideoFirstImages(std::vector<VideoImageInfo> mediaSlots);
    /// Stays true when the template's own media is put back.
    bool HasReplaced(int trackIndex, int clipIndex) const;
    /// Puts a video or picture in the place of that clip. Nothing changes unless the result is `kReplaced`.
    int Replace(int trackIndex, int clipIndex, const QString& path, ResourceType type);
    /// Takes every slot's duration and image from its clip.
    void UpdateVideoFirstImage();
    /// @}

    /// @name Records
    /// @{
    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    std::span<const ParamSpec* const> ParamSpecs() const override;
    void SetParameters(const ParamMap& params) override;
    /// Also hands the sub-scene to the context, to be written as a file of its own with the template's media.
    ClipData SaveScene(U7SceneSaveContext& context) const override;
    bool LoadScene(const ClipData& record, U7SceneLoadContext& context) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;
    bool Duplicate(QDataStream& stream, const U7PreviewSetting& setting) override;
    bool Duplicate(U7TrackClip* target, const U7PreviewSetting& setting) override;
    /// @}

private:
    struct TemplateFile;

    /// Fills the sub-scene from the template file at `source`; a remote one is downloaded only where `mayDownload`.
    bool ReadTemplateFile(const QString& source, const U7PreviewSetting& setting, bool mayDownload);
    /// The file read and its media unpacked; null when it is missing or damaged.
    std::unique_ptr<TemplateFile> ReadFile(const QString& source, bool mayDownload) const;
    /// Fills the sub-scene from what was read.
    bool Build(TemplateFile& file, const U7PreviewSetting& setting);
    /// Reads a file that has come, and asks for the cloud media that it names, before it is put in place.
    void PrepareArrived(const QString& local, QObject* context, const std::function<void()>& ready);
    std::optional<std::size_t> FindSlot(int trackIndex, int clipIndex) const;
    bool RefersToUserFile(const VideoImageInfo& slot) const;

    const std::unique_ptr<TemplateContainer> m_scene;
    bool m_isFirstVideo = false;
    std::vector<VideoImageInfo> m_slots;
    /// One per slot, except where a stored list says otherwise.
    std::vector<bool> m_replaced;
    bool m_materialLost = false;
    /// A file that has come, read, until it is put in place.
    std::unique_ptr<TemplateFile> m_arrived;
    /// While the template file is on its way.
    PendingMedia m_fetch{*this};
};
