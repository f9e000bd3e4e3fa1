#pragma once

#include <QtGlobal>

#include <stop_token>

/// While one lives, work that only fills in or speeds up what the user sees later (the timeline's thumbnails, the
/// proxies of slow-seeking media) waits before its next piece: a draft being opened decodes its first frame, with which
/// that work would share the cores and the memory. Holds may overlap; the work goes on once the last ends. Made and
/// ended on any thread.
class BackgroundWorkHold {
public:
    BackgroundWorkHold();
    ~BackgroundWorkHold();
    Q_DISABLE_COPY_MOVE(BackgroundWorkHold)

    /// Whether any hold lives.
    static bool Active();
    /// Returns once no hold lives, or once `stop` is requested.
    static void WaitWhileActive(const std::stop_token& stop);
};
