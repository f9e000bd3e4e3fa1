#pragma once

#include <QString>

#include <functional>

namespace test {

/// Puts a named pipe that nobody writes in place of the regular file `path` just before the next open of that name
/// that could wait (one without O_NONBLOCK), as another program could between a look at the name and an open of it.
/// The swap happens at most once; it ends with the object, which puts the file back.
class PipeAtWaitingOpen {
public:
    explicit PipeAtWaitingOpen(const QString& path);
    ~PipeAtWaitingOpen();
    PipeAtWaitingOpen(const PipeAtWaitingOpen&) = delete;
    PipeAtWaitingOpen& operator=(const PipeAtWaitingOpen&) = delete;

    /// Whether an open that could wait came to the name.
    bool Swapped() const;
    /// Runs `call` on a thread of its own and tells whether it returned within a few seconds; one that waits on the
    /// pipe is then let go, by a writer that opens the pipe a moment, so that it fails the test rather than holding it.
    bool ReturnsWithoutWaiting(const std::function<void()>& call) const;

private:
    QString m_path;
};

/// Whether `call` returns on this thread while nobody writes the named pipe `pipe`. An open that waits on the pipe is
/// let go after a few seconds, by a writer that opens the pipe a moment, so that it fails the test rather than holds
/// it.
bool ReturnsWhileThePipeIsSilent(const QString& pipe, const std::function<void()>& call);

} // namespace test
