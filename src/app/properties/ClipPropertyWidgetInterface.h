#pragma once

#include <vector>

class QWidget;
class U7Time;
class U7TrackClip;

/// What a host or page implements to be bound to clips and kept up to date by the property panel. Whatever it binds
/// it drops again on `UnbindTrackClip`, which the panel calls before the clips can go. GUI thread.
class ClipPropertyWidgetInterface {
public:
    virtual void BindTrackClip(U7TrackClip* clip) = 0;
    virtual void UnbindTrackClip() {}
    /// By default: none unbinds, else the last clip is bound.
    virtual void BindTrackClips(const std::vector<U7TrackClip*>& clips)
    {
        if (clips.empty())
            UnbindTrackClip();
        else
            BindTrackClip(clips.back());
    }
    /// Shows the clip's values anew.
    virtual void UpdateClipProperty(U7TrackClip* clip) = 0;
    virtual void UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
    {
        if (!clips.empty())
            UpdateClipProperty(clips.back());
    }
    /// The play head is at `time`: keyed values and keyframe buttons follow it.
    virtual void UpdateClipAnimProperty(const U7Time& time) = 0;

protected:
    ClipPropertyWidgetInterface() = default;
    ClipPropertyWidgetInterface(const ClipPropertyWidgetInterface&) = default;
    ClipPropertyWidgetInterface& operator=(const ClipPropertyWidgetInterface&) = default;
    ~ClipPropertyWidgetInterface() = default;
};

/// A host or tab whose clips all go to one page: every call is passed on to that page, which outlives none of them
/// (it is a child of the holder).
class SinglePageClipPropertyWidget : public ClipPropertyWidgetInterface {
public:
    void BindTrackClip(U7TrackClip* clip) override { m_page.BindTrackClip(clip); }
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override { m_page.BindTrackClips(clips); }
    /// Drops the page's clips too, which may be removed next.
    void UnbindTrackClip() override { m_page.UnbindTrackClip(); }
    void UpdateClipProperty(U7TrackClip* clip) override { m_page.UpdateClipProperty(clip); }
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override { m_page.UpdateClipProperties(clips); }
    void UpdateClipAnimProperty(const U7Time& time) override { m_page.UpdateClipAnimProperty(time); }

protected:
    explicit SinglePageClipPropertyWidget(ClipPropertyWidgetInterface& page) : m_page(page) {}
    SinglePageClipPropertyWidget(const SinglePageClipPropertyWidget&) = delete;
    SinglePageClipPropertyWidget& operator=(const SinglePageClipPropertyWidget&) = delete;
    ~SinglePageClipPropertyWidget() = default;

private:
    ClipPropertyWidgetInterface& m_page;
};

/// What holds a page that other hosts share, so that the page can be taken from it.
class SharedPropertyPageHost {
public:
    virtual ~SharedPropertyPageHost() = default;
    /// Forgets the page, hides it and takes it out of the stack; the page's button stays and builds it anew.
    virtual void detachSharedPage(QWidget* page) = 0;
};
