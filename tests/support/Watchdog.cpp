#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

/// How long the debugger may take over the stacks before the watchdog aborts without the rest of them.
constexpr std::chrono::seconds kStacksTime{25};

/// Prints every thread's stack of this process to the standard error, through the debugger in batch mode. The
/// debugger stops the whole process while it reads, this thread too.
void PrintStacks()
{
    const std::string pid = std::to_string(getpid());
    std::vector<std::string> words = {
        "gdb", "--batch", "--nx", "-p", pid, "-ex", "set pagination off", "-ex", "thread apply all bt"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
    pid_t debugger = 0;
    const int spawned = posix_spawnp(&debugger, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "The debugger, which prints the stacks, did not start: %s\n", std::strerror(spawned));
        return;
    }
    const Clock::time_point end = Clock::now() + kStacksTime;
    int status = 0;
    while (waitpid(debugger, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            std::fprintf(stderr, "The debugger took longer than %lld s over the stacks\n",
                         static_cast<long long>(kStacksTime.count()));
            kill(debugger, SIGKILL);
            waitpid(debugger, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

/// The time the process has to end once the tests' main has returned; see LimitExitTime.
std::atomic<long long> sExitSeconds{Watchdog::kExitTime.count()};

/// Named, so that its frame shows among the stacks of a process that does not end.
[[noreturn, gnu::noinline]] void StopTheProcessPastItsEnd(std::chrono::seconds time)
{
    std::this_thread::sleep_for(time);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\nThe watchdog stops the process, which has not ended %lld s after its tests' main returned.\n"
                 "Every thread's stack:\n",
                 static_cast<long long>(time.count()));
    std::fflush(stderr);
    PrintStacks();
    std::fflush(stderr);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

/// Watches the rest of the process's end: exit handlers and static destructors, which run after the watchdog itself
/// has gone. The thread is left to run and holds nothing that the process's end frees, so that nothing waits for it:
/// the process's end takes it down, or it stops the process first.
void WatchTheEnd()
{
    const std::chrono::seconds time{sExitSeconds.load()};
    std::thread([time] { StopTheProcessPastItsEnd(time); }).detach();
}

} // namespace

/// The watch itself, which the test runner's listener tells of each test's start and end. Its thread sleeps until the
/// deadline of what runs, which moves with each test.
class WatchdogThread : public testing::EmptyTestEventListener {
public:
    WatchdogThread()
        : m_start(Clock::now()), m_deadline(m_start + Watchdog::kDefaultTime), m_thread([this] { Watch(); })
    {
    }
    ~WatchdogThread() override
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Q_DISABLE_COPY_MOVE(WatchdogThread)

    void OnTestStart(const testing::TestInfo& test) override
    {
        const std::scoped_lock lock(m_mutex);
        m_running = std::string(test.test_suite_name()) + '.' + test.name();
        m_step.clear();
        m_start = m_testsStarted ? Clock::now() : m_start;
        m_testsStarted = true;
        Reset(m_start + Watchdog::kDefaultTime);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::scoped_lock lock(m_mutex);
        m_running = "what runs after the tests";
        m_step.clear();
        m_start = Clock::now();
        Reset(m_start + Watchdog::kDefaultTime);
    }

    void NameStep(std::string_view name)
    {
        const std::scoped_lock lock(m_mutex);
        m_step = name;
    }
    void Limit(std::chrono::seconds limit)
    {
        const std::scoped_lock lock(m_mutex);
        Reset(m_start + limit);
    }

private:
    /// With the mutex held.
    void Reset(Clock::time_point deadline)
    {
        m_deadline = deadline;
        m_changed.notify_all();
    }

    void Watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (Clock::now() < m_deadline) {
                m_changed.wait_until(lock, m_deadline);
                continue;
            }
            const auto ran = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_start);
            const auto time = std::chrono::duration_cast<std::chrono::seconds>(m_deadline - m_start);
            std::fflush(stdout);
            std::fprintf(stderr, "\nThe watchdog stops %s, which has run for %lld s, past its time of %lld s.\n",
                         m_running.c_str(), static_cast<long long>(ran.count()), static_cast<long long>(time.count()));
            std::fprintf(stderr, "Its last step: %s\nEvery thread's stack:\n",
                         m_step.empty() ? "(it named none)" : ("\"" + m_step + "\"").c_str());
            std::fflush(stderr);
            PrintStacks();
            std::fflush(stderr);
            // Past the product's crash handler, which would report a crash of the editor.
            std::signal(SIGABRT, SIG_DFL);
            std::abort();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
    std::string m_running = "what runs before the first test";
    std::string m_step;
    bool m_testsStarted = false;
    bool m_stopping = false;
    std::thread m_thread;
};

namespace {

WatchdogThread* sThread = nullptr;

} // namespace

Watchdog::Watchdog() : m_thread(std::make_unique<WatchdogThread>())
{
    testing::UnitTest::GetInstance()->listeners().Append(m_thread.get());
    sThread = m_thread.get();
}

Watchdog::~Watchdog()
{
    sThread = nullptr;
    testing::UnitTest::GetInstance()->listeners().Release(m_thread.get());
    WatchTheEnd();
}

void Step(std::string_view name)
{
    if (sThread)
        sThread->NameStep(name);
}

void LimitTestTime(std::chrono::seconds limit)
{
    if (sThread)
        sThread->Limit(limit);
}

void LimitExitTime(std::chrono::seconds limit)
{
    sExitSeconds = limit.count();
}

} // namespace test
