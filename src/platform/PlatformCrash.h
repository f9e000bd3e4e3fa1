#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// A process that has crashed can trust neither its heap nor its locks. So its signal handler only notes where it was,
// and starts the same program again as the "crash reporter", which looks into it from outside and does all the rest.

namespace platform {

/// What the signal handler notes.
struct CrashRecord {
    struct Frame {
        std::uint64_t address;
        std::uint64_t stackPointer;
        std::uint64_t framePointer;
    };

    int signal;
    int thread;
    std::uint64_t faultAddress;
    std::int64_t timeMs;
    bool hadApplication;
    /// In the order of kRegisterNames.
    std::array<std::uint64_t, 17> registers;
    int frameCount;
    std::array<Frame, 64> frames;
    /// From SetCrashNote; ends with a zero.
    std::array<char, 2048> note;
    int memoryFile;
    int mapFile;
};

/// The first four hold a function's first arguments.
inline constexpr std::array kRegisterNames{"rdi", "rsi", "rdx", "rcx", "r8",  "r9",  "rax", "rbx", "r10",
                                           "r11", "r12", "r13", "r14", "r15", "rbp", "rsp", "rip"};

/// Catches faults and aborts in every thread, and a stack overflow in the calling one. The process still ends by its
/// signal. `main` must ask IsCrashReporter first.
void InstallCrashHandlers();
/// Leaves a short text for the reporter.
void SetCrashNote(const QByteArray& note);

/// Whether this process was started to report a crash.
bool IsCrashReporter(const char* programName);

/// The reporter's view of the crashed process, which waits for as long as this lives, or for a minute.
class CrashedProcess {
public:
    /// Null when no record arrives.
    static std::unique_ptr<CrashedProcess> Attach();
    ~CrashedProcess();
    Q_DISABLE_COPY_MOVE(CrashedProcess)

    const CrashRecord& Record() const { return m_record; }
    /// Such as "Segmentation fault".
    QString Cause() const;
    /// As many of those bytes as can be read.
    QByteArray Read(std::uint64_t address, int size) const;
    /// A line for each range of its memory.
    const QByteArray& MemoryMap() const { return m_map; }
    /// Such as "libc.so.6+0x3C050"; empty for an address that lies in no file.
    QByteArray Locate(std::uint64_t address) const;

private:
    CrashedProcess() = default;

    CrashRecord m_record{};
    QByteArray m_map;
};

} // namespace platform
