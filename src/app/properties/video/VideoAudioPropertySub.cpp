#include "properties/video/VideoAudioPropertySub.h"

#include "properties/pages/AudioPages.h"
#include "properties/video/VideoAudioVoiceChangePropertySub.h"

using enum PropertyPageId;

VideoAudioPropertySub::VideoAudioPropertySub(QWidget* parent)
    : PropertySubWidgetBase(parent), m_base(new AudiBasePropety(Video_Audio_Base, this))
{
    setObjectName("VideoAudioPropertySub");
    AddSubPage(titleForPageId(Video_Audio_Base), m_base, Video_Audio_Base);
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

void VideoAudioPropertySub::BindTrackClip(U7TrackClip* clip)
{
    m_base->BindTrackClip(clip);
}

void VideoAudioPropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    m_base->BindTrackClips(clips);
}

void VideoAudioPropertySub::UnbindTrackClip()
{
    m_base->UnbindTrackClip();
}

void VideoAudioPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    m_base->UpdateClipProperty(clip);
}

void VideoAudioPropertySub::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    m_base->UpdateClipProperties(clips);
}

void VideoAudioPropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    m_base->UpdateClipAnimProperty(time);
}
