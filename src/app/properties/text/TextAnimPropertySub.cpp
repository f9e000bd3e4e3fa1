/*
 * Shares one text clip among up to three animation pages. The enter page is made with the widget,
 * the exit and loop pages on the first request for them, when they are handed the clip bound by
 * then. Binding, clip updates and changes of time go through Pages() to those that exist.
 */
#include "properties/text/TextAnimPropertySub.h"

#include "properties/pages/AnimPresetPage.h"
#include "text/U7TextClip.h"

using enum PropertyPageId;

TextAnimPropertySub::TextAnimPropertySub(QWidget* parent)
    : PropertySubWidgetBase(parent), m_enter(new TextAnimPresetPage(Text_Anim_In, this))
{
    AddSubPage(titleForPageId(Text_Anim_In), m_enter, Text_Anim_In);
    AddSubPage(titleForPageId(Text_Anim_Out), nullptr, Text_Anim_Out);
    AddSubPage(titleForPageId(Text_Anim_Loop), nullptr, Text_Anim_Loop);
}

QWidget* TextAnimPropertySub::ConstructSubPage(PropertyPageId page)
{
    // Null for the enter page too, as the constructor has already handed that one over.
    TextAnimPresetPage** made = page == Text_Anim_Out ? &m_exit : page == Text_Anim_Loop ? &m_loop : nullptr;
    if (!made)
        return nullptr;
    if (!*made) {
        *made = new TextAnimPresetPage(page, this);
        (*made)->BindTrackClip(m_clip);
    }
    return *made;
}

U7TextClip* TextAnimPropertySub::TextClip(U7TrackClip* clip)
{
    return dynamic_cast<U7TextClip*>(clip);
}

std::vector<TextAnimPresetPage*> TextAnimPropertySub::Pages() const
{
    std::vector<TextAnimPresetPage*> pages{m_enter};
    for (TextAnimPresetPage* page : {m_exit, m_loop}) {
        if (page)
            pages.push_back(page);
    }
    return pages;
}

void TextAnimPropertySub::BindTrackClip(U7TrackClip* clip)
{
    m_clip = TextClip(clip);
    for (TextAnimPresetPage* page : Pages())
        page->BindTrackClip(m_clip);
}

void TextAnimPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    // A null clip or one of another kind fails this test and leaves the old binding, so the pages
    // are just refreshed.
    if (U7TextClip* text = TextClip(clip); text && text != m_clip)
        return BindTrackClip(text);
    for (TextAnimPresetPage* page : Pages())
        page->UpdateClipProperty(m_clip);
}

void TextAnimPropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    for (TextAnimPresetPage* page : Pages())
        page->UpdateClipAnimProperty(time);
}
