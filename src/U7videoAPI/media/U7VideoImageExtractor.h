#pragma once

#include <QImage>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class U7Material;

/// Collects evenly spaced frames of a video for a film strip, on a thread of its own. The owner polls; destroying the
/// extractor stops the thread before its next frame.
class U7VideoImageExtractor {
public:
    /// Starts the work and returns. Every image is `height` rows high; the interval counts frames at 30 a second.
    void Extractor(const U7Material& material, int height, int intervalFrames);
    /// Moves the images made so far to the end of `target`.
    void AppendImages(std::vector<QImage>& target);
    bool IsDone() const { return m_done; }

private:
    void RunExtraction(const std::stop_token& stop, const U7Material& material, int height, int intervalFrames);

    std::mutex m_mutex;
    std::vector<QImage> m_images;
    std::atomic<bool> m_done = false;
    std::jthread m_worker;
};
