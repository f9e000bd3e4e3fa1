#include "Audio/AudioReader.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <numeric>

using namespace u7video::av;

namespace {

/// Compressed frames build on those before them, so decoding starts this much before the sample wanted.
constexpr int kPrerollMs = 200;
/// Opus carries far more from frame to frame: each band's level is predicted from the frame before, and its speech
/// coder's filters run on, so a decoder that starts afresh comes to the state of one that decoded all along only
/// after about a second, and then at most a level off in a sound coded at a low rate.
constexpr int kOpusPrerollMs = 1000;
/// A later timestamp is a hole in the sound; a smaller difference is rounding in the container.
constexpr int kHoleMs = 50;
/// How much a reader that took up decodes at once, at the least: what it holds while it has let go of its decoding
/// state.
constexpr int kDecodeAheadMs = 500;
/// A file whose open takes long, as a long video's index does, decodes ahead this many times as long as its take-up
/// took, up to the most: its opens then cost little of the time its sound lasts, however many sounds are mixed, while
/// what it holds ahead stays well below the decoding state that a file of such an index holds.
constexpr std::int64_t kAheadPerTakeUp = 1000;
constexpr int kMostDecodeAheadMs = 4000;
/// How many lengths, from that to half as long again, the take-ups of the process decode ahead in turn.
constexpr std::int64_t kAheadSpread = 8;
/// How many frames where a seek lands may bear the time of others, at the most.
constexpr int kMostLandingFrames = 8;

/// The time this thread has run, which the machine's load does not stretch.
std::int64_t ThreadTimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int PrerollMsOf(const StreamDecoder& decoder)
{
    return decoder.Stream()->codecpar->codec_id == AV_CODEC_ID_OPUS ? kOpusPrerollMs : kPrerollMs;
}

std::int64_t OriginOf(const StreamDecoder& decoder)
{
    const AVStream* video = decoder.Input().BestStream(AVMEDIA_TYPE_VIDEO);
    if (!video || (video->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return StartTimestamp(*decoder.Stream());
    return av_rescale_q(StartTimestamp(*video), video->time_base, decoder.Stream()->time_base);
}

/// How long a decoded frame lasts in the stream's time base.
std::int64_t FrameLength(const AVFrame& frame, AVRational timeBase)
{
    return av_rescale_q(frame.nb_samples, {1, frame.sample_rate}, timeBase);
}

/// Takes the first `count` samples off a decoded frame, which then starts that much later.
void DropLeading(AVFrame& frame, std::int64_t count, AVRational timeBase)
{
    const auto dropped = static_cast<int>(std::clamp<std::int64_t>(count, 0, frame.nb_samples));
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    for (int plane = 0; plane < (planar ? channels : 1); ++plane) {
        frame.extended_data[plane] += std::ptrdiff_t{dropped} * bytes * (planar ? 1 : channels);
        if (plane < AV_NUM_DATA_POINTERS)
            frame.data[plane] = frame.extended_data[plane];
    }
    frame.nb_samples -= dropped;
    frame.best_effort_timestamp += av_rescale_q(dropped, {1, frame.sample_rate}, timeBase);
}

std::atomic<std::int64_t> sTakenUp = 0;

std::mutex sMutex;
/// The readers that hold decoding state, the one read last first.
std::list<AudioReader*> sHolding;

} // namespace

/// Marks a reader as being read, and afterwards lets the readers read longest ago beyond the bound go.
class AudioReader::Use {
public:
    explicit Use(AudioReader& reader) : m_reader(reader)
    {
        const std::scoped_lock lock(sMutex);
        m_reader.m_busy = true;
    }
    ~Use()
    {
        // Declared before the lock, so that what is let go of is freed after it.
        std::vector<std::unique_ptr<Decoding>> freed;
        const std::scoped_lock lock(sMutex);
        m_reader.m_busy = false;
        const bool holds = m_reader.m_decoding != nullptr;
        if (m_reader.m_listed)
            sHolding.erase(m_reader.m_place);
        if (holds)
            m_reader.m_place = sHolding.insert(sHolding.begin(), &m_reader);
        m_reader.m_listed = holds;
        while (sHolding.size() > kMostDecoding) {
            AudioReader* const chosen = ToLetGo();
            if (!chosen)
                break;
            chosen->LetGoLocked(freed);
            sHolding.erase(chosen->m_place);
            chosen->m_listed = false;
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    /// Of the readers not being read, the one that has ended or can go on longest without decoding lets go, as it
    /// costs no take-up soon: in a mix of a few more sounds than the bound, the one read longest ago is the very one to
    /// be read next. Otherwise, the one read longest ago.
    static AudioReader* ToLetGo()
    {
        AudioReader* oldest = nullptr;
        for (auto entry = sHolding.rbegin(); entry != sHolding.rend(); ++entry) {
            AudioReader& reader = **entry;
            if (reader.m_busy || !reader.MayLetGo())
                continue;
            if (reader.m_ended || reader.m_decoded.SampleCount() >= reader.m_sampleRate * kDecodeAheadMs / 2000)
                return &reader;
            if (!oldest)
                oldest = &reader;
        }
        return oldest;
    }

    AudioReader& m_reader;
};

AudioReader::AudioReader(const QString& path, int sampleRate)
    : m_path(path), m_sampleRate(sampleRate), m_stamp(FileStamp::Of(path)), m_resampler(AV_SAMPLE_FMT_S16, sampleRate)
{
    const Use use(*this);
    m_opened = Reopen();
    if (m_opened) {
        m_origin = OriginOf(m_decoding->decoder);
        m_prerollMs = PrerollMsOf(m_decoding->decoder);
    }
}

AudioReader::~AudioReader()
{
    const std::scoped_lock lock(sMutex);
    if (m_listed)
        sHolding.erase(m_place);
}

bool AudioReader::Reopen()
{
    auto decoding = std::make_unique<Decoding>();
    decoding->decoder = StreamDecoder::Open(m_path, AVMEDIA_TYPE_AUDIO);
    m_unopenedFile = !decoding->decoder && FileStamp::Of(m_path).isFile;
    m_decoding = decoding->decoder ? std::move(decoding) : nullptr;
    return m_decoding != nullptr;
}

bool AudioReader::BrokeOff() const
{
    const std::scoped_lock lock(sMutex);
    const bool decoderBrokeOff = m_decoding ? m_decoding->decoder.BrokeOff() : m_brokeOffBefore;
    return m_unopenedFile || m_lostFile || (m_ended && decoderBrokeOff);
}

bool AudioReader::HoldsDecoding() const
{
    const std::scoped_lock lock(sMutex);
    return m_decoding != nullptr;
}

std::size_t AudioReader::HoldingCount()
{
    const std::scoped_lock lock(sMutex);
    return sHolding.size();
}

std::int64_t AudioReader::TakenUpCount()
{
    return sTakenUp;
}

void AudioReader::LetGo()
{
    std::vector<std::unique_ptr<Decoding>> freed;
    const std::scoped_lock lock(sMutex);
    LetGoLocked(freed);
    if (m_listed && !m_decoding) {
        sHolding.erase(m_place);
        m_listed = false;
    }
}

bool AudioReader::MayLetGo() const
{
    // Without the timestamp of the last frame converted, there is nothing exact to take up after: a reader stays as it
    // is while it has moved but converted nothing yet.
    return m_decoding && (m_ended || m_untouched || m_lastConverted);
}

void AudioReader::LetGoLocked(std::vector<std::unique_ptr<Decoding>>& freed)
{
    if (!MayLetGo())
        return;
    m_brokeOffBefore = m_decoding->decoder.BrokeOff();
    freed.push_back(std::move(m_decoding));
    m_takeUp = !m_ended;
    // A conversion that only changes the format holds nothing back, and opens again with the next frame.
    if (!m_resampler.HoldsSamples())
        m_resampler.Reset();
    U7Audio kept;
    kept.Initialize(m_decoded.SampleCount(), m_decoded.Data());
    m_decoded = std::move(kept);
}

bool AudioReader::TakeUp()
{
    m_takeUp = false;
    m_takeUps = ++sTakenUp;
    if (!ReopenAsItWas())
        return false;
    // Let go of before anything was converted: from the start, as it would have been.
    if (!m_lastConverted)
        return true;
    // Decoding goes back far enough that the decoder is in the same state when it comes to the frame after the last one
    // converted; it goes further back when the container lands after the time asked for.
    const AVRational timeBase = m_decoding->decoder.Stream()->time_base;
    bool fresh = true;
    for (std::int64_t preroll = av_rescale_q(m_prerollMs, {1, 1000}, timeBase);; preroll *= 4) {
        const bool fromStart = *m_lastConverted - preroll <= m_origin;
        if (fromStart && !std::exchange(fresh, false) && !ReopenAsItWas())
            return false;
        if (!fromStart) {
            m_decoding->decoder.Seek(*m_lastConverted - preroll);
            fresh = false;
        }
        AVFrame& frame = *m_decoding->frame;
        bool first = true;
        bool metLast = false;
        bool landedLate = false;
        // Where it lands, the first frames may bear the time of others (see `SettleLanding`): frames count from one
        // whose time follows on from the one before.
        bool settled = fromStart;
        int unsettled = 0;
        std::optional<std::int64_t> previousEnd;
        while (m_decoding->decoder.Receive(&frame)) {
            const std::int64_t timestamp = frame.best_effort_timestamp;
            if (timestamp == AV_NOPTS_VALUE)
                continue;
            // A container that lands in the middle of a frame, as a program stream does, may give its first whole
            // frame too late to have the decoder in its state by then: then from further back.
            landedLate = std::exchange(first, false) && !fromStart && timestamp > *m_lastConverted - preroll / 2;
            if (landedLate)
                break;
            const std::int64_t length = FrameLength(frame, timeBase);
            // A file whose times never follow on, as where they jitter, counts from where that many have gone by.
            if (!settled) {
                settled = (previousEnd && std::abs(timestamp - *previousEnd) <= length / 2) ||
                          ++unsettled > kMostLandingFrames;
                previousEnd = timestamp + length;
                if (!settled)
                    continue;
            }
            // The frame after the very one converted last comes whole. Where frames are cut where reading began, as
            // plain samples are, the one across the end of what was converted comes from there on.
            if (timestamp == *m_lastConverted) {
                metLast = true;
                continue;
            }
            if (!metLast && timestamp + length <= m_convertedEnd)
                continue;
            // Frames up to that end went missing where it landed, as a decoder that lost its footing drops them: from
            // further back.
            landedLate = !fromStart && !metLast && timestamp - m_convertedEnd > length / 2;
            if (landedLate)
                break;
            if (!metLast && timestamp < m_convertedEnd)
                DropLeading(frame, av_rescale_q(m_convertedEnd - timestamp, timeBase, {1, frame.sample_rate}),
                            timeBase);
            m_decoding->frameWaiting = true;
            return true;
        }
        // Otherwise the last frame converted was the last of the sound.
        if (!landedLate && (fromStart || !first))
            return true;
    }
}

bool AudioReader::ReopenAsItWas()
{
    if (FileStamp::Of(m_path) == m_stamp && Reopen())
        return true;
    m_decoding.reset();
    m_lostFile = true;
    return false;
}

void AudioReader::Seek(std::int64_t sample)
{
    const Use use(*this);
    m_position = sample;
    m_lastConverted.reset();
    m_brokeOffBefore = false;
    m_takeUp = false;
    if (!m_decoding && m_opened && !m_lostFile && ReopenAsItWas())
        m_untouched = true;
    // What was decoded ahead lies elsewhere, even where the file no longer opens to decode anything from here.
    m_decoded.Initialize(0);
    m_decodedStart.reset();
    // Some containers land after the time asked for: then go further back.
    for (std::int64_t preroll = std::int64_t{m_sampleRate} * m_prerollMs / 1000; m_decoding; preroll *= 4) {
        m_decoded.Initialize(0);
        m_decodedStart.reset();
        // Nor is there anything to take up after, should the reader let go before it reads.
        m_lastConverted.reset();
        m_resampler.Reset();
        m_ended = false;
        m_decoding->frameWaiting = false;
        if (sample <= preroll)
            return Rewind();
        StreamDecoder& decoder = m_decoding->decoder;
        decoder.Seek(m_origin + av_rescale_q(sample - preroll, {1, m_sampleRate}, decoder.Stream()->time_base));
        if (DecodeFrame() && SettleLanding() && *m_decodedStart <= sample - preroll / 8)
            return;
    }
}

void AudioReader::Rewind()
{
    // Only a fresh demuxer is sure to give the encoder's priming packets and their skip count again.
    if (!m_untouched)
        Reopen();
    m_untouched = true;
}

U7Audio AudioReader::Read(int count)
{
    const Use use(*this);
    U7Audio block;
    while (block.SampleCount() < count && (m_decoded.SampleCount() > 0 || DecodeFrame())) {
        const std::int64_t wanted = count - block.SampleCount();
        const std::int64_t lead = *m_decodedStart - m_position;
        if (lead > 0) {
            const auto silence = static_cast<int>(std::min(lead, wanted));
            block.PadTo(block.SampleCount() + silence);
            m_position += silence;
            continue;
        }
        const auto taken = static_cast<int>(std::min<std::int64_t>(lead < 0 ? -lead : wanted, m_decoded.SampleCount()));
        if (lead == 0) {
            block.Append(m_decoded.Data(), taken);
            m_position += taken;
        }
        m_decoded.Consume(taken);
        *m_decodedStart += taken;
    }
    return block;
}

std::optional<std::int64_t> AudioReader::StartOf(const AVFrame& frame) const
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(frame.best_effort_timestamp - m_origin, m_decoding->decoder.Stream()->time_base,
                        {1, m_sampleRate});
}

bool AudioReader::AlignConversion(AVFrame& frame) const
{
    if (frame.sample_rate == m_sampleRate || frame.sample_rate <= 0 || frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return true;
    // 48 kHz meets 44.1 kHz every 160 samples of its own. A conversion begun between two such samples would give its
    // samples a fraction of a sample away from those of one that went on from the start, by where the seek landed.
    const AVRational timeBase = m_decoding->decoder.Stream()->time_base;
    const std::int64_t step = frame.sample_rate / std::gcd(frame.sample_rate, m_sampleRate);
    const std::int64_t first = av_rescale_q(frame.best_effort_timestamp - m_origin, timeBase, {1, frame.sample_rate});
    const std::int64_t past = ((first % step) + step) % step;
    const std::int64_t dropped = past == 0 ? 0 : step - past;
    if (dropped >= frame.nb_samples)
        return false;
    DropLeading(frame, dropped, timeBase);
    return true;
}

bool AudioReader::SettleLanding()
{
    Decoding& decoding = *m_decoding;
    const AVRational timeBase = decoding.decoder.Stream()->time_base;
    for (int frames = 0; frames < kMostLandingFrames && m_lastConverted && !decoding.frameWaiting; ++frames) {
        // At the end, the next decode meets it again.
        if (!decoding.decoder.Receive(decoding.frame.get()))
            break;
        decoding.frameWaiting = true;
        const std::int64_t timestamp = decoding.frame->best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE ||
            std::abs(timestamp - m_convertedEnd) <= FrameLength(*decoding.frame, timeBase) / 2)
            break;
        m_decoded.Initialize(0);
        m_decodedStart.reset();
        m_lastConverted.reset();
        m_resampler.Reset();
        if (!DecodeFrame())
            return false;
    }
    return m_decodedStart.has_value();
}

bool AudioReader::DecodeFrame()
{
    m_untouched = false;
    int wanted = 1;
    while (!m_ended && m_decoded.SampleCount() < wanted) {
        if (!m_decoding) {
            const std::int64_t began = ThreadTimeNs();
            if (!m_takeUp || !TakeUp())
                break;
            // Taking up costs an open, so a reader taken up decodes ahead for a while before it may let go again. The
            // cheapest take-up of the reader counts, as the odd one is slowed by the machine.
            m_takeUpNs = std::min(m_takeUpNs, ThreadTimeNs() - began);
            std::int64_t aheadMs =
                std::clamp<std::int64_t>(m_takeUpNs * kAheadPerTakeUp / 1'000'000, kDecodeAheadMs, kMostDecodeAheadMs);
            // Readers that took up together, as all of a mix do at its start, would otherwise take up together again
            // and again, and the step of the mix that does would be heard as a gap.
            aheadMs += aheadMs * (m_takeUps % kAheadSpread) / (2 * kAheadSpread);
            wanted = static_cast<int>(m_sampleRate * aheadMs / 1000);
        }
        Decoding& decoding = *m_decoding;
        if (!decoding.frameWaiting) {
            m_ended = !decoding.decoder.Receive(decoding.frame.get());
            decoding.frameWaiting = !m_ended;
        }
        if (!m_decodedStart && !m_ended && !AlignConversion(*decoding.frame)) {
            decoding.frameWaiting = false;
            continue;
        }
        // Samples are counted on from the first frame, because timestamps are often rounded to milliseconds.
        const auto start = m_ended ? std::nullopt : StartOf(*decoding.frame);
        const bool hole = !m_decodedStart || (start && *start - (*m_decodedStart + m_decoded.SampleCount()) >
                                                           m_sampleRate * kHoleMs / 1000);
        // A frame after a hole waits until the samples before it have been read.
        if (hole && m_decoded.SampleCount() > 0)
            break;
        if (hole)
            m_decodedStart = start.value_or(0);
        decoding.frameWaiting = false;
        if (!m_ended && start) {
            m_lastConverted = decoding.frame->best_effort_timestamp;
            m_convertedEnd = *m_lastConverted + FrameLength(*decoding.frame, decoding.decoder.Stream()->time_base);
        } else if (!m_ended) {
            m_lastConverted.reset();
        }
        if (const FramePtr converted = m_resampler.Convert(m_ended ? nullptr : decoding.frame.get()))
            m_decoded.Append(converted->data[0], converted->nb_samples);
    }
    return m_decoded.SampleCount() > 0;
}
