#include "PlatformChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

void EndWithStarter(QProcess& process)
{
    const pid_t starter = getpid();
    // Runs in the new process, before the program: only calls that are safe after a fork.
    process.setChildProcessModifier([starter] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The starter may have ended before the request was made.
        if (getppid() != starter)
            _exit(1);
    });
}

} // namespace platform
