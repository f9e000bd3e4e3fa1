/*
 * Checks the sizes of the editor's dock panels around the moment when its window is shown and
 * maximised. One test goes through the start window and back twice, comparing sizes with those of
 * the first visit. The others open the window directly, wait for `windowRevealed` and compare what
 * `PanelSizes` measures with what `SharesOf` calculates, or with the room on a small screen.
 * `EventWatch` lets two of them measure in the middle of event handling, before the window is
 * revealed.
 */
#include "editor/MainWindow.h"
#include "home/DraftItem.h"
#include "home/InitialWidget.h"
#include "session/U7ProjectManager.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/Wait.h"

#include <QDockWidget>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace test;

TEST(WindowLayout, ThePanelsKeepTheirSizesWhenTheEditorComesBackFromTheStartWindow)
{
    AppSession session;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    InitialWidget home{{}, [] { return std::make_unique<MainWindow>(); }};
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    // Waits for the start window to be gone as well, so that the steps after it deal with one
    // visible window.
    const auto editorIsUp = [&] {
        return WaitUntil([&] { return home.Editor() && home.Editor()->isVisible() && !home.isVisible(); });
    };
    QTest::mouseClick(home.findChild<QWidget*>("widget_create"), Qt::LeftButton);
    ASSERT_TRUE(editorIsUp());
    // An empty draft would be deleted on the way out.
    const U7Material words(ResourceType::Text, {}, "words");
    U7Cutter::Instance().AddClip(&words, -1, true, 0);
    // One line of text for all panels, sorted so that the order in which Qt finds them does not
    // matter, and readable when a comparison fails.
    const auto sizes = [&] {
        QStringList sizes;
        for (const QDockWidget* dock : home.Editor()->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            sizes << QString("%1 %2x%3").arg(dock->objectName()).arg(dock->width()).arg(dock->height());
        sizes.sort();
        return sizes.join(", ").toStdString();
    };
    // Maximised, and then the panels laid out.
    ASSERT_TRUE(WaitUntil([&] { return home.Editor()->size() == home.Editor()->screen()->availableSize(); }));
    RunEventsFor(500ms);
    const std::string first = sizes();

    // The first round comes back with the window state untouched, the second with the maximised
    // flag cleared while the window is hidden.
    for (int round = 0; round < 2; ++round) {
        // Read while the draft is open; it is how the same draft is found again in the start
        // window's list.
        const QString folder = U7Cutter::Instance().GetProjectPath();
        QTest::keyClick(home.Editor(), Qt::Key_S, Qt::ControlModifier);
        home.Editor()->close();
        ASSERT_TRUE(WaitUntil([&] { return home.isVisible() && !home.Editor()->isVisible(); }));
        // A window manager may drop a hidden window's state, and Qt then hears that the window is no longer
        // maximised.
        if (round == 1)
            home.Editor()->setWindowState(home.Editor()->windowState() & ~Qt::WindowMaximized);
        DraftItem* draft = nullptr;
        for (DraftItem* item : home.findChildren<DraftItem*>()) {
            if (item->Folder() == folder)
                draft = item;
        }
        ASSERT_TRUE(draft);
        // The press opens the draft, and the list may be gone before the release.
        const QPointer<QWidget> thumbnail = draft->findChild<QWidget*>("thumbnail");
        QTest::mousePress(thumbnail, Qt::LeftButton);
        if (thumbnail)
            QTest::mouseRelease(thumbnail, Qt::LeftButton);
        ASSERT_TRUE(editorIsUp());
        // The sizes get five seconds to arrive, and are then compared again after 200 ms more of
        // events, so that a later layout which moves the panels is caught too.
        EXPECT_TRUE(WaitUntil([&] { return sizes() == first; }, 5s)) << sizes() << " after round " << round;
        RunEventsFor(200ms);
        EXPECT_EQ(sizes(), first) << "after round " << round << (home.Editor()->isMaximized() ? "" : ", not maximised");
    }
}

namespace {

/// Hears each event of the object that it watches, before that object does.
class EventWatch : public QObject {
public:
    // The watched object becomes the parent and deletes the watch, which is why callers use `new`
    // and keep no pointer.
    EventWatch(QObject* watched, std::function<void(QEvent*)> heard) : QObject(watched), m_heard(std::move(heard))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        m_heard(event);
        // False passes the event on, so that watching does not change what the object does.
        return false;
    }

private:
    std::function<void(QEvent*)> m_heard;
};

/// Each panel's size across the window: its width beside the monitor, its height below it.
std::map<std::string, int> PanelSizes(const MainWindow& window)
{
    std::map<std::string, int> sizes;
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        // The monitor is left out, so three panels remain, the same keys as in `SharesOf`. The
        // maps are compared whole, so a further panel or a missing one fails the comparison too.
        if (dock->objectName() != "播放器")
            sizes[dock->objectName().toStdString()] = dock->objectName() == "轨道窗" ? dock->height() : dock->width();
    }
    return sizes;
}

/// What the first layout gives them in a window of that size.
std::map<std::string, int> SharesOf(QSize window)
{
    // In a window of 1920 x 1080 both side panels get 576 and the timeline 410. At 1024 x 600 a
    // share of the width is 307, so the first panel is raised to 500, and the timeline gets 228.
    constexpr int kResourcesLeast = 500;
    const int side = static_cast<int>(window.width() * 0.3);
    return {{"素材窗", std::max(side, kResourcesLeast)},
            {"属性窗", side},
            {"轨道窗", static_cast<int>(window.height() * 0.38)}};
}

} // namespace

