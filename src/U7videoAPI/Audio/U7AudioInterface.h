#pragma once

#include "Audio/SoundingClip.h"
#include "Audio/U7Audio.h"

#include <memory>
#include <optional>
#include <vector>

class U7AudioImageExtractor;
class U7Material;

enum class U7AudioFrequencyBand { Full = 0, Low = 1, High = 2 };

/// Mix-in of the clips that make sound. It also gives their waveform, which all clips of one file share and which
/// grows while a worker scans the file. The waveform calls belong to the GUI thread.
class U7AudioInterface {
public:
    virtual ~U7AudioInterface() = default;

    /// The samples of the clip's last play step.
    virtual U7Audio GetPlayAudio() = 0;
    /// How the clip sounds over the step at a time of the timeline that holds it, for a mixer that plays it on its own
    /// voice; nothing when it is silent there. Read under the scene's lock; it opens nothing.
    virtual std::optional<SoundingClip> SoundAt(std::int64_t /*timelineMs*/) const { return std::nullopt; }
    /// Levels in 0..1 from the start of the material, one per `msPerValue`. Empty for a clip without a waveform.
    virtual std::vector<float> GetAudioData(int msPerValue);

    /// Takes note of how far the scan has come, for the next `GetAudioData` to show.
    void GetAudioDataDone();
    bool IsAudioDataReady();
    /// Like `GetAudioData` for one band, but never starts a scan.
    std::vector<float> GetAudioAnalysisData(int msPerValue, U7AudioFrequencyBand band) const;
    void CopyFinishedWaveformCacheFrom(const U7AudioInterface& other);

protected:
    /// Starts the scan of the material on first use.
    std::vector<float> DoGetAudioData(const U7Material& material, int msPerValue, U7AudioFrequencyBand band);
    /// For a clip whose media has changed.
    void ResetAudioWaveformCache();

private:
    std::shared_ptr<U7AudioImageExtractor> m_waveform;
    std::size_t m_collectedColumns = 0;
    bool m_waveformReady = false;
};
