#include "resources/PageManagerUI.h"

#include "resources/ResourcePageInterface.h"
#include "resources/TabButton.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QStackedWidget>

namespace {

constexpr int kTabWidth = 76;

} // namespace

PageManagerUI::PageManagerUI(QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout), m_buttons(new QButtonGroup(this)), m_stack(new QStackedWidget(this))
{
    m_column->setContentsMargins(6, 10, 0, 10);
    m_column->setSpacing(6);
    m_column->addStrut(kTabWidth);
    m_column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addLayout(m_column);
    layout->addWidget(m_stack, 1);
}

QPushButton* PageManagerUI::addPage(QWidget* page, const QString& title, PageSubType type)
{
    const int index = static_cast<int>(m_tabs.size());
    auto* button = new TabButton(title, m_buttons, this, TabButton::AtLeft);
    m_column->insertWidget(index, button);
    connect(button, &QPushButton::clicked, this, [this, index] { highlightDefaultButton(index); });
    if (page)
        m_stack->addWidget(page);
    m_tabs.append({button, type, page});
    return button;
}

int PageManagerUI::IndexOf(PageSubType type) const
{
    const auto found = std::ranges::find(m_tabs, type, &Tab::type);
    return found == m_tabs.end() ? -1 : static_cast<int>(found - m_tabs.begin());
}

void PageManagerUI::highlightDefaultButton(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    m_current = index;
    m_tabs[index].button->setChecked(true);
    // A category that is not on show, as all but one are at the start, makes its page when it is shown.
    if (m_tabs[index].page || isVisible())
        onShowPage();
    else if (QWidget* former = m_stack->currentWidget())
        // The page of the tab that was active must not come on show with the category before this one is made.
        former->hide();
    Q_EMIT switchToSubPage(CurrentType());
}

QWidget* PageManagerUI::changeToPage(PageSubType type)
{
    const int index = IndexOf(type);
    highlightDefaultButton(index);
    if (index < 0)
        return nullptr;
    onShowPage();
    return m_tabs[index].page;
}

void PageManagerUI::onShowPage()
{
    if (m_current < 0)
        return;
    QWidget*& page = m_tabs[m_current].page;
    if (!page) {
        page = GetPageUI(CurrentType());
        if (!page)
            return;
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    // A page put away while its tab waited for another (see above) may still be the stack's current one, which the
    // stack would not show again.
    page->show();
}

void PageManagerUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_current >= 0 && !m_tabs[m_current].page)
        onShowPage();
}

void PageManagerUI::removeSharedPage(PageSubType type, QWidget* page)
{
    const int index = IndexOf(type);
    if (index < 0 || !std::exchange(m_tabs[index].page, nullptr))
        return;
    m_stack->removeWidget(page);
    // The stack puts another tab's page in its place, which must not come on show before this tab takes its own back.
    if (QWidget* other = m_stack->currentWidget(); other && index == m_current)
        other->hide();
}

void PageManagerUI::SetTitle(PageSubType type, const QString& title)
{
    if (const int index = IndexOf(type); index >= 0)
        m_tabs[index].button->setText(title);
}

void PageManagerUI::clearPages()
{
    for (const Tab& tab : m_tabs) {
        if (auto* page = dynamic_cast<ResourcePageInterface*>(tab.page))
            page->clearPage();
    }
}

void PageManagerUI::retranslateUi()
{
    for (const Tab& tab : m_tabs) {
        if (auto* page = dynamic_cast<ResourcePageInterface*>(tab.page))
            page->retranslateUi();
    }
}
