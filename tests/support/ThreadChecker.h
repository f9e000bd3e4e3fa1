#pragma once

#include <gtest/gtest.h>

/// What a test needs to know of the thread checker, when the tests are built with it.
namespace test {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELDRA_THREAD_CHECKER 1
#endif
#endif

#ifdef VELDRA_THREAD_CHECKER
constexpr bool kUnderThreadChecker = true;
#else
constexpr bool kUnderThreadChecker = false;
#endif

} // namespace test

/// QProcess starts its child by cloning the process with its memory shared until the child runs the program. The
/// thread checker's own bookkeeping for a clone then runs in the child, on the parent's memory, and the parent stops
/// on the checker's assertion. A test that starts a program through QProcess cannot run under the checker.
#define VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS()                                                                \
    if (test::kUnderThreadChecker)                                                                                     \
    GTEST_SKIP() << "QProcess cannot start a program under the thread checker"
