/*
 * Allocates the frames and packets that the owning pointers hold, and converts text between Qt and
 * FFmpeg. Both frame makers start from `MakeFrame`, so a failure to allocate the frame itself
 * throws, while one to get its buffers returns null.
 */
#include "foundation/ffmpeg/Handles.h"

#include "foundation/U7FileUtility.h"

#include <new>

namespace u7video::av {

FramePtr MakeFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketPtr MakePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

FramePtr MakeVideoFrame(AVPixelFormat format, int width, int height)
{
    FramePtr frame = MakeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // The buffer is sized from the fields set above; 0 lets FFmpeg choose the alignment.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

FramePtr MakeAudioFrame(AVSampleFormat format, const AVChannelLayout& layout, int sampleRate, int samples)
{
    FramePtr frame = MakeFrame();
    frame->format = format;
    frame->sample_rate = sampleRate;
    frame->nb_samples = samples;
    // The layout goes first, as its channel count sizes the buffers.
    if (av_channel_layout_copy(&frame->ch_layout, &layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

QString ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // An unknown code still gets a generic text, so the result is not checked.
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

QByteArray ToUrl(const QString& pathOrAddress)
{
    if (!U7FileUtility::IsLocalPath(pathOrAddress))
        return pathOrAddress.trimmed().toUtf8();
    // A local "clip.mp4" becomes "file:clip.mp4", while "/tmp/clip.mp4" stays as it is.
    const bool unambiguous = pathOrAddress.startsWith('/') || pathOrAddress.startsWith("file:");
    return (unambiguous ? pathOrAddress : "file:" + pathOrAddress).toUtf8();
}

} // namespace u7video::av
