#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "shell/PropertyPageId.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QWidget>

#include <map>

class QHBoxLayout;
class QLabel;
class QStackedWidget;

/// A host's title button: white while its page shows, grey otherwise.
class PropertyTitleButton : public U7FixedPushButton {
    Q_OBJECT

public:
    explicit PropertyTitleButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {120, 24}; }
    QSize minimumSizeHint() const override { return {60, 24}; }
};

/// A host of the property panel: a bar of title buttons (or, in single-page mode, one title label) over a stack of
/// sub pages. A sub page added without a page is built by `ConstructSubPage` the first time its title is pressed, and
/// then kept; a shared page taken by another host is built (acquired) again the same way. GUI thread.
class PropertyWidgetBase : public QWidget, public SharedPropertyPageHost {
    Q_OBJECT

public:
    PropertyWidgetBase(QWidget* parent, bool singlePage);

    void AddSubPage(const QString& title, QWidget* page);
    /// Opens the sub page that shows `page` and returns it; null when the host has none. In single-page mode: the page.
    virtual QWidget* SwitchToSubPage(PropertyPageId page);
    virtual void ResetUI() {}
    void SetSubPageIndicesVisible(const std::vector<int>& indices);
    void SetOnlyFirstSubPageVisible(bool onlyFirst);
    void detachSharedPage(QWidget* page) override;
    /// The sub page on show; null when none is.
    QWidget* CurrentSubPage() const;

protected:
    /// Sets the titles again, after a change of language.
    virtual void retranslateSubPageTitles() {}
    /// The page of the title at `index`, built on its first press; null leaves the stack as it is.
    virtual QWidget* ConstructSubPage(int /*index*/) { return nullptr; }
    /// Presses every title button that reads `title`.
    void DoSwitchPage(const QString& title);
    void setSubPageTitle(int index, const QString& title);
    QLabel* singlePageTitleLabel() const;
    /// -1 when none is current.
    int CurrentTitleIndex() const { return m_currentIndex; }
    const std::vector<QPushButton*>& TitleButtons() const { return m_titleButtons; }
    /// The page of the title at `index`, when it is built.
    QWidget* PageOf(int index) const;
    /// What a sub page is best made in: one made elsewhere is moved here when it is added, and every widget of it
    /// then takes its style again.
    QWidget* PageParent() const;

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HightlightTitle(QPushButton* button);
    void SetTitleStyle(QPushButton* button, bool current);
    void activateTitleButton(QPushButton* button);
    void ensureCurrentSubPage();
    void SetupUI();
    int IndexOf(const QPushButton* button) const;

    const bool m_singlePage;
    QWidget* m_singlePageWidget = nullptr;
    QWidget* m_titleBar = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::map<QPushButton*, QWidget*> m_pages;
    std::vector<QPushButton*> m_titleButtons;
    int m_currentIndex = 0;
    bool m_guard = false;
};

/// A page that switches between sub pages, each named by a page id, with a row of buttons. A sub page added without a
/// page is built by `ConstructSubPage(id)` when its button is first pressed. GUI thread.
class PropertySubWidgetBase : public QWidget, public SharedPropertyPageHost {
    Q_OBJECT

public:
    struct SubPageInfo {
        U7FixedPushButton* button;
        QWidget* page;
        PropertyPageId id;
    };

    explicit PropertySubWidgetBase(QWidget* parent = nullptr);

    QPushButton* AddSubPage(const QString& title, QWidget* page, PropertyPageId id);
    /// Shows the first sub page with `id`, built if need be; null when none has it.
    QWidget* SwitchPage(PropertyPageId id);
    /// Only the sub pages of those ids can be chosen; an empty list: all.
    void SetSubPagesVisible(const std::vector<PropertyPageId>& ids);
    void SetOnlyFirstSubPageVisible(bool onlyFirst);
    void detachSharedPage(QWidget* page) override;
    QWidget* CurrentSubPage() const;
    const std::vector<SubPageInfo>& SubPages() const { return m_subPages; }

protected:
    virtual QWidget* ConstructSubPage(PropertyPageId /*page*/) { return nullptr; }
    /// The title of a sub page of that id, translated; empty for an id that has none.
    QString titleForPageId(PropertyPageId id) const;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnPageButtonPressed(U7FixedPushButton* button);
    void ensureCurrentPage();
    void SetupUI();

    std::vector<SubPageInfo> m_subPages;
    int m_currentIndex = 0;
    bool m_guard = false;
    QWidget* m_buttonBar = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QStackedWidget* m_stack = nullptr;
};
