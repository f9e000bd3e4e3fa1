#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

class ClipAnimPresetPage;

/// The animation tab of a video, picture or sticker: the enter page "入场", and the exit page "出场", which is
/// made when first shown. Both pages are its children and show the last clip that the host binds; unbinding drops it
/// from both. Made by the hosts' tab tables. GUI thread.
class ClipAnimPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit ClipAnimPropertySub(QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    /// The last clip of the list, or none.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override { BindTrackClip(nullptr); }
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

protected:
    QWidget* ConstructSubPage(PropertyPageId page) override;

private:
    std::vector<ClipAnimPresetPage*> Pages() const;

    U7TrackClip* m_clip = nullptr;
    ClipAnimPresetPage* m_enter;
    ClipAnimPresetPage* m_exit = nullptr;
};
