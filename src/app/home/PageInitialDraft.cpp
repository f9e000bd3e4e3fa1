/*
 * Shows the user's drafts as a grid of cards and carries out the actions of a card's menu.
 * refreshProject is the centre: it reads the list of drafts again and matches it with the cards in
 * m_items. The constructor calls it, and so do renaming, copying and deleting, which change the
 * folders first and leave the cards to it. Opening and exporting are only passed on as signals,
 * with the path of the draft.
 */
#include "home/PageInitialDraft.h"

#include "foundation/DirectoryUtility.h"
#include "home/DraftFiles.h"
#include "home/DraftItem.h"
#include "home/GeneratedRecordWidget.h"
#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/MessageBoxBase.h"
#include "kit/Prompts.h"
#include "kit/RoundMenu.h"
#include "kit/SingleDirectionScrollArea.h"
#include "shell/AppIdentity.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QToolButton>

#include <optional>

namespace {

// Runs a modal dialog and returns the trimmed text, or nullopt when it is cancelled. An emptied
// field that is accepted gives an empty string, which is not the same as a cancel.
std::optional<QString> AskForName(const QString& current, QWidget* parent)
{
    MessageBoxBase box(parent->window());
    box.setWindowTitle(PageInitialDraft::tr("重命名"));
    auto* name = new LineEdit(&box);
    name->setText(current);
    name->selectAll();
    name->setFocus();
    box.viewLayout()->addWidget(new SubtitleLabel(box.windowTitle(), &box));
    box.viewLayout()->addWidget(MakeLabel(PageInitialDraft::tr("名称"), &box, "@softText"));
    box.viewLayout()->addWidget(name);
    return box.exec() == QDialog::Accepted ? std::optional(name->text().trimmed()) : std::nullopt;
}

} // namespace

PageInitialDraft::PageInitialDraft(QWidget* parent)
    : FeaturePage(AppIdentity::IsCormy(), parent), m_pages(new QStackedWidget(this))
{
    auto* drafts = new QWidget;
    drafts->setObjectName("widget_projects");
    m_grid = new FlowLayout(drafts, true);
    m_grid->setAnimation(250, QEasingCurve::OutQuad);
    m_grid->setContentsMargins(0, 10, 0, 10);
    m_grid->setVerticalSpacing(20);
    auto* scroll = new SingleDirectionScrollArea;
    scroll->setWidget(drafts);
    scroll->setWidgetResizable(true);

    m_draftsTab = AddTab("label_project", scroll);
    m_recordsTab = AddTab("label_record", new GeneratedRecordWidget);
    m_draftsTab->setChecked(true);
    m_recordsTab->hide();
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(20);
    tabs->addWidget(m_draftsTab);
    tabs->addWidget(m_recordsTab);
    tabs->addStretch();
    Column()->addLayout(tabs);
    Column()->addWidget(m_pages, 1);

    // Comes last, because it fills m_grid and sets the texts of both tabs, which must exist by
    // then.
    refreshProject();
}

void PageInitialDraft::refreshProject()
{
    std::vector<U7ProjectManager::DraftEntry> drafts;
    U7ProjectManager::GetProjectDirs(drafts);

    auto former = std::exchange(m_items, {});
    // All cards leave the layout first, so that adding them back below puts them in the order of
    // the new list.
    for (const auto& [draft, item] : former)
        m_grid->removeWidget(item);
    for (const U7ProjectManager::DraftEntry& draft : drafts) {
        // Takes a known card out of the old map, so what remains there afterwards belongs to
        // drafts that are gone. With old cards A and B and a new list of B and C, B is reused, C
        // is made and A is left over.
        const auto kept = former.extract(draft);
        m_items[draft] = kept ? kept.mapped() : createProjectWidget(draft.second);
        m_grid->addWidget(m_items[draft]);
    }
    for (const auto& [draft, item] : former) {
        // Hidden at once, since deleteLater removes it only when control is back in the event
        // loop.
        item->hide();
        item->deleteLater();
    }
    // The drafts tab shows the number of cards, so its text is set after m_items is complete.
    retranslateLocalUi();
}

