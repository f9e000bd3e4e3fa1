/*
 * Turns the sound of a file into columns of levels for drawing its waveform, on background
 * workers. Extractor hands back a shared object at once and queues a scan, which reads the file
 * step by step, measures each step and appends the columns. Levels can be called meanwhile and
 * covers what has arrived so far; a mutex in each object guards its columns. The registry and the
 * scans hold only weak references, so a waveform that nobody uses any more ends its own scan.
 */
#include "Audio/U7AudioImageExtractor.h"

#include "Audio/AudioReader.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7Material.h"
#include "foundation/WorkQueue.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <numbers>

namespace {

// A full step of 1470 samples makes 33 columns, so there are 990 a second, slightly fewer than one
// per millisecond.
constexpr int kColumnsPerStep = 33;
constexpr double kStepMs = 33.333;
constexpr int kWorkerCount = 2;

/// Turns samples into columns: the overall level, and the peaks below 220 Hz and above 2200 Hz.
class ColumnMeter {
public:
    // Columns of a full step are 44 samples wide, and the last also takes the 18 left over. A step
    // of 20 samples gives 20 columns of one sample, and an empty step gives none, which ends the
    // scan. The filters carry over between calls, so one meter must see the steps of one file in
    // order.
    std::vector<std::array<float, 3>> Measure(const U7Audio& step)
    {
        const int count = std::min(kColumnsPerStep, step.SampleCount());
        const std::size_t width = std::max(1, step.SampleCount() / kColumnsPerStep) * std::size_t{U7Audio::kChannels};
        std::vector<std::array<float, 3>> columns;
        for (int i = 0; i < count; ++i)
            columns.push_back(
                MeasureColumn(step.Values().subspan(i * width, i + 1 < count ? width : std::dynamic_extent)));
        return columns;
    }

private:
    static float LowPassCoefficient(float hertz)
    {
        return 1 - std::exp(-2 * std::numbers::pi_v<float> * hertz / U7Audio::kSampleRate);
    }

    // The peak is taken per channel but the rest from their mean: 0.8 on the left against -0.8 on
    // the right has an RMS of 0 and still shows as 0.68. Treble is what remains after the 2200 Hz
    // low-pass is subtracted.
    std::array<float, 3> MeasureColumn(std::span<const std::int16_t> values)
    {
        float squares = 0, peak = 0, low = 0, high = 0;
        for (std::size_t i = 0; i < values.size(); i += U7Audio::kChannels) {
            const float left = values[i] / 32768.0f;
            const float right = values[i + 1] / 32768.0f;
            const float mean = (left + right) / 2;
            squares += mean * mean;
            peak = std::max({peak, std::abs(left), std::abs(right)});
            m_bass += (mean - m_bass) * m_bassCoefficient;
            m_belowTreble += (mean - m_belowTreble) * m_trebleCoefficient;
            low = std::max(low, std::abs(m_bass));
            high = std::max(high, std::abs(mean - m_belowTreble));
        }
        const float rms = std::sqrt(squares * U7Audio::kChannels / static_cast<float>(values.size()));
        return {std::min(rms * 0.15f + peak * 0.85f, 1.0f), std::min(low, 1.0f), std::min(high, 1.0f)};
    }

    float m_bassCoefficient = LowPassCoefficient(220);
    float m_trebleCoefficient = LowPassCoefficient(2200);
    float m_bass = 0;
    float m_belowTreble = 0;
};

struct Scans {
    std::mutex mutex;
    std::map<QString, std::weak_ptr<U7AudioImageExtractor>> byFile;
    std::stop_source stop;
    WorkQueue workers{kWorkerCount};
};

Scans& AllScans()
{
    static Scans scans;
    return scans;
}

} // namespace

std::shared_ptr<U7AudioImageExtractor> U7AudioImageExtractor::Extractor(const U7Material& material)
{
    const QFileInfo file(material.GetFilePath());
    // The modification time is part of the key, so a file that was rewritten is scanned afresh.
    const QString key = file.filePath() + '\n' + file.lastModified().toString(Qt::ISODateWithMs);

    Scans& scans = AllScans();
    const std::scoped_lock lock(scans.mutex);
    if (auto shared = scans.byFile[key].lock())
        return shared;
    // This also drops the empty entry that the lookup above has just created.
    std::erase_if(scans.byFile, [](const auto& entry) { return entry.second.expired(); });

    auto waveform = std::make_shared<U7AudioImageExtractor>();
    scans.byFile[key] = waveform;
    // The material is copied because the job outlives this call. m_done tells that the scan is
    // over, even if it was stopped early.
    scans.workers.Run([weak = std::weak_ptr(waveform), material, stop = scans.stop.get_token()] {
        Scan(weak, material, stop);
        if (const auto scanned = weak.lock())
            scanned->m_done = true;
    });
    return waveform;
}

// A fresh stop source takes the old one's place, so scans requested later can run. The lock is
// held while waiting, which works because jobs never take this mutex; one that did would deadlock
// here.
void U7AudioImageExtractor::StopAll()
{
    Scans& scans = AllScans();
    const std::scoped_lock lock(scans.mutex);
    std::exchange(scans.stop, {}).request_stop();
    scans.workers.WaitForIdle();
    scans.byFile.clear();
}

void U7AudioImageExtractor::Scan(const std::weak_ptr<U7AudioImageExtractor>& waveform, const U7Material& material,
                                 const std::stop_token& stop)
{
    const auto wanted = [&] { return !waveform.expired() && !stop.stop_requested(); };
    if (!wanted())
        return;
    AudioReader reader(CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, true, stop));
    ColumnMeter meter;
    while (wanted()) {
        const auto columns = meter.Measure(reader.Read(U7Audio::kSamplesPerStep));
        // The strong reference lasts for one append only, so reading and measuring do not keep an
        // abandoned waveform alive.
        const auto target = waveform.lock();
        if (columns.empty() || !target)
            return;
        target->AppendImages(columns);
    }
}

void U7AudioImageExtractor::AppendImages(const std::vector<Column>& columns)
{
    const std::scoped_lock lock(m_mutex);
    m_columns.insert(m_columns.end(), columns.begin(), columns.end());
}

std::size_t U7AudioImageExtractor::ColumnCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_columns.size();
}

std::vector<float> U7AudioImageExtractor::Levels(U7AudioFrequencyBand band, int msPerValue, std::size_t columns) const
{
    std::vector<float> levels;
    if (msPerValue <= 0)
        return levels;
    const std::size_t index = band == U7AudioFrequencyBand::Low ? 1 : band == U7AudioFrequencyBand::High ? 2 : 0;
    const std::scoped_lock lock(m_mutex);
    columns = std::min(columns, m_columns.size());
    for (std::size_t start = 0; start < columns;) {
        float peak = 0;
        for (std::size_t i = start; i < std::min(start + msPerValue, columns); ++i)
            peak = std::max(peak, m_columns[i][index]);
        levels.push_back(peak);
        // Each start is computed from the index, so rounding does not add up: at 10 ms a value the
        // windows begin at columns 0, 9, 19 and 29, and value 100 begins at 990. At 1 ms a column
        // can be used twice, yet the loop still ends because the count of values grows.
        start = static_cast<std::size_t>(static_cast<double>(levels.size()) * msPerValue * kColumnsPerStep / kStepMs);
    }
    return levels;
}