TEST(WindowLayout, ThePanelsTakeTheirSharesAsSoonAsTheWindowManagerHasMaximisedTheWindow)
{
    AppWindow editor;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    MainWindow& window = editor.window;
    // Looked at once the resize to the maximised size has been handled, and before anything else is.
    std::optional<std::map<std::string, int>> whenMaximised;
    // A window manager slower than the window's limit has the panels laid out at the size before.
    bool laidOutBefore = false;
    bool heard = false;
    new EventWatch(&window, [&](QEvent* event) {
        // Only the first resize to the full available size counts, and only once the window is
        // visible.
        if (event->type() != QEvent::Resize || !window.isVisible() || heard ||
            window.size() != window.screen()->availableSize())
            return;
        heard = true;
        // The filter runs before the window handles the resize, so the panels still have their
        // earlier sizes here. If those match the shares of the old size, the layout came before
        // the maximising and the test is skipped below.
        laidOutBefore = PanelSizes(window) == SharesOf(static_cast<QResizeEvent*>(event)->oldSize());
        // A timer of zero fires once control is back in the event loop, after this resize has been
        // handled; measuring here would give the sizes from before it.
        QTimer::singleShot(0, &window, [&] { whenMaximised = PanelSizes(window); });
    });
    const QSignalSpy revealed(&window, &EditorWindow::windowRevealed);
    window.showWhenPreviewReady();
    ASSERT_TRUE(WaitUntil([&] { return !revealed.isEmpty(); }));
    // Still empty if no resize to the full size was heard. It has to be tested before the value is
    // dereferenced below.
    ASSERT_TRUE(whenMaximised);
    if (laidOutBefore)
        GTEST_SKIP() << "The window manager maximised the window after the panels' layout";
    EXPECT_EQ(*whenMaximised, SharesOf(window.size()));
    // The sizes must also have lasted from that moment until the window was revealed.
    EXPECT_EQ(PanelSizes(window), *whenMaximised);
}

TEST(WindowLayout, NothingOfTheWindowIsPaintedBeforeThePanelsHaveTakenTheirShares)
{
    AppWindow editor;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    MainWindow& window = editor.window;
    std::vector<std::map<std::string, int>> paintedAt;
    new EventWatch(window.timelineViewWidget(), [&](QEvent* event) {
        if (event->type() == QEvent::Paint)
            paintedAt.push_back(PanelSizes(window));
    });
    const QSignalSpy revealed(&window, &EditorWindow::windowRevealed);
    window.showWhenPreviewReady();
    ASSERT_TRUE(WaitUntil([&] { return !revealed.isEmpty(); }));
    // Without a recorded paint the loop below would pass without comparing anything.
    ASSERT_FALSE(paintedAt.empty());
    for (const auto& sizes : paintedAt)
        EXPECT_EQ(sizes, SharesOf(window.size()));
}

TEST(WindowLayout, AWindowThatIsNeverMaximisedIsLaidOutAtItsOwnSizeAndRevealed)
{
    AppWindow editor;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    MainWindow& window = editor.window;
    // Cleared before showing, so that the window comes up at its own size.
    window.setWindowState(Qt::WindowNoState);
    const QSignalSpy revealed(&window, &EditorWindow::windowRevealed);
    window.showWhenPreviewReady();
    ASSERT_TRUE(WaitUntil([&] { return !revealed.isEmpty(); }, 5s));
    ASSERT_FALSE(window.isMaximized());
    // At the full available size, the shares could not tell this case from a maximised window.
    ASSERT_NE(window.size(), window.screen()->availableSize());
    EXPECT_EQ(PanelSizes(window), SharesOf(window.size()));
}

TEST(WindowLayout, OnASmallScreenTheWholeWindowFitsAndEveryPanelHasTheRoomItNeeds)
{
    AppWindow editor;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    MainWindow& window = editor.window;
    const QRect room = window.screen()->availableGeometry();
    // At this width the side panels' shares are 500 and 307, which leaves at most 217 pixels for
    // the monitor between them.
    if (room.size() != QSize(1024, 600))
        GTEST_SKIP() << "Runs alone, on the small screen that a run of it alone gets";
    const QSignalSpy revealed(&window, &EditorWindow::windowRevealed);
    window.showWhenPreviewReady();
    ASSERT_TRUE(WaitUntil([&] { return !revealed.isEmpty(); }));
    RunEventsFor(200ms);
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << window.frameGeometry().width() << 'x' << window.frameGeometry().height();
    // The frame has to fit into the room and the window without its frame has to fill it, so the
    // two checks together leave no space for a frame.
    EXPECT_EQ(window.size(), room.size());
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const QWidget* panel = dock->widget();
        EXPECT_TRUE(room.contains(QRect(panel->mapToGlobal(QPoint()), panel->size())))
            << dock->objectName().toStdString();
        // Takes the larger of hint and set minimum in each direction. A widget without a layout
        // may give an invalid hint of -1, and then the set minimum applies.
        const QSize least = panel->minimumSizeHint().expandedTo(panel->minimumSize());
        EXPECT_GE(panel->width(), least.width()) << dock->objectName().toStdString();
        EXPECT_GE(panel->height(), least.height()) << dock->objectName().toStdString();
    }
}
