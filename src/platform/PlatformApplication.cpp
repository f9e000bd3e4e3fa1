#include "PlatformApplication.h"

#include "PlatformPaths.h"

#include <QDir>

namespace platform {

void PrepareWindowlessApplication()
{
    ClaimApplicationName();
    // Qt's plug-ins come from the system unless a package has put its own beside the libraries.
    if (const QDir platforms(ProgramFolder() + "/platforms"); platforms.exists()) {
        qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", platforms.path().toUtf8());
        qputenv("QT_PLUGIN_PATH", ProgramFolder().toUtf8());
    }
    // With no window to show, a display is not needed, and one that is named but gone would end the process.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void PrepareWindowedApplication()
{
    // The monitor draws into an X11 window, under Wayland too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace platform
