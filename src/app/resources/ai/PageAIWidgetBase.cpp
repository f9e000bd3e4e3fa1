/*
 * Lays out a row of titles over a stack of sub pages and keeps both in step through one list of
 * tabs, whose index joins title, page and press handler. Subclasses add their tabs in order, and a
 * press, or a switch made from code, goes through `OnTabPressed`, which builds the page if needed,
 * restyles the titles and raises the page. A language change runs down the same list into each
 * page that exists.
 */
#include "resources/ai/PageAIWidgetBase.h"

#include "kit/Theme.h"
#include "resources/ResourcePageInterface.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>

namespace {

constexpr QSize kTitleSize(112, 34);
constexpr char kTitleStyle[] = "QPushButton { color: %1; font-size: %2px; background: transparent; border: none;"
                               " border-radius: 0; border-bottom: 3px solid %3; }";

// Tries the most specific kind of page first and falls back to a plain event. A null page, one
// whose tab has not been pressed yet, passes through all branches and is skipped.
void Retranslate(QWidget* page)
{
    if (auto* frame = qobject_cast<PageAIWidgetBase*>(page)) {
        frame->retranslateUi();
    } else if (auto* resourcePage = dynamic_cast<ResourcePageInterface*>(page)) {
        resourcePage->retranslateUi();
    } else if (page) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
    }
}

} // namespace

PageAIWidgetBase::PageAIWidgetBase(QWidget* parent)
    : QWidget(parent), m_titleRow(new QHBoxLayout), m_stack(new QStackedWidget(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack->setObjectName("stacked");
    m_titleRow->setContentsMargins(12, 0, 12, 8);
    m_titleRow->setSpacing(20);
    m_titleRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(m_titleRow);
    layout->addWidget(m_stack, 1);
}

void PageAIWidgetBase::AddSubPage(const QString& title, QWidget* page)
{
    const int index = static_cast<int>(m_tabs.size());
    auto* button = new U7FixedPushButton(title, this);
    button->setFixedSize(kTitleSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // Goes in before the trailing stretch: with two titles present, index 2 is the stretch's
    // place, so the third title takes it and the row stays left-aligned.
    m_titleRow->insertWidget(index, button);
    connect(button, &QPushButton::pressed, this, [this, index] { OnTabPressed(index); });
    if (page)
        m_stack->addWidget(page);
    m_tabs.append({button, page});
    StyleTitles();
}

void PageAIWidgetBase::OnTabPressed(int index)
{
    if (!m_tabs[index].page) {
        // Built once and then kept. If nothing is made, the earlier tab stays active and styled as
        // before.
        QWidget* made = ConstructSubPage(index);
        if (!made)
            return;
        m_stack->addWidget(made);
        m_tabs[index].page = made;
    }
    m_active = index;
    StyleTitles();
    m_stack->setCurrentWidget(m_tabs[index].page);
    // Posted rather than sent, so the page hears of it only after this handler has returned to the
    // event loop, which also deletes the event.
    QCoreApplication::postEvent(m_tabs[index].page, new QEvent(kTabPressed));
}

void PageAIWidgetBase::StyleTitles()
{
    const QString fontSize = U7Controller::GetU7Controller()->GetUiLanguage() ? "12" : "14";
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool active = i == m_active;
        Theme::SetStyle(
            m_tabs[i].title,
            QString(kTitleStyle).arg(active ? "@text" : "@dimText", fontSize, active ? "@accentHover" : "transparent"));
    }
}

void PageAIWidgetBase::SwitchToSubPage(QWidget* page)
{
    const auto found = std::ranges::find(m_tabs, page, &Tab::page);
    // The null check matters because a tab still to be built holds a null page, which a null
    // argument would match.
    if (page && found != m_tabs.end())
        OnTabPressed(static_cast<int>(found - m_tabs.begin()));
}

void PageAIWidgetBase::setSubPageTitle(int index, const QString& title)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index].title->setText(title);
}

void PageAIWidgetBase::retranslateUi()
{
    retranslateSubPageTitles();
    StyleTitles();
    for (const Tab& tab : m_tabs)
        Retranslate(tab.page);
}

void PageAIWidgetBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

bool PageAIWidgetBase::WithLogin(QWidget* page, const std::function<void(const QString& token)>& action)
{
    // The login runs its own event loop, in which the page may be closed.
    const QPointer<QWidget> alive = page;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(page ? page->window() : nullptr);
    if (!alive || token.isEmpty())
        return false;
    action(token);
    return true;
}
