#include "PlatformCrash.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kRegisterSlots{REG_RDI, REG_RSI, REG_RDX, REG_RCX, REG_R8,  REG_R9,  REG_RAX, REG_RBX, REG_R10,
                                    REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RBP, REG_RSP, REG_RIP};
constexpr int kDwarfFramePointer = 6;
constexpr int kReporterWaitMs = 60000;

constexpr std::size_t kHandlerStackBytes = 128 * 1024;

char s_reporterName[] = "veldra-crash-reporter";
char s_handlerStack[kHandlerStackBytes];
std::atomic<bool> s_installed = false;
CrashRecord s_record;
std::atomic<pid_t> s_crashedThread = 0;
sigjmp_buf s_walkEnd;
volatile std::sig_atomic_t s_walking = false;

// From here to OnFatalSignal: nothing that allocates or takes a lock.

_Unwind_Reason_Code NoteFrame(_Unwind_Context* context, void* pastFault)
{
    int interrupted = 0;
    const std::uint64_t address = _Unwind_GetIPInfo(context, &interrupted);
    bool& noting = *static_cast<bool*>(pastFault);
    if (noting && (address == 0 || s_record.frameCount == std::ssize(s_record.frames)))
        return _URC_END_OF_STACK;
    if (noting) {
        s_record.frames[s_record.frameCount] = {address, _Unwind_GetCFA(context),
                                                _Unwind_GetGR(context, kDwarfFramePointer)};
        ++s_record.frameCount;
    }
    // Up to the interrupted frame, which is noted already, the frames are the handler's own.
    noting = noting || interrupted;
    return _URC_NO_REASON;
}

void WalkStack(greg_t* registers)
{
    const auto noteCurrentFrame = [registers] {
        const auto value = [registers](int slot) { return static_cast<std::uint64_t>(registers[slot]); };
        s_record.frames[s_record.frameCount++] = {value(REG_RIP), value(REG_RSP), value(REG_RBP)};
    };
    noteCurrentFrame();

    // A damaged stack faults again, which comes back here.
    if (sigsetjmp(s_walkEnd, 1) == 0) {
        s_walking = true;
        if (registers[REG_RIP] == 0) {
            // A call through a null pointer has nothing to unwind: go on from its caller.
            registers[REG_RIP] = *reinterpret_cast<const greg_t*>(registers[REG_RSP]);
            registers[REG_RSP] += sizeof(greg_t);
            noteCurrentFrame();
        }
        bool pastFault = false;
        _Unwind_Backtrace(NoteFrame, &pastFault);
    }
    s_walking = false;
}

void NoteCrash(const siginfo_t& info, greg_t* registers)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    s_record.signal = info.si_signo;
    s_record.thread = gettid();
    // Only the kernel's own signals carry an address.
    s_record.faultAddress = info.si_code > 0 ? reinterpret_cast<std::uint64_t>(info.si_addr) : 0;
    s_record.timeMs = now.tv_sec * 1000 + now.tv_nsec / 1000000;
    s_record.hadApplication = QCoreApplication::instance() != nullptr;
    for (std::size_t i = 0; i < kRegisterSlots.size(); ++i)
        s_record.registers[i] = registers[kRegisterSlots[i]];
    WalkStack(registers);
    // The reporter inherits these, and so needs no right to trace this process.
    s_record.memoryFile = open("/proc/self/mem", O_RDONLY);
    s_record.mapFile = open("/proc/self/maps", O_RDONLY);
}

/// The record travels over the reporter's standard input, whose closing lets this process go.
void RunReporter()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    if (_Fork() == 0) {
        char* const arguments[] = {s_reporterName, nullptr};
        dup2(ends[1], STDIN_FILENO);
        execve("/proc/self/exe", arguments, environ);
        _exit(EXIT_FAILURE);
    }
    close(ends[1]);
    send(ends[0], &s_record, sizeof s_record, MSG_NOSIGNAL);
    pollfd done{ends[0], POLLIN, 0};
    while (poll(&done, 1, kReporterWaitMs) < 0 && errno == EINTR) {
    }
}

void OnFatalSignal(int number, siginfo_t* info, void* context)
{
    pid_t first = 0;
    if (s_crashedThread.compare_exchange_strong(first, gettid())) {
        NoteCrash(*info, static_cast<ucontext_t*>(context)->uc_mcontext.gregs);
        RunReporter();
    } else if (first != gettid()) {
        // The first thread ends the process.
        while (true)
            pause();
    } else if (s_walking) {
        siglongjmp(s_walkEnd, 1);
    }
    signal(number, SIG_DFL);
    raise(number);
}

