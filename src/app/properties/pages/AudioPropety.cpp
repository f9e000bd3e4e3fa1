#include "properties/pages/AudioPropety.h"

#include "properties/pages/AudioPages.h"

using enum PropertyPageId;

AudioPropety::AudioPropety(QWidget* parent)
    : PropertyWidgetBase(parent, false),
      m_base(new AudiBasePropety(Audio_Base, nullptr)),
      m_speed(new AudioSpeedPropety(Audio_Speed, nullptr))
{
    setObjectName("AudioPropety");
    AddSubPage(tr("基础"), m_base);
    AddSubPage(tr("调速"), m_speed);
}

void AudioPropety::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("基础"));
    setSubPageTitle(1, tr("调速"));
}

QWidget* AudioPropety::SwitchToSubPage(PropertyPageId page)
{
    if (page != Audio_Speed)
        return nullptr;
    DoSwitchPage(tr("调速"));
    return m_speed;
}

void AudioPropety::BindTrackClip(U7TrackClip* clip)
{
    m_base->BindTrackClip(clip);
    m_speed->BindTrackClip(clip);
}

void AudioPropety::UnbindTrackClip()
{
    // The pages hold the clips, which may be about to go.
    m_base->UnbindTrackClip();
    m_speed->UnbindTrackClip();
}

void AudioPropety::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    m_base->BindTrackClips(clips);
    m_speed->BindTrackClips(clips);
}

void AudioPropety::UpdateClipProperty(U7TrackClip* clip)
{
    m_base->UpdateClipProperty(clip);
    m_speed->UpdateClipProperty(clip);
}

void AudioPropety::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    m_base->UpdateClipProperties(clips);
    m_speed->UpdateClipProperties(clips);
}

void AudioPropety::UpdateClipAnimProperty(const U7Time& time)
{
    m_base->UpdateClipAnimProperty(time);
}
