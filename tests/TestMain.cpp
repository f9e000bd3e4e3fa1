#include "LeakSuppressions.h"
#include "support/Sandbox.h"
#include "support/Servers.h"
#include "support/ThreadChecker.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <optional>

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

// CTest runs each test in a process of its own, so each has a fresh HOME and fresh singletons.
// The application's tests, and any test with "OnScreen" in its name, also get a display of their own.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const test::Sandbox sandbox;
    std::optional<test::PrivateDisplay> display;
    if (VELDRA_TESTS_ON_SCREEN || GTEST_FLAG_GET(filter).find("OnScreen") != std::string::npos)
        display.emplace();
    Application application(argc, argv);
    // Qt scales and converts large pictures in stripes on its global pool, whose threads take the stripes from a list
    // under a lock the checker cannot see, in a function of Qt's that has no name to suppress it by. With one thread
    // in that pool only one of Qt's threads takes from the list. Our own workers keep pools of their own.
    if (test::kUnderThreadChecker)
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    const int result = RUN_ALL_TESTS();
#ifdef VELDRA_TESTS_WITH_ENGINE
    // Every video clip starts this worker, which must not decode on while the process exits.
    U7ThumbnailStore::Destroy();
#endif
    return result;
}
