/*
 * Decodes a picture file on a thread pool shared by all extractors and hands the thumbnails over
 * in batches. The queued task holds the job by shared pointer, so the extractor can go first. The
 * task adds to the job's list under its mutex while `AppendImages` empties the same list.
 * Destruction only requests a stop, which the task checks before it starts and before each frame.
 */
#include "clips/U7DecalImageExtractor.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7Material.h"
#include "foundation/U7Time.h"
#include "foundation/WorkQueue.h"
#include "media/AnimatedImage.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <stop_token>

namespace {

/// A picture that is not wider than high shows only a centred band of this aspect ratio.
constexpr double kBandAspect = 1.6;

QImage Thumbnail(const QImage& frame, int height)
{
    if (frame.height() < frame.width())
        return frame.scaledToHeight(height, Qt::FastTransformation);
    // A picture of 320 x 480 gives a band of 200 rows starting at row 140. The minimum of 1 keeps
    // a picture one pixel wide from getting a band of no rows.
    const int band = std::max(1, static_cast<int>(frame.width() / kBandAspect));
    return frame.copy(0, (frame.height() - band) / 2, frame.width(), band)
        .scaledToHeight(height, Qt::FastTransformation);
}

WorkQueue& Workers()
{
    static WorkQueue workers(QThread::idealThreadCount());
    return workers;
}

} // namespace

/// Shared by the extractor and its worker, so that either may go first.
struct U7DecalImageExtractor::Job {
    explicit Job(const U7Material& source) : material(source) {}

    void Run(int height);

    const U7Material material;
    std::stop_source cancel;
    std::atomic<bool> done = false;
    std::mutex mutex;
    std::vector<QImage> thumbnails;
};

void U7DecalImageExtractor::Job::Run(int height)
{
    const auto image =
        AnimatedImage::Open(CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, true, cancel.get_token()));
    if (!image)
        return;

    // At least one pass, so that a length of zero frames still gives a thumbnail.
    const std::int64_t count = std::max<std::int64_t>(U7Time(image->Length()).frameNum(), 1);
    QImage thumbnail;
    int shown = -1;
    for (std::int64_t frame = 0; frame < count && !cancel.stop_requested(); ++frame) {
        // Decodes only when the index changes; timeline frames that fall on the same picture
        // repeat the last thumbnail. Starting from -1 makes the first pass decode.
        if (const int index = image->FrameIndexAt(U7Time::FromFrame(frame).toNormalTime()); index != shown) {
            shown = index;
            thumbnail = Thumbnail(image->Frame(index), height);
        }
        // Taken after the decoding, so `AppendImages` never waits for a picture to be decoded.
        const std::scoped_lock lock(mutex);
        thumbnails.push_back(thumbnail);
    }
}

U7DecalImageExtractor::U7DecalImageExtractor(const U7Material& material) : m_job(std::make_shared<Job>(material)) {}

U7DecalImageExtractor::~U7DecalImageExtractor()
{
    m_job->cancel.request_stop();
}

void U7DecalImageExtractor::Extractor(int height)
{
    Workers().Run([job = m_job, height] {
        if (!job->cancel.stop_requested())
            job->Run(height);
        // Set after the last thumbnail is in the list, and also when the job was cancelled or the
        // file did not open, so that polling ends.
        job->done = true;
    });
}

void U7DecalImageExtractor::WaitForAll()
{
    Workers().WaitForIdle();
}

void U7DecalImageExtractor::AppendImages(std::vector<QImage>& images)
{
    const std::scoped_lock lock(m_job->mutex);
    images.insert(images.end(), m_job->thumbnails.begin(), m_job->thumbnails.end());
    m_job->thumbnails.clear();
}

bool U7DecalImageExtractor::IsDone() const
{
    return m_job->done;
}
