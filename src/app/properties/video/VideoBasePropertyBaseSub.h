#pragma once

#include "properties/ClipPage.h"

class BackgroundFillSection;
class CustomAttributesSection;
class DropShadowSection;
class EnhanceSection;
class QLabel;
class VideoFacePrivacyPropertySub;

/// The placement of the clips that have a picture: scale, position, rotation, alignment and reset, then, for videos
/// and stickers, blending, enhancement, background fill, drop shadow and custom attributes. Sections below the blending
/// are made when the page is first shown, one turn of the event loop later, so that the page shows at once. The
/// sections belong to the page and live on the GUI thread with it.
class VideoBasePropertyBaseSub : public ClipPage {
    Q_OBJECT

public:
    VideoBasePropertyBaseSub(PropertyPageId id, QWidget* parent);
    ~VideoBasePropertyBaseSub() override;

    /// Off, only the placement rows show. A selection with a clip that has no visual properties turns them off too.
    void SetNonTransformSectionsVisible(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void OnBound() override;

private:
    friend class BackgroundFillSection;
    friend class CustomAttributesSection;
    friend class DropShadowSection;
    friend class EnhanceSection;

    void AddScale();
    void AddPosition();
    void AddAlignment();
    void AddBlend();
    void ResetPlacement();
    void BuildLowerSections();
    void SyncSections();
    /// Every bound clip is a video or a sticker.
    bool HasVisualProperties() const;
    /// At most one clip, with its sections on show.
    bool ShowsPerClipControls() const { return Clips().size() <= 1 && m_sectionsShown; }

    QLabel* m_scaleCaption = nullptr;
    /// The separator, the switch and the rows of the blending.
    std::vector<QWidget*> m_blend;
    /// The sections that are made on the first show go here, above the custom attributes.
    QWidget* m_lowerSections = nullptr;
    EnhanceSection* m_enhance = nullptr;
    BackgroundFillSection* m_backgroundFill = nullptr;
    DropShadowSection* m_dropShadow = nullptr;
    /// Only while one clip is bound.
    VideoFacePrivacyPropertySub* m_facePrivacy = nullptr;
    CustomAttributesSection* m_attributes = nullptr;
    bool m_sectionsWanted = true;
    bool m_sectionsShown = true;
    bool m_buildScheduled = false;
};
