#pragma once

#include "Audio/AudioEncoder.h"
#include "foundation/ffmpeg/FilterGraph.h"

#include <functional>
#include <span>

/// The file of a microphone recording: MP3 for a name ending in ".mp3", else AAC, with optional noise reduction.
/// It takes interleaved float samples. One thread at a time.
class RecordingFile {
public:
    /// Told of the samples as they go into the file, and of their channel count.
    using Listener = std::function<void(std::span<const float>, int)>;

    /// Null on failure, with the reason in `error`.
    static std::unique_ptr<RecordingFile> Open(const QString& path, Listener listener, QString& error);

    /// Sets the format of what `Write` takes. Recording goes on without a noise filter that cannot be made.
    void SetInput(int sampleRate, int channels, bool denoise);
    void Write(std::span<const float> samples);
    /// False when any sound did not reach the file.
    bool Finish();

private:
    void Encode(const AVFrame& frame);
    void DrainDenoiseFilter();

    u7video::av::FormatOutput m_output;
    std::unique_ptr<AudioEncoder> m_encoder;
    u7video::av::FilterGraph m_denoise;
    Listener m_listener;
    AVChannelLayout m_layout{};
    int m_sampleRate = 0;
    std::int64_t m_samplesTaken = 0;
    bool m_complete = true;
};
