/*
 * Keeps a row of title buttons in step with a stack of pages, at two levels: a host's title bar,
 * and the button row inside one of its pages. A press looks up the button's page, asks the virtual
 * `ConstructSubPage` for it when there is none, puts it on the stack and shows it. Filtering the
 * titles, or another host taking a shared page, can leave the highlighted title and the page on
 * show apart. The show event of each level brings them together again, and builds the current page
 * if it is still missing.
 */
#include "properties/PropertyWidgetBase.h"

#include "kit/Theme.h"
#include "kit/Translations.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>

namespace {

constexpr QSize kInitialSize{531, 550};
constexpr int kTitleBarHeight = 52;

/// Delivered to a page whose title has just been pressed.
constexpr auto kActivated = QEvent::User;

constexpr auto kNormalSubButton =
    "QPushButton { background: @field; border-radius: 4px; font-size: 12px; color: @dimText; border: none; }";
constexpr auto kSelectedSubButton =
    "QPushButton { background: @chosenTab; border-radius: 4px; font-size: 12px; color: @text; border: none; }";

// Takes all the room offered both ways; the stretch of 1 also claims spare width from neighbours
// that have no stretch.
QSizePolicy Expanding()
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    return policy;
}

} // namespace

PropertyTitleButton::PropertyTitleButton(const QString& text, QWidget* parent) : U7FixedPushButton(text, parent)
{
    // With the size hint of 120 and the minimum of 60, a title gives up width as the bar fills,
    // but its height stays at 24.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(60, 24);
    setMaximumSize(120, 24);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

PropertyWidgetBase::PropertyWidgetBase(QWidget* parent, bool singlePage) : QWidget(parent), m_singlePage(singlePage)
{
    // Builds only the bar and the stack. An override of `ConstructSubPage` can't be reached while
    // the base is being constructed, so pages have to wait for a press or the first show.
    SetupUI();
}

void PropertyWidgetBase::SetupUI()
{
    resize(kInitialSize);
    setSizePolicy(Expanding());
    setObjectName("propetyWidgetBase");
    // The selectors go by object name, so the names set in this method, with their exact spelling,
    // and this text must change together. A derived class that renames itself loses the
    // background.
    Theme::SetStyle(this, "#propetyWidgetBase { background: @panel; border-bottom-left-radius: 10px; "
                          "border-bottom-right-radius: 10px; }"
                          "#widget { border-bottom: 1px solid @line; }"
                          "#stacked { background: @panel; border-bottom-left-radius: 10px; "
                          "border-bottom-right-radius: 10px; }");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName("widget");
    m_titleBar->setMinimumSize(200, kTitleBarHeight);
    m_titleBar->setFixedHeight(kTitleBarHeight);
    m_titleLayout = new QHBoxLayout(m_titleBar);
    if (m_singlePage) {
        m_titleLayout->setObjectName("horizontalLayout");
        m_titleLayout->setSpacing(0);
        m_titleLayout->setContentsMargins(12, 0, 12, 0);
    } else {
        m_titleLayout->setObjectName("horizontalLayout_titlebar");
        m_titleLayout->setSpacing(10);
        m_titleLayout->setContentsMargins(10, 25, 0, 10);
    }
    // The spacer stays the last item of the bar and pushes the titles to the left; `AddSubPage`
    // relies on it being there.
    m_titleLayout->addSpacerItem(new QSpacerItem(m_singlePage ? 740 : 0, 20, QSizePolicy::Expanding));
    column->addWidget(m_titleBar);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stacked");
    column->addWidget(m_stack, 1);
}

QWidget* PropertyWidgetBase::PageParent() const
{
    return m_stack;
}

void PropertyWidgetBase::AddSubPage(const QString& title, QWidget* page)
{
    if (m_singlePage) {
        auto* label = new QLabel(title, m_titleBar);
        label->setObjectName("labelTitle");
        label->setMinimumSize(120, 48);
        Theme::SetStyle(label, "color: @text; font-size: 12px;");
        m_titleLayout->insertWidget(0, label);
        // `SwitchToSubPage` returns this page whatever id it is given. A second call would replace
        // it, since this mode has room for one page.
        m_singlePageWidget = page;
        if (page)
            m_stack->addWidget(page);
        return;
    }
    auto* button = new PropertyTitleButton(title, m_titleBar);
    // The first title looks current from the start, which agrees with `m_currentIndex` starting at
    // 0, even if its page is not built yet.
    SetTitleStyle(button, m_titleButtons.empty());
    // Inserts before the spacer: the first title finds one item and goes to position 0, the second
    // finds two and goes to position 1.
    m_titleLayout->insertWidget(m_titleLayout->count() - 1, button);
    m_titleButtons.push_back(button);
    connect(button, &QPushButton::pressed, this, [this, button] { activateTitleButton(button); });
    if (page) {
        // The first page put on an empty stack becomes its current one, whichever title it belongs
        // to. If title 0 has no page yet and title 1 brings one, page 1 is current until the show
        // event builds page 0.
        m_stack->addWidget(page);
        m_pages[button] = page;
    }
}

// The base knows titles by index, not by page id, so a host with several titles has to override
// this to open anything.
QWidget* PropertyWidgetBase::SwitchToSubPage(PropertyPageId /*page*/)
{
    return m_singlePage ? m_singlePageWidget : nullptr;
}

QWidget* PropertyWidgetBase::CurrentSubPage() const
{
    return m_stack->currentWidget();
}

// A lookup only: null stands both for an index out of range and for a page not built yet, and
// nothing is built here.
QWidget* PropertyWidgetBase::PageOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_titleButtons.size()))
        return nullptr;
    const auto found = m_pages.find(m_titleButtons[static_cast<std::size_t>(index)]);
    return found == m_pages.end() ? nullptr : found->second;
}

