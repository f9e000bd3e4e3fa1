/*
 * Turns an envelope into beat times. The envelope is cut into segments, and each is reduced to
 * onset strengths, whose local peaks serve as starting points. Regular grids of many periods and
 * phases are scored against the onsets; if none is good enough, the best selection of single peaks
 * is used. Beats are indexes within their segment until AppendBeats turns them into times, and
 * Detect finally drops those that lie too close together. Scores are weighted sums whose weights
 * add up to 1.
 */
#include "Audio/U7BeatDetector.h"

#include "Audio/BeatSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using Config = U7BeatDetector::Config;

constexpr std::size_t kFewestValues = 8;
constexpr float kSilence = 1e-6f;
constexpr float kGoodGridScore = 0.48f;
constexpr int kPhasesPerKind = 8;

/// Beats as indexes into a segment, and how convincing they are.
struct Candidate {
    std::vector<int> beats;
    float score = std::numeric_limits<float>::lowest();

    void KeepBetter(Candidate other)
    {
        // A tie keeps the earlier candidate. An empty one has the lowest score there is and so
        // never replaces another.
        if (other.score > score)
            *this = std::move(other);
    }
};

template <typename Range>
float Mean(const Range& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

float Median(std::vector<float> values)
{
    std::ranges::sort(values);
    // An odd count makes both indexes the same; for {1, 2, 3, 4} they pick 3 and 2, giving 2.5.
    // The list must not be empty.
    return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
}

/// The values from `first` to `last`, both included, as far as they exist.
std::span<const float> Window(const std::vector<float>& values, int first, int last)
{
    // The range asked for has to touch at least one value, as callers take the mean or the maximum
    // of the result.
    return {values.begin() + std::max(first, 0),
            values.begin() + std::min<std::ptrdiff_t>(last + 1, std::ssize(values))};
}

/// How suddenly the sound gets louder at each value; all zero for silence.
std::vector<float> OnsetStrength(std::span<const float> envelope, int stepMs)
{
    std::vector<float> level(envelope.size());
    std::ranges::transform(envelope, level.begin(), [](float value) { return std::abs(value); });
    const float loudest = std::ranges::max(level);
    std::vector<float> onset(level.size());
    if (loudest <= kSilence)
        return onset;
    // Scaling by the loudest value makes the result independent of how loud the music was
    // recorded.
    for (float& value : level)
        value /= loudest;

    const auto count = static_cast<int>(level.size());
    std::vector<float> smooth(count);
    for (int i = 0; i < count; ++i)
        smooth[i] = Mean(Window(level, i - 1, i + 1));
    const int memory = std::max(400 / stepMs, 4);
    // Adds the rise above the average of the last 400 ms to 0.75 of the rise since the previous
    // value. A jump from a steady 0.2 to 0.6 gives 0.4 + 0.75 * 0.4 = 0.7. A falling level adds
    // nothing, and the first value stays 0.
    for (int i = 1; i < count; ++i)
        onset[i] = std::max(smooth[i] - Mean(Window(smooth, i - memory, i - 1)), 0.0f) +
                   0.75f * std::max(smooth[i] - smooth[i - 1], 0.0f);
    return onset;
}

float OnsetThreshold(const std::vector<float>& onset)
{
    const float mean = Mean(onset);
    float squares = 0;
    for (const float value : onset)
        squares += (value - mean) * (value - mean);
    // Twice the median takes over where the spread alone would set the bar too low.
    return std::max(0.85f * std::sqrt(squares / static_cast<float>(onset.size())) + mean, 2 * Median(onset));
}

/// Looks for one steady tempo in a segment, and failing that picks its strongest onsets.
class SegmentAnalysis {
public:
    // Periods become lags, counted in envelope values: 240 to 1200 ms at a step of 10 ms are lags
    // 24 to 120. The lower bounds keep a lag from being 0 and the range from being empty.
    SegmentAnalysis(std::span<const float> envelope, const Config& config)
        : m_stepMs(config.stepMs),
          m_onset(OnsetStrength(envelope, config.stepMs)),
          m_count(static_cast<int>(m_onset.size())),
          m_highest(std::ranges::max(m_onset)),
          m_threshold(OnsetThreshold(m_onset)),
          m_shortestLag(std::max(config.shortestPeriodMs / m_stepMs, 1)),
          m_longestLag(std::max(config.longestPeriodMs / m_stepMs, m_shortestLag))
    {
        // Maps the sensitivity to 0..1. The default of 0.85 gives about 0.29: a preferred period
        // near 860 ms and a hit ratio near 0.63. The preferred period counts only from a
        // sensitivity of about 1.22 on, where its weight is no longer 0.
        const float eagerness = (std::clamp(config.sensitivity, 0.5f, 1.7f) - 0.5f) / 1.2f;
        m_preferredLag = std::max(1050 - 650 * eagerness, float(config.shortestPeriodMs)) / float(m_stepMs);
        m_minHitRatio = 0.68f - 0.16f * eagerness;
        m_priorWeight = eagerness >= 0.6f ? 0.18f : 0;
    }

    std::vector<int> Beats() const
    {
        const std::vector<int> peaks = Peaks();
        // Scores divide by the highest onset, so silence must leave here.
        if (m_highest <= kSilence || m_threshold <= kSilence || peaks.empty())
            return {};
        Candidate grid = BestGrid(PhaseCandidates(peaks));
        // A grid below the mark loses to the picks whatever their score, and these may be empty.
        return grid.score >= kGoodGridScore ? grid.beats : BestPicks(peaks).beats;
    }

private:
    std::vector<int> Peaks() const
    {
        const int radius = std::max(50 / m_stepMs, 1);
        std::vector<int> peaks;
        // The margins are left out so that each window is complete. Equal neighbours all count as
        // peaks.
        for (int i = radius; i < m_count - radius; ++i) {
            if (m_onset[i] > kSilence && m_onset[i] >= std::ranges::max(Window(m_onset, i - radius, i + radius)))
                peaks.push_back(i);
        }
        return peaks;
    }

    /// The strongest peaks, then some spread evenly over the segment.
    std::vector<int> PhaseCandidates(const std::vector<int>& peaks) const
    {
        const std::size_t count = std::min<std::size_t>(peaks.size(), kPhasesPerKind);
        std::vector<int> phases = peaks;
        std::ranges::stable_sort(phases, std::greater{}, [this](int peak) { return m_onset[peak]; });
        phases.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Of 20 peaks this takes numbers 0, 2, 5, 8, 10, 13, 16 and 19, so that a quiet
            // passage can also supply the phase. A single peak would otherwise divide by 0.
            const int peak = peaks[count > 1 ? i * (peaks.size() - 1) / (count - 1) : 0];
            if (std::ranges::find(phases, peak) == phases.end())
                phases.push_back(peak);
        }
        return phases;
    }

    float Correlation(int lag) const
    {
        double product = 0, early = 0, late = 0;
        for (int i = 0; i + lag < m_count; ++i) {
            product += double{m_onset[i]} * m_onset[i + lag];
            early += double{m_onset[i]} * m_onset[i];
            late += double{m_onset[i + lag]} * m_onset[i + lag];
        }
        // Normalised to 0..1, where 1 means that the onsets repeat exactly after the lag. A lag as
        // long as the segment has no pairs and gives 0.
        const double norm = std::sqrt(early * late);
        return norm > 1e-12 ? static_cast<float>(product / norm) : 0;
    }

    float Cover(const std::vector<int>& beats) const
    {
        return float(beats.back() - beats.front()) / float(std::max(m_count - 1, 1));
    }

    Candidate BestGrid(const std::vector<int>& phases) const
    {
        Candidate best;
        for (int lag = m_shortestLag; lag <= m_longestLag; ++lag) {
            const float correlation = Correlation(lag);
            // How far a beat may stray from its grid point: at a 10 ms step, 4 values for lag 24
            // and 10 for lag 86.
            const int tolerance = std::max(std::min(100 / m_stepMs, lag / 5), 1);
            for (const int phase : phases) {
                std::vector<float> onsets;
                // The remainder moves the grid back to its first point in the segment: a peak at
                // 130 with lag 50 gives 30, 80, 130 and so on.
                for (int point = phase % lag; point < m_count; point += lag)
                    onsets.push_back(std::ranges::max(Window(m_onset, point - tolerance, point + tolerance)));
                for (const float factor : {0.55f, 0.75f, 1.0f, 1.25f})
                    best.KeepBetter(FitGrid(onsets, lag, phase % lag, factor * m_threshold, correlation));
            }
        }
        return best;
    }

    /// The run of grid points from the first to the last whose onset reaches the level.
    Candidate FitGrid(const std::vector<float>& onsets, int lag, int phase, float level, float correlation) const
    {
        const auto isHit = [level](float onset) { return onset >= level; };
        const auto first = std::ranges::find_if(onsets, isHit);
        const auto end = std::find_if(onsets.rbegin(), onsets.rend(), isHit).base();
        // Without any hit `first` stands at the end and `end` at the beginning, so the number is
        // not positive and the next check rejects it.
        const auto points = static_cast<float>(end - first);
        if (points < 4)
            return {};
        // At the default sensitivity 7 hits in 10 points pass and 6 do not.
        const auto hits = static_cast<float>(std::count_if(first, end, isHit));
        if (hits < 3 || hits / points < m_minHitRatio)
            return {};

        Candidate grid;
        float strength = 0;
        for (auto onset = first; onset != end; ++onset) {
            // Points without a hit become beats too, which fills the gaps of a steady tempo.
            grid.beats.push_back(phase + static_cast<int>(onset - onsets.begin()) * lag);
            strength += std::min(*onset / m_highest, 1.0f);
        }
        // 1 at the preferred lag, and about 0.28 at both half and double of it, since the
        // logarithm treats the two alike.
        const float prior = std::exp(-std::abs(std::log(float(lag) / std::max(m_preferredLag, 1.0f))) / 0.55f);
        const float fit = 0.2f * Cover(grid.beats) + 0.15f * strength / points + 0.4f * hits / points +
                          0.25f * std::max(correlation, 0.0f);
        grid.score = prior * m_priorWeight + fit * (1 - m_priorWeight);
        return grid;
    }

    Candidate BestPicks(const std::vector<int>& peaks) const
    {
        Candidate best;
        for (const float level : {0.7f, 0.9f, 1.1f, 1.35f}) {
            for (const float spacing : {1.0f, 1.25f, 1.5f})
                best.KeepBetter(ScorePicks(Pick(peaks, level * m_threshold, int(float(m_shortestLag) * spacing))));
        }
        return best;
    }

    std::vector<int> Pick(const std::vector<int>& peaks, float level, int spacing) const
    {
        std::vector<int> picks;
        for (const int peak : peaks) {
            if (m_onset[peak] < level)
                continue;
            // Of peaks closer than the spacing the stronger one stays. A replacement lies later,
            // so it keeps its distance from the pick before it.
            if (picks.empty() || peak - picks.back() >= spacing)
                picks.push_back(peak);
            else if (m_onset[peak] > m_onset[picks.back()])
                picks.back() = peak;
        }
        return picks;
    }

    Candidate ScorePicks(std::vector<int> picks) const
    {
        if (picks.size() < 3)
            return {};
        std::vector<float> intervals;
        for (std::size_t i = 1; i < picks.size(); ++i)
            intervals.push_back(float(picks[i] - picks[i - 1]));
        // The list then holds deviations from this median. Intervals of 50, 50 and 60 deviate by
        // 3.3 on average, which makes the regularity exp(-4 * 3.3 / 50), about 0.77.
        const float period = Median(intervals);
        for (float& interval : intervals)
            interval = std::abs(interval - period);
        float strength = 0;
        for (const int pick : picks)
            strength += m_onset[pick] / m_highest;

        const auto count = static_cast<float>(picks.size());
        const float regularity = std::exp(-4 * Mean(intervals) / period);
        // Compares the picks with the number a steady period would give: picks at 0, 50, 100 and
        // 200 are 4 of 5, so 0.8.
        const float fill = std::min(count / (float(picks.back() - picks.front()) / period + 1), 1.0f);
        const float score = 0.18f * fill + 0.5f * regularity + 0.12f * Cover(picks) + 0.1f * strength / count +
                            0.1f * std::min((count - 2) / 6, 1.0f);
        return {std::move(picks), score};
    }

    // Members are initialised in this order, and later ones are computed from earlier ones, so it
    // must not change.
    int m_stepMs;
    std::vector<float> m_onset;
    int m_count;
    float m_highest;
    float m_threshold;
    int m_shortestLag;
    int m_longestLag;
    float m_preferredLag;
    float m_minHitRatio;
    float m_priorWeight;
};

