#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

/// Making and measuring sound. Samples are one channel at 44.1 kHz.
namespace test {

using Samples = std::vector<std::int16_t>;

/// A lavfi source: silence with a short click that peaks at each of these seconds.
QString ClickAt(const std::vector<double>& seconds, int sampleRate = 44100);

int LoudestAt(std::span<const std::int16_t> samples);
/// The root mean square, in 0..1.
double LevelOf(std::span<const std::int16_t> samples);
/// The frequency of a pure tone in Hz.
double PitchOf(std::span<const std::int16_t> samples);

} // namespace test
