/*
 * Decodes a stretch of a source block by block and encodes it as AAC into a new file. Everything
 * that can be checked beforehand is checked before the destination is opened, so an early failure
 * leaves a file already there untouched; from then on `begun` tells the caller to remove what a
 * failure or a stop leaves behind.
 */
#include "Audio/U7ExtractAudio.h"

#include "Audio/AudioEncoder.h"
#include "Audio/AudioReader.h"
#include "Audio/U7AudioContext.h"

#include <QFile>

#include <iostream>

using namespace u7video::av;

namespace {

constexpr int kBitRate = 96000;
constexpr std::int64_t kBlockSamples = 4096;

bool Fail(const char* reason)
{
    std::cerr << reason << '\n';
    return false;
}

/// `begun` turns true once the file has been opened for writing.
bool Extract(const QString& source, const QString& destination, std::int64_t startMs, std::int64_t durationMs,
             const std::stop_token& stop, bool& begun)
{
    U7AudioContext probe;
    if (!probe.Initialize(source))
        return false;
    const int sampleRate = probe.GetAudioParam()->sampleRate;
    AudioReader reader(source, sampleRate);
    if (!reader)
        return Fail("Could not find input codec");

    FormatOutput output = FormatOutput::Create(destination);
    if (!output)
        return Fail("Could not find output file format");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return Fail("Could not find an AAC encoder.");
    const auto encoder = AudioEncoder::Open(output, *codec, sampleRate, kBitRate);
    if (!encoder)
        return Fail("Could not initialize stream parameters");
    if (!output.OpenFile())
        return false;
    begun = true;
    if (!output.WriteHeader())
        return false;

    const std::int64_t start = av_rescale(startMs, sampleRate, 1000);
    reader.Seek(std::max<std::int64_t>(start, 0));
    // A start before 0 shortens the stretch: -500 ms with 2000 ms at 48 kHz reads 96000 - 24000 =
    // 72000 samples from the beginning.
    std::int64_t left = av_rescale(durationMs, sampleRate, 1000) + std::min<std::int64_t>(start, 0);
    for (; left > 0; left -= kBlockSamples) {
        if (stop.stop_requested())
            return false;
        const U7Audio block = reader.Read(static_cast<int>(std::min(left, kBlockSamples)));
        // A source that ends early is no failure: the file is completed with what there was.
        if (block.SampleCount() == 0)
            break;
        if (!encoder->Write(block, sampleRate))
            return false;
    }
    // The encoder is finished first, while the output can still take its last packets.
    return encoder->Finish() && output.Finish();
}

} // namespace

bool U7ExtractAudio::ExtractAudio(const QString& source, const QString& destination, std::int64_t startMs,
                                  std::int64_t durationMs, const std::stop_token& stop)
{
    bool begun = false;
    if (Extract(source, destination, startMs, durationMs, stop, begun))
        return true;
    // Closed by now: what a stop or a failure left is no sound file that anyone could use.
    if (begun)
        QFile::remove(destination);
    return false;
}
