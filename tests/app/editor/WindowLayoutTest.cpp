#include "editor/MainWindow.h"
#include "home/DraftItem.h"
#include "home/InitialWidget.h"
#include "session/U7ProjectManager.h"
#include "support/AppSession.h"
#include "support/Wait.h"

#include <QDockWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test;

TEST(WindowLayout, ThePanelsKeepTheirSizesWhenTheEditorComesBackFromTheStartWindow)
{
    AppSession session;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    InitialWidget home{{}, [] { return std::make_unique<MainWindow>(); }};
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    const auto editorIsUp = [&] {
        return WaitUntil([&] { return home.Editor() && home.Editor()->isVisible() && !home.isVisible(); });
    };
    QTest::mouseClick(home.findChild<QWidget*>("widget_create"), Qt::LeftButton);
    ASSERT_TRUE(editorIsUp());
    // An empty draft would be deleted on the way out.
    const U7Material words(ResourceType::Text, {}, "words");
    U7Cutter::Instance().AddClip(&words, -1, true, 0);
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

    for (int round = 0; round < 2; ++round) {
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
        EXPECT_TRUE(WaitUntil([&] { return sizes() == first; }, 5s)) << sizes() << " after round " << round;
        RunEventsFor(200ms);
        EXPECT_EQ(sizes(), first) << "after round " << round << (home.Editor()->isMaximized() ? "" : ", not maximised");
    }
}
