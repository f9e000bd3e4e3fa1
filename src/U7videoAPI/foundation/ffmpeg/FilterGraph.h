#pragma once

#include "foundation/ffmpeg/Handles.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

#include <memory>
#include <string>

namespace u7video::av {

/// A chain of FFmpeg filters with one input and one output. Move-only; one thread at a time. FFmpeg's filter library,
/// which brings dozens of libraries of its own and serves only conversions and recordings, is opened on the first
/// graph; where it cannot be, no graph is built.
class FilterGraph {
public:
    /// `filters` is a chain such as "format=yuv420p". The result is false when it cannot be built.
    static FilterGraph ForVideo(int width, int height, AVPixelFormat format, AVRational timeBase,
                                AVRational pixelAspect, const std::string& filters);
    static FilterGraph ForAudio(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout,
                                AVRational timeBase, const std::string& filters);

    explicit operator bool() const { return m_graph != nullptr; }

    /// Makes every audio frame but the last hold exactly this many samples.
    void SetFrameSize(int samples);
    AVRational OutputTimeBase() const;

    /// The caller keeps its frame; null marks the end of the input.
    bool Push(AVFrame* frame);
    /// FFmpeg's result: 0 with `frame` replaced, AVERROR(EAGAIN), AVERROR_EOF or an error.
    int Pull(AVFrame* frame);

private:
    static FilterGraph Build(const char* source, const std::string& sourceArguments, const char* sink,
                             const std::string& filters);

    struct Freer {
        void operator()(AVFilterGraph* graph) const;
    };

    std::unique_ptr<AVFilterGraph, Freer> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
};

/// The "aformat" filter that converts to a format.
std::string AudioFormatFilter(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout);

} // namespace u7video::av
