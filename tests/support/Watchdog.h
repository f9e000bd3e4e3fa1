#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <string_view>

namespace test {

class WatchdogThread;

/// Names the step that the running test has come to, which the watchdog prints if the test runs out of its time. Long
/// tests call it at each stretch, so that a test stopped for its time says where it was. Any thread.
void Step(std::string_view name);

/// Gives the running test a time of its own, counted from its start, in place of the watchdog's default. Any thread.
void LimitTestTime(std::chrono::seconds limit);

/// Gives the process, once the tests' main has returned, a time of its own to end in, in place of the watchdog's
/// `kExitTime`. Any thread.
void LimitExitTime(std::chrono::seconds limit);

/// Stops a test that runs past its time, rather than leaving the test runner to kill it without a word: it prints the
/// test, the last step it named and every thread's stack, then aborts the process, so that the run records a failure
/// with that output. A test's time is by default `kDefaultTime` from its start, and for the first test of a process
/// from the watchdog's start, which ends before the test runner's own limit for a process that runs one test. What runs
/// after the last test has that time too, until the watchdog is destroyed; the rest of the process's end (exit
/// handlers, static destructors) then has `kExitTime`, past which the watchdog prints every thread's stack and aborts.
/// Made once by the tests' main, before the first test; its thread lives as long as it does, and the watch of the end
/// after it.
class Watchdog {
public:
    /// Leaves the printing of the stacks some room before the test runner's limit of 300 s for a test's process.
    static constexpr std::chrono::seconds kDefaultTime{265};
    /// A process that ends well takes a moment; this leaves room for a loaded machine.
    static constexpr std::chrono::seconds kExitTime{30};

    Watchdog();
    ~Watchdog();
    Q_DISABLE_COPY_MOVE(Watchdog)

private:
    std::unique_ptr<WatchdogThread> m_thread;
};

} // namespace test
