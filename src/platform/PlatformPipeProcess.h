#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

/// A helper program whose standard input is a pipe that this side writes, with its output and errors discarded. It
/// gets an argument list, never a shell. One thread writes; any thread may terminate or wait meanwhile.
class PipeProcess {
public:
    PipeProcess() = default;
    PipeProcess(const PipeProcess&) = delete;
    PipeProcess& operator=(const PipeProcess&) = delete;
    /// Terminates a program that still runs and collects it.
    ~PipeProcess();

    /// False when the pipe cannot be made or the program does not start; nothing is left open then.
    bool Start(const QString& program, const QStringList& arguments, std::size_t pipeBytes);
    bool Running() const;

    /// Writes all of it, or false when the program has stopped reading. Never raises SIGPIPE.
    bool Write(const std::uint8_t* bytes, std::size_t size);
    /// The program sees the end of its input.
    void CloseInput();
    /// Ends the program at once; it then exits with the code 1 as this class reports it.
    void Terminate();
    /// Waits for the end and returns the exit code: 1 when the program was killed or is still running at the end of
    /// the wait (then it is left running, and `Running` stays true), or when none runs.
    int Wait(int timeoutMs);

private:
    mutable std::mutex m_mutex;
    int m_input = -1;
    int m_pid = -1;
    bool m_terminated = false;
};

} // namespace platform