void PageInitialDraft::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateLocalUi();
    FeaturePage::changeEvent(event);
}

QToolButton* PageInitialDraft::AddTab(const QString& name, QWidget* page)
{
    m_pages->addWidget(page);
    auto* tab = new QToolButton(this);
    tab->setObjectName(name);
    tab->setCheckable(true);
    // Makes the tabs exclude one another, which Qt does among buttons with the same parent. All
    // tabs are therefore children of this page.
    tab->setAutoExclusive(true);
    tab->setFocusPolicy(Qt::NoFocus);
    Theme::SetStyle(tab, R"(
        QToolButton { color: @text; font-size: 16px; padding: 4px 0; border: none; border-bottom: 2px solid transparent; }
        QToolButton:checked { border-bottom-color: @accentHover; })");
    connect(tab, &QToolButton::clicked, m_pages, [this, page] { m_pages->setCurrentWidget(page); });
    return tab;
}

void PageInitialDraft::retranslateLocalUi()
{
    m_draftsTab->setText(tr("草稿 (%1)").arg(m_items.size()));
    m_recordsTab->setText(tr("生成记录"));
}

DraftItem* PageInitialDraft::createProjectWidget(const QString& path)
{
    // The card's parent is the widget inside the scroll area, which m_grid lays out. The lambdas
    // keep a copy of the path, so a card stays tied to the folder it was made for.
    auto* item = new DraftItem(path, m_grid->parentWidget());
    connect(item, &DraftItem::openRequested, this, [this, path] { Q_EMIT openProjectClicked(path); });
    connect(item, &DraftItem::menuRequested, this, [this, path](const QPoint& point) { ShowMenu(path, point); });
    return item;
}

void PageInitialDraft::ShowMenu(const QString& path, const QPoint& globalPoint)
{
    if (m_busy)
        return;
    auto* menu = new RoundMenu(this);
    const auto add = [&](const QString& text, void (PageInitialDraft::*act)(const QString&)) {
        // Queued, so that the menu is gone before a dialog opens.
        connect(
            menu->addAction(text), &QAction::triggered, this, [this, act, path] { (this->*act)(path); },
            Qt::QueuedConnection);
    };
    add(tr("重命名"), &PageInitialDraft::renameProject);
    add(tr("复制"), &PageInitialDraft::copyProject);
    // exportProject is a signal, so calling it through the pointer emits it, and the start window
    // does the export.
    add(tr("导出"), &PageInitialDraft::exportProject);
    add(tr("删除"), &PageInitialDraft::RemoveProject);
    menu->ExecAndDelete(globalPoint);
}

void PageInitialDraft::renameProject(const QString& path)
{
    const QFileInfo folder(path);
    QString failure;
    if (!folder.isDir())
        failure = tr("草稿不存在或已被删除");
    else if (const auto name = AskForName(folder.fileName(), this); name && *name != folder.fileName())
        failure = DraftFiles::Rename(path, *name);

    if (!failure.isEmpty())
        Prompts::Warning(this, tr("提示"), failure);
    // Done in every case, so a draft whose folder has vanished also leaves the grid.
    refreshProject();
}

void PageInitialDraft::copyProject(const QString& path)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString failure = DraftFiles::Copy(path);
    // Restored before the warning opens, which would otherwise show under a wait cursor. Override
    // cursors form a stack, so each one set needs its own restore.
    QGuiApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        Prompts::Warning(this, tr("Error"), failure);
    refreshProject();
}

void PageInitialDraft::RemoveProject(const QString& path)
{
    // The folder goes with everything in it, exports saved beside the draft too: one slip must not cost the work.
    const QString question = tr("确定删除草稿“%1”？草稿文件夹及其中的所有文件都会被删除，此操作无法撤销。");
    if (!Prompts::Question(this, tr("删除"), question.arg(QFileInfo(path).fileName()), tr("删除"), tr("取消")))
        return;
    DirectoryUtility::removeDirectory(path);
    refreshProject();
}
