#pragma once

#include <QEvent>
#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

/// The frame of an AI or tool page: a row of underlined titles above the sub page of the active one.
class PageAIWidgetBase : public QWidget {
    Q_OBJECT
public:
    /// Posted to a sub page whenever its tab is pressed.
    static constexpr QEvent::Type kTabPressed = QEvent::User;

    explicit PageAIWidgetBase(QWidget* parent = nullptr);

    /// A null page is asked of `ConstructSubPage` when its tab is pressed.
    void AddSubPage(const QString& title, QWidget* page);
    /// The titles and every sub page.
    virtual void retranslateUi();
    virtual void ResetUI() {}

    /// The gate of every action that needs an account, such as "开始生成": runs `action` with the user's token; while
    /// nobody is logged in, the login is offered over the window of `page` first, and the action runs once it has
    /// succeeded. False, with nothing run, when the user declines or `page` is gone meanwhile.
    static bool WithLogin(QWidget* page, const std::function<void(const QString& token)>& action);

protected:
    /// As if its tab were pressed. A page that was not added is ignored.
    void SwitchToSubPage(QWidget* page);
    /// An index out of range is ignored.
    void setSubPageTitle(int index, const QString& title);
    virtual void retranslateSubPageTitles() {}
    virtual QWidget* ConstructSubPage(int /*index*/) { return nullptr; }

    void changeEvent(QEvent* event) override;

private:
    struct Tab {
        QPushButton* title;
        QWidget* page;
    };

    void OnTabPressed(int index);
    void StyleTitles();

    QHBoxLayout* m_titleRow;
    QStackedWidget* m_stack;
    QList<Tab> m_tabs;
    int m_active = 0;
};
