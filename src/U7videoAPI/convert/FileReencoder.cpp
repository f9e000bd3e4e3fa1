/*
 * Drives a whole file from input to output: it opens a StreamReencoder for each kept stream,
 * writes the header, feeds packets to their streams in the order read, flushes them and finally
 * commits the file. The streams have to be open before the header is written, because the header
 * describes them. A failure or cancellation along the way returns before Commit is reached.
 */
#include "convert/FileReencoder.h"

#include "PartialFile.h"

#include <algorithm>
#include <map>
#include <span>
#include <string_view>

namespace av = u7video::av;

namespace {

/// By the input stream's index.
using Streams = std::map<int, StreamReencoder>;

// For a cover picture the container alone decides, so mp4 keeps it even when only the best video
// stream is wanted.
bool IsLeftOut(const FileReencoder& job, const av::FormatInput& input, const AVStream& stream,
               const AVOutputFormat& container)
{
    // Other containers would turn a cover picture into a second video track.
    if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)
        return std::string_view(container.name) != "mp4";
    return job.bestVideoStreamOnly && stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           &stream != input.BestStream(AVMEDIA_TYPE_VIDEO);
}

bool OpenStreams(const FileReencoder& job, const av::FormatInput& input, av::FormatOutput& output, Streams& streams)
{
    for (AVStream* stream : std::span(input->streams, input->nb_streams)) {
        if (job.knownStreamsOnly && !avcodec_find_decoder(stream->codecpar->codec_id))
            return FailWith(QString("Failed to find decoder for stream #%1").arg(stream->index));
        if (IsLeftOut(job, input, *stream, *output->oformat))
            continue;
        if (!streams.try_emplace(stream->index, input, *stream, output).first->second.Open(job.tuneVideo))
            return false;
    }
    return true;
}

bool WriteStreams(const FileReencoder& job, const av::FormatInput& input, Streams& streams)
{
    const av::PacketPtr packet = av::MakePacket();
    int result = 0;
    for (; (result = av_read_frame(input.get(), packet.get())) >= 0; av_packet_unref(packet.get())) {
        // Packets of left-out streams have no entry here and are dropped.
        const auto stream = streams.find(packet->stream_index);
        if ((job.isCancelled && job.isCancelled()) || (stream != streams.end() && !stream->second.Write(*packet)))
            return false;
    }
    // Only the end of the file leads to flushing; another read error fails the run, and all_of
    // stops at the first stream that fails to flush.
    return result == AVERROR_EOF && std::ranges::all_of(streams, [](auto& stream) { return stream.second.Flush(); });
}

} // namespace

bool FileReencoder::Run(const QString& source, const QString& destination) const
{
    const auto input = av::FormatInput::Open(source);
    if (!input) {
        const bool opened = input.Error() == av::FormatInput::Failure::NoStreamInfo;
        return FailWith(opened ? "Cannot find stream information" : "Cannot open input file");
    }
    av_dump_format(input.get(), 0, qUtf8Printable(source), 0);

    // Declared before the output and the streams, so on an early return those are destroyed first.
    PartialFile file(destination);
    auto output = av::FormatOutput::Create(file.Path());
    if (!output)
        return FailWith("Could not create output context");
    Streams streams;
    if (!OpenStreams(*this, input, output, streams))
        return false;
    av_dump_format(output.get(), 0, qUtf8Printable(destination), 1);
    if (!output.OpenFile())
        return FailWith(QString("Could not open output file '%1'").arg(destination));
    if (!output.WriteHeader())
        return FailWith("Error occurred when opening output file");
    return WriteStreams(*this, input, streams) && output.Finish() && file.Commit();
}
