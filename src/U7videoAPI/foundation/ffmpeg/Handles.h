#pragma once

// Owners for FFmpeg's objects. Like every header of this folder it pulls in FFmpeg, so it belongs in source files
// and private headers only.

#include <QString>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace u7video::av {

struct Deleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
    void operator()(SwsContext* context) const { sws_freeContext(context); }
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FramePtr = std::unique_ptr<AVFrame, Deleter>;
using PacketPtr = std::unique_ptr<AVPacket, Deleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, Deleter>;
using BufferPtr = std::unique_ptr<AVBufferRef, Deleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, Deleter>;
using SwsPtr = std::unique_ptr<SwsContext, Deleter>;
using SwrPtr = std::unique_ptr<SwrContext, Deleter>;

/// The time base of values counted in milliseconds.
inline constexpr AVRational kMilliseconds{1, 1000};

/// True for a usable rate or time base.
constexpr bool IsPositive(AVRational value)
{
    return value.num > 0 && value.den > 0;
}

/// Empty objects, never null (they throw std::bad_alloc).
FramePtr MakeFrame();
PacketPtr MakePacket();

/// Frames with buffers; null when the description is invalid.
FramePtr MakeVideoFrame(AVPixelFormat format, int width, int height);
FramePtr MakeAudioFrame(AVSampleFormat format, const AVChannelLayout& layout, int sampleRate, int samples);

/// FFmpeg's words for one of its negative results.
QString ErrorText(int error);

/// What to hand FFmpeg for a path or network address. A file is marked as one, so that a name such as "concat:a|b"
/// cannot select a protocol.
QByteArray ToUrl(const QString& pathOrAddress);

/// Options for FFmpeg's open calls.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&m_entries); }

    void Set(const char* key, const char* value) { av_dict_set(&m_entries, key, value, 0); }
    void Set(const char* key, std::int64_t value) { av_dict_set_int(&m_entries, key, value, 0); }
    AVDictionary** Address() { return &m_entries; }

private:
    AVDictionary* m_entries = nullptr;
};

} // namespace u7video::av
