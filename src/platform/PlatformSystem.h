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

} // namespace platform
