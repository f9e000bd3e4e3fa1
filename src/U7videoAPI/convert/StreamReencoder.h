#pragma once

#include "foundation/ffmpeg/FilterGraph.h"
#include "foundation/ffmpeg/FormatInput.h"
#include "foundation/ffmpeg/FormatOutput.h"

#include <functional>

/// Adjusts a video encoder before it is opened.
using VideoTuning = std::function<void(AVCodecContext& encoder, const u7video::av::FormatInput&, const AVStream&)>;

/// Carries one stream of an input into an output: sound and pictures are decoded, filtered and encoded with the
/// default encoder of their own codec, anything else is copied. Failures go to FFmpeg's log.
class StreamReencoder {
public:
    /// All three must outlive this object.
    StreamReencoder(const u7video::av::FormatInput& input, AVStream& stream, u7video::av::FormatOutput& output);

    /// Adds the stream to the output.
    bool Open(const VideoTuning& tuneVideo);
    bool Write(AVPacket& packet);
    /// Writes what the decoder, the filters and the encoder still hold.
    bool Flush();

private:
    bool OpenCopy();
    bool OpenCodecs(const VideoTuning& tuneVideo);
    bool OpenFilters();
    bool Decode(const AVPacket* packet);
    bool FilterAndEncode(AVFrame* frame);
    bool Encode(AVFrame& frame);

    const u7video::av::FormatInput& m_input;
    AVStream& m_inputStream;
    u7video::av::FormatOutput& m_output;
    AVStream* m_outputStream = nullptr;

    u7video::av::CodecContextPtr m_decoder; ///< Null for a copied stream.
    u7video::av::CodecContextPtr m_encoder;
    u7video::av::FilterGraph m_filters;
    u7video::av::FramePtr m_decoded = u7video::av::MakeFrame();
    u7video::av::FramePtr m_filtered = u7video::av::MakeFrame();
    std::int64_t m_lastTimestamp = AV_NOPTS_VALUE;
};

/// Writes an error to FFmpeg's log, and is false.
bool FailWith(const QString& message);