void AppendBeats(std::vector<std::int64_t>& times, std::span<const float> segment, std::int64_t start,
                 const Config& config)
{
    if (segment.size() < kFewestValues)
        return;
    // Beat 30 of a segment that starts at value 500 lies at 5300 ms for a step of 10 ms.
    for (const int beat : SegmentAnalysis(segment, config).Beats())
        times.push_back((start + beat) * config.stepMs);
}

} // namespace

std::vector<std::int64_t> U7BeatDetector::Detect(const std::vector<float>& envelope, const Config& config)
{
    std::vector<std::int64_t> times;
    if (envelope.size() < kFewestValues || config.stepMs <= 0)
        return times;
    const auto segments = CutIntoBeatSegments(envelope, config);
    // The offset is a difference of pointers, so the segments must be views into this same
    // envelope and not copies.
    for (const auto segment : segments)
        AppendBeats(times, segment, segment.data() - envelope.data(), config);
    // Segments too short or too vague on their own may still show a beat as a whole. This result
    // is returned without thinning.
    if (times.empty() && segments.size() >= 2) {
        AppendBeats(times, envelope, 0, config);
        return times;
    }

    // Two segments can each put a beat at their common border. By default the gap is 80 ms, so of
    // 5000 and 5050 only 5000 stays.
    const int gap = std::max(config.shortestPeriodMs / 3, 60);
    std::vector<std::int64_t> thinned;
    for (const std::int64_t time : times) {
        if (thinned.empty() || time - thinned.back() >= gap)
            thinned.push_back(time);
    }
    return thinned;
}
