#pragma once

class QProcess;

namespace platform {

/// Makes the program that `process` starts next end with the thread that starts it. A program that is killed cannot end
/// its helpers, and one left running may wait for ever on an input that never comes. Only for a helper that its
/// starting thread waits for: it ends when that thread does.
void EndWithStarter(QProcess& process);

} // namespace platform
