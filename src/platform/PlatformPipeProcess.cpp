/*
 * Starts a helper program on the read end of a pipe, feeds it through the write end and collects
 * its exit code. `Start` sets the pid and the descriptor, `Write` and `CloseInput` use the
 * descriptor without the lock, and `Terminate` and `Wait` share the pid under the mutex. For an
 * ordinary finish, `CloseInput` comes before `Wait`, as a program that reads to the end of its
 * input would otherwise not exit.
 */
#include "PlatformPipeProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(10);

/// Writing to a pipe whose reader is gone raises SIGPIPE, which would end the process: it is held back on the
/// writing thread for the call and taken out of its pending set before being let through again.
class SigpipeHold {
public:
    SigpipeHold()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeHold()
    {
        // A SIGPIPE that was pending before the hold is not this write's own, so it stays pending.
        // The zero timeout takes a pending signal without waiting for one.
        if (!m_wasPending) {
            const timespec none{};
            while (sigtimedwait(&m_pipe, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeHold(const SigpipeHold&) = delete;
    SigpipeHold& operator=(const SigpipeHold&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_wasPending = false;
};

} // namespace

PipeProcess::~PipeProcess()
{
    CloseInput();
    if (Running()) {
        Terminate();
        Wait(-1);
    }
}

bool PipeProcess::Running() const
{
    const std::lock_guard lock(m_mutex);
    return m_pid > 0;
}

bool PipeProcess::Start(const QString& program, const QStringList& arguments, std::size_t pipeBytes)
{
    int ends[2];
    // The duplicate made as the child's standard input loses the close-on-exec flag, while both
    // original ends close there. A child that kept the write end would never see its input end.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // The kernel grants what its limit allows; a smaller pipe only means more, shorter writes.
    fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(pipeBytes));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const QByteArray file = QFile::encodeName(program);
    std::vector<QByteArray> texts{file};
    for (const QString& argument : arguments)
        texts.push_back(argument.toUtf8());
    std::vector<char*> argv;
    // `argv` points into the arrays of `texts`, so `texts` is complete before the first pointer is
    // taken and outlives the spawn.
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failure = posix_spawnp(&pid, file.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the read end gone, a write fails once the program has exited, instead of
    // filling the pipe and blocking.
    close(ends[0]);
    if (failure != 0) {
        close(ends[1]);
        return false;
    }
    const std::lock_guard lock(m_mutex);
    m_pid = pid;
    m_input = ends[1];
    m_terminated = false;
    return true;
}

bool PipeProcess::Write(const std::uint8_t* bytes, std::size_t size)
{
    if (m_input < 0)
        return false;
    const SigpipeHold hold;
    // A pipe may take part of the bytes: of 100 with 60 taken, the next turn writes 40 from offset
    // 60.
    while (size > 0) {
        const ssize_t written = write(m_input, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void PipeProcess::CloseInput()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

void PipeProcess::Terminate()
{
    const std::lock_guard lock(m_mutex);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        m_terminated = true;
    }
}

int PipeProcess::Wait(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            // Reaped under the lock, so that a terminating thread never signals a number the system gave again.
            const std::lock_guard lock(m_mutex);
            if (m_pid <= 0)
                return 1;
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid || (done < 0 && errno != EINTR)) {
                m_pid = -1;
                // An exit code of 3 returns 3, but 1 if `Terminate` signalled before the program
                // was reaped.
                return done < 0 || m_terminated || !WIFEXITED(status) ? 1 : WEXITSTATUS(status);
            }
        }
        // A timeout of 0 looks once; a negative one waits without limit.
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= end)
            return 1;
        std::this_thread::sleep_for(kWaitSlice);
    }
}

} // namespace platform
