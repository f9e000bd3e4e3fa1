#include "PlatformApplication.h"

#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP};
/// Written by the signal handler, read by the GUI thread's notifier.
int s_termination[2] = {-1, -1};

void OnTerminationSignal(int number)
{
    const auto byte = static_cast<unsigned char>(number);
    // Nothing can be done in a signal handler about a full pipe: a request is already waiting.
    [[maybe_unused]] const auto written = ::write(s_termination[0], &byte, 1);
}

} // namespace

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

void SendWindowRequests()
{
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

void OnTerminationRequest(std::function<void(int signal)> handler)
{
    if (s_termination[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_termination) != 0)
        return;
    auto* notifier = new QSocketNotifier(s_termination[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, handler = std::move(handler)] {
        unsigned char number = 0;
        if (::read(s_termination[1], &number, 1) != 1)
            return;
        // A second request while the first is handled ends the process as it asks.
        notifier->setEnabled(false);
        handler(number);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kTerminationSignals)
        sigaction(number, &action, nullptr);
}

void EndAsSignalled(int signal)
{
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace platform
