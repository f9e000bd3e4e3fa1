#include "properties/video/VideoPropertyWidget.h"

#include "properties/video/VideoHost.h"

VideoPropertyWidget::VideoPropertyWidget(QWidget* parent)
    : PropertyTabsHost(VideoHost::Tabs(), parent, &VideoHost::Resolve)
{
    setObjectName("VideoPropertyWidget");
}
