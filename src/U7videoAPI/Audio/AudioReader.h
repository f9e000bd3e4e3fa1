#pragma once

#include "Audio/AudioResampler.h"
#include "Audio/U7Audio.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <optional>

/// Reads the sound of a file in the engine's format from any sample on. Sample 0 is heard with the file's first
/// picture, or is its first sample when it has no pictures. One thread at a time.
class AudioReader {
public:
    /// `sampleRate` is the rate at which samples are delivered and counted.
    explicit AudioReader(const QString& path, int sampleRate = U7Audio::kSampleRate);

    explicit operator bool() const { return static_cast<bool>(m_decoder); }

    void Seek(std::int64_t sample);
    /// The next `count` samples; fewer only at the end of the sound.
    U7Audio Read(int count);
    /// The sample that the next `Read` starts with.
    std::int64_t Position() const { return m_position; }
    /// Whether the sound ended before the end of the file: one cut short or damaged, not one that is merely short; or
    /// whether a file that is there no longer opens, as one cut short before its index does.
    bool BrokeOff() const { return m_unopenedFile || (m_ended && m_decoder.BrokeOff()); }

private:
    void Rewind();
    bool DecodeFrame();
    std::optional<std::int64_t> StartOf(const AVFrame& frame) const;

    QString m_path;
    int m_sampleRate;
    u7video::av::StreamDecoder m_decoder;
    u7video::av::FramePtr m_frame = u7video::av::MakeFrame();
    AudioResampler m_resampler;
    /// The stream's timestamp of sample 0.
    std::int64_t m_origin = 0;
    std::int64_t m_position = 0;

    /// Samples decoded ahead, and where the first of them lies; nowhere just after a seek.
    U7Audio m_decoded;
    std::optional<std::int64_t> m_decodedStart;
    bool m_untouched = true;
    bool m_ended = false;
    /// The last open failed on a file that is there; one that is gone is not read at all, and fails nothing.
    bool m_unopenedFile = false;
};
