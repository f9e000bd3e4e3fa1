/*
 * Fills a host's tabs from its table and keeps the built pages in step with the bound clips. A
 * page is made by MakeTab, or by the nested Pages class for one of several sub pages, and passes
 * through Adopt, which records it and binds it to the present clips. Later calls reach the
 * recorded pages through BuiltPages, which leaves out shared pages that another host holds. The
 * offer, recomputed at each binding, decides which titles and sub pages are visible, also for
 * pages that are not built yet.
 */
#include "properties/PropertyTabsHost.h"

#include "kit/Translations.h"
#include "shell/Features.h"
#include "shell/controls/PropertyContentWidgetBase.h"
#include "shell/controls/U7FixedPushButton.h"

namespace {

using Factories = Features::Pages<PropertyPageId>;

} // namespace

/// The sub pages of a tab that has several.
class PropertyTabsHost::Pages : public PropertySubWidgetBase {
public:
    // Keeps the tab's index and not a reference to the tab, so that Adopt can record each sub page
    // under it.
    Pages(std::size_t tab, PropertyTabsHost* host) : PropertySubWidgetBase(host), m_host(host), m_tab(tab)
    {
        for (const PropertyPageId id : host->m_tabs[tab].pages)
            AddSubPage(titleForPageId(id), nullptr, id);
    }

protected:
    QWidget* ConstructSubPage(PropertyPageId page) override
    {
        QWidget* made = Factories::Create(page, this);
        // Sub pages are adopted one by one as they are made, so one first opened long after the
        // binding still gets the host's clips.
        if (made)
            m_host->Adopt(made, m_tab);
        return made;
    }

private:
    PropertyTabsHost* m_host;
    std::size_t m_tab;
};

PropertyTabsHost::PropertyTabsHost(const std::vector<Tab>& tabs, QWidget* parent, Offer offer)
    : PropertyWidgetBase(parent, false),
      m_tabs(tabs),
      m_offer(offer ? std::move(offer) : Offer(&PropertySelectionModel::Resolve))
{
    // Every tab gets its title here, in table order, so an index into `m_tabs` is also the index
    // of the sub page. Without `madeWithHost` the page stays null until ConstructSubPage is asked
    // for it.
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        AddSubPage(Tr(m_tabs[i].title), m_tabs[i].madeWithHost ? MakeTab(i) : nullptr);
    // No clips are bound yet and the default selection restricts nothing, so at this point only
    // pages without a factory are held back.
    ShowOfferedPages();
}

void PropertyTabsHost::retranslateSubPageTitles()
{
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        setSubPageTitle(static_cast<int>(i), Tr(m_tabs[i].title));
}

bool PropertyTabsHost::IsOffered(PropertyPageId id) const
{
    return Factories::Has(id) && PropertySelectionModel::AllowsPage(m_selection, id);
}

std::vector<PropertyPageId> PropertyTabsHost::OfferedPages(const Tab& tab) const
{
    std::vector<PropertyPageId> offered;
    std::ranges::copy_if(tab.pages, std::back_inserter(offered), [this](PropertyPageId id) { return IsOffered(id); });
    return offered;
}

PropertySubWidgetBase* PropertyTabsHost::SubPagesOf(int index) const
{
    // A tab with fewer than two pages has no sub pages to show or hide. For the others the cast
    // gives null while the tab is unbuilt, or when its page is of another class.
    if (index < 0 || index >= static_cast<int>(m_tabs.size()) ||
        m_tabs[static_cast<std::size_t>(index)].pages.size() < 2)
        return nullptr;
    return qobject_cast<PropertySubWidgetBase*>(PageOf(index));
}

void PropertyTabsHost::ShowOfferedPages()
{
    std::vector<int> visible;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const std::vector<PropertyPageId> offered = OfferedPages(m_tabs[i]);
        // A tab goes out of sight only when none of its pages is offered; with one of three left
        // it keeps its title and shows that one.
        if (!offered.empty())
            visible.push_back(static_cast<int>(i));
        if (PropertySubWidgetBase* pages = SubPagesOf(static_cast<int>(i)))
            pages->SetSubPagesVisible(offered);
    }
    // A host whose tabs are all hidden keeps one title: an empty list would show every tab.
    if (visible.empty())
        visible.push_back(0);
    SetSubPageIndicesVisible(visible);
}

QWidget* PropertyTabsHost::ConstructSubPage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return nullptr;
    return MakeTab(static_cast<std::size_t>(index));
}

QWidget* PropertyTabsHost::MakeTab(std::size_t index)
{
    const Tab& tab = m_tabs[index];
    // A tab with neither a shared page nor a maker gets a container unless it has exactly one
    // page, which also makes `front()` below valid.
    if (!tab.shared && !tab.make && tab.pages.size() != 1) {
        // Its sub pages are adopted as they are built.
        auto* pages = new Pages(index, this);
        pages->SetSubPagesVisible(OfferedPages(tab));
        return pages;
    }
    QWidget* page = nullptr;
    if (tab.shared)
        page = SharedPropertyWidgetManager::GetInstance()->acquire(tab.shared->type, this, tab.shared->factory);
    else if (tab.make)
        page = tab.make(PageParent());
    else
        page = Factories::Create(tab.pages.front(), PageParent());
    if (!page)
        return nullptr;
    // A borrowed page, whatever it showed for another host, now shows this host's clips.
    Adopt(page, index);
    // The offer was worked out before this page existed, so its sub pages have to be shown or
    // hidden now.
    if (auto* pages = qobject_cast<PropertySubWidgetBase*>(page); pages && tab.pages.size() > 1)
        pages->SetSubPagesVisible(OfferedPages(tab));
    return page;
}

