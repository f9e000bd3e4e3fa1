#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

class TextAnimPresetPage;
class U7TextClip;

/// The animation tab of a text: the enter page "入场", and the exit and loop pages "出场" and "循环", which are made
/// when first shown. Every page is its child and shows the text that the host binds; a clip of another kind counts as
/// none. Unbinding drops it from every page. GUI thread.
class TextAnimPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit TextAnimPropertySub(QWidget* parent = nullptr);

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override { BindTrackClip(nullptr); }
    /// Another text than the one on show is bound anew.
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

protected:
    QWidget* ConstructSubPage(PropertyPageId page) override;

private:
    static U7TextClip* TextClip(U7TrackClip* clip);
    std::vector<TextAnimPresetPage*> Pages() const;

    U7TextClip* m_clip = nullptr;
    TextAnimPresetPage* m_enter;
    TextAnimPresetPage* m_exit = nullptr;
    TextAnimPresetPage* m_loop = nullptr;
};
