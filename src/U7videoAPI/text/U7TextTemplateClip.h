#pragma once

#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "text/TextTemplateParts.h"

#include <nlohmann/json_fwd.hpp>

#include <QPointF>
#include <QSize>
#include <QVector2D>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class U7TextClip;
class U7TextTemplateContainer;

/// An instance of a text template: several text clips and decorative images, placed against each other and shown as
/// one picture. The content is read from the template's folder; a draft stores only the words and the arrangement.
///
/// Owned by its track. The GUI thread edits it and the play thread plays it, both under the scene lock.
class U7TextTemplateClip : public U7TrackClip, public U7ImageInterface, public U7CompositeClipInterface {
public:
    using AnimKeys = TextTemplate::AnimKeys;
    using AnimEdit = TextTemplate::AnimKeys;
    using ImageDef = TextTemplate::ImageDef;
    using ImageEdit = TextTemplate::ImageEdit;
    using SegmentEdit = TextTemplate::SegmentEdit;

    /// One thing to draw: a text clip's picture or an image. Pixels have y downward from the canvas's top-left corner.
    struct ComposeSprite {
        U7TextClip* textClip = nullptr; ///< Null for an image.
        QString imagePath;
        QImage image;
        float opacity = 1;
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        float rotation = 0; ///< Degrees.
    };

    /// The material's path, or else its label, names the template's folder or id.
    explicit U7TextTemplateClip(const U7Material* material);
    ~U7TextTemplateClip() override;

    /// False when the template is missing or has no text; the clip then has no slots.
    bool Initialize(const U7PreviewSetting& setting) override;
    bool IsCompositeClip() const override { return true; }
    void SetPlayPos(const U7Time& time) override { PrepareFrame(time.toNormalTime()); }
    void Play(std::int64_t timeMs, PlayContent) override { PrepareFrame(timeMs); }

    // The clip has no pixels of its own: the compositor draws its sprites.
    U7Image GetKeyFrame(const U7Time&) override { return GetPlayFrame(); }
    void Preview(const U7Time& time) override { PrepareFrame(time.toNormalTime()); }
    U7Image GetPlayFrame() override { return {}; }
    U7Image GetFirstFrame() override { return {}; }
    bool IsGlRender() const override { return true; }
    std::pair<int, int> GetImageSize(int, int) override { return {ComposeWidth(), ComposeHeight()}; }
    ImageParam GetDefaultParam(int, int) override;

    // The texts are drawn as sprites, never as clips of a sub-scene, and they do not decide a draft's size.
    std::vector<U7TrackClip*> GetPreviewClips(const U7Time&) override { return {}; }
    std::vector<U7TrackClip*> GetPlayTrackClips() override { return {}; }
    void SetIsFirstVideo(bool) override {}
    void SetParentSceneContainer(SceneBaseContainer* container) override;
    SceneBaseContainer* GetSubSceneContainer() override;
    void RemoveFromScene() override;
    void AddToScene() override;

    /// Brings the texts, the layout and the sprites up to a time of the timeline.
    void PrepareFrame(std::int64_t timeMs);
    int ComposeWidth() const { return m_composeSize.width(); }
    int ComposeHeight() const { return m_composeSize.height(); }
    /// In drawing order.
    const std::vector<ComposeSprite>& ComposeSprites() const { return m_sprites; }

    QString GetDisplayName() const;
    /// In the order of the slots; the sub-scene owns them.
    std::vector<U7TextClip*> GetTextClips() const;

    // The arrangement, which is edited as the parameter "template_layout".

    std::vector<SegmentEdit> GetSegmentEdits() const;
    QString MakeLayoutJson(const std::vector<SegmentEdit>& segments) const;
    QString ExportLayoutJson() const { return MakeLayoutJson(GetSegmentEdits()); }
    /// Whether the texts would still hang together: from one root, and without a cycle.
    bool CanApplyLayoutJson(const QString& json) const;
    bool ApplyLayoutJson(const QString& json);

    // Stored forms. While the template is missing, the stored words and arrangement are carried along unchanged.

    void GetParameters(ParamMap& params, bool omitDefaults) const override;
    /// Also holds the numbers of a layout (see TextTemplateParam::LimitLayout).
    std::string LimitParameter(const std::string& key, const std::string& value) const override;
    void SetParameters(const ParamMap& params) override;
    ClipData SaveScene(U7SceneSaveContext& context) const override;
    /// False when the template is missing; the record is restored even so.
    bool LoadScene(const ClipData& data, U7SceneLoadContext& context) override;
    void serialize(QDataStream& out) const override;
    void deserialize(QDataStream& in) override;

private:
    /// One text of the template.
    struct TextSlot : TextTemplate::Placement {
        QString id;
        U7TextClip* textClip = nullptr; ///< Owned by the sub-scene; never null.
        bool backgroundSplitByLine = false;
        std::vector<ImageDef> images;
        QPointF position;            ///< Of the box's top-left corner, in template space.
        std::int64_t syncCount = -1; ///< Of the text clip, when the layout was made.

        QRectF Box() const;
    };

    void AddSlot(const nlohmann::json& entry, const U7PreviewSetting& setting);
    /// Takes the text animations, the background mode and the images that the entry names.
    void ApplySlotContent(TextSlot& slot, const nlohmann::json& entry) const;
    void AcceptLayoutJson(const QString& json);
    void ApplyTextOverrides();
    std::map<QString, QString> SlotTexts() const;
    QString StoredLayoutJson() const;

    void SyncChildren();
    void PlaceSlots();
    void RebuildLayout();
    void AddSprites(const TextSlot& slot, float clipSec);

    std::unique_ptr<U7TextTemplateContainer> m_container;
    QString m_directory;
    std::vector<TextSlot> m_slots;
    std::map<QString, QString> m_textOverrides;
    QString m_layoutJson;
    float m_displayScaleX = 1;
    float m_displayScaleY = 1;

    bool m_layoutDirty = true;
    /// The canvas stays centred on it, so that the picture does not wander when a text grows.
    std::optional<QVector2D> m_pivot;
    QPointF m_canvasOrigin;
    QSize m_composeSize{2, 2};
    std::vector<ComposeSprite> m_sprites;
};
