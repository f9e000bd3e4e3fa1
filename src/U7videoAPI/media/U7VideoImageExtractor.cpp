/*
 * Plays a video at evenly spaced times on a worker thread and gathers the pictures in a list that
 * the owner empties by polling. The mutex guards that list. The done flag is raised after the last
 * picture is in, so an owner that sees it set and then takes the pictures once more gets them all.
 */
#include "media/U7VideoImageExtractor.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7Material.h"
#include "foundation/U7Time.h"
#include "media/StripImage.h"
#include "media/U7VideoContext.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kMostImages = 10001;

} // namespace

void U7VideoImageExtractor::Extractor(const U7Material& material, int height, int intervalFrames)
{
    // Assigning an empty thread stops and joins the previous one, which therefore cannot raise the
    // flag after it is cleared here.
    m_worker = {};
    m_done = false;
    // The lambda holds its own copy of the material, so the caller's may go while the thread runs.
    m_worker = std::jthread([=, this](const std::stop_token& stop) {
        RunExtraction(stop, material, height, intervalFrames);
        m_done = true;
    });
}

void U7VideoImageExtractor::AppendImages(std::vector<QImage>& target)
{
    const std::lock_guard lock(m_mutex);
    std::ranges::move(m_images, std::back_inserter(target));
    m_images.clear();
}

void U7VideoImageExtractor::RunExtraction(const std::stop_token& stop, const U7Material& material, int height,
                                          int intervalFrames)
{
    U7VideoContext video;
    video.Initialize(CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, true, stop), height);
    U7Time time;
    for (int pass = 0; pass < kMostImages && !video.PlayEnd() && !stop.stop_requested(); ++pass) {
        video.Play(time.toNormalTime());
        if (QImage image = ToStripImage(video.CopyPlayFrame(), height); !image.isNull()) {
            const std::lock_guard lock(m_mutex);
            m_images.push_back(std::move(image));
        }
        time.advance(intervalFrames);
    }
}
