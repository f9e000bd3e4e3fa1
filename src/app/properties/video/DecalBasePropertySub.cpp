#include "properties/video/DecalBasePropertySub.h"

#include <QEvent>
#include <QPushButton>

using enum PropertyPageId;

DecalBasePropertySub::DecalBasePropertySub(QWidget* parent)
    : VideoBasePropertySub(parent, {Decal_Base_Base, Video_Base_ColorFilter, Decal_Base_Mask, Video_Beauty})
{
    setObjectName("DecalBasePropertySub");
    SetTitles();
}

void DecalBasePropertySub::SetTitles()
{
    // A sticker has no key colour to speak of: the same page is its cut-out.
    if (QPushButton* button = ButtonOf(ColourKey))
        button->setText(tr("抠图"));
}

void DecalBasePropertySub::changeEvent(QEvent* event)
{
    VideoBasePropertySub::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        SetTitles();
}
