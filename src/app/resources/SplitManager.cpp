/*
 * Joins a navigation strip to a stack of category managers, one for each row of kCategories, so
 * that button index, stack index, position in m_managers and PageType value are one number. A
 * request to show a category goes to the strip's handleButtonClicked, and the strip's
 * buttonClicked signal runs ShowCategory, which turns the stack and emits switchToSubPage. Code
 * that changes tabs does so before the category is brought forward, so that the tab reported is
 * the new one.
 */
#include "resources/SplitManager.h"

#include "clipmodel/MediaLinkManager.h"
#include "kit/Theme.h"
#include "resources/CategoryManager.h"
#include "resources/LocalAssets.h"
#include "resources/PageMediaLocal2.h"
#include "shell/Features.h"
#include "shell/QuickStartPage.h"
#include "shell/controls/NavigationBar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QStackedWidget>

namespace {

struct Category {
    const char* icon;
    const char* title;
};

/// By PageType.
constexpr Category kCategories[] = {
    {"Media", QT_TR_NOOP("媒体")},  {"Audio", QT_TR_NOOP("音频")},  {"Text", QT_TR_NOOP("文本")},
    {"Decal", QT_TR_NOOP("贴纸")},  {"Effect", QT_TR_NOOP("特效")}, {"Transition", QT_TR_NOOP("转场")},
    {"Filter", QT_TR_NOOP("滤镜")}, {"AI", QT_TR_NOOP("AI")},       {"Toolbox", QT_TR_NOOP("工具箱")},
};

} // namespace

SplitManager::SplitManager(QWidget* parent)
    : QWidget(parent), m_navigation(new U7::NavigationBar(this)), m_stack(new QStackedWidget(this))
{
    m_stack->setObjectName("categoryStack");
    Theme::SetStyle(m_stack, "#categoryStack { background: @panel; border-bottom-left-radius: 10px;"
                             " border-bottom-right-radius: 10px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(m_navigation);
    layout->addWidget(m_stack, 1);

    // The count of managers so far gives the PageType of the next: the first is made with 0, the
    // second with 1. The rows of kCategories must therefore stay in the order of the enum.
    for (const Category& category : kCategories) {
        // Made in the stack: moved there afterwards, every widget of it would take its style again.
        auto* manager = new CategoryManager(static_cast<PageType>(m_managers.size()), m_stack);
        m_managers << manager;
        m_stack->addWidget(manager);
        const QString icon = QString("panel/") + category.icon;
        // A category without tabs gets its button and stack entry too, so that the numbers of
        // those after it do not shift.
        m_navigation->AddButton(Theme::Icon(icon + ".png"), Theme::Icon(icon + "Sel.png"), tr(category.title),
                                !manager->HasTabs());
        // Managers behind the current one can change their tabs as well, for instance in
        // highlightDefaultButtons. Those changes stay silent here, and ShowCategory reports the
        // tab when its category comes to the front.
        connect(manager, &PageManagerUI::switchToSubPage, this, [this, manager](PageSubType subPage) {
            if (manager == m_stack->currentWidget())
                Q_EMIT switchToSubPage(subPage);
        });
    }
    m_navigation->FinishAddButton();
    connect(m_navigation, &U7::NavigationBar::buttonClicked, this, &SplitManager::ShowCategory);
    connect(&MediaLinkManager::GetInstance(), &MediaLinkManager::materialRelinked, this, &LocalAssets::Relink);
    onCurrentInterfaceChanged(0);
}

void SplitManager::ShowCategory(int index)
{
    PageManagerUI* manager = m_managers[index];
    m_stack->setCurrentWidget(manager);
    manager->onShowPage();
    Q_EMIT switchToSubPage(manager->CurrentType());
}

QWidget* SplitManager::changeToPage(PageType page, PageSubType subPage)
{
    const int index = static_cast<int>(page);
    // Unlike the subscript operator, value() gives null for an index outside the list, so an
    // unknown page ends in the early return.
    PageManagerUI* manager = m_managers.value(index);
    if (!manager || !manager->HasTab(subPage))
        return nullptr;
    QWidget* shown = manager->changeToPage(subPage);
    // If the category is already in front, its own manager's signal is the one that reports the
    // new tab.
    if (manager != m_stack->currentWidget())
        onCurrentInterfaceChanged(index);
    return shown;
}

void SplitManager::highlightDefaultButtons()
{
    for (PageManagerUI* manager : m_managers)
        manager->highlightDefaultButton(0);
    onCurrentInterfaceChanged(0);
}

void SplitManager::resetUI()
{
    for (PageManagerUI* manager : m_managers)
        manager->clearPages();
    m_navigation->resetUI();
    highlightDefaultButtons();
}

void SplitManager::onImportMedia()
{
    static_cast<PageMediaLocal2*>(changeToPage(PageType::Media, PageSubType::Local_Media))->ChooseAndImport();
}

void SplitManager::onSwitchPanel()
{
    // Wraps by remainder: with nine categories, 8 is followed by 0. The loop skips categories
    // without tabs and comes back to the current one if no other has any, so at least one category
    // must have tabs.
    int index = m_stack->currentIndex();
    do
        index = (index + 1) % m_stack->count();
    while (!m_managers[index]->HasTabs());
    onCurrentInterfaceChanged(index);
}

void SplitManager::onCurrentInterfaceChanged(int index)
{
    if (const PageManagerUI* manager = m_managers.value(index); manager && manager->HasTabs())
        m_navigation->handleButtonClicked(index);
}

void SplitManager::onRemoveWatermarker(const QString& path)
{
    // The cast gives null both when there is no such tab and when its page is not a
    // QuickStartPage, so one branch answers both.
    if (auto* page = dynamic_cast<QuickStartPage*>(changeToPage(PageType::Toolbox, PageSubType::Tool_RemoveWaterMark)))
        page->QuickStart(path);
    else
        Features::SayUnavailable(this);
}

void SplitManager::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (int i = 0; i < m_managers.size(); ++i) {
            m_navigation->setButtonText(i, tr(kCategories[i].title));
            m_managers[i]->retranslateUi();
        }
    }
    QWidget::changeEvent(event);
}
