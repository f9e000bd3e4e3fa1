/*
 * Keeps the enter and exit animation pages on one clip. Binding stores the clip and hands it to
 * the pages that exist; updates and time changes go out the same way. The exit page joins in once
 * its tab asks for it, and takes the stored clip then.
 */
#include "properties/pages/ClipAnimPropertySub.h"

#include "properties/pages/AnimPresetPage.h"

using enum PropertyPageId;

ClipAnimPropertySub::ClipAnimPropertySub(QWidget* parent)
    : PropertySubWidgetBase(parent), m_enter(new ClipAnimPresetPage(Video_Anim_In, this))
{
    AddSubPage(titleForPageId(Video_Anim_In), m_enter, Video_Anim_In);
    // The null page leaves this tab empty; `ConstructSubPage` makes its content later.
    AddSubPage(titleForPageId(Video_Anim_Out), nullptr, Video_Anim_Out);
}

QWidget* ClipAnimPropertySub::ConstructSubPage(PropertyPageId page)
{
    if (page != Video_Anim_Out)
        return nullptr;
    m_exit = new ClipAnimPresetPage(Video_Anim_Out, this);
    // Earlier bindings reached only the enter page, so without this the new page would show no
    // clip until the next one.
    m_exit->BindTrackClip(m_clip);
    return m_exit;
}

std::vector<ClipAnimPresetPage*> ClipAnimPropertySub::Pages() const
{
    return m_exit ? std::vector{m_enter, m_exit} : std::vector{m_enter};
}

void ClipAnimPropertySub::BindTrackClip(U7TrackClip* clip)
{
    m_clip = clip;
    for (ClipAnimPresetPage* page : Pages())
        page->BindTrackClip(clip);
}

void ClipAnimPropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    BindTrackClip(clips.empty() ? nullptr : clips.back());
}

void ClipAnimPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    // Another clip than the one on show is bound anew.
    if (clip && clip != m_clip)
        return BindTrackClip(clip);
    // A null clip also comes here: the pages are told of it, but `m_clip` stays.
    for (ClipAnimPresetPage* page : Pages())
        page->UpdateClipProperty(clip);
}

void ClipAnimPropertySub::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    UpdateClipProperty(clips.empty() ? nullptr : clips.back());
}

void ClipAnimPropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    for (ClipAnimPresetPage* page : Pages())
        page->UpdateClipAnimProperty(time);
}
