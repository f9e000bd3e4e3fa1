/*
 * Gives the callers one way to read a frame's duration and a stream's side data, which FFmpeg
 * keeps in different places from release to release. The choice is made at compile time from the
 * headers' version numbers. Reading the rotation and copying side data both go through the same
 * two helpers, so neither needs a version check.
 */
#include "foundation/ffmpeg/Compat.h"

#include <cmath>
#include <cstring>
#include <span>

extern "C" {
#include <libavutil/display.h>
}

#define SIDE_DATA_IN_CODEC_PARAMETERS (LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 100))

namespace u7video::av {
namespace {

std::span<const AVPacketSideData> SideDataOf(const AVStream& stream)
{
#if SIDE_DATA_IN_CODEC_PARAMETERS
    return {stream.codecpar->coded_side_data, static_cast<std::size_t>(stream.codecpar->nb_coded_side_data)};
#else
    return {stream.side_data, static_cast<std::size_t>(stream.nb_side_data)};
#endif
}

std::uint8_t* NewSideData(AVStream& stream, AVPacketSideDataType type, std::size_t size)
{
#if SIDE_DATA_IN_CODEC_PARAMETERS
    AVPacketSideData* entry =
        av_packet_side_data_new(&stream.codecpar->coded_side_data, &stream.codecpar->nb_coded_side_data, type, size, 0);
    return entry ? entry->data : nullptr;
#else
    return av_stream_new_side_data(&stream, type, size);
#endif
}

} // namespace

std::int64_t FrameDuration(const AVFrame& frame)
{
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return frame.duration;
#else
    return frame.pkt_duration;
#endif
}

int StreamRotation(const AVStream& stream)
{
    constexpr std::size_t kMatrixBytes = 9 * sizeof(std::int32_t);
    for (const AVPacketSideData& entry : SideDataOf(stream)) {
        // An entry shorter than nine 32-bit values is passed over, since reading the matrix would
        // run past its end.
        if (entry.type != AV_PKT_DATA_DISPLAYMATRIX || entry.size < kMatrixBytes)
            continue;
        const double degrees = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(entry.data));
        // A degenerate matrix gives NaN, which has no whole number to round to; -89.7 becomes -90.
        return std::isfinite(degrees) ? static_cast<int>(std::lround(degrees)) : 0;
    }
    return 0;
}

bool CopyStreamSideData(AVStream* out, const AVStream* in)
{
    if (!out || !in)
        return false;
    for (const AVPacketSideData& entry : SideDataOf(*in)) {
        if (!entry.data || entry.size == 0)
            continue;
        // The new entry belongs to the output stream, and entries copied before a failure stay
        // there.
        std::uint8_t* copy = NewSideData(*out, entry.type, entry.size);
        if (!copy)
            return false;
        std::memcpy(copy, entry.data, entry.size);
    }
    return true;
}

} // namespace u7video::av