int PropertyWidgetBase::IndexOf(const QPushButton* button) const
{
    const auto found = std::ranges::find(m_titleButtons, button);
    return found == m_titleButtons.end() ? -1 : static_cast<int>(found - m_titleButtons.begin());
}

// Compares with the text now on the button, so `title` has to be in the language on show. If
// several titles match, each is activated in turn and the last one with a page stays on top.
void PropertyWidgetBase::DoSwitchPage(const QString& title)
{
    // A copy: a press may build pages, and hosts may add titles meanwhile.
    const std::vector<QPushButton*> buttons = m_titleButtons;
    for (QPushButton* button : buttons) {
        if (button->text() == title)
            activateTitleButton(button);
    }
}

void PropertyWidgetBase::setSubPageTitle(int index, const QString& title)
{
    if (index >= 0 && index < static_cast<int>(m_titleButtons.size()))
        m_titleButtons[static_cast<std::size_t>(index)]->setText(title);
}

QLabel* PropertyWidgetBase::singlePageTitleLabel() const
{
    // The name is given to the label in `AddSubPage`; before that call the search has no title
    // label to find.
    return findChild<QLabel*>("labelTitle");
}

void PropertyWidgetBase::activateTitleButton(QPushButton* button)
{
    const auto mapped = m_pages.find(button);
    // A mapped page may have left this stack, for instance because it was given another parent.
    // Such an entry is dropped and the page is asked for again.
    if (mapped == m_pages.end() || m_stack->indexOf(mapped->second) < 0) {
        m_pages.erase(button);
        const int index = IndexOf(button);
        if (index < 0)
            return;
        // A null page ends the call before the highlight moves, so the former title and page both
        // stay current.
        QWidget* page = ConstructSubPage(index);
        if (!page)
            return;
        if (m_stack->indexOf(page) < 0)
            m_stack->addWidget(page);
        m_pages[button] = page;
    }
    HightlightTitle(button);
    // Posted rather than sent, so the page receives it from the event loop, after this switch is
    // done. Qt owns the event and discards it if the page is destroyed first. `HightlightTitle`
    // alone doesn't post it.
    QCoreApplication::postEvent(m_pages[button], new QEvent(kActivated));
}

void PropertyWidgetBase::HightlightTitle(QPushButton* button)
{
    // Recorded even when the button has no page, in which case the stack is left alone.
    m_currentIndex = IndexOf(button);
    for (QPushButton* other : m_titleBar->findChildren<QPushButton*>())
        SetTitleStyle(other, other == button);
    if (const auto mapped = m_pages.find(button); mapped != m_pages.end())
        m_stack->setCurrentWidget(mapped->second);
}

