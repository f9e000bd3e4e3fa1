/*
 * Assembles a page from a scroll area above a row that may hold process buttons, and guards those
 * buttons against double submission. SetupUI has to run before widgets or a new process row can be
 * inserted; until then those calls do nothing. A press passes the repeat test and then the login
 * test, while a held guard keeps further presses out. Each show refreshes the page before its use
 * is reported.
 */
#include "shell/controls/PropertyContentWidgetBase.h"

#include "kit/ClickGuard.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7ScrollArea.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

PropertyContentWidgetBase::PropertyContentWidgetBase(QWidget* parent) : QWidget(parent) {}

PropertyContentWidgetBase::PropertyContentWidgetBase(PropertyPageId id, QWidget* parent) : QWidget(parent), m_id(id) {}

void PropertyContentWidgetBase::SetupUI(QWidget* content, const QString& processText, const QString& secondText)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    // A fresh policy starts without this flag, so the one already set on the page is carried over.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setObjectName("contentWidget");
    content->setObjectName("content");
    Theme::SetStyle(this, "#contentWidget, #content { background: @panel; border-bottom-left-radius: 10px; "
                          "border-bottom-right-radius: 10px; }");

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new U7ScrollArea(this);
    m_scrollArea->setObjectName("scrollArea");
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Theme::SetStyle(m_scrollArea, "#scrollArea { background: @panel; border: none; border-bottom-left-radius: 10px; "
                                  "border-bottom-right-radius: 10px; }");
    // The scroll area takes ownership of the content here.
    m_scrollArea->setWidget(content);
    content->adjustSize();
    m_mainLayout->addWidget(m_scrollArea, 1);
    // The row is added even when it stays empty: SetProcessButtonWidget can fill it later, and
    // InsertExtraWidget counts on it being the last item.
    m_buttonRow = new QHBoxLayout;
    m_mainLayout->addLayout(m_buttonRow);
    if (processText.isEmpty())
        return;
    m_processRow = new ProcessButtonWidget(processText, this);
    m_buttonRow->addWidget(m_processRow);
    if (!secondText.isEmpty()) {
        // Hidden until the page shows it.
        m_processRow->ShowSecondButton(secondText);
        m_processRow->HideSecondButton();
    }
}

U7ProcessPushButton* PropertyContentWidgetBase::ProcessButton() const
{
    return m_processRow ? m_processRow->MainButton() : nullptr;
}

bool PropertyContentWidgetBase::RepeatedPress()
{
    if (m_busy)
        return true;
    return IsRepeatedClick(this);
}

// The repeat test comes first, so an ignored press never offers the login. A page without a
// process row skips the login test.
bool PropertyContentWidgetBase::AcceptProcessClick()
{
    // A double click, or a second press while the first one's login was offered, must not submit twice.
    return !RepeatedPress() && (!m_processRow || m_processRow->checkProcessBtnClicked());
}

// The guard points to nothing; its deleter does the work and runs, even for a null pointer, when
// the last copy goes. Busy is a plain flag and not a count, so hold one guard at a time.
std::shared_ptr<void> PropertyContentWidgetBase::HoldProcess()
{
    m_busy = true;
    const QPointer<U7ProcessPushButton> button = ProcessButton();
    // Read before disabling, so that a button which was already disabled stays so after the wait.
    const bool wasEnabled = button && button->isEnabled();
    if (button)
        button->setEnabled(false);
    // The page, or its button row, may be gone when the wait ends.
    return {nullptr, [page = QPointer(this), button, wasEnabled](void*) {
                if (page)
                    page->m_busy = false;
                if (button)
                    button->setEnabled(wasEnabled);
            }};
}

U7ProcessPushButton* PropertyContentWidgetBase::SecondProcessButton() const
{
    return m_processRow ? m_processRow->SecondButton() : nullptr;
}

void PropertyContentWidgetBase::SetProcessButtonVisible(bool visible)
{
    if (m_processRow)
        m_processRow->setVisible(visible);
}

void PropertyContentWidgetBase::SetProcessButtonWidget(const QString& text)
{
    if (!m_buttonRow)
        return;
    if (m_processRow) {
        m_buttonRow->removeWidget(m_processRow);
        // Deleting the row ends its buttons too, so pointers taken earlier from ProcessButton or
        // SecondProcessButton must not be used again.
        delete m_processRow;
    }
    m_processRow = new ProcessButtonWidget(text, this);
    m_buttonRow->addWidget(m_processRow);
    update();
}

QWidget* PropertyContentWidgetBase::ScrollArea() const
{
    return m_scrollArea;
}

// With the scroll area and the row in place the count is 2, so the first widget goes in at 1;
// another would go in at 2, below the first.
void PropertyContentWidgetBase::InsertExtraWidget(QWidget* widget)
{
    if (!m_mainLayout)
        return;
    // Always just above the process row, which is the last item.
    m_mainLayout->insertWidget(m_mainLayout->count() - 1, widget);
}

QWidget* PropertyContentWidgetBase::MakeColumnContent()
{
    auto* content = new QWidget;
    auto* topAligned = new QVBoxLayout(content);
    topAligned->setContentsMargins(14, 12, 14, 12);
    // The column is nested so that later additions land above the stretch, and ClearContent can
    // empty it without touching the margins or the stretch.
    m_column = new QVBoxLayout;
    m_column->setSpacing(12);
    topAligned->addLayout(m_column);
    topAligned->addStretch();
    return content;
}

void PropertyContentWidgetBase::AddToColumn(QWidget* widget)
{
    if (m_column)
        m_column->addWidget(widget);
}

void PropertyContentWidgetBase::ClearContent()
{
    if (m_column)
        U7UIUtility::ClearLayout(m_column);
}

void PropertyContentWidgetBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done before the id is looked at, so pages that report no use are refreshed as well.
    Refresh();
    if (m_id == PropertyPageId::Unknown || m_id == PropertyPageId::Default_Project)
        return;
    if (const char* name = PropertyPageName(m_id); name && *name)
        UsageStatisticsUtil::GetInstance().submitUseData(std::string("PropertyPageId::") + name);
}

void PropertyContentWidgetBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
