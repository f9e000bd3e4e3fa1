#pragma once

#include "properties/PropertySelectionModel.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/SharedPropertyWidgetManager.h"

#include <QPointer>

#include <functional>
#include <optional>

/// A host made from a table of titled tabs, each of one page or of several sub pages, the pages coming from
/// `Features::Pages<PropertyPageId>` (or the tab's own maker) when first opened or with the host (a page without a
/// factory is not offered). Every built page is
/// bound to the host's clips, and dropped when the host is unbound; pages that a multi-selection does not allow are
/// not offered. A tab may show a page that other hosts share: it is borrowed when the tab opens, and while another
/// host holds it this one neither binds nor refreshes it. GUI thread.
class PropertyTabsHost : public PropertyWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    struct Tab {
        const char* title;
        std::vector<PropertyPageId> pages;
        /// Makes the tab's page in `parent`, the host's stack of pages, for a host whose tab is more than its pages'
        /// factories.
        std::function<QWidget*(QWidget* parent)> make = {};
        /// A tab whose page is shared: the kind the manager lends it under, and what makes it first.
        struct Shared {
            SharedPropertyWidgetManager::SharedWidgetType type;
            QWidget* (*factory)();
        };
        std::optional<Shared> shared = {};
        /// Made with the host, as its first page usually is, rather than when the tab is first opened.
        bool madeWithHost = false;
        /// `SwitchToSubPage` opens the tab for its pages; a host whose page ids only say which pages it offers opens
        /// none of them.
        bool openedById = true;
        /// Its pages follow the play head; a tab with nothing keyed on it is left alone.
        bool followsPlayHead = true;
    };

    /// The tab of a shared page of class `Page`.
    template <class Page>
    static Tab SharedTab(const char* title, std::vector<PropertyPageId> pages,
                         SharedPropertyWidgetManager::SharedWidgetType type)
    {
        return {
            title, std::move(pages), {}, Tab::Shared{type, [] { return static_cast<QWidget*>(new Page(nullptr)); }}};
    }

    /// Decides which pages a selection may see; by default the selection model does.
    using Offer = std::function<PropertySelectionResult(const std::vector<U7TrackClip*>& clips)>;

    PropertyTabsHost(const std::vector<Tab>& tabs, QWidget* parent, Offer offer = {});

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;
    QWidget* SwitchToSubPage(PropertyPageId page) override;
    void ResetUI() override;

protected:
    QWidget* ConstructSubPage(int index) override;
    void retranslateSubPageTitles() override;
    /// Offers the tabs and pages that `clips` may see, without binding anything: after an edit that changes what
    /// the bound clips are (a video that has given up its sound).
    void UpdateOffer(const std::vector<U7TrackClip*>& clips);

private:
    class Pages;

    /// The page of the tab at `index`, built (or borrowed) and adopted; null when it cannot be had.
    QWidget* MakeTab(std::size_t index);
    /// A page of the tab at `index` that has just been built (or borrowed back): it is bound at once, and refreshed
    /// and unbound with the host while the host holds it.
    void Adopt(QWidget* page, std::size_t tab);

    bool IsOffered(PropertyPageId id) const;
    std::vector<PropertyPageId> OfferedPages(const Tab& tab) const;
    void ShowOfferedPages();
    /// The page of the tab at `index` when it is one of several sub pages.
    PropertySubWidgetBase* SubPagesOf(int index) const;
    /// Those of every tab, or only of the tabs that follow the play head.
    std::vector<ClipPropertyWidgetInterface*> BuiltPages(bool followingPlayHead = false) const;

    std::vector<Tab> m_tabs;
    Offer m_offer;
    struct Built {
        QPointer<QWidget> page;
        std::size_t tab;
    };
    std::vector<Built> m_built;
    std::vector<U7TrackClip*> m_clips;
    PropertySelectionResult m_selection;
};

/// The page on show in a host, through its sub pages; null when none is.
QWidget* ShownLeafPage(QWidget* host);
