/*
 * A page that learns what to show from a plain function pointer: PrepareLoad calls it and keeps
 * the entries for the loader. retranslateUi loads again, because names and categories reach the
 * page already translated.
 */
#pragma once

#include "resources/MaterialLists.h"
#include "resources/PageLoadingBase.h"
#include "resources/ResourcePageInterface.h"

#include <QImage>

class FlowLayout;
class ManagerItem;
class QButtonGroup;

/// The tiles of one of the MaterialLists, below a row of its categories.
class MaterialListPage : public PageLoadingBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit MaterialListPage(MaterialLists::List list, QWidget* parent = nullptr);
    // The wait belongs here and not in a base class: m_entries and m_covers are destroyed before a
    // base destructor runs, and the loader works on them.
    ~MaterialListPage() override { WaitForLoader(); }

    void clearPage() override;
    void retranslateUi() override { Reload(); }

protected:
    void PrepareLoad() override { m_entries = m_list(); }
    void LoadContent() override;
    void onContentLoaded() override;

private:
    ManagerItem* MakeItem(const MaterialLists::Entry& entry, const QImage& cover);
    void AddCategoryButtons(const QStringList& categories);
    void ShowCategory(const QString& category);
    void RenameTemplate(const QString& id, const QString& name);

    MaterialLists::List m_list;
    QWidget* m_categoryBar;
    FlowLayout* m_categoryRow;
    QButtonGroup* m_categoryButtons;
    // The loader's, while it runs.
    MaterialLists::Entries m_entries;
    std::vector<QImage> m_covers;
};