void PropertyWidgetBase::SetTitleStyle(QPushButton* button, bool current)
{
    Theme::SetStyle(button,
                    QString("QPushButton { color: %1; font-size: 12px; border: none; background: transparent; }")
                        .arg(current ? "@text" : "@dimText"));
}

// With `onlyFirst` false all titles come back but the page on show stays. With true the first
// title is made current, and its page is built if need be.
void PropertyWidgetBase::SetOnlyFirstSubPageVisible(bool onlyFirst)
{
    if (m_singlePage)
        return;
    for (std::size_t i = 0; i < m_titleButtons.size(); ++i)
        m_titleButtons[i]->setVisible(!onlyFirst || i == 0);
    if (!onlyFirst || m_titleButtons.empty())
        return;
    QPushButton* first = m_titleButtons.front();
    // A page already built is just brought to the front, without the activation event that a press
    // would post.
    if (m_pages.contains(first))
        HightlightTitle(first);
    else
        activateTitleButton(first);
}

// An empty list means all titles. With page 0 on show and indices {1, 2}, title 0 is hidden and
// title 1, the first one left, takes over; with {0, 2} the page stays. If no index matches a
// title, all are hidden and the stack keeps its page.
void PropertyWidgetBase::SetSubPageIndicesVisible(const std::vector<int>& indices)
{
    if (m_singlePage)
        return;
    QPushButton* firstVisible = nullptr;
    bool currentVisible = false;
    for (std::size_t i = 0; i < m_titleButtons.size(); ++i) {
        QPushButton* button = m_titleButtons[i];
        const bool visible = indices.empty() || std::ranges::count(indices, static_cast<int>(i)) > 0;
        button->setVisible(visible);
        if (!visible)
            continue;
        firstVisible = firstVisible ? firstVisible : button;
        const auto mapped = m_pages.find(button);
        // Judged by the page on the stack, not by `m_currentIndex`; the two can differ after a
        // page was detached.
        currentVisible = currentVisible || (mapped != m_pages.end() && mapped->second == m_stack->currentWidget());
    }
    if (indices.empty() || currentVisible || !firstVisible)
        return;
    if (m_pages.contains(firstVisible))
        HightlightTitle(firstVisible);
    else
        activateTitleButton(firstVisible);
}

// Repairs the state on show. Say titles 0 and 1 are built, 0 is current, and page 0 is detached:
// the stack falls back to page 1 while title 0 stays highlighted. If title 0 is still offered, its
// page is fetched again; if it has been hidden, the highlight moves to title 1.
void PropertyWidgetBase::ensureCurrentSubPage()
{
    if (m_singlePage || m_guard || m_currentIndex < 0 || m_currentIndex >= static_cast<int>(m_titleButtons.size()))
        return;
    QPushButton* current = m_titleButtons[static_cast<std::size_t>(m_currentIndex)];
    const auto mapped = m_pages.find(current);
    const bool built = mapped != m_pages.end() && m_stack->indexOf(mapped->second) >= 0;
    // `isHidden` tells whether the button itself was hidden. `isVisible` would also be false while
    // a parent isn't shown yet.
    if (!current->isHidden()) {
        if (built)
            return;
        // Building a page runs code of the derived class; the guard keeps a show event raised
        // meanwhile from starting a second build.
        m_guard = true;
        activateTitleButton(current);
        m_guard = false;
        return;
    }
    for (QPushButton* button : m_titleButtons) {
        const auto page = m_pages.find(button);
        if (!button->isHidden() && page != m_pages.end() && page->second == m_stack->currentWidget()) {
            if (button != current)
                HightlightTitle(button);
            return;
        }
    }
}

// Gives up the page without deleting it. `removeWidget` leaves the stack as its parent, so the
// host that takes it has to set a new one. `m_currentIndex` stays, which lets the next show ask
// for the page again.
void PropertyWidgetBase::detachSharedPage(QWidget* page)
{
    if (!page)
        return;
    // Dropping the entry is what makes the next press call `ConstructSubPage` again.
    std::erase_if(m_pages, [page](const auto& entry) { return entry.second == page; });
    page->hide();
    if (m_stack->indexOf(page) >= 0)
        m_stack->removeWidget(page);
}

void PropertyWidgetBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every show, not just the first; it returns early when the current page is in place.
    ensureCurrentSubPage();
}

void PropertyWidgetBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateSubPageTitles();
    QWidget::changeEvent(event);
}

PropertySubWidgetBase::PropertySubWidgetBase(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void PropertySubWidgetBase::SetupUI()
{
    resize(kInitialSize);
    setSizePolicy(Expanding());
    setObjectName("propertySubWidgetBase");
    Theme::SetStyle(this, "#propertySubWidgetBase, #stacked { background: @panel; border-bottom-left-radius: 10px; "
                          "border-bottom-right-radius: 10px; }"
                          "#widget_3 { background: @field; border-radius: 4px; }");
    auto* column = new QVBoxLayout(this);
    column->setObjectName("mainLayout");
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName("widget_3");
    m_buttonRow = new QHBoxLayout(m_buttonBar);
    m_buttonRow->setObjectName("_horizontalLayout_titlebar");
    m_buttonRow->setSpacing(0);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_buttonBar);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stacked");
    column->addWidget(m_stack, 1);
}

QPushButton* PropertySubWidgetBase::AddSubPage(const QString& title, QWidget* page, PropertyPageId id)
{
    auto* button = new U7FixedPushButton(title, m_buttonBar);
    button->setObjectName("baseBtn");
    button->setFixedHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // As in the host, the first button looks chosen before its page exists, to match
    // `m_currentIndex` 0.
    Theme::SetStyle(button, m_subPages.empty() ? kSelectedSubButton : kNormalSubButton);
    m_buttonRow->addWidget(button);
    // Records are only ever appended, so an index stays valid, but an append can move them in
    // memory and end references and iterators.
    m_subPages.push_back({button, page, id});
    connect(button, &QPushButton::pressed, this, [this, button] { OnPageButtonPressed(button); });
    if (page)
        m_stack->addWidget(page);
    return button;
}

