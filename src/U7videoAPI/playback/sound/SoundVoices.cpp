#include "playback/sound/SoundVoices.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Opening a file waits mostly on the disk and decoding a step is short, so a helper is worth its start only for this
/// many voices.
constexpr std::size_t kVoicesPerHelper = 8;
constexpr std::size_t kMostHelpers = 5;

/// Runs `work` for each index below `count`, on this thread and as many helpers as the count is worth, and returns
/// when all are done.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& work)
{
    const std::size_t cores = std::max(std::thread::hardware_concurrency(), 2u) - 1;
    const std::size_t helpers = std::min({count / kVoicesPerHelper, kMostHelpers, cores});
    std::atomic<std::size_t> next = 0;
    const auto run = [&] {
        for (std::size_t index = next++; index < count; index = next++)
            work(index);
    };
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper)
        threads.emplace_back(run);
    run();
}

} // namespace

SoundVoices::SoundVoices() : SoundVoices(std::make_unique<U7SoundCompositorCPU>()) {}

SoundVoices::SoundVoices(std::unique_ptr<U7SoundCompositor> mixer) : m_mixer(std::move(mixer))
{
    m_mixer->Initialize();
}

U7Audio SoundVoices::Play(const SoundStep& step)
{
    ++m_step;
    std::vector<Voice*> voices;
    voices.reserve(step.size());
    for (const SoundingClip& sound : step) {
        Voice& voice = m_voices[sound.clipId];
        // A clip given another file plays it from its own start.
        if (!voice.context || voice.path != sound.path) {
            voice = {std::make_unique<U7AudioContext>(), sound.path};
            voice.context->KeepStreamOpen();
        }
        voice.lastStep = m_step;
        voices.push_back(&voice);
    }
    std::erase_if(m_voices, [this](const auto& entry) { return entry.second.lastStep != m_step; });

    RunSideBySide(step.size(), [&](std::size_t index) {
        if (!m_cancelled)
            PlayVoice(*voices[index], step[index]);
    });

    m_unreadFile.clear();
    const auto unread = std::ranges::find_if(
        voices, [](const Voice* voice) { return voice->unopened || voice->context->ReadFailed(); });
    if (unread != voices.end() && !m_cancelled)
        m_unreadFile = (*unread)->path;

    // Each step is mixed afresh, without starting the mixer's device again.
    m_mixer->U7SoundCompositor::Initialize();
    for (std::size_t index = 0; index < voices.size(); ++index) {
        // A file that ends within the step must not cut the others short.
        U7Audio block = voices[index]->context->GetPlayAudio();
        block.PadTo(U7Audio::kSamplesPerStep);
        m_mixer->AddSoundData(static_cast<int>(index), block);
    }
    m_mixer->Compositor();
    U7Audio mixed = m_mixer->Consume(U7Audio::kSamplesPerStep);
    mixed.PadTo(U7Audio::kSamplesPerStep);
    return mixed;
}

void SoundVoices::PlayVoice(Voice& voice, const SoundingClip& sound)
{
    U7AudioContext& context = *voice.context;
    // A file that does not open leaves its voice silent; it is not tried again at every step. One taken away is
    // missing, as a clip's media may be; one that is there and does not open is unreadable.
    if (!std::exchange(voice.opened, true))
        voice.unopened = !context.Initialize(sound.path) && QFileInfo::exists(sound.path);
    context.SetVolume(sound.volume);
    context.SetVolumeScale(sound.volumeScale);
    context.SetFadeIn(sound.fadeIn);
    context.SetFadeOut(sound.fadeOut);
    context.SetFadeMediaRange(sound.fadeStartMs, sound.fadeEndMs, sound.fadeSpeed);
    context.SetDescribedLength(sound.describedMs);
    context.Play(sound.mediaMs, sound.timelineMs, sound.speed);
}
