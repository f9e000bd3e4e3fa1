/*
 * Answers questions about a media file by opening it anew in each call. The length and the size
 * come from the container through one shared opening step, which turns files away by name before
 * FFmpeg sees them. The check that something decodes runs a decoder for one frame and remembers
 * its answer, while the pictures come from a video context that is opened, played to one position
 * and dropped.
 */
#include "media/U7videoUtility.h"

#include "foundation/StampedCache.h"
#include "foundation/U7FileUtility.h"
#include "foundation/ffmpeg/FormatInput.h"
#include "foundation/ffmpeg/StreamDecoder.h"
#include "media/U7VideoContext.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace av = u7video::av;

namespace {

av::FormatInput OpenMedia(const QString& path)
{
    if (!U7videoUtility::IsValidMedia(path))
        return {};
    av::FormatInput input = av::FormatInput::Open(path);
    if (!input) {
        // This failure means that the container did open and only its streams could not be
        // described, so the two messages tell the cases apart.
        const bool opened = input.Error() == av::FormatInput::Failure::NoStreamInfo;
        std::puts(opened ? "can't find stream info" : "can't open video stream file");
    }
    return input;
}

} // namespace

bool U7videoUtility::IsValidMedia(const QString& path)
{
    // The extension is put in lower case first, so CLIP.MP4 passes as .mp4 does.
    static const QStringList kExtensions{".mp4", ".mov", ".mp3", ".avi", ".flv", ".wav"};
    return QFileInfo::exists(path) && kExtensions.contains(U7FileUtility::GetFileExtension(path).toLower());
}

int U7videoUtility::GetMediaDuration(const QString& path, ResourceType type)
{
    const av::FormatInput input = OpenMedia(path);
    if (!input)
        return 0;
    // A sound file asked about as a video has no video stream and falls through to its audio
    // stream, as a request for any other type does at once.
    const AVStream* stream = type == ResourceType::Video ? input.FirstStream(AVMEDIA_TYPE_VIDEO) : nullptr;
    if (!stream)
        stream = input.FirstStream(AVMEDIA_TYPE_AUDIO);
    if (!stream) {
        std::puts("can't find stream video or audio ");
        return 0;
    }
    // The length is capped while it still has 64 bits, because the cast to int could not hold more
    // than 2147483647 ms, about 24 days.
    const int ms = static_cast<int>(std::min<std::int64_t>(input.DurationMs(*stream), std::numeric_limits<int>::max()));
    std::printf("video duration: %d seconds\nvideo duration: %d miliseconds\n", ms / 1000, ms);
    return ms;
}

bool U7videoUtility::GetMediaInfo(const QString& path, MediaInfo& info)
{
    const av::FormatInput input = OpenMedia(path);
    if (!input)
        return false;
    const AVStream* stream = input.FirstStream(AVMEDIA_TYPE_VIDEO);
    if (!stream) {
        std::puts("can't find stream video");
        return false;
    }
    info = {stream->codecpar->width, stream->codecpar->height};
    return true;
}

bool U7videoUtility::DecodesFirstFrame(const QString& path, ResourceType type)
{
    if (type != ResourceType::Video && type != ResourceType::Audio)
        return false;
    // A script may add one file a thousand times.
    static StampedCache<bool> answers;
    // The stamp is taken before the file is decoded: if the file changes meanwhile, the answer is
    // stored under the old stamp and not under that of the new content.
    const FileStamp stamp = FileStamp::Of(path);
    // The type is part of the key because one file can be asked about both as video and as audio,
    // with different answers.
    const QString key = QString::number(static_cast<int>(type)) + '|' + path;
    if (const std::optional<bool> known = answers.Find(key, stamp))
        return *known;
    // One frame is all it takes: the threads of a video decoder would each set themselves up for nothing.
    const auto oneThread = [](AVCodecContext& codec, AVStream&) {
        codec.thread_count = 1;
        return true;
    };
    av::StreamDecoder decoder = av::StreamDecoder::Open(
        path, type == ResourceType::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, {{}, oneThread});
    const av::FramePtr frame = av::MakeFrame();
    const bool decodes = decoder && decoder.Receive(frame.get());
    // The answer for a path that is no file is not kept, so the next call tries again.
    if (stamp.isFile)
        answers.Insert(key, stamp, decodes);
    return decodes;
}

bool U7videoUtility::GetFrameData(const QString& path, std::int64_t& durationMs, QImage& image)
{
    U7VideoContext video;
    video.Initialize(path);
    // The length is written even when no picture follows; the return value speaks for the picture
    // alone.
    durationMs = video.GetDuration();
    return GetFrameData(path, 0, 0, 0, image);
}

bool U7videoUtility::GetFrameData(const QString& path, std::int64_t positionMs, int /*width*/, int height,
                                  QImage& image)
{
    U7VideoContext video;
    video.Initialize(path, height);
    video.Play(positionMs);
    const QImage frame = video.CopyPlayFrame();
    // The caller's image is replaced only by a real frame and keeps its content on failure.
    if (!frame.isNull())
        image = frame;
    return !frame.isNull();
}
