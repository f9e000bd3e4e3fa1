/*
 * Fills a grid with the entries of one material list and filters it by category. LoadContent
 * prepares a cover for each entry, then onContentLoaded builds the tiles, pairing m_entries and
 * m_covers by index, so both must match in order and length. Each tile carries its category as a
 * property, which the buttons above the grid compare to show or hide it. The lists that users can
 * change reload when their store reports a change.
 */
#include "resources/MaterialListPage.h"

#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/MessageBoxBase.h"
#include "kit/Prompts.h"
#include "kit/U7UIUtility.h"
#include "resources/ItemGrid.h"
#include "resources/MediaFiles.h"
#include "resources/TabButton.h"
#include "resources/TextStylePresetCard.h"
#include "resources/TextStylePresetStore.h"
#include "text/U7TextTemplatePluginManager.h"

#include <QBoxLayout>
#include <QButtonGroup>

namespace {

constexpr char kCategoryProperty[] = "category";

/// The covers of texts show lettering, which must not be cropped.
bool IsLettering(ResourceType type)
{
    return type == ResourceType::Text || type == ResourceType::Decoratedletter || type == ResourceType::TextTemplate;
}

} // namespace

MaterialListPage::MaterialListPage(MaterialLists::List list, QWidget* parent)
    : PageLoadingBase(parent),
      m_list(list),
      m_categoryBar(new QWidget(this)),
      m_categoryRow(new FlowLayout(m_categoryBar)),
      m_categoryButtons(new QButtonGroup(this))
{
    m_categoryRow->setContentsMargins(7, 3, 10, 7);
    m_categoryRow->setHorizontalSpacing(4);
    m_categoryRow->setVerticalSpacing(4);
    // Stays hidden until the content has shown whether there are categories to choose from.
    m_categoryBar->hide();
    SetHeader(m_categoryBar);

    if (list == MaterialLists::TextStylePresets) {
        connect(&TextStylePresetStore::Instance(), &TextStylePresetStore::presetsChanged, this,
                &MaterialListPage::Reload);
    } else if (list == MaterialLists::TextTemplates) {
        connect(U7TextTemplatePluginManager::GetInstance(), &U7TextTemplatePluginManager::presetsChanged, this,
                &MaterialListPage::Reload);
    }
}

void MaterialListPage::clearPage()
{
    Grid().Select(nullptr);
    // Clicking the first button, which is the one for everything, updates the checked button and
    // the filter together. Before the first load the row is empty and there is nothing to reset.
    // The cast relies on the row holding nothing but TabButtons.
    if (const QLayoutItem* all = m_categoryRow->itemAt(0))
        static_cast<TabButton*>(all->widget())->click();
}

void MaterialListPage::LoadContent()
{
    // Without this a reload would append to the old covers, and the indices would no longer match
    // the entries.
    m_covers.clear();
    for (const MaterialLists::Entry& entry : m_entries)
        m_covers.push_back(MediaFiles::Thumbnail(entry.cover, ResourceType::Decal));
}

void MaterialListPage::onContentLoaded()
{
    PageLoadingBase::onContentLoaded();
    Grid().Clear();
    Grid().SetPlaceholder(m_list == MaterialLists::TextStylePresets ? tr("保存的文本预设会显示在这里")
                                                                    : tr("暂无素材"));
    QStringList categories;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const MaterialLists::Entry& entry = m_entries[i];
        ManagerItem* item = MakeItem(entry, m_covers[i]);
        item->setProperty(kCategoryProperty, entry.category);
        Grid().Add(item);
        // Categories keep the order of their first appearance: entries in B, A, B and none give B,
        // A. A tile without a category shows only under the button for everything.
        if (!entry.category.isEmpty() && !categories.contains(entry.category))
            categories << entry.category;
    }
    AddCategoryButtons(categories);
}

ManagerItem* MaterialListPage::MakeItem(const MaterialLists::Entry& entry, const QImage& cover)
{
    const U7Material& material = entry.material;
    // Saved text styles get a card of their own and skip the animation and menu set up below.
    if (!entry.stylePresetId.isEmpty())
        return new TextStylePresetCard(entry.stylePresetId, material, cover, entry.name);

    auto* item = new ManagerItem(&material, cover, entry.name, material.GetFilePath(), IsLettering(material.GetType()));
    if (entry.cover.endsWith(".gif", Qt::CaseInsensitive))
        item->SetAnimation(entry.cover);
    if (entry.isTemplatePreset) {
        item->setMenu(ManagerItem::Rename | ManagerItem::Delete, true);
        // Holds copies of the id and name, because it runs when the menu is used, long after the
        // reference to the entry has ended.
        const auto act = [this, id = material.GetOriginalFilePath(),
                          name = entry.name](ManagerItem::ActionType action) {
            if (action == ManagerItem::Rename)
                RenameTemplate(id, name);
            else if (TextStylePresetCard::AskToDelete(this, name) &&
                     !U7TextTemplatePluginManager::GetInstance()->RemoveUserPreset(id))
                Prompts::Warning(this, tr("删除"), tr("删除失败"));
        };
        connect(item, &ManagerItem::actionTriggered, this, act);
    }
    return item;
}

void MaterialListPage::RenameTemplate(const QString& id, const QString& name)
{
    MessageBoxBase box(window());
    auto* edit = new LineEdit(&box);
    edit->setText(name);
    edit->selectAll();
    edit->setFocus();
    box.viewLayout()->addWidget(new StrongBodyLabel(tr("重命名"), &box));
    box.viewLayout()->addWidget(edit);
    // A cancelled dialog ends the condition early: nothing is renamed and no warning appears.
    if (box.exec() == QDialog::Accepted &&
        !U7TextTemplatePluginManager::GetInstance()->RenameUserPreset(id, edit->text()))
        Prompts::Warning(this, tr("重命名"), tr("重命名失败"));
}

void MaterialListPage::AddCategoryButtons(const QStringList& categories)
{
    // A reload comes through here again, so the buttons of the previous content must go first.
    U7UIUtility::ClearLayout(m_categoryRow);
    // Two categories give three buttons. With one or none the bar stays hidden, yet the button for
    // everything is still made, and clearPage can click it.
    m_categoryBar->setVisible(categories.size() > 1);
    // The empty string in front stands for everything; ShowCategory reads it the same way.
    for (const QString& category : QStringList(QString()) + categories) {
        auto* button = new TabButton(category.isEmpty() ? tr("全部") : category, m_categoryButtons, m_categoryBar);
        // The button for everything starts checked, matching the new tiles, none of which has been
        // filtered yet.
        button->setChecked(category.isEmpty());
        m_categoryRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, category] { ShowCategory(category); });
    }
}

void MaterialListPage::ShowCategory(const QString& category)
{
    // Tiles are hidden, not removed, so changing the category needs no reload.
    for (ManagerItem* item : Grid().Items())
        item->setVisible(category.isEmpty() || item->property(kCategoryProperty) == category);
}
