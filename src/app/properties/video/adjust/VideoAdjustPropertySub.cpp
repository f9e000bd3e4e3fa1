/*
 * Holds the sub pages of the adjustment tab and passes each binding or update on to those already
 * built. `kPages` says how to make a page, and `m_pages` keeps it in the slot of the same index.
 * `m_clips` keeps the current selection for pages that are built after it was bound.
 */
#include "properties/video/adjust/VideoAdjustPropertySub.h"

#include "properties/video/adjust/VideoAdjustPages.h"

#include <algorithm>

using enum PropertyPageId;

namespace {

struct AdjustPage {
    PropertyPageId id;
    QWidget* (*make)(QWidget* parent);
};

// Gives every page class the same function signature, so that its constructor can stand in the
// table.
template <class Page>
QWidget* Make(QWidget* parent)
{
    return new Page(parent);
}

// The number of rows must equal `kPageCount`, as the constructor walks both arrays by one index.
constexpr AdjustPage kPages[] = {
    {Video_Adjust_Base, &Make<VideoAdjustBasePage>},
    {Video_Adjust_HSL, &Make<VideoAdjustHslPage>},
    {Video_Adjust_Curve, &Make<VideoAdjustCurvePage>},
    {Video_Adjust_Wheel, &Make<VideoAdjustWheelPage>},
};

} // namespace

VideoAdjustPropertySub::VideoAdjustPropertySub(QWidget* parent) : PropertySubWidgetBase(parent)
{
    setObjectName("VideoAdjustPropertySub");
    m_pages[0] = kPages[0].make(nullptr);
    for (std::size_t index = 0; index < kPageCount; ++index)
        AddSubPage(titleForPageId(kPages[index].id), m_pages[index], kPages[index].id);
}

QWidget* VideoAdjustPropertySub::ConstructSubPage(PropertyPageId id)
{
    const auto* spec = std::ranges::find(kPages, id, &AdjustPage::id);
    if (spec == std::end(kPages))
        return nullptr;
    QPointer<QWidget>& page = m_pages[static_cast<std::size_t>(spec - std::begin(kPages))];
    // A `QPointer` turns null when its widget is deleted, so a destroyed page is built and bound
    // anew.
    if (!page) {
        page = spec->make(nullptr);
        if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(page.data()))
            bound->BindTrackClips(m_clips);
    }
    return page;
}

std::vector<ClipPropertyWidgetInterface*> VideoAdjustPropertySub::BuiltPages() const
{
    std::vector<ClipPropertyWidgetInterface*> pages;
    for (const QPointer<QWidget>& page : m_pages) {
        // The cast of a null pointer is null, which skips the slots not built yet.
        if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(page.data()))
            pages.push_back(bound);
    }
    return pages;
}

void VideoAdjustPropertySub::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void VideoAdjustPropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    m_clips = clips;
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->BindTrackClips(clips);
}

void VideoAdjustPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UpdateClipProperty(clip);
}

void VideoAdjustPropertySub::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UpdateClipProperties(clips);
}

void VideoAdjustPropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UpdateClipAnimProperty(time);
}
