#pragma once

#include <QImage>

#include <memory>
#include <vector>

class U7Material;

/// Makes the thumbnails of a sticker on a worker thread: one per timeline frame of the first loop, or a single one
/// for a still picture. The owner polls for them, and may delete the extractor at any time, which cancels the work.
class U7DecalImageExtractor {
public:
    explicit U7DecalImageExtractor(const U7Material& material);
    ~U7DecalImageExtractor();
    U7DecalImageExtractor(const U7DecalImageExtractor&) = delete;
    U7DecalImageExtractor& operator=(const U7DecalImageExtractor&) = delete;

    /// Starts the worker and returns at once.
    void Extractor(int height);
    /// Waits for every worker, since they use the engine's services. Part of engine teardown.
    static void WaitForAll();
    /// Moves the thumbnails made so far to the end of `images`.
    void AppendImages(std::vector<QImage>& images);
    /// Once true, one more `AppendImages` takes the last thumbnails.
    bool IsDone() const;

private:
    struct Job;
    std::shared_ptr<Job> m_job;
};
