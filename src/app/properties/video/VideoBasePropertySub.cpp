/*
 * Borrows pages from a shared manager and points them at this tab's selection, which is kept in
 * m_clips. A slot number ties the parts together: it indexes kSlots, m_ids and m_pages alike.
 * ConstructSubPage acquires a page and binds it, and later bindings and updates go through Held,
 * which asks the manager for the present owner on each call and does not rely on m_pages alone.
 * The eraser stands outside the slots and belongs to this tab.
 */
#include "properties/video/VideoBasePropertySub.h"

#include "properties/SharedPropertyWidgetManager.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "properties/video/VideoColorFilterPropetySub.h"
#include "properties/video/VideoColorRubberPropertySub.h"
#include "properties/video/VideoMaskPropetySub.h"
#include "shell/Features.h"

#include <QMetaObject>

using enum PropertyPageId;

namespace {

using Manager = SharedPropertyWidgetManager;

// Like the other factories it passes no parent, as the page moves between hosts and the manager
// hands it out.
QWidget* MakeTransform()
{
    return new VideoBasePropertyBaseSub(Video_Base_Base, nullptr);
}
QWidget* MakeColourKey()
{
    return new VideoColorFilterPropetySub(nullptr);
}
QWidget* MakeMask()
{
    return new VideoMaskPropetySub(nullptr);
}
/// The beauty page comes from whoever registers it; without one the tab has no such sub page.
QWidget* MakeBeauty()
{
    return Features::Pages<PropertyPageId>::Create(Video_Beauty, nullptr);
}

struct SlotSpec {
    Manager::SharedWidgetType type;
    QWidget* (*factory)();
    /// Works on one clip: under a multi-selection it keeps the clip it had.
    bool singleClip;
};

// Indexed by Slot, so the rows must stay in its order: Transform, ColourKey, Mask, Beauty.
// Swapping two would open one page under the title and id of the other.
constexpr SlotSpec kSlots[] = {
    {Manager::Shared_VideoBase, &MakeTransform, false},
    {Manager::Shared_ColorFilter, &MakeColourKey, true},
    {Manager::Shared_Mask, &MakeMask, true},
    {Manager::Shared_BeautyRetouch, &MakeBeauty, false},
};

/// The signals of a page's long job, passed on under the same names.
constexpr const char* kProgressSignals[] = {
    SIGNAL(showProgressBar(QString, QString)),
    SIGNAL(hideProgressBar(int)),
    SIGNAL(setProgressBar(QString, QString)),
};

} // namespace

VideoBasePropertySub::VideoBasePropertySub(QWidget* parent)
    : VideoBasePropertySub(parent, {Video_Base_Base, Video_Base_ColorFilter, Video_Base_Mask, Video_Beauty})
{
}

VideoBasePropertySub::VideoBasePropertySub(QWidget* parent, const SlotIds& ids)
    : PropertySubWidgetBase(parent), m_ids(ids)
{
    setObjectName("VideoBasePropertySub");
    // This page alone is acquired at construction; the others are registered with a null widget
    // and come through ConstructSubPage. It is left unbound here, as m_clips is still empty.
    QWidget* transform = Acquire(Transform);
    AddSubPage(titleForPageId(ids[Transform]), transform, ids[Transform]);
    AddSubPage(titleForPageId(ids[ColourKey]), nullptr, ids[ColourKey]);
    AddSubPage(titleForPageId(ids[Mask]), nullptr, ids[Mask]);
    // The registry is asked for Video_Beauty, the id that MakeBeauty creates the page by, even
    // where a host names its sub page by another id.
    if (Features::Pages<PropertyPageId>::Has(Video_Beauty))
        AddSubPage(titleForPageId(ids[Beauty]), nullptr, ids[Beauty]);
}

QPushButton* VideoBasePropertySub::ButtonOf(Slot slot) const
{
    const auto info = std::ranges::find(SubPages(), m_ids[slot], &SubPageInfo::id);
    return info == SubPages().end() ? nullptr : info->button;
}