// Unlike a title of the host, the button is restyled and made current before its page is built. If
// `ConstructSubPage` returns null, the button stays chosen over the former page, and the next
// press or show tries again.
void PropertySubWidgetBase::OnPageButtonPressed(U7FixedPushButton* button)
{
    for (const SubPageInfo& info : m_subPages)
        Theme::SetStyle(info.button, info.button == button ? kSelectedSubButton : kNormalSubButton);
    const auto found = std::ranges::find(m_subPages, button, &SubPageInfo::button);
    if (found == m_subPages.end())
        return;
    m_currentIndex = static_cast<int>(found - m_subPages.begin());
    if (!found->page) {
        QWidget* page = ConstructSubPage(found->id);
        // The list may have grown meanwhile; find the record again.
        const auto again = std::ranges::find(m_subPages, button, &SubPageInfo::button);
        if (!page || again == m_subPages.end())
            return;
        again->page = page;
    }
    // Read through the index, since `found` may no longer be valid after the build.
    QWidget* page = m_subPages[static_cast<std::size_t>(m_currentIndex)].page;
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

// Doesn't look at whether the button is hidden, so a page filtered out by `SetSubPagesVisible` can
// still be opened by its id.
QWidget* PropertySubWidgetBase::SwitchPage(PropertyPageId id)
{
    const auto found = std::ranges::find(m_subPages, id, &SubPageInfo::id);
    if (found == m_subPages.end())
        return nullptr;
    // The button is kept because it outlives a growth of the list, which the iterator may not.
    U7FixedPushButton* button = found->button;
    OnPageButtonPressed(button);
    const auto again = std::ranges::find(m_subPages, button, &SubPageInfo::button);
    return again == m_subPages.end() ? nullptr : again->page;
}

QWidget* PropertySubWidgetBase::CurrentSubPage() const
{
    return m_stack->currentWidget();
}

void PropertySubWidgetBase::SetOnlyFirstSubPageVisible(bool onlyFirst)
{
    for (std::size_t i = 0; i < m_subPages.size(); ++i)
        m_subPages[i].button->setVisible(!onlyFirst || i == 0);
    if (onlyFirst && !m_subPages.empty())
        OnPageButtonPressed(m_subPages.front().button);
}

// Works as in the host, but by page id: if the page on show isn't among `ids`, the first button
// left is pressed, which may build its page.
void PropertySubWidgetBase::SetSubPagesVisible(const std::vector<PropertyPageId>& ids)
{
    U7FixedPushButton* firstVisible = nullptr;
    bool currentVisible = false;
    for (const SubPageInfo& info : m_subPages) {
        const bool visible = ids.empty() || std::ranges::count(ids, info.id) > 0;
        info.button->setVisible(visible);
        if (!visible)
            continue;
        firstVisible = firstVisible ? firstVisible : info.button;
        currentVisible = currentVisible || (info.page && info.page == m_stack->currentWidget());
    }
    if (!ids.empty() && !currentVisible && firstVisible)
        OnPageButtonPressed(firstVisible);
}

// If the current button is hidden, the choice moves to a visible button whose page is already on
// show; if there is none, nothing changes. If the button is visible but its page is missing or off
// the stack, a press brings it back.
void PropertySubWidgetBase::ensureCurrentPage()
{
    if (m_guard || m_subPages.empty() || m_currentIndex < 0 || m_currentIndex >= static_cast<int>(m_subPages.size()))
        return;
    const SubPageInfo& current = m_subPages[static_cast<std::size_t>(m_currentIndex)];
    // Covers both branches, as each may press a button, and a press can build a page and cause
    // another show.
    m_guard = true;
    if (current.button->isHidden()) {
        const auto shown = std::ranges::find_if(m_subPages, [this](const SubPageInfo& info) {
            return !info.button->isHidden() && info.page && info.page == m_stack->currentWidget();
        });
        if (shown != m_subPages.end() && shown - m_subPages.begin() != m_currentIndex)
            OnPageButtonPressed(shown->button);
    } else if (!current.page || m_stack->indexOf(current.page) < 0) {
        OnPageButtonPressed(current.button);
    }
    m_guard = false;
}

QString PropertySubWidgetBase::titleForPageId(PropertyPageId id) const
{
    using enum PropertyPageId;
    // Several ids share a title. An id listed here takes this title at the next change of
    // language, whatever text `AddSubPage` was given, so the two should agree.
    switch (id) {
    case Video_Base_Base:
    case Video_Adjust_Base: return Tr("Base");
    case Video_Base_ColorFilter: return Tr("Keying");
    case Video_Base_ColorRubber: return Tr("智能橡皮");
    case Video_Base_Mask:
    case Decal_Base_Mask: return Tr("Mask");
    case Video_Beauty: return Tr("美颜");
    case Video_Adjust_HSL: return Tr("HSL");
    case Video_Adjust_Curve: return Tr("Curve");
    case Video_Adjust_Wheel: return Tr("色轮");
    case Video_Speed: return Tr("常规变速");
    case Video_Audio_Base:
    case Decal_Base_Base: return Tr("基础");
    case Video_Audio_VoiceChange: return Tr("换音色");
    case Text_Read_Basic: return Tr("Base Effect");
    case Text_Read_Clone: return Tr("Voice Clone");
    case Video_Curve_Speed: return Tr("曲线变速");
    case Video_Anim_In:
    case Text_Anim_In: return Tr("入场");
    case Video_Anim_Out:
    case Text_Anim_Out: return Tr("出场");
    case Text_Anim_Loop: return Tr("循环");
    default: return {};
    }
}

void PropertySubWidgetBase::detachSharedPage(QWidget* page)
{
    if (!page)
        return;
    // The record stays, with its button and id, and only the page is cleared; a later press then
    // builds or acquires it anew.
    for (SubPageInfo& info : m_subPages) {
        if (info.page == page)
            info.page = nullptr;
    }
    page->hide();
    if (m_stack->indexOf(page) >= 0)
        m_stack->removeWidget(page);
}

void PropertySubWidgetBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensureCurrentPage();
}

void PropertySubWidgetBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (const SubPageInfo& info : m_subPages) {
            // An empty title means the id has no entry in the table, and the button keeps its text
            // rather than going blank.
            if (const QString title = titleForPageId(info.id); !title.isEmpty())
                info.button->setText(title);
        }
    }
    QWidget::changeEvent(event);
}
