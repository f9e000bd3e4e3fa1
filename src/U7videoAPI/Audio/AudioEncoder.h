#pragma once

#include "Audio/AudioResampler.h"
#include "foundation/ffmpeg/FormatOutput.h"

class U7Audio;

/// A stereo stream of a file being written. It takes sound in any format and in blocks of any length.
/// The output must outlive it. One thread at a time.
class AudioEncoder {
public:
    /// Opens the encoder and adds its stream; null on failure.
    static std::unique_ptr<AudioEncoder> Open(u7video::av::FormatOutput& output, const AVCodec& codec, int sampleRate,
                                              int bitRate);

    bool Write(const AVFrame& frame);
    /// For a block at `sampleRate`.
    bool Write(const U7Audio& block, int sampleRate);
    /// Writes what is left, down to the last sample.
    bool Finish();

private:
    AudioEncoder(u7video::av::FormatOutput& output, u7video::av::CodecContextPtr codec, AVStream& stream);

    bool Queue(const AVFrame* converted);
    bool EncodeQueued(int fewestSamples);

    u7video::av::FormatOutput& m_output;
    u7video::av::CodecContextPtr m_codec;
    AVStream& m_stream;
    AudioResampler m_resampler;
    u7video::av::AudioFifoPtr m_queue;
    int m_frameSize;
    std::int64_t m_samplesEncoded = 0;
};
