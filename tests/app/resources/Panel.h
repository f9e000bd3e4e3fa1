#pragma once

#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "resources/SplitManager.h"

#include "session/U7ProjectManager.h"
#include "support/Sandbox.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace test {

inline QPushButton* Button(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    }
    return nullptr;
}

inline void Press(QWidget* parent, const QString& text)
{
    QPushButton* button = Button(parent, text);
    ASSERT_TRUE(button) << qPrintable(text);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QList<ManagerItem*> Tiles(QWidget* page)
{
    auto* grid = qobject_cast<ItemGrid*>(page);
    return (grid ? grid : page->findChild<ItemGrid*>())->Items();
}

inline QStringList Names(QWidget* page)
{
    QStringList names;
    for (const ManagerItem* item : Tiles(page))
        names << item->GetText();
    return names;
}

inline void ClickAddIcon(ManagerItem* item)
{
    QTest::mouseClick(item, Qt::LeftButton, {}, item->AddIconRect().center());
}

/// Whether a right click on the tile opens a menu; a menu that opens is closed again.
inline bool HasMenu(ManagerItem* item)
{
    const QPoint at = item->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, item->mapToGlobal(at));
    QApplication::sendEvent(item, &event);
    QWidget* menu = QApplication::activePopupWidget();
    if (menu)
        menu->hide();
    return menu != nullptr;
}

/// How a finished result's cover arrives, and whether its tile then shows it.
struct CoverCase {
    const char* name;
    /// What the cover's address answers.
    enum { Picture, NotFound, Page } serves;
    bool shown;
};

inline constexpr CoverCase kCoverCases[] = {
    {"Served", CoverCase::Picture, true},
    {"Missing", CoverCase::NotFound, false},
    {"NotAPicture", CoverCase::Page, false},
};

/// The cover's address at that path, answering as the case says.
inline QString ServeCover(const CloudService& service, const QString& path, const CoverCase& cover)
{
    if (cover.serves == CoverCase::Picture)
        return service.ServeFile(path, MakePicture("cover.png", {64, 36}));
    if (cover.serves == CoverCase::Page)
        return service.Serve(path, "<html>gone</html>");
    return service.Url(path);
}

/// Opens the tile's context menu as a right click does and runs its entry of that text; fails when the menu or the
/// entry is not there.
inline void ChooseFromMenu(ManagerItem* item, const QString& text)
{
    ASSERT_TRUE(item);
    const QPoint at = item->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, item->mapToGlobal(at));
    QApplication::sendEvent(item, &event);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu) << "no menu for " << qPrintable(item->GetText());
    const QList<QAction*> entries = menu->findChildren<QAction*>();
    const auto entry = std::ranges::find(entries, text, &QAction::text);
    const bool found = entry != entries.end();
    menu->hide();
    ASSERT_TRUE(found) << qPrintable(text);
    (*entry)->trigger();
}

/// Runs `answer` on the next modal dialog of that class, from inside its event loop.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> answer)
{
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [watch, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            watch->stop();
            answer(dialog);
        }
    });
    watch->start(10);
    test::WhenThisTestEnds([watch = QPointer<QTimer>(watch)] { delete watch; });
}

/// A list of the panel, and the sub-type of the items that stand for it.
struct ListCase {
    const char* name;
    PageType category;
    PageSubType tab;
    ResourceSubType subType = ResourceSubType::Local;
};

inline constexpr ListCase kLists[] = {
    {"DefaultText", PageType::Text, PageSubType::Default_Text},
    {"ArtText", PageType::Text, PageSubType::Decorated_Text},
    {"BubbleText", PageType::Text, PageSubType::Bubble_Text},
    {"TextTemplate", PageType::Text, PageSubType::Template_Text},
    {"TextureEffect", PageType::Effect, PageSubType::Texture_Effect},
    {"ShaderEffect", PageType::Effect, PageSubType::Shader_Effect, ResourceSubType::LocalPlugin},
    {"BuiltInFilter", PageType::Filter, PageSubType::Local_Filter},
    {"LutFilter", PageType::Filter, PageSubType::Local_Filter, ResourceSubType::LutFilter},
    {"BuiltInTransition", PageType::Transition, PageSubType::Local_Transition},
    {"PluginTransition", PageType::Transition, PageSubType::Local_Transition, ResourceSubType::LocalPlugin},
};

/// With the display's own pointer, because a drag between widgets runs an event loop that QTest cannot feed.
inline void DragOnScreen(const QPoint& from, const QPoint& to)
{
    QStringList script;
    const auto moveTo = [&](const QPoint& point) {
        script << "mousemove" << QString::number(point.x()) << QString::number(point.y()) << "sleep"
               << "0.1";
    };
    moveTo(from);
    script << "mousedown"
           << "1";
    for (int step = 1; step <= 8; ++step)
        moveTo(from + (to - from) * step / 8);
    script << "mouseup"
           << "1";
    QProcess pointer;
    pointer.start("xdotool", script);
    ASSERT_TRUE(WaitUntil([&] { return pointer.state() == QProcess::NotRunning; }));
}

/// Saves and closes the draft, and opens it again.
inline void Reopen(const std::function<void()>& whileClosed = [] {})
{
    U7ProjectManager& projects = U7ProjectManager::Instance();
    const QString folder = U7Cutter::Instance().GetProjectPath();
    ASSERT_TRUE(projects.SaveProject());
    projects.CloseProject();
    whileClosed();
    ASSERT_EQ(projects.OpenProject(folder, {}), U7Scene::LoadError::None);
}

/// Returns the new path.
inline QString MoveAway(const QString& file)
{
    const QString moved = ScratchPath("moved/" + QFileInfo(file).fileName());
    EXPECT_TRUE(QFile::rename(file, moved));
    return moved;
}

/// The resource panel on screen, beside an open draft.
class Panel : public AppDraft {
public:
    explicit Panel(Language language = Language::Chinese) : AppDraft(language)
    {
        widget.resize(520, 460);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    QWidget* Media() { return widget.changeToPage(PageType::Media, PageSubType::Local_Media); }

    /// Imports files as the user does, and waits until the page has that many tiles.
    void Import(const QStringList& files, qsizetype tiles)
    {
        prompts.files << files;
        Press(Media(), QObject::tr("导入"));
        ASSERT_TRUE(WaitUntil([&] { return Tiles(Media()).size() == tiles; }, std::chrono::minutes(2)));
    }

    /// Shows a list and waits for its tiles.
    QWidget* List(PageType category, PageSubType tab)
    {
        QWidget* page = widget.changeToPage(category, tab);
        EXPECT_TRUE(WaitUntil([&] { return !Tiles(page).isEmpty(); }));
        return page;
    }

    SplitManager widget;
};

} // namespace test
