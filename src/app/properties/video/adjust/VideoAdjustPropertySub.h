#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

#include <QPointer>

#include <array>

/// The colour adjustment tab of videos and stickers, one page that the hosts share: its sub pages "Base", "HSL",
/// "Curve" and "色轮" over the selected clips. "Base" is made with the tab, the others when first opened; a page made
/// later is bound at once to the tab's clips, and every call reaches the pages that exist. Unbinding drops the clips
/// of every page. Lent by `SharedPropertyWidgetManager`; GUI thread.
class VideoAdjustPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoAdjustPropertySub(QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    /// An empty list unbinds.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override { BindTrackClips({}); }
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

    const std::vector<U7TrackClip*>& GetBindClips() const { return m_clips; }

protected:
    QWidget* ConstructSubPage(PropertyPageId id) override;

private:
    static constexpr std::size_t kPageCount = 4;

    std::vector<ClipPropertyWidgetInterface*> BuiltPages() const;

    std::array<QPointer<QWidget>, kPageCount> m_pages{};
    std::vector<U7TrackClip*> m_clips;
};
