/*
 * Describes a video from its headers and keeps each description with the file's stamp, so that an
 * unchanged file is opened once. A description starts from the stored stream values and then makes
 * them upright, with the same turn that callers can ask for. Key frames are counted apart from
 * this, from the container's index or else by reading the packets. The test delay is one object
 * shared by the whole process and is served just before a file is read.
 */
#include "media/VideoProbe.h"

#include "foundation/StampedCache.h"
#include "foundation/StandInDelay.h"
#include "foundation/ffmpeg/Compat.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace av = u7video::av;

namespace VideoProbe {
namespace {

constexpr std::int64_t kDefaultFrameDurationMs = 33;

StandInDelay& Delay()
{
    static StandInDelay delay;
    return delay;
}

std::optional<VideoParam> Probe(const QString& path)
{
    const auto withoutThreads = [](AVCodecContext& codec, AVStream&) {
        // No frame is decoded here, so further decoder threads would have nothing to do.
        codec.thread_count = 1;
        return true;
    };
    auto decoder = av::StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO, {{}, withoutThreads});
    if (!decoder)
        return {};
    // The clip's decoder opens the file next.
    const auto keep = qScopeGuard([&decoder] { av::FormatInput::Keep(std::move(decoder).TakeInput()); });
    const AVStream& stream = *decoder.Stream();
    VideoParam param;
    param.width = stream.codecpar->width;
    param.height = stream.codecpar->height;
    if (param.width <= 0 || param.height <= 0)
        return {};
    param.rotation = av::StreamRotation(stream);
    // A quarter turn swaps the sides: 1920 x 1080 stored with a rotation of 90 is described as
    // 1080 x 1920.
    if (UprightTurn(param) % 180 != 0)
        std::swap(param.width, param.height);
    param.outputWidth = param.width;
    param.outputHeight = param.height;
    param.timeBaseNum = stream.time_base.num;
    param.timeBaseDen = stream.time_base.den;
    param.durationMs = decoder.DurationMs();
    // A palette may hold transparent entries whatever the descriptor says.
    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(stream.codecpar->format));
    // An unknown pixel format has no descriptor and counts as not opaque.
    param.opaque = pixels && (pixels->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) == 0;
    // The average rate is preferred; the stream's base rate stands in when there is none. If
    // neither is positive, the rate fields keep their defaults.
    const AVRational rate = av::IsPositive(stream.avg_frame_rate) ? stream.avg_frame_rate : stream.r_frame_rate;
    if (av::IsPositive(rate)) {
        param.frameRateNum = rate.num;
        param.frameRateDen = rate.den;
    }
    return param;
}

} // namespace

std::optional<VideoParam> Describe(const QString& path)
{
    static StampedCache<VideoParam> files;

    const FileStamp stamp = FileStamp::Of(path);
    if (std::optional<VideoParam> known = files.Find(path, stamp))
        return known;
    Delay().Serve();
    std::optional<VideoParam> param = Probe(path);
    // Only a success is remembered: a file that could not be described is tried again at the next
    // call.
    if (param)
        files.Insert(path, stamp, *param);
    return param;
}

void SetTestDelay(std::chrono::milliseconds delay)
{
    Delay().Set(delay);
}

bool InTestDelay()
{
    return Delay().Serving();
}

int CountKeyFrames(const QString& path)
{
    const auto input = av::FormatInput::Open(path);
    AVStream* stream = input ? input.BestStream(AVMEDIA_TYPE_VIDEO) : nullptr;
    if (!stream)
        return 0;

    int count = 0;
    // Containers that do not state their number of frames build the index as they are read.
    if (const int entries = avformat_index_get_entries_count(stream); entries > 0 && stream->nb_frames > 0) {
        for (int index = 0; index < entries; ++index)
            count += (avformat_index_get_entry(stream, index)->flags & AVINDEX_KEYFRAME) != 0;
        return count;
    }
    // A read error ends the loop just as the end of the file does, and the count so far is
    // returned.
    for (const av::PacketPtr packet = av::MakePacket(); av_read_frame(input.get(), packet.get()) >= 0;) {
        // Packets of the other streams come through here too, and audio packets commonly carry the
        // key flag, so the stream is compared first.
        count += packet->stream_index == stream->index && (packet->flags & AV_PKT_FLAG_KEY);
        av_packet_unref(packet.get());
    }
    return count;
}

std::int64_t FrameDurationMs(const VideoParam& param)
{
    if (param.frameRateNum <= 0)
        return kDefaultFrameDurationMs;
    // 30000/1001 frames a second give 33.37 ms, rounded to 33. Above 2000 a second the rounding
    // would give 0, which the lower bound lifts to 1.
    return std::max<std::int64_t>(1, std::llround(1000.0 * param.frameRateDen / param.frameRateNum));
}

int UprightTurn(const VideoParam& param)
{
    // The stored angle is undone by the rest of a full circle: 90 gives 270, and -90 gives 450,
    // which the outer remainder brings to 90. The same remainder turns 360 into 0. An angle such
    // as 45 cannot be undone by quarter turns and yields 0.
    const int turn = (360 - param.rotation % 360) % 360;
    return turn % 90 == 0 ? turn : 0;
}

} // namespace VideoProbe
