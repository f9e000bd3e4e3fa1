/*
 * Hosts two sub pages. The public constructor creates the base page and hands it to the private
 * one, which passes it both to the binding base class and to the page bar. The other page is
 * registered with a null widget, which ConstructSubPage supplies and keeps.
 */
#include "properties/video/VideoAudioPropertySub.h"

#include "properties/pages/AudioPages.h"
#include "properties/video/VideoAudioVoiceChangePropertySub.h"

using enum PropertyPageId;

VideoAudioPropertySub::VideoAudioPropertySub(QWidget* parent)
    : VideoAudioPropertySub(parent, new AudiBasePropety(Video_Audio_Base, nullptr))
{
}

// A second constructor is needed because SinglePageClipPropertyWidget is initialised with the base
// page, which must therefore exist before the body runs; it has no parent until the body gives it
// one.
VideoAudioPropertySub::VideoAudioPropertySub(QWidget* parent, AudiBasePropety* base)
    : PropertySubWidgetBase(parent), SinglePageClipPropertyWidget(*base)
{
    setObjectName("VideoAudioPropertySub");
    base->setParent(this);
    AddSubPage(titleForPageId(Video_Audio_Base), base, Video_Audio_Base);
    AddSubPage(titleForPageId(Video_Audio_VoiceChange), nullptr, Video_Audio_VoiceChange);
}

QWidget* VideoAudioPropertySub::ConstructSubPage(PropertyPageId id)
{
    if (id != Video_Audio_VoiceChange)
        return nullptr;
    if (!m_voiceChange)
        m_voiceChange = new VideoAudioVoiceChangePropertySub(this);
    return m_voiceChange;
}
