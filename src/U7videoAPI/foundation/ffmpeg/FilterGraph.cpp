#include "foundation/ffmpeg/FilterGraph.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace u7video::av {
namespace {

/// One loose end of a filter chain. Parsing consumes it or hands back what stayed unconnected.
struct OpenEnd {
    OpenEnd(const char* label, AVFilterContext* filter) : list(avfilter_inout_alloc())
    {
        if (!list)
            throw std::bad_alloc();
        list->name = av_strdup(label);
        list->filter_ctx = filter;
    }
    ~OpenEnd() { avfilter_inout_free(&list); }
    Q_DISABLE_COPY_MOVE(OpenEnd)

    AVFilterInOut* list;
};

std::string Text(AVRational value)
{
    return std::to_string(value.num) + '/' + std::to_string(value.den);
}

std::string Text(const AVChannelLayout& layout)
{
    char text[256] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    return text;
}

std::string Text(AVSampleFormat format)
{
    const char* name = av_get_sample_fmt_name(format);
    return name ? name : "none";
}

} // namespace

FilterGraph FilterGraph::ForVideo(int width, int height, AVPixelFormat format, AVRational timeBase,
                                  AVRational pixelAspect, const std::string& filters)
{
    return Build("buffer",
                 "video_size=" + std::to_string(width) + 'x' + std::to_string(height) +
                     ":pix_fmt=" + std::to_string(format) + ":time_base=" + Text(timeBase) +
                     ":pixel_aspect=" + Text(IsPositive(pixelAspect) ? pixelAspect : AVRational{1, 1}),
                 "buffersink", filters);
}

FilterGraph FilterGraph::ForAudio(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout,
                                  AVRational timeBase, const std::string& filters)
{
    const std::string channels = layout.order == AV_CHANNEL_ORDER_UNSPEC
                                     ? ":channels=" + std::to_string(layout.nb_channels)
                                     : ":channel_layout=" + Text(layout);
    return Build("abuffer",
                 "time_base=" + Text(timeBase) + ":sample_rate=" + std::to_string(sampleRate) +
                     ":sample_fmt=" + Text(format) + channels,
                 "abuffersink", filters);
}

FilterGraph FilterGraph::Build(const char* source, const std::string& sourceArguments, const char* sink,
                               const std::string& filters)
{
    FilterGraph result;
    result.m_graph.reset(avfilter_graph_alloc());
    AVFilterGraph* graph = result.m_graph.get();
    const auto add = [graph](AVFilterContext*& filter, const char* type, const char* name, const char* arguments) {
        return avfilter_graph_create_filter(&filter, avfilter_get_by_name(type), name, arguments, nullptr, graph) >= 0;
    };
    if (!graph || !add(result.m_source, source, "in", sourceArguments.c_str()) ||
        !add(result.m_sink, sink, "out", nullptr))
        return {};

    OpenEnd chainStart("in", result.m_source);
    OpenEnd chainEnd("out", result.m_sink);
    if (avfilter_graph_parse_ptr(graph, filters.c_str(), &chainEnd.list, &chainStart.list, nullptr) < 0 ||
        avfilter_graph_config(graph, nullptr) < 0)
        return {};
    return result;
}

void FilterGraph::SetFrameSize(int samples)
{
    av_buffersink_set_frame_size(m_sink, static_cast<unsigned>(samples));
}

AVRational FilterGraph::OutputTimeBase() const
{
    return av_buffersink_get_time_base(m_sink);
}

bool FilterGraph::Push(AVFrame* frame)
{
    return av_buffersrc_add_frame_flags(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

int FilterGraph::Pull(AVFrame* frame)
{
    av_frame_unref(frame);
    return av_buffersink_get_frame(m_sink, frame);
}

std::string AudioFormatFilter(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout)
{
    return "aformat=sample_fmts=" + Text(format) + ":sample_rates=" + std::to_string(sampleRate) +
           ":channel_layouts=" + Text(layout);
}

} // namespace u7video::av
