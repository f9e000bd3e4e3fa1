#pragma once

#include <cstdint>
#include <vector>

/// Finds the beats of a piece of music in its amplitude envelope. Holds no state; runs on any thread.
class U7BeatDetector {
public:
    struct Config {
        /// The time between two values of the envelope.
        int stepMs = 10;
        int shortestPeriodMs = 240;
        int longestPeriodMs = 1200;
        /// Within 0.5..1.7; a higher value prefers a faster tempo and accepts a looser fit.
        float sensitivity = 0.85f;
        /// Analyses the parts of the music, cut where its energy changes, one by one.
        bool segmentation = true;
        int shortestSegmentMs = 5000;
        int targetSegmentMs = 10000;
        int longestSegmentMs = 16000;
    };

    /// Beat times in ms from the envelope's first value, ascending.
    static std::vector<std::int64_t> Detect(const std::vector<float>& envelope, const Config& config);
};
