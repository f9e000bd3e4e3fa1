/*
 * Fills the general tab host with the video tabs and their rule, and forwards the base tab's
 * progress signals. Both updates settle which tabs are on offer before the base class binds the
 * clips.
 */
#include "properties/video/VideoPropertyWidget.h"

#include "properties/video/VideoBasePropertySub.h"
#include "properties/video/VideoHost.h"

VideoPropertyWidget::VideoPropertyWidget(QWidget* parent)
    : PropertyTabsHost(VideoHost::Tabs(), parent, &VideoHost::Resolve)
{
    setObjectName("VideoPropertyWidget");
    // The base tab is made now, so that its progress reaches the panel from the start.
    if (!PageOf(VideoHost::kBaseTab))
        Q_EMIT TitleButtons()[VideoHost::kBaseTab]->pressed();
    // This relies on the emitted press having made the page before it returns.
    m_base = qobject_cast<VideoBasePropertySub*>(PageOf(VideoHost::kBaseTab));
    Q_ASSERT(m_base);
    connect(m_base, &VideoBasePropertySub::showProgressBar, this, &VideoPropertyWidget::showProgressBar);
    connect(m_base, &VideoBasePropertySub::hideProgressBar, this, &VideoPropertyWidget::hideProgressBar);
    connect(m_base, &VideoBasePropertySub::setProgressBar, this, &VideoPropertyWidget::setProgressBar);
}

void VideoPropertyWidget::UpdateClipProperty(U7TrackClip* clip)
{
    // The offer depends on the whole selection, which the single clip passed in does not tell, so
    // the base tab is asked for its bound clips.
    UpdateSubPageVisibility(m_base->GetBindClips());
    PropertyTabsHost::UpdateClipProperty(clip);
}

void VideoPropertyWidget::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    UpdateSubPageVisibility(clips);
    PropertyTabsHost::UpdateClipProperties(clips);
}
