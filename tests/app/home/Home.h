#pragma once

#include "home/DraftItem.h"
#include "home/InitialWidget.h"
#include "session/U7ProjectManager.h"

#include "support/AppSession.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace test {

/// An editor with no panels: it opens real drafts, and notes what else is asked of it.
class BareEditor : public EditorWindow {
public:
    bool openProject(const QString& folder) override
    {
        // A default LoadError stands for no error, so any other result counts as a failed open.
        return U7ProjectManager::Instance().OpenProject(folder, {}) == U7Scene::LoadError{};
    }
    bool createProject() override { return U7ProjectManager::Instance().CreateProject("新草稿", {}); }
    bool newProject() override { return createProject(); }
    void showWhenPreviewReady() override
    {
        // With no preview to wait for, the window shows and reports itself in the same call, so
        // tests can check visibility right after a click.
        show();
        Q_EMIT windowRevealed();
    }
    void connectAppEvent() override {}
    void disconnectAppEvent() override {}
    void showMediaLinkDialog() override {}
    void DoExport(QWidget*) override
    {
        asked << "export " + QFileInfo(U7Cutter::Instance().GetProjectPath()).fileName();
    }
    void ResetUI() override { asked << "reset"; }
    void saveAppConfig() override {}
    QWidget* switchPage(PageType category, PageSubType subPage) override
    {
        asked << QString("page %1/%2").arg(int(category)).arg(int(subPage));
        return page;
    }
    QWidget* switchPropertyUI(PropertyPageId id, U7TrackClip*) override
    {
        asked << QString("properties %1").arg(int(id));
        return page;
    }
    void showNewUserOnboardingStep1IfNeeded() override { tourOffered = true; }
    QWidget* timelineViewWidget() const override { return timeline; }
    QWidget* exportButtonWidget() const override { return exportButton; }

    void Leave()
    {
        // Saving needs the project still open, and the signal comes last, so the start window
        // returns to files that are already up to date.
        U7ProjectManager::Instance().SaveProject();
        U7ProjectManager::Instance().CloseProject();
        hide();
        Q_EMIT showInitialWindow();
    }

    QStringList asked;
    bool tourOffered = false;
    QWidget* timeline = nullptr;
    QWidget* exportButton = nullptr;
    // Static, so a test can set it before the window has made its editor; the value also carries
    // over to later tests in the process.
    static inline QWidget* page = nullptr;
};

/// The start window on show, over a BareEditor unless told otherwise.
class Home {
public:
    // The values are positions in the draft's menu, used by Choose() as indexes into its actions,
    // so both must keep the same order.
    enum MenuEntry { kRename, kCopy, kExport, kDelete };

    explicit Home(
        const QString& folder = {}, EditorWindow::Factory makeEditor = [] { return std::make_unique<BareEditor>(); })
        : window(folder, std::move(makeEditor))
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // An unchecked cast, valid only while the factory makes a BareEditor.
    BareEditor* Editor() const { return static_cast<BareEditor*>(window.Editor()); }
    QAbstractButton* Button(const QString& name) const { return window.findChild<QAbstractButton*>(name); }
    void Click(const QString& name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }

    /// In the order in which they are laid out.
    QList<DraftItem*> Items() const
    {
        // Read anew on each call, so items added, removed or moved by an earlier step are seen.
        const QLayout* grid = window.findChild<QWidget*>("widget_projects")->layout();
        QList<DraftItem*> items;
        for (int i = 0; i < grid->count(); ++i)
            items.append(static_cast<DraftItem*>(grid->itemAt(i)->widget()));
        return items;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const DraftItem* item : Items())
            names.append(QFileInfo(item->Folder()).fileName());
        return names;
    }
    void ClickOn(const QString& draft, const QString& part) const
    {
        // Names() keeps the order of Items(), so an index fits both. The draft must be listed:
        // indexOf() gives -1 otherwise, which at() does not accept.
        QTest::mouseClick(Items().at(Names().indexOf(draft))->findChild<QWidget*>(part), Qt::LeftButton);
    }
    /// From the draft's menu.
    void Choose(const QString& draft, MenuEntry entry) const
    {
        ClickOn(draft, "menuLabel");
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(entry)).center());
        // Runs what the entry left as posted events, so callers see its outcome.
        QCoreApplication::sendPostedEvents();
    }
    /// Types the name after the one that the box offers.
    void Rename(const QString& draft, const QString& name) const
    {
        // The box blocks inside Choose() until it is closed, so the typing has to come from a
        // timer that fires in the box's own event loop. Ticks before it opens do nothing.
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                // insert() replaces selected text, so the typed name stands alone only if the
                // offered one is selected.
                box->findChild<QLineEdit*>()->insert(name);
                QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
            }
        });
        typist.start(10);
        Choose(draft, kRename);
    }

    InitialWidget window;
};

} // namespace test
