#pragma once

#include "shell/PageSubType.h"
#include "shell/PageType.h"

#include <QList>
#include <QWidget>

class PageManagerUI;
class QStackedWidget;
namespace U7 {
class NavigationBar;
}

/// The resource panel: a strip of categories above the tabs and pages of the chosen one. While it lives, the draft's
/// lost media are noticed and relinked. Pages of other folders come from `Features::Pages<PageSubType>`; a tab that
/// has no page is left out, and so is a category that has no tab. GUI thread.
class SplitManager : public QWidget {
    Q_OBJECT
public:
    explicit SplitManager(QWidget* parent = nullptr);

    /// Shows a tab and returns its page. Null, and nothing changes, when there is no such tab.
    QWidget* changeToPage(PageType page, PageSubType subPage);
    /// Every category goes to its first tab, and the panel to its first category.
    void highlightDefaultButtons();
    /// For another draft: the same, and the pages forget what was typed and chosen in them.
    void resetUI();

public Q_SLOTS:
    /// Asks for files and imports them into the local media.
    void onImportMedia();
    /// The next category, wrapping.
    void onSwitchPanel();
    /// `index` is a PageType.
    void onCurrentInterfaceChanged(int index);
    /// Hands the video to the erase page.
    void onRemoveWatermarker(const QString& path);

Q_SIGNALS:
    void switchToSubPage(PageSubType subPage);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowCategory(int index);

    U7::NavigationBar* m_navigation;
    QStackedWidget* m_stack;
    /// By PageType.
    QList<PageManagerUI*> m_managers;
};