QWidget* VideoBasePropertySub::Acquire(Slot slot)
{
    const SlotSpec& spec = kSlots[slot];
    QWidget* page = Manager::GetInstance()->acquire(spec.type, this, spec.factory);
    m_pages[slot] = page;
    if (!page)
        return nullptr;
    for (const char* progress : kProgressSignals) {
        // SIGNAL puts a digit before the signature, so progress + 1 skips it:
        // "2hideProgressBar(int)" is looked up as "hideProgressBar(int)". A page without the
        // signal is passed over. The connection is unique because a page is acquired again
        // whenever it comes back; otherwise one step of progress would be passed on twice.
        if (page->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(progress + 1)) >= 0)
            connect(page, progress, this, progress, Qt::UniqueConnection);
    }
    return page;
}

ClipPropertyWidgetInterface* VideoBasePropertySub::Held(Slot slot) const
{
    QWidget* page = m_pages[slot];
    // A page that another host has borrowed meanwhile is that host's to bind.
    if (!page || Manager::GetInstance()->OwnerOf(kSlots[slot].type) != this)
        return nullptr;
    // Gives null for a page that does not implement the interface, so callers have one test for
    // every reason not to touch it.
    return dynamic_cast<ClipPropertyWidgetInterface*>(page);
}

QWidget* VideoBasePropertySub::ConstructSubPage(PropertyPageId id)
{
    // Handled first because the eraser's id is not in m_ids and would otherwise end as null.
    if (id == Video_Base_ColorRubber)
        return Eraser();
    const auto found = std::ranges::find(m_ids, id);
    if (found == m_ids.end())
        return nullptr;
    // The position in m_ids is the slot: with the default ids, Video_Base_Mask is found at index
    // 2, which is Mask.
    const auto slot = static_cast<Slot>(found - m_ids.begin());
    QWidget* page = Acquire(slot);
    // Whatever the page showed for another host, it now shows this tab's clips.
    BindHeld(slot, false);
    return page;
}

QWidget* VideoBasePropertySub::Eraser()
{
    if (!m_eraser) {
        m_eraser = new VideoColorRubberPropertySub(this);
        for (const char* progress : kProgressSignals)
            connect(m_eraser, progress, this, progress);
    }
    m_eraser->BindTrackClip(GetBindClip());
    return m_eraser;
}

// keepOnMultiple is true when the selection changes and false for a page just borrowed, which may
// still hold another host's clip. Say the mask page is on clip A and the selection becomes A and
// B: it stays on A. If it is opened only then, it gets B, the last one.
void VideoBasePropertySub::BindHeld(Slot slot, bool keepOnMultiple)
{
    ClipPropertyWidgetInterface* page = Held(slot);
    if (!page)
        return;
    if (!kSlots[slot].singleClip) {
        page->BindTrackClips(m_clips);
        return;
    }
    if (keepOnMultiple && m_clips.size() > 1)
        return;
    page->BindTrackClip(GetBindClip());
}

void VideoBasePropertySub::BindTrackClip(U7TrackClip* clip)
{
    // A null clip becomes an empty selection, not a list with a null in it, so the pages are never
    // given a null entry from here.
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void VideoBasePropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    // Set before the loop, since BindHeld and GetBindClip read it.
    m_clips = clips;
    for (int slot = 0; slot < SlotCount; ++slot)
        BindHeld(static_cast<Slot>(slot), true);
    // Unlike the single-clip slots, the eraser follows the last clip even when several are
    // selected.
    if (m_eraser)
        m_eraser->BindTrackClip(GetBindClip());
}

void VideoBasePropertySub::UnbindTrackClip()
{
    BindTrackClips({});
}

void VideoBasePropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (ClipPropertyWidgetInterface* page = Held(static_cast<Slot>(slot)))
            page->UpdateClipProperty(clip);
    }
}

// The beauty page is bound anew where the placement page is only updated. m_clips stays as it was,
// and the single-clip pages are left out.
void VideoBasePropertySub::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    if (ClipPropertyWidgetInterface* transform = Held(Transform))
        transform->UpdateClipProperties(clips);
    if (ClipPropertyWidgetInterface* beauty = Held(Beauty))
        beauty->BindTrackClips(clips);
}

void VideoBasePropertySub::UpdateClipAnimProperty(const U7Time& time)
{
    for (const Slot slot : {Transform, Mask, Beauty}) {
        if (ClipPropertyWidgetInterface* page = Held(slot))
            page->UpdateClipAnimProperty(time);
    }
}
