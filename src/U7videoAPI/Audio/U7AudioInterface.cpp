/*
 * Gives a clip the part of its file's shared waveform that the clip has taken note of. The first
 * request fetches the waveform; later updates copy how many columns it has and whether its scan is
 * over, and levels are read only up to that count.
 */
#include "Audio/U7AudioInterface.h"

#include "Audio/U7AudioImageExtractor.h"

std::vector<float> U7AudioInterface::GetAudioData(int /*msPerValue*/)
{
    return {};
}

std::vector<float> U7AudioInterface::DoGetAudioData(const U7Material& material, int msPerValue,
                                                    U7AudioFrequencyBand band)
{
    if (!m_waveform) {
        m_waveform = U7AudioImageExtractor::Extractor(material);
        // Another cut of the same file may have finished the scan already.
        IsAudioDataReady();
    }
    return GetAudioAnalysisData(msPerValue, band);
}

void U7AudioInterface::GetAudioDataDone()
{
    if (!m_waveform)
        return;
    // The flag is read before the count: a scan that ends between the two leaves a full count with
    // a false flag, which the next check puts right.
    m_waveformReady = m_waveform->IsDone();
    m_collectedColumns = m_waveform->ColumnCount();
}

bool U7AudioInterface::IsAudioDataReady()
{
    if (m_waveform && m_waveform->IsDone())
        GetAudioDataDone();
    return m_waveformReady;
}

std::vector<float> U7AudioInterface::GetAudioAnalysisData(int msPerValue, U7AudioFrequencyBand band) const
{
    return m_waveform ? m_waveform->Levels(band, msPerValue, m_collectedColumns) : std::vector<float>{};
}

void U7AudioInterface::CopyFinishedWaveformCacheFrom(const U7AudioInterface& other)
{
    // Only a finished waveform with content is taken over, and never in place of one this clip
    // already holds.
    if (m_waveform || !other.m_waveformReady || other.m_collectedColumns == 0)
        return;
    m_waveform = other.m_waveform;
    GetAudioDataDone();
}

void U7AudioInterface::ResetAudioWaveformCache()
{
    m_waveform.reset();
    m_collectedColumns = 0;
    m_waveformReady = false;
}
