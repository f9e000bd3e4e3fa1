/*
 * Joins the two speed pages in one tab and hands the clips on to them. The normal page exists from
 * the constructor on, while the curve page joins in once `ConstructSubPage` has made it, so calls
 * to it are guarded by a null check.
 */
#include "properties/speed/VideoSpeedPropertySub.h"

#include "clips/U7VideoClip.h"
#include "properties/speed/VideoSpeedPropertyCurveSub.h"
#include "properties/speed/VideoSpeedPropertyNormalSub.h"

using enum PropertyPageId;

VideoSpeedPropertySub::VideoSpeedPropertySub(QWidget* parent)
    : PropertySubWidgetBase(parent), m_normal(new VideoSpeedPropertyNormalSub)
{
    setObjectName("VideoSpeedPropertySub");
    AddSubPage(titleForPageId(Video_Speed), m_normal, Video_Speed);
    AddSubPage(titleForPageId(Video_Curve_Speed), nullptr, Video_Curve_Speed);
}

QWidget* VideoSpeedPropertySub::ConstructSubPage(PropertyPageId id)
{
    if (id != Video_Curve_Speed)
        return nullptr;
    // `QPointer` turns null if the page is destroyed, so a later request builds a new one.
    // Bindings made before the page existed never reached it, hence the catch-up from the normal
    // page's clip, which is null when the last bound clip is not a video.
    if (!m_curve) {
        m_curve = new VideoSpeedPropertyCurveSub;
        m_curve->BindTrackClip(m_normal->GetBindClip());
    }
    return m_curve;
}

void VideoSpeedPropertySub::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void VideoSpeedPropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    const bool several = clips.size() > 1;
    SetSubPagesVisible(several ? std::vector{Video_Speed} : std::vector<PropertyPageId>());
    m_normal->BindTrackClips(clips);
    // Hidden under several, the curve page holds none of them rather than one that may go meanwhile.
    if (m_curve)
        m_curve->BindTrackClips(clips);
}

void VideoSpeedPropertySub::UnbindTrackClip()
{
    m_normal->UnbindTrackClip();
    if (m_curve)
        m_curve->UnbindTrackClip();
}

void VideoSpeedPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    m_normal->UpdateClipProperty(clip);
    if (m_curve)
        m_curve->UpdateClipProperty(clip);
}

void VideoSpeedPropertySub::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    m_normal->UpdateClipProperties(clips);
}
