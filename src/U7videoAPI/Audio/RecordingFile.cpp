/*
 * Records float samples into an encoded audio file, optionally through a noise filter. `Open`
 * prepares the container, encoder and header, and `SetInput` must follow before the first `Write`,
 * which divides by the channel count set there. Samples go through the filter, if there is one, to
 * `Encode`, which hands them to the listener and then to the encoder. `Finish` empties the filter
 * first, then the encoder, then completes the file.
 */
#include "Audio/RecordingFile.h"

#include "Audio/U7Audio.h"

#include <QDebug>

#include <cstring>

using namespace u7video::av;

namespace {

constexpr int kBitRate = 128000;

} // namespace

// The listener must be callable, since `Encode` calls it without a check.
std::unique_ptr<RecordingFile> RecordingFile::Open(const QString& path, Listener listener, QString& error)
{
    const auto fail = [&](const QString& reason) {
        error = reason;
        return nullptr;
    };
    auto file = std::make_unique<RecordingFile>();
    file->m_listener = std::move(listener);
    file->m_output = FormatOutput::Create(path);
    if (!file->m_output)
        return fail(QString("Failed to create output context: %1").arg(ErrorText(AVERROR(EINVAL))));

    const bool mp3 = path.endsWith(".mp3", Qt::CaseInsensitive);
    const AVCodec* codec = avcodec_find_encoder(mp3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC);
    if (!codec)
        return fail(mp3 ? "MP3 encoder not found." : "AAC encoder not found.");
    file->m_encoder = AudioEncoder::Open(file->m_output, *codec, U7Audio::kSampleRate, kBitRate);
    if (!file->m_encoder)
        return fail(QString("Failed to open audio encoder: %1").arg(codec->name));
    if (!file->m_output.OpenFile())
        return fail(QString("Failed to open output file: %1").arg(qt_error_string()));
    if (!file->m_output.WriteHeader())
        return fail(QString("Failed to write output header: %1").arg(path));
    return file;
}

void RecordingFile::SetInput(int sampleRate, int channels, bool denoise)
{
    m_sampleRate = sampleRate;
    av_channel_layout_default(&m_layout, channels);
    if (!denoise)
        return;
    // The filter works on planar floats; the closing format step restores interleaved ones, which
    // `Encode` reads from the first plane alone.
    m_denoise = FilterGraph::ForAudio(sampleRate, AV_SAMPLE_FMT_FLT, m_layout, {1, sampleRate},
                                      "aformat=sample_fmts=fltp,afftdn=nr=12:nf=-50:nt=w," +
                                          AudioFormatFilter(sampleRate, AV_SAMPLE_FMT_FLT, m_layout));
    if (!m_denoise)
        qWarning("U7AudioRecordHelper: afftdn is unavailable, recording without denoise");
}

void RecordingFile::Write(std::span<const float> samples)
{
    const int count = static_cast<int>(samples.size()) / m_layout.nb_channels;
    const FramePtr frame = MakeAudioFrame(AV_SAMPLE_FMT_FLT, m_layout, m_sampleRate, count);
    if (!frame)
        return;
    std::memcpy(frame->data[0], samples.data(), samples.size_bytes());
    // Timestamps count samples per channel: 960 stereo floats make 480, so the next frame starts
    // 480 later.
    frame->pts = m_samplesTaken;
    m_samplesTaken += count;

    if (m_denoise && m_denoise.Push(frame.get()))
        return DrainDenoiseFilter();
    if (m_denoise)
        qWarning("U7AudioRecordHelper: failed to feed afftdn");
    // Reached without a filter, or when it refused the frame, which is then recorded unfiltered
    // rather than lost.
    Encode(*frame);
}

bool RecordingFile::Finish()
{
    if (m_denoise) {
        if (!m_denoise.Push(nullptr))
            qWarning("U7AudioRecordHelper: failed to flush afftdn");
        DrainDenoiseFilter();
    }
    const bool drained = m_encoder->Finish();
    // The output is finished first in this condition, so that it happens even after an earlier
    // failure.
    return m_output.Finish() && drained && m_complete;
}

void RecordingFile::Encode(const AVFrame& frame)
{
    const int channels = frame.ch_layout.nb_channels;
    m_listener({reinterpret_cast<const float*>(frame.data[0]), std::size_t(frame.nb_samples) * channels}, channels);
    // The write comes before the flag, so encoding goes on after a failure while the flag stays
    // false.
    m_complete = m_encoder->Write(frame) && m_complete;
}

void RecordingFile::DrainDenoiseFilter()
{
    const FramePtr frame = MakeFrame();
    int result = 0;
    while ((result = m_denoise.Pull(frame.get())) == 0)
        Encode(*frame);
    // EAGAIN means that the filter wants more input, and EOF that it is flushed; both are normal
    // ends.
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        qWarning("U7AudioRecordHelper: failed to read afftdn output");
}
