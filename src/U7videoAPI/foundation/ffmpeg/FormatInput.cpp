#include "foundation/ffmpeg/FormatInput.h"

#include "foundation/U7FileUtility.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <span>

namespace u7video::av {
namespace {

constexpr std::int64_t kNetworkPatienceMicroseconds = 15'000'000;
/// The most that the open of a network address reads: its header and the packets that its streams are probed from
/// come to a few megabytes, so a body that goes on past this while the open still reads has no end to be found.
constexpr std::int64_t kMostNetworkOpenBytes = 64 * 1024 * 1024;
/// The longest that the open of a network address reads, for a server that sends without end yet too slowly to reach
/// that bound: a slow server that still sends a real medium has this long.
constexpr auto kLongestNetworkOpen = std::chrono::seconds(60);

int OpenLimitReached(void* limit)
{
    const auto& open = *static_cast<const FormatInput::OpenLimit*>(limit);
    if (open.opened)
        return 0;
    const AVIOContext* const io = open.context ? open.context->pb : nullptr;
    return open.deadline.hasExpired() || (io && io->bytes_read > kMostNetworkOpenBytes) ? 1 : 0;
}
/// A draft's open looks at its files one after another; each holds some packets that its stream information was read
/// from.
constexpr std::size_t kMostKept = 4;

struct KeptInputs {
    std::mutex mutex;
    std::deque<FormatInput> inputs;
};

KeptInputs& Kept()
{
    static KeptInputs kept;
    return kept;
}

} // namespace

FormatInput FormatInput::Open(const QString& path)
{
    const FileStamp stamp = FileStamp::Of(path);
    if (stamp.isFile) {
        KeptInputs& kept = Kept();
        std::unique_lock lock(kept.mutex);
        const auto found = std::ranges::find(kept.inputs, path, &FormatInput::m_path);
        if (found != kept.inputs.end()) {
            FormatInput input = std::move(*found);
            kept.inputs.erase(found);
            lock.unlock();
            if (input.m_stamp == stamp)
                return input;
        }
    }

    FormatInput input;
    input.m_path = path;
    input.m_stamp = stamp;
    Dictionary options;
    options.Set("rw_timeout", kNetworkPatienceMicroseconds);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        input.m_failure = Failure::CannotOpen;
        return input;
    }
    FileInput::Pointer file;
    std::unique_ptr<OpenLimit> limit;
    if (U7FileUtility::IsLocalPath(path)) {
        // A named pipe that nobody writes would hold an open by name for good, and a device or a socket is no medium
        // either. So FFmpeg reads the file through a descriptor opened so that it cannot wait, and looked at after
        // the open; it never opens the name itself. Its file protocol drops "file:" and decodes nothing, and so does
        // this.
        constexpr QStringView kFileProtocol = u"file:";
        file = FileInput::Open(path.startsWith(kFileProtocol) ? path.mid(kFileProtocol.size()) : path);
        if (!file) {
            avformat_free_context(context);
            input.m_failure = Failure::CannotOpen;
            return input;
        }
        context->pb = file.get();
    } else {
        // Silence alone ends a read of a network address; an endless body would keep its open reading for good.
        limit =
            std::make_unique<OpenLimit>(OpenLimit{.context = context, .deadline = QDeadlineTimer(kLongestNetworkOpen)});
        context->interrupt_callback = {&OpenLimitReached, limit.get()};
    }
    // The name still tells the readers that go by a file's extension which one it is. Frees the context when it fails.
    if (avformat_open_input(&context, ToUrl(path).constData(), nullptr, options.Address()) < 0) {
        input.m_failure = Failure::CannotOpen;
        return input;
    }
    input.m_context.get_deleter().file = std::move(file);
    input.m_context.reset(context);
    input.m_context.get_deleter().openLimit = std::move(limit);
    if (avformat_find_stream_info(context, nullptr) < 0) {
        input.m_context.reset();
        input.m_failure = Failure::NoStreamInfo;
        return input;
    }
    if (OpenLimit* const opened = input.m_context.get_deleter().openLimit.get())
        opened->opened = true;
    input.m_openedFlags = context->flags;
    for (const AVStream* stream : std::span(context->streams, context->nb_streams))
        input.m_openedDiscards.push_back(stream->discard);
    return input;
}

void FormatInput::Keep(FormatInput input)
{
    if (!input || !input.m_stamp.isFile)
        return;
    // As it was opened: the last user may have passed over streams and asked for generated timestamps.
    const std::span streams(input->streams, input->nb_streams);
    // A stream that turned up since is not there after a fresh open.
    if (streams.size() != input.m_openedDiscards.size())
        return;
    for (std::size_t index = 0; index < streams.size(); ++index)
        streams[index]->discard = input.m_openedDiscards[index];
    input->flags = input.m_openedFlags;
    std::deque<FormatInput> closed;
    {
        KeptInputs& kept = Kept();
        const std::lock_guard lock(kept.mutex);
        std::erase_if(kept.inputs, [&](FormatInput& other) {
            if (other.m_path != input.m_path)
                return false;
            closed.push_back(std::move(other));
            return true;
        });
        kept.inputs.push_back(std::move(input));
        while (kept.inputs.size() > kMostKept) {
            closed.push_back(std::move(kept.inputs.front()));
            kept.inputs.pop_front();
        }
    }
}

void FormatInput::CloseKept()
{
    std::deque<FormatInput> closed;
    KeptInputs& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    closed.swap(kept.inputs);
}

AVStream* FormatInput::BestStream(AVMediaType type) const
{
    const int index = av_find_best_stream(get(), type, -1, -1, nullptr, 0);
    return index < 0 ? nullptr : m_context->streams[index];
}

AVStream* FormatInput::FirstStream(AVMediaType type) const
{
    for (AVStream* stream : std::span(m_context->streams, m_context->nb_streams)) {
        if (stream->codecpar->codec_type == type)
            return stream;
    }
    return nullptr;
}

std::int64_t FormatInput::DurationMs(const AVStream& stream) const
{
    const std::int64_t ms = stream.duration > 0
                                ? av_rescale_q_rnd(stream.duration, stream.time_base, kMilliseconds, AV_ROUND_ZERO)
                                : m_context->duration / (AV_TIME_BASE / 1000);
    return std::max<std::int64_t>(ms, 0);
}

std::int64_t StartTimestamp(const AVStream& stream)
{
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
}

} // namespace u7video::av
