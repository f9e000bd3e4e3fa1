#pragma once

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

/// Finds the shot changes in a range of a video file: decodes it frame by frame at a small size, slides the
/// shot-boundary network's window over the frames and turns its probabilities into cut times. Runs on the caller's
/// worker thread; holds no state.
class U7ShotSplitAnalyzer {
    Q_DECLARE_TR_FUNCTIONS(U7ShotSplitAnalyzer)

public:
    struct Result {
        /// Media times (ms) of the first frame of each new shot, in order.
        std::vector<std::int64_t> cutTimes;
        /// For the same cuts, where the last frame before each ends.
        std::vector<std::int64_t> prevShotEndTimes;
        bool wasCancelled = false;
        /// Empty on success; otherwise the message for the user.
        QString errorText;
        std::int64_t frameDurationMs = 1;
    };

    /// One shot change: where the next shot starts, where the previous one ends, and the highest probability of its
    /// run of frames.
    struct ShotChange {
        std::int64_t nextShotStart = 0;
        std::int64_t previousShotEnd = 0;
        float score = 0;
    };

    /// Analyses `length` ms from `start` (media time). `cancel` may be null and `progress` empty; progress runs on this
    /// thread, 0 to 99 while reading and 100 at the end of a successful analysis.
    Result Analyze(const QString& path, std::int64_t start, std::int64_t length, const std::atomic<bool>* cancel,
                   const std::function<void(int)>& progress) const;

    /// The cuts that per-frame probabilities make: each run above one half opens a cut at its frame's successor; cuts
    /// under half a second apart keep the higher score; cuts closer than a frame to the range's ends are dropped.
    static std::vector<ShotChange> FindShotChanges(const std::vector<float>& probabilities,
                                                   const std::vector<std::int64_t>& times, std::int64_t start,
                                                   std::int64_t end, std::int64_t frameDurationMs);
};
