#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// A growable block of sound in the engine's one format: 44100 Hz, stereo, signed 16-bit, interleaved.
/// Every count is in sample frames (both channels of one instant). A plain value: copies are independent.
class U7Audio {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerSample = kChannels * sizeof(std::int16_t);
    /// One step of the engine's 30 frames per second clock.
    static constexpr int kSamplesPerStep = kSampleRate / 30;

    /// Empties the block and makes room for `count` samples.
    void Initialize(int count);
    /// Holds exactly `count` samples: a copy of `samples`, or silence when that is null.
    void Initialize(int count, const void* samples);
    void Append(const void* samples, int count);
    /// Appends silence until the block holds at least `count` samples.
    void PadTo(int count);

    /// Takes samples off the front. Returns how many are left, or the negative shortfall; 0 for an empty block.
    int Consume(int count);
    /// Takes up to `count` samples off the front and returns them.
    U7Audio Take(int count);

    // Consuming moves the rest to the front, so the unconsumed samples are always the whole block.
    int RemainSampleCount() const { return SampleCount(); }
    const void* CurConsumeData() const { return m_values.empty() ? nullptr : m_values.data(); }

    int SampleCount() const { return static_cast<int>(m_values.size() / kChannels); }
    const void* Data() const { return m_values.data(); }
    /// Left, right, left, right, ...
    std::span<std::int16_t> Values() { return m_values; }
    std::span<const std::int16_t> Values() const { return m_values; }

    static int ChannelCount() { return kChannels; }
    static int SampleRate() { return kSampleRate; }
    /// FFmpeg's number for signed 16-bit samples.
    static int SampleForamt() { return 1; }

private:
    std::vector<std::int16_t> m_values;
};
