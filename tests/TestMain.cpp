#include "LeakSuppressions.h"
#include "support/Sandbox.h"
#include "support/Servers.h"
#include "support/ThreadChecker.h"
#include "support/Watchdog.h"

#include <QApplication>
#include <QThreadPool>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#if VELDRA_TESTS_ON_SCREEN
#include "shell/U7Application.h"
using Application = U7Application;
#else
using Application = QApplication;
#endif

#if __has_include("media/U7ThumbnailStore.h")
#include "media/U7ThumbnailStore.h"
#define VELDRA_TESTS_WITH_ENGINE
#endif

namespace {

/// Whether a pattern of the test filter, where '*' stands for any text and '?' for any one character, covers the name.
bool Covers(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return name.empty();
    if (pattern.front() == '*')
        return Covers(pattern.substr(1), name) || (!name.empty() && Covers(pattern, name.substr(1)));
    return !name.empty() && (pattern.front() == '?' || pattern.front() == name.front()) &&
           Covers(pattern.substr(1), name.substr(1));
}

/// Whether any of the filter's patterns, separated by ':', covers the name.
bool AnyCovers(std::string_view patterns, std::string_view name)
{
    for (std::size_t start = 0; start <= patterns.size();) {
        const std::size_t end = std::min(patterns.find(':', start), patterns.size());
        if (Covers(patterns.substr(start, end - start), name))
            return true;
        start = end + 1;
    }
    return false;
}

/// Whether this run holds a test whose full name ("Suite.Name") meets `wanted`. As the filter does: the patterns before
/// a '-' choose tests, all of them when there are none, and those after it leave tests out.
bool RunHolds(const std::function<bool(std::string_view name)>& wanted)
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t minus = std::min(filter.find('-'), filter.size());
    const std::string_view chosen = minus == 0 ? "*" : std::string_view(filter).substr(0, minus);
    const std::string_view left = std::string_view(filter).substr(std::min(minus + 1, filter.size()));
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int suiteIndex = 0; suiteIndex < tests.total_test_suite_count(); ++suiteIndex) {
        const testing::TestSuite& suite = *tests.GetTestSuite(suiteIndex);
        for (int index = 0; index < suite.total_test_count(); ++index) {
            const std::string name = std::string(suite.name()) + '.' + suite.GetTestInfo(index)->name();
            if (AnyCovers(chosen, name) && (left.empty() || !AnyCovers(left, name)) && wanted(name))
                return true;
        }
    }
    return false;
}

QtMessageHandler sQtHandler = nullptr;

/// The blocking road refuses the GUI thread only with a log line in the build that the tests run (its assertion is
/// compiled out there), so a caller left on the GUI thread would pass unseen. A test that means to be refused catches
/// the line with a LogCapture, which this handler does not see meanwhile.
void FailOnRefusedWaits(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith("Refused a blocking request on the GUI thread"))
        ADD_FAILURE() << message.toStdString();
    if (sQtHandler)
        return sQtHandler(type, context, message);
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// CTest runs each test in a process of its own, so each has a fresh HOME and fresh singletons.
// The application's tests, and a run that holds a test with "OnScreen" in its name, also get a display of their own. A
// run of only tests with "SmallScreen" in their names gets the screen of a small laptop.
// Tests of sound heard as it plays ("RealTime" ones) want their server before anything of the run first uses Qt
// Multimedia.
// A process that repeats or shuffles tests gives each one its own scratch folder (see Sandbox).
// A test that runs past its time is stopped with its stacks printed, before CTest would kill it without a word.
int main(int argc, char** argv)
{
    // A thread that holds a scene's lock and waits for the play, sound or export threads ends the run, with its stack;
    // the programs that the tests start inherit the check.
    qputenv("VELDRA_CHECK_SCENE_WAITS", "1");
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const test::Watchdog watchdog;
    const test::Sandbox sandbox;
    std::optional<test::PrivateDisplay> display;
    const auto onSmallScreen = [](std::string_view name) { return name.find("SmallScreen") != name.npos; };
    if (RunHolds(onSmallScreen) && !RunHolds(std::not_fn(onSmallScreen)))
        display.emplace(test::kSmallScreen);
    else if (VELDRA_TESTS_ON_SCREEN ||
             RunHolds([](std::string_view name) { return name.find("OnScreen") != name.npos; }))
        display.emplace();
    if (RunHolds([](std::string_view name) { return name.starts_with("RealTime"); }))
        test::PrivateSound();
    sQtHandler = qInstallMessageHandler(FailOnRefusedWaits);
    Application application(argc, argv);
    // Qt scales and converts large pictures in stripes on its global pool, whose threads take the stripes from a list
    // under a lock the checker cannot see, in a function of Qt's that has no name to suppress it by. With one thread
    // in that pool only one of Qt's threads takes from the list. Our own workers keep pools of their own.
    if (test::kUnderThreadChecker)
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    const int result = RUN_ALL_TESTS();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    leak_check::KeepGlxDriversLoaded();
#endif
#endif
#ifdef VELDRA_TESTS_WITH_ENGINE
    // Every video clip starts this worker, which must not decode on while the process exits.
    U7ThumbnailStore::Destroy();
#endif
    return result;
}
