#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform {

struct MachineInfo {
    QString processorName;
    int pageSize = 0;
    /// The kernel's own description of its build.
    QString kernelBuild;
};

struct GraphicsCardInfo {
    QString description;
    /// Empty when the driver does not say.
    QString driverVersion;
    QString hardwareId;
};

/// What glGetString says; a text that the driver withholds is empty.
struct GlDriverInfo {
    QString vendor;
    QString renderer;
    QString version;
    QString shadingLanguage;
    QString extensions;
};

MachineInfo DescribeMachine();
std::vector<GraphicsCardInfo> GetAllGraphicsCardsInfo();
/// Makes a context for a moment, so none may be current on this thread. Nothing when OpenGL is not to be had.
std::optional<GlDriverInfo> DescribeGlDriver();
/// Has the calling thread, and the threads it starts from now on, yield the processors to the rest of the program:
/// for background work that may take long but must not slow what the user waits for. There is no way back.
void LowerThisThreadsPriority();
/// The functions that the calling thread is in, innermost first and one a line, by name where the name is known.
QString CallStackText();
/// Lets the process keep open as many files as the system allows it, rather than the 1,024 that a session usually
/// starts with: playing or exporting a draft keeps a file open for each sound that plays at once. Any thread; a
/// system call or two.
void AllowAllOpenFiles();

} // namespace platform
