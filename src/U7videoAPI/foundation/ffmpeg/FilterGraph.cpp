/*
 * Builds a chain of filters from text and moves frames through it, with FFmpeg's filter library
 * loaded at run time. The two public builders turn a picture or sound format into arguments for a
 * source filter, and one shared step creates source and sink, parses the chain between them and
 * configures the whole. Frames then go in at the source and come out at the sink. Every call into
 * the library goes through one table of function pointers, which is filled once for the process.
 */
#include "foundation/ffmpeg/FilterGraph.h"

#include <QDebug>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavfilter/version.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <type_traits>

namespace u7video::av {
namespace {

// The major version comes from the headers compiled against, because the function types below are
// theirs too. A major of 9 gives "libavfilter.so.9".
constexpr char kLibraryName[] = "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR);

/// The calls of the filter library, found in it when the first graph is built. Never closed: graphs may outlive any
/// one user.
struct FilterLibrary {
    // The functions are named only inside decltype, which evaluates nothing, so these fields do
    // not make the program link to the library.
    decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&avfilter_graph_free) graphFree = nullptr;
    decltype(&avfilter_graph_create_filter) createFilter = nullptr;
    decltype(&avfilter_get_by_name) byName = nullptr;
    decltype(&avfilter_graph_parse_ptr) parse = nullptr;
    decltype(&avfilter_graph_config) config = nullptr;
    decltype(&avfilter_inout_alloc) inOutAlloc = nullptr;
    decltype(&avfilter_inout_free) inOutFree = nullptr;
    decltype(&av_buffersrc_add_frame_flags) addFrame = nullptr;
    decltype(&av_buffersink_get_frame) getFrame = nullptr;
    decltype(&av_buffersink_set_frame_size) setFrameSize = nullptr;
    decltype(&av_buffersink_get_time_base) timeBase = nullptr;
};

/// Null where the library or one of its calls is missing, as said once in the log.
const FilterLibrary* Filters()
{
    // The static's initialization runs once even when several threads arrive together. A failure
    // is remembered as well, so a later call neither tries again nor logs again.
    static const FilterLibrary* const library = []() -> const FilterLibrary* {
        // With RTLD_NOW a library whose own dependencies do not resolve fails here, not in the
        // middle of a later call. RTLD_LOCAL keeps its symbols out of later lookups by other
        // libraries.
        void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            qWarning().noquote() << "FFmpeg's filters cannot be loaded:" << (reason ? reason : kLibraryName);
            return nullptr;
        }
        auto* found = new FilterLibrary;
        bool complete = true;
        const auto find = [&](auto& call, const char* name) {
            // The type comes from the field and the symbol from the string. The compiler cannot
            // check that the two agree, so each pair below must name the same function.
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(handle, name));
            complete = complete && call;
        };
        find(found->graphAlloc, "avfilter_graph_alloc");
        find(found->graphFree, "avfilter_graph_free");
        find(found->createFilter, "avfilter_graph_create_filter");
        find(found->byName, "avfilter_get_by_name");
        find(found->parse, "avfilter_graph_parse_ptr");
        find(found->config, "avfilter_graph_config");
        find(found->inOutAlloc, "avfilter_inout_alloc");
        find(found->inOutFree, "avfilter_inout_free");
        find(found->addFrame, "av_buffersrc_add_frame_flags");
        find(found->getFrame, "av_buffersink_get_frame");
        find(found->setFrameSize, "av_buffersink_set_frame_size");
        find(found->timeBase, "av_buffersink_get_time_base");
        if (complete)
            return found;
        qWarning().noquote() << kLibraryName << "lacks a call that the filter graphs make";
        delete found;
        return nullptr;
    }();
    return library;
}

/// One loose end of a filter chain. Parsing consumes it or hands back what stayed unconnected.
struct OpenEnd {
    OpenEnd(const FilterLibrary& library, const char* label, AVFilterContext* filter)
        : calls(library), list(library.inOutAlloc())
    {
        // The destructor does not run for a constructor that throws, and here there is nothing to
        // free yet.
        if (!list)
            throw std::bad_alloc();
        list->name = av_strdup(label);
        list->filter_ctx = filter;
    }
    // Parsing may have changed or emptied the list through its address, so this frees whatever is
    // there now; null is accepted.
    ~OpenEnd() { calls.inOutFree(&list); }
    Q_DISABLE_COPY_MOVE(OpenEnd)

