#pragma once

#include "home/FeaturePage.h"
#include "session/U7ProjectManager.h"

#include <map>

class DraftItem;
class FlowLayout;
class QStackedWidget;
class QToolButton;

/// The first page of the start window: the user's drafts, newest first. It renames, copies and deletes them itself,
/// and asks the start window to open or export one.
class PageInitialDraft : public FeaturePage {
    Q_OBJECT

public:
    explicit PageInitialDraft(QWidget* parent = nullptr);

    /// Reads the drafts root again. The items of unchanged drafts stay.
    void refreshProject();
    /// While a draft is being opened, the items have no menu.
    void SetBusy(bool busy) { m_busy = busy; }

Q_SIGNALS:
    void openProjectClicked(const QString& path);
    void exportProject(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* AddTab(const QString& name, QWidget* page);
    void retranslateLocalUi();
    DraftItem* createProjectWidget(const QString& path);
    void ShowMenu(const QString& path, const QPoint& globalPoint);
    void renameProject(const QString& path);
    void copyProject(const QString& path);
    void RemoveProject(const QString& path);

    QStackedWidget* m_pages;
    FlowLayout* m_grid;
    QToolButton* m_draftsTab;
    QToolButton* m_recordsTab;
    std::map<U7ProjectManager::DraftEntry, DraftItem*> m_items;
    bool m_busy = false;
};
