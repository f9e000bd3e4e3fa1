#pragma once

#include "Audio/U7Audio.h"

#include <map>
#include <memory>
#include <vector>

class U7TrackClip;

/// Mixes sound from several sources into one stream: a sum per channel that saturates. Blocks added under one key
/// play one after another, different keys at the same time. One thread at a time.
class U7SoundCompositor {
public:
    virtual ~U7SoundCompositor() = default;

    /// Starts afresh.
    virtual void Initialize();

    void AddSoundData(int key, const U7Audio& block);
    /// Queues samples as they are, ahead of anything mixed later.
    void AddRawData(const void* samples, int count) { m_mixed.Append(samples, count); }
    /// Mixes as much as every source has; the rest of a longer source waits for the next call.
    void Compositor();
    /// How many samples the last `Compositor` made.
    int SampleCount() const { return m_mixCount; }
    /// Up to `count` mixed samples.
    U7Audio Consume(int count) { return m_mixed.Take(count); }

    /// The sound of the step that these clips have just played, templates' clips included and muted tracks left
    /// out. It is always one whole step long.
    U7Audio MixClips(const std::vector<U7TrackClip*>& clips);

protected:
    /// Adds `other` to `sum`; both are equally long.
    virtual void Mix(U7Audio& sum, const U7Audio& other) = 0;
    /// The sum of two or more equally long blocks, taken in order: by default one `Mix` after another.
    virtual U7Audio MixAll(std::vector<U7Audio> blocks);

private:
    void AddClips(const std::vector<U7TrackClip*>& clips);

    std::map<int, U7Audio> m_sources;
    U7Audio m_mixed;
    int m_mixCount = 0;
};

class U7SoundCompositorCPU : public U7SoundCompositor {
protected:
    void Mix(U7Audio& sum, const U7Audio& other) override;
};

/// The mixer that goes with the preferred render backend.
std::unique_ptr<U7SoundCompositor> GetSoundCompositor();