void PropertyTabsHost::Adopt(QWidget* page, std::size_t tab)
{
    // A shared page that is borrowed again is already on the list; a second entry would make each
    // later call reach it twice.
    if (std::ranges::none_of(m_built, [page](const Built& built) { return built.page == page; }))
        m_built.push_back({page, tab});
    if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(page))
        bound->BindTrackClips(m_clips);
}

std::vector<ClipPropertyWidgetInterface*> PropertyTabsHost::BuiltPages(bool followingPlayHead) const
{
    std::vector<ClipPropertyWidgetInterface*> pages;
    for (const Built& built : m_built) {
        const Tab& tab = m_tabs[built.tab];
        if (followingPlayHead && !tab.followsPlayHead)
            continue;
        // A shared page that another host has borrowed meanwhile is that host's to bind.
        if (tab.shared && SharedPropertyWidgetManager::GetInstance()->OwnerOf(tab.shared->type) != this)
            continue;
        // The guarded pointer is null once a page has been deleted, and the cast then gives null
        // as well, so dead entries are passed over.
        if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(built.page.data()))
            pages.push_back(bound);
    }
    return pages;
}

void PropertyTabsHost::BindTrackClip(U7TrackClip* clip)
{
    // A null clip becomes an empty list, not a list with a null entry, so the offer sees a count
    // of 0.
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void PropertyTabsHost::UnbindTrackClip()
{
    // Cleared so that a page built after this is not bound to the old clips. The offer stays as it
    // was until the next binding.
    m_clips.clear();
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UnbindTrackClip();
}

void PropertyTabsHost::UpdateOffer(const std::vector<U7TrackClip*>& clips)
{
    m_selection = m_offer(clips);
    ShowOfferedPages();
}

void PropertyTabsHost::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    // Stored before anything else, as Adopt binds from `m_clips`: a page built from here on gets
    // the new clips.
    m_clips = clips;
    UpdateOffer(clips);
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->BindTrackClips(clips);
}

void PropertyTabsHost::UpdateClipProperty(U7TrackClip* clip)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UpdateClipProperty(clip);
}

void PropertyTabsHost::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages())
        page->UpdateClipProperties(clips);
}

void PropertyTabsHost::UpdateClipAnimProperty(const U7Time& time)
{
    for (ClipPropertyWidgetInterface* page : BuiltPages(true))
        page->UpdateClipAnimProperty(time);
}

void PropertyTabsHost::ResetUI()
{
    // A tab made by its own maker holds its sub pages itself; each page is reset once.
    std::vector<PropertyContentWidgetBase*> pages;
    const auto add = [&pages](QWidget* page) {
        auto* content = qobject_cast<PropertyContentWidgetBase*>(page);
        if (content && std::ranges::count(pages, content) == 0)
            pages.push_back(content);
    };
    for (const Built& built : m_built) {
        add(built.page.data());
        if (auto* sub = qobject_cast<PropertySubWidgetBase*>(built.page.data())) {
            for (const PropertySubWidgetBase::SubPageInfo& info : sub->SubPages())
                add(info.page);
        }
    }
    for (PropertyContentWidgetBase* page : pages)
        page->ResetUI();
}

QWidget* PropertyTabsHost::SwitchToSubPage(PropertyPageId page)
{
    // Text_Anim is opened as Text_Anim_In, so it is that page which has to be offered and listed
    // in a tab.
    if (page == PropertyPageId::Text_Anim)
        page = PropertyPageId::Text_Anim_In;
    if (!IsOffered(page))
        return nullptr;
    const auto tab = std::ranges::find_if(m_tabs, [page](const Tab& t) { return std::ranges::count(t.pages, page); });
    if (tab == m_tabs.end() || !tab->openedById)
        return nullptr;
    const int index = static_cast<int>(tab - m_tabs.begin());
    // Opens the tab as a press on its title does. This comes before the lookups below, which find
    // nothing for a tab that is not built.
    Q_EMIT TitleButtons()[static_cast<std::size_t>(index)]->pressed();
    if (PropertySubWidgetBase* pages = SubPagesOf(index))
        return pages->SwitchPage(page);
    return PageOf(index);
}

QWidget* ShownLeafPage(QWidget* host)
{
    QWidget* shown = host;
    // Goes down at most four levels. A host with a tab of several sub pages takes two: host to
    // container, container to page, and the page is returned on the third pass. A level with
    // nothing current ends the loop with null.
    for (int depth = 0; shown && depth < 4; ++depth) {
        if (auto* base = qobject_cast<PropertyWidgetBase*>(shown))
            shown = base->CurrentSubPage();
        else if (auto* sub = qobject_cast<PropertySubWidgetBase*>(shown))
            shown = sub->CurrentSubPage();
        else
            return shown;
    }
    return shown;
}
