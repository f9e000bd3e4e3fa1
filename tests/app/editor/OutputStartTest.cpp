#include "RefusedThreads.h"

#include "editing/U7Cutter.h"
#include "editor/MainWindow.h"
#include "session/U7ProjectManager.h"
#include "support/AppSession.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace test;

TEST(OutputStart, AWindowMadeWhereNoThreadCanBeHadToStartItsOutputStartsItItselfAndShowsItsPicture)
{
    if (!RefusedThreads::Works())
        GTEST_SKIP() << "The sanitizers make threads their own way";
    AppSession session;
    U7ProjectManager::MarkNewUserOnboardingFinished();
    std::optional<MainWindow> window;
    {
        const RefusedThreads refused("U7Cutter::StartInitializingOutput");
        EXPECT_NO_THROW(window.emplace());
        EXPECT_EQ(refused.Refused(), 1);
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(U7Cutter::Instance().GetOutput());
    const QSignalSpy revealed(&*window, &EditorWindow::windowRevealed);
    window->showWhenPreviewReady();
    EXPECT_TRUE(WaitUntil([&] { return !revealed.isEmpty(); }));
}

namespace {

/// Tells each box's text on the standard error, where the parent of a process that ends sees it.
class TellingPrompts : public ScriptedPrompts {
protected:
    int ShowMessage(QWidget* parent, const Message& message) override
    {
        std::fprintf(stderr, "box: %s\n", qUtf8Printable(message.text));
        return ScriptedPrompts::ShowMessage(parent, message);
    }
};

} // namespace

TEST(OutputStartDeathTest, AnOutputThatStartedWithoutItsPlayThreadIsToldAsThatAndEndsTheProgram)
{
    if (!RefusedThreads::Works())
        GTEST_SKIP() << "The sanitizers make threads their own way";
    // The process is started anew for the window, as its display's threads would not come along into a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const AppSession session;
            const TellingPrompts prompts;
            const RefusedThreads refused("U7PlayThread::Init");
            const MainWindow window;
        },
        testing::ExitedWithCode(EXIT_FAILURE), "box: 预览的播放线程未能启动");
}
