#pragma once

#include <functional>

class U7TrackClip;

/// How a clip whose cloud file arrives after it was made puts that file in place. The editing facade, which lives above
/// the clip model, runs the change under the lock of the open scene and then shows it; without a facade the change runs
/// as it is. GUI thread.
struct ArrivedMedia {
    std::function<void(U7TrackClip& clip, const std::function<void()>& change)> apply;
    /// Set where nothing runs the GUI thread's events to bring a file later, as under a script: a clip then waits for
    /// its cloud file where it is made.
    bool waitForFiles = false;

    static ArrivedMedia& Current();
    /// Whether a clip made on this thread waits for its cloud file where it is made: off the GUI thread, whose events
    /// nobody watches, and where `waitForFiles` is set. Elsewhere it asks for the file and goes on.
    static bool WaitsHere();
    /// Runs `change` of `clip` through the current facade.
    static void Apply(U7TrackClip& clip, const std::function<void()>& change);
};