/// The stack on which the handler runs in a thread that is not the main one: a thread whose own stack overflowed
/// could run nothing. It lives as long as the thread, and it is given back last.
class ThreadHandlerStack {
public:
    ThreadHandlerStack()
        : m_memory(
              mmap(nullptr, kHandlerStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0))
    {
        if (m_memory == MAP_FAILED)
            return;
        const stack_t stack{m_memory, 0, kHandlerStackBytes};
        sigaltstack(&stack, nullptr);
    }
    ~ThreadHandlerStack()
    {
        if (m_memory == MAP_FAILED)
            return;
        const stack_t none{nullptr, SS_DISABLE, 0};
        sigaltstack(&none, nullptr);
        munmap(m_memory, kHandlerStackBytes);
    }
    Q_DISABLE_COPY_MOVE(ThreadHandlerStack)

private:
    void* m_memory;
};

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* StartWithHandlerStack(void* start)
{
    const ThreadStart own = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    // Made before anything else of the thread, so destroyed after it.
    thread_local const ThreadHandlerStack stack;
    return own.routine(own.argument);
}

} // namespace

void InstallCrashHandlers()
{
    // The unwinder sets itself up on first use, which must not be in the handler.
    _Unwind_Backtrace([](_Unwind_Context*, void*) { return _URC_END_OF_STACK; }, nullptr);

    const stack_t stack{s_handlerStack, 0, sizeof s_handlerStack};
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (const int number : kFatalSignals)
        sigaction(number, &action, nullptr);
    s_installed = true;
}

void SetCrashNote(const QByteArray& note)
{
    qstrncpy(s_record.note.data(), note.constData(), s_record.note.size());
}

bool IsCrashReporter(const char* programName)
{
    return qstrcmp(programName, s_reporterName) == 0;
}

std::unique_ptr<CrashedProcess> CrashedProcess::Attach()
{
    CrashRecord record;
    if (recv(STDIN_FILENO, &record, sizeof record, MSG_WAITALL) != sizeof record)
        return nullptr;
    // It comes out of damaged memory.
    record.note.back() = 0;
    record.frameCount = std::clamp<int>(record.frameCount, 1, record.frames.size());

    std::unique_ptr<CrashedProcess> process(new CrashedProcess);
    process->m_record = record;
    if (QFile map; map.open(record.mapFile, QIODevice::ReadOnly, QFile::AutoCloseHandle))
        process->m_map = map.readAll();
    return process;
}

CrashedProcess::~CrashedProcess()
{
    close(m_record.memoryFile);
    shutdown(STDIN_FILENO, SHUT_RDWR);
}

QString CrashedProcess::Cause() const
{
    return QString::fromLocal8Bit(strsignal(m_record.signal));
}

QByteArray CrashedProcess::Read(std::uint64_t address, int size) const
{
    QByteArray bytes(size, 0);
    bytes.truncate(pread(m_record.memoryFile, bytes.data(), size, static_cast<off_t>(address)));
    return bytes;
}

QByteArray CrashedProcess::Locate(std::uint64_t address) const
{
    // "7f00-7f80 r-xp 00026000 08:01 1234   /usr/lib/libc.so.6". A file's first range is its base.
    QByteArray file;
    std::uint64_t base = 0;
    for (const QByteArray& line : m_map.split('\n')) {
        const QByteArrayList range = line.left(line.indexOf(' ')).split('-');
        const qsizetype path = line.indexOf('/');
        if (path < 0 || range.size() != 2)
            continue;
        const std::uint64_t start = range[0].toULongLong(nullptr, 16);
        if (line.mid(path) != file) {
            file = line.mid(path);
            base = start;
        }
        if (address >= start && address < range[1].toULongLong(nullptr, 16))
            return file.mid(file.lastIndexOf('/') + 1) + "+0x" +
                   QByteArray::number(qulonglong{address - base}, 16).toUpper();
    }
    return {};
}

} // namespace platform

/// Every thread started once the crash handlers are installed (by Qt, the standard library or anyone else in the
/// process) gets a stack for the handler, so that its crashes, stack overflows included, are reported too.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!platform::s_installed)
        return create(thread, attributes, routine, argument);
    auto* start = new (std::nothrow) platform::ThreadStart{routine, argument};
    if (!start)
        return EAGAIN;
    const int result = create(thread, attributes, platform::StartWithHandlerStack, start);
    if (result != 0)
        delete start;
    return result;
}
