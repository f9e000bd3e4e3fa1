#pragma once

#include "shell/PageSubType.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

/// One category of the resource panel: a column of tabs beside the page of the active one.
class PageManagerUI : public QWidget {
    Q_OBJECT
public:
    explicit PageManagerUI(QWidget* parent = nullptr);

    /// Appends a tab and returns its button. A null page is asked of `GetPageUI` when the tab is activated.
    QPushButton* addPage(QWidget* page, const QString& title, PageSubType type);
    bool HasTabs() const { return !m_tabs.isEmpty(); }
    bool HasTab(PageSubType type) const { return IndexOf(type) >= 0; }
    PageSubType CurrentType() const { return m_current < 0 ? PageSubType::None : m_tabs[m_current].type; }

    /// Activates a tab; an index out of range is ignored. Its page is made now if the category is on show, else when
    /// it is first shown.
    void highlightDefaultButton(int index);
    /// Activates a tab and returns its page, made if need be; null when there is no such tab.
    QWidget* changeToPage(PageSubType type);
    /// Shows the active tab's page: makes it, or takes it back if another category has borrowed it.
    void onShowPage();
    /// Gives up a page that several categories share, without deleting it.
    void removeSharedPage(PageSubType type, QWidget* page);

    void clearPages();
    virtual void retranslateUi();

Q_SIGNALS:
    void switchToSubPage(PageSubType type);

protected:
    /// Makes the page of a tab; null when it has none.
    virtual QWidget* GetPageUI(PageSubType type) = 0;
    /// What a page is best made in: one made elsewhere is moved here when it is added, and every widget of it then
    /// takes its style again.
    QWidget* PageParent() const { return m_stack; }
    void SetTitle(PageSubType type, const QString& title);

    void showEvent(QShowEvent* event) override;

private:
    struct Tab {
        QPushButton* button;
        PageSubType type;
        QWidget* page;
    };

    int IndexOf(PageSubType type) const;

    QVBoxLayout* m_column;
    QButtonGroup* m_buttons;
    QStackedWidget* m_stack;
    QList<Tab> m_tabs;
    int m_current = -1;
};
