/*
 * Keeps one queue of samples per key, sums the queues and appends the sum to a single mixed queue.
 * Sound goes in through AddSoundData, is summed by Compositor and comes out through Consume;
 * MixClips runs all three for one step of clips. Subclasses supply Mix, or replace MixAll to sum a
 * whole set of blocks at once.
 */
#include "playback/sound/U7SoundCompositor.h"

#include "Audio/U7AudioInterface.h"
#include "clipmodel/U7CompositeClipInterface.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "playback/sound/U7SoundCompositorD3D11GPU.h"
#include "playback/sound/U7SoundCompositorOpenGLGPU.h"
#include "render/U7RenderDeviceFactory.h"

#include <algorithm>
#include <utility>

void U7SoundCompositor::Initialize()
{
    m_sources.clear();
    m_mixed.Initialize(0);
    m_mixCount = 0;
}

void U7SoundCompositor::AddSoundData(int key, const U7Audio& block)
{
    if (block.RemainSampleCount() > 0)
        m_sources[key].Append(block.CurConsumeData(), block.RemainSampleCount());
}

void U7SoundCompositor::Compositor()
{
    m_mixCount = 0;
    if (m_sources.empty())
        return;
    const auto length = [](const auto& source) { return source.second.SampleCount(); };
    m_mixCount = length(*std::ranges::min_element(m_sources, {}, length));

    std::vector<U7Audio> blocks;
    for (auto& [key, source] : m_sources)
        blocks.push_back(source.Take(m_mixCount));
    // With queues of 1600 and 1000 samples, 1000 are mixed and 600 wait. The drained queue must
    // go, or the next minimum would be 0.
    std::erase_if(m_sources, [&](const auto& source) { return length(source) == 0; });
    const U7Audio sum = blocks.size() == 1 ? std::move(blocks.front()) : MixAll(std::move(blocks));
    AddRawData(sum.Data(), m_mixCount);
}

U7Audio U7SoundCompositor::MixAll(std::vector<U7Audio> blocks)
{
    U7Audio& sum = blocks.front();
    // Order matters because each addition clamps: 30000 + 10000 - 20000 gives 12767, while 30000 -
    // 20000 + 10000 gives 20000.
    for (auto block = std::next(blocks.begin()); block != blocks.end(); ++block)
        Mix(sum, *block);
    return std::move(sum);
}

U7Audio U7SoundCompositor::MixClips(const std::vector<U7TrackClip*>& clips)
{
    AddClips(clips);
    Compositor();
    U7Audio step = Consume(U7Audio::kSamplesPerStep);
    step.PadTo(U7Audio::kSamplesPerStep);
    return step;
}

void U7SoundCompositor::AddClips(const std::vector<U7TrackClip*>& clips)
{
    for (U7TrackClip* clip : clips) {
        // A composite clip is tested before its inner clips, so muting its track silences all of
        // them.
        if (!clip->HasAudio() || !clip->GetTrack() || !clip->GetTrack()->GetEnableAudio())
            continue;
        if (auto* composite = dynamic_cast<U7CompositeClipInterface*>(clip)) {
            AddClips(composite->GetPlayTrackClips());
        } else if (auto* source = dynamic_cast<U7AudioInterface*>(clip)) {
            // A file that ends within the step must not cut the others short.
            U7Audio block = source->GetPlayAudio();
            block.PadTo(U7Audio::kSamplesPerStep);
            // Counting from an empty map gives keys 0, 1, 2, so the clips sound together and not
            // in turn.
            AddSoundData(static_cast<int>(m_sources.size()), block);
        }
    }
}

void U7SoundCompositorCPU::Mix(U7Audio& sum, const U7Audio& other)
{
    // Adding as int keeps 30000 + 10000 from wrapping to -25536; it is clamped to 32767.
    std::ranges::transform(sum.Values(), other.Values(), sum.Values().begin(), [](int first, int second) {
        return static_cast<std::int16_t>(std::clamp<int>(first + second, INT16_MIN, INT16_MAX));
    });
}

std::unique_ptr<U7SoundCompositor> GetSoundCompositor()
{
    if (U7RenderDeviceFactory::ResolvePreferredBackend() == U7RenderBackend::D3D11)
        return std::make_unique<U7SoundCompositorD3D11GPU>();
    return std::make_unique<U7SoundCompositorOpenGLGPU>();
}
