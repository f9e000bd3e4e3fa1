#pragma once

#include <functional>

namespace platform {

/// Readies the process for an application object that will show no window. Called before that object is made.
void PrepareWindowlessApplication();
/// The same for one that shows windows.
void PrepareWindowedApplication();

/// Sends the display the window requests that wait in the application's connection to it. Qt sends a change of a
/// window's opacity only with the next request that it flushes, such as a repaint: a fade of a window whose picture
/// stays would otherwise reach the display all at once at its end. GUI thread; nothing without a display.
void SendWindowRequests();

/// Runs `handler` on the GUI thread, with the signal's number, when the process is asked to end (SIGTERM, SIGHUP),
/// so that it can keep the user's work first. Call once, after the application object is made.
void OnTerminationRequest(std::function<void(int signal)> handler);
/// Ends the process at once as that signal would have ended it, without running the static objects' destructors.
[[noreturn]] void EndAsSignalled(int signal);

} // namespace platform
