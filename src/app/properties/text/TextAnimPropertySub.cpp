#include "properties/text/TextAnimPropertySub.h"

#include "shell/Features.h"

using enum PropertyPageId;

TextAnimPropertySub::TextAnimPropertySub(QWidget* parent) : PropertySubWidgetBase(parent)
{
    for (const PropertyPageId id : {Text_Anim_In, Text_Anim_Out, Text_Anim_Loop}) {
        if (Features::Pages<PropertyPageId>::Has(id))
            AddSubPage(titleForPageId(id), nullptr, id);
    }
}

QWidget* TextAnimPropertySub::ConstructSubPage(PropertyPageId page)
{
    QWidget* made = Features::Pages<PropertyPageId>::Create(page, this);
    if (!made)
        return nullptr;
    m_built.emplace_back(made);
    if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(made))
        bound->BindTrackClip(m_clip);
    return made;
}

std::vector<ClipPropertyWidgetInterface*> TextAnimPropertySub::Built() const
{
    std::vector<ClipPropertyWidgetInterface*> pages;
    for (const QPointer<QWidget>& page : m_built) {
        if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(page.data()))
            pages.push_back(bound);
    }
    return pages;
}

void TextAnimPropertySub::BindTrackClip(U7TrackClip* clip)
{
    m_clip = clip;
    for (ClipPropertyWidgetInterface* page : Built()) {
        if (clip)
            page->BindTrackClip(clip);
        else
            page->UnbindTrackClip();
    }
}

void TextAnimPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    for (ClipPropertyWidgetInterface* page : Built())
        page->UpdateClipProperty(clip);
}

void TextAnimPropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    for (ClipPropertyWidgetInterface* page : Built())
        page->UpdateClipAnimProperty(time);
}
