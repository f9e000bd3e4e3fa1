/*
 * Builds click tracks as a lavfi expression and measures 16-bit samples, with no state kept
 * between calls.
 */
#include "support/Sound.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace test {

QString ClickAt(const std::vector<double>& seconds, int sampleRate)
{
    QStringList clicks;
    // Each click is a triangle of height 0.8 that falls to zero 0.2 ms, about 9 samples at 44.1
    // kHz, either side of its time.
    for (const double time : seconds)
        clicks << QString("0.8*max(0,1-abs(t-%1)*5000)").arg(time, 0, 'f', 6);
    return QString("aevalsrc='%1':s=%2").arg(clicks.join('+')).arg(sampleRate);
}

int LoudestAt(std::span<const std::int16_t> samples)
{
    return static_cast<int>(std::ranges::max_element(samples) - samples.begin());
}

double LevelOf(std::span<const std::int16_t> samples)
{
    const double squares = std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
    return std::sqrt(squares / static_cast<double>(samples.size())) / 32768;
}

double PitchOf(std::span<const std::int16_t> samples)
{
    int periods = 0;
    // Counts upward zero crossings: 100 in 4410 samples give 1000 Hz, and one more or less shifts
    // that by 10 Hz.
    for (std::size_t i = 1; i < samples.size(); ++i)
        periods += samples[i - 1] < 0 && samples[i] >= 0;
    return periods * 44100.0 / static_cast<double>(samples.size());
}

} // namespace test
