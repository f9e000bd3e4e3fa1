#pragma once

#include "Audio/U7AudioInterface.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

class U7Material;

/// The waveform of one file: 33 columns per 1/30 s in each of three bands, each a level in 0..1.
/// A worker fills it in the background and gives up once nobody holds it. Safe to read from any thread.
class U7AudioImageExtractor {
public:
    /// The waveform that other clips of this material hold, or a new one whose scan has been started.
    static std::shared_ptr<U7AudioImageExtractor> Extractor(const U7Material& material);
    /// Ends all scans and waits for them. Part of engine teardown.
    static void StopAll();

    /// True once the scan has ended, also when the file could not be read.
    bool IsDone() const { return m_done; }
    std::size_t ColumnCount() const;
    /// The first `columns` columns of a band, reduced to the peak of each `msPerValue`.
    std::vector<float> Levels(U7AudioFrequencyBand band, int msPerValue, std::size_t columns) const;

private:
    using Column = std::array<float, 3>;

    static void Scan(const std::weak_ptr<U7AudioImageExtractor>& waveform, const U7Material& material,
                     const std::stop_token& stop);
    void AppendImages(const std::vector<Column>& columns);

    mutable std::mutex m_mutex;
    std::vector<Column> m_columns;
    std::atomic<bool> m_done = false;
};
