#pragma once

#include "properties/PropertyTabsHost.h"

/// The host of video clips, and of videos selected together with stickers: the tabs of `VideoHost::Tabs`, shown as
/// `VideoHost::Resolve` allows for the selection, each built when first opened. It edits nothing itself. The panel
/// makes it once and passes on the progress of its pages' long jobs. GUI thread.
class VideoPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit VideoPropertyWidget(QWidget* parent);

Q_SIGNALS:
    /// The progress of a page's long job, for the panel's progress bar.
    void showProgressBar(QString title, QString text);
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);
};
