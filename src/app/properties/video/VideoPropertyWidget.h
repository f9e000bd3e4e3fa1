#pragma once

#include "properties/PropertyTabsHost.h"

class VideoBasePropertySub;

/// The host of video clips, and of videos selected together with stickers: the tabs of `VideoHost::Tabs`, shown as
/// `VideoHost::Resolve` allows for the selection. The base tab is made with the host, the others when first opened.
/// It edits nothing itself. The panel makes it once and passes on the progress of its pages' long jobs, which the base
/// tab reports. GUI thread.
class VideoPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit VideoPropertyWidget(QWidget* parent);

    /// The base tab; never null.
    VideoBasePropertySub* BasePage() const { return m_base; }

    /// The tabs follow what the bound clips have become, such as a video without its sound any more.
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;

Q_SIGNALS:
    /// The progress of a page's long job, for the editor's progress bar.
    void showProgressBar(QString title, QString text);
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);

private:
    void UpdateSubPageVisibility(const std::vector<U7TrackClip*>& clips) { UpdateOffer(clips); }

    VideoBasePropertySub* m_base = nullptr;
};
