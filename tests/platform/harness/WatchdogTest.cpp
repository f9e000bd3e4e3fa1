// A test that runs past its time, run again as a program of its own: the watchdog stops it and says where it was.
#include "support/Watchdog.h"
#include "support/Program.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace test;
using namespace std::chrono_literals;

namespace {

constexpr char kPlaysTheTest[] = "VELDRA_OUTLIVES_ITS_TIME";

/// Named, so that its frame shows among the stacks.
[[gnu::noinline]] void SleepPastTheTime()
{
    std::this_thread::sleep_for(1min);
}

TEST(Watchdog, StopsATestPastItsTimeWithItsLastStepAndEveryThreadsStack)
{
    if (qEnvironmentVariableIsSet(kPlaysTheTest)) {
        LimitTestTime(2s);
        Step("the first stretch");
        Step("sleeping on the main thread");
        SleepPastTheTime();
        return;
    }
    qputenv(kPlaysTheTest, "1");
    const Finished program =
        test::Run({QCoreApplication::applicationFilePath(),
                   "--gtest_filter=Watchdog.StopsATestPastItsTimeWithItsLastStepAndEveryThreadsStack"});
    const QString output = QString::fromUtf8(program.output + program.errors);
    EXPECT_FALSE(program.succeeded);
    EXPECT_TRUE(output.contains(QRegularExpression(
        R"(The watchdog stops Watchdog\.StopsATestPastItsTimeWithItsLastStepAndEveryThreadsStack, which has run for )"
        R"(\d+ s, past its time of 2 s\.\nIts last step: "sleeping on the main thread"\n)")))
        << output.toStdString();
    // The main thread in its sleep, and the watchdog's own thread beside it.
    EXPECT_TRUE(output.contains(QRegularExpression(R"(#\d+ .*SleepPastTheTime)"))) << output.toStdString();
    EXPECT_GE(output.count(QRegularExpression(R"(\nThread \d+ )")), 2) << output.toStdString();
    EXPECT_FALSE(output.contains("[       OK ]")) << output.toStdString();
}

constexpr char kPlaysTheEnd[] = "VELDRA_DOES_NOT_END";

/// Named, so that its frame shows among the stacks. Run by the process's end, after the tests' main has returned.
[[gnu::noinline]] void SleepAtTheEnd()
{
    std::this_thread::sleep_for(1min);
}

TEST(Watchdog, StopsAProcessThatDoesNotEndAfterItsTestsPassedWithEveryThreadsStack)
{
    if (qEnvironmentVariableIsSet(kPlaysTheEnd)) {
        LimitExitTime(2s);
        std::atexit(SleepAtTheEnd);
        return;
    }
    qputenv(kPlaysTheEnd, "1");
    const Finished program =
        test::Run({QCoreApplication::applicationFilePath(),
                   "--gtest_filter=Watchdog.StopsAProcessThatDoesNotEndAfterItsTestsPassedWithEveryThreadsStack"});
    const QString output = QString::fromUtf8(program.output + program.errors);
    EXPECT_FALSE(program.succeeded);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_TRUE(output.contains("The watchdog stops the process, which has not ended 2 s after its tests' main "
                                "returned.\nEvery thread's stack:"))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QRegularExpression(R"(#\d+ .*SleepAtTheEnd)"))) << output.toStdString();
}

} // namespace
