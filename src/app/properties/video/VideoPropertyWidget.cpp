#include "properties/video/VideoPropertyWidget.h"

#include "properties/video/VideoAudioPropertySub.h"
#include "properties/video/VideoBasePropertySub.h"
#include "properties/video/VideoHost.h"

VideoPropertyWidget::VideoPropertyWidget(QWidget* parent)
    : PropertyTabsHost(VideoHost::Tabs(), parent, &VideoHost::Resolve)
{
    setObjectName("VideoPropertyWidget");
    // Opening the first tab makes the base tab now, so that its progress reaches the panel from the start.
    Q_EMIT TitleButtons()[VideoHost::kBaseTab]->pressed();
}

QWidget* VideoPropertyWidget::ConstructSubPage(int index)
{
    switch (index) {
    case VideoHost::kBaseTab:
        if (!m_base) {
            m_base = new VideoBasePropertySub(nullptr);
            connect(m_base, &VideoBasePropertySub::showProgressBar, this, &VideoPropertyWidget::showProgressBar);
            connect(m_base, &VideoBasePropertySub::hideProgressBar, this, &VideoPropertyWidget::hideProgressBar);
            connect(m_base, &VideoBasePropertySub::setProgressBar, this, &VideoPropertyWidget::setProgressBar);
            Adopt(m_base);
        }
        m_base->SetSubPagesVisible(OfferedPages(index));
        return m_base;
    case VideoHost::kAudioTab:
        if (!m_audio) {
            m_audio = new VideoAudioPropertySub(nullptr);
            Adopt(m_audio);
        }
        m_audio->SetSubPagesVisible(OfferedPages(index));
        return m_audio;
    default: return PropertyTabsHost::ConstructSubPage(index);
    }
}