    const FilterLibrary& calls;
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
    // For 1920 by 1080, format 0 and a time base of 1/25 with no known pixel aspect, this gives
    // "video_size=1920x1080:pix_fmt=0:time_base=1/25:pixel_aspect=1/1".
    return Build("buffer",
                 "video_size=" + std::to_string(width) + 'x' + std::to_string(height) +
                     ":pix_fmt=" + std::to_string(format) + ":time_base=" + Text(timeBase) +
                     ":pixel_aspect=" + Text(IsPositive(pixelAspect) ? pixelAspect : AVRational{1, 1}),
                 "buffersink", filters);
}

FilterGraph FilterGraph::ForAudio(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout,
                                  AVRational timeBase, const std::string& filters)
{
    // A layout of unspecified order has only its number of channels to tell: two of them give
    // ":channels=2", where ordinary stereo gives ":channel_layout=stereo".
    const std::string channels = layout.order == AV_CHANNEL_ORDER_UNSPEC
                                     ? ":channels=" + std::to_string(layout.nb_channels)
                                     : ":channel_layout=" + Text(layout);
    return Build("abuffer",
                 "time_base=" + Text(timeBase) + ":sample_rate=" + std::to_string(sampleRate) +
                     ":sample_fmt=" + Text(format) + channels,
                 "abuffersink", filters);
}

// Each early return gives an empty graph, and what was built until then is freed with `result`.
// The source and sink pointers are owned by the graph and are valid only as long as it is.
FilterGraph FilterGraph::Build(const char* source, const std::string& sourceArguments, const char* sink,
                               const std::string& filters)
{
    const FilterLibrary* library = Filters();
    if (!library)
        return {};
    FilterGraph result;
    result.m_graph.reset(library->graphAlloc());
    AVFilterGraph* graph = result.m_graph.get();
    const auto add = [&](AVFilterContext*& filter, const char* type, const char* name, const char* arguments) {
        return library->createFilter(&filter, library->byName(type), name, arguments, nullptr, graph) >= 0;
    };
    // The order matters: creating a filter needs the graph, so a failed allocation must stop the
    // condition first.
    if (!graph || !add(result.m_source, source, "in", sourceArguments.c_str()) ||
        !add(result.m_sink, sink, "out", nullptr))
        return {};

    OpenEnd chainStart(*library, "in", result.m_source);
    OpenEnd chainEnd(*library, "out", result.m_sink);
    // The ends are named from the chain's point of view: the source's output feeds the chain's
    // "in", and the chain's "out" feeds the sink. So the sink's end is passed as the open input
    // and the source's as the open output. Configuring comes last, as it settles the formats
    // between filters that are already linked.
    if (library->parse(graph, filters.c_str(), &chainEnd.list, &chainStart.list, nullptr) < 0 ||
        library->config(graph, nullptr) < 0)
        return {};
    return result;
}

// A graph exists only where the library was found, so the calls below have it.
void FilterGraph::Freer::operator()(AVFilterGraph* graph) const
{
    // Only this local copy of the pointer is set to null. The unique_ptr does not call its deleter
    // for a null graph.
    Filters()->graphFree(&graph);
}

void FilterGraph::SetFrameSize(int samples)
{
    Filters()->setFrameSize(m_sink, static_cast<unsigned>(samples));
}

AVRational FilterGraph::OutputTimeBase() const
{
    // Filters may change the time base, so timestamps of pulled frames are read in this one and
    // not in the one given to the source.
    return Filters()->timeBase(m_sink);
}

bool FilterGraph::Push(AVFrame* frame)
{
    // Without this flag the source would take over the frame's reference and leave the caller's
    // frame empty.
    return Filters()->addFrame(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

int FilterGraph::Pull(AVFrame* frame)
{
    // The sink overwrites the frame without releasing it, so buffers from the previous pull must
    // go first.
    av_frame_unref(frame);
    return Filters()->getFrame(m_sink, frame);
}

std::string AudioFormatFilter(int sampleRate, AVSampleFormat format, const AVChannelLayout& layout)
{
    // Planar float stereo at 48000 gives
    // "aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=stereo".
    return "aformat=sample_fmts=" + Text(format) + ":sample_rates=" + std::to_string(sampleRate) +
           ":channel_layouts=" + Text(layout);
}

} // namespace u7video::av
