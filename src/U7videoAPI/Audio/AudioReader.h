#pragma once

#include "Audio/AudioResampler.h"
#include "Audio/U7Audio.h"
#include "foundation/FileStamp.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <limits>
#include <list>
#include <memory>
#include <optional>

/// Reads the sound of a file in the engine's format from any sample on. Sample 0 is heard with the file's first
/// picture, or is its first sample when it has no pictures.
///
/// Decoding a file takes far more memory than the place reached in it, and a draft may sound thousands of files at
/// once. So the readers that hold decoding state are bounded in number: past `kMostDecoding`, one lets it go (one that
/// has sound decoded ahead to go on with, or else the one read longest ago) and keeps only where it is and what it
/// decoded ahead, and takes up when that is read exactly where it left off, sample for sample
/// (for a sound coded with random noise in it, the noise itself may differ). One thread at a time, though a reader
/// may let go of its state on another thread while it is not being read.
class AudioReader {
public:
    /// How many readers hold decoding state at once, beyond those being read at this moment.
    static constexpr std::size_t kMostDecoding = 128;

    /// `sampleRate` is the rate at which samples are delivered and counted.
    explicit AudioReader(const QString& path, int sampleRate = U7Audio::kSampleRate);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    /// Whether the file opened with sound to decode.
    explicit operator bool() const { return m_opened; }

    void Seek(std::int64_t sample);
    /// The next `count` samples; fewer only at the end of the sound.
    U7Audio Read(int count);
    /// The sample that the next `Read` starts with.
    std::int64_t Position() const { return m_position; }
    /// Whether the sound ended before the end of the file: one cut short or damaged, not one that is merely short; or
    /// whether a file that is there no longer opens, as one cut short before its index does, or is another file now.
    bool BrokeOff() const;

    /// Gives up the decoding state now; the next read takes up where this one is.
    void LetGo();
    bool HoldsDecoding() const;
    /// How many readers of the process hold decoding state.
    static std::size_t HoldingCount();
    /// How many times readers of the process have taken up decoding again after they let go of it.
    static std::int64_t TakenUpCount();

private:
    struct Decoding {
        u7video::av::StreamDecoder decoder;
        u7video::av::FramePtr frame = u7video::av::MakeFrame();
        /// A frame taken up on, waiting in `frame` to be converted.
        bool frameWaiting = false;
    };
    class Use;

    bool Reopen();
    /// Opens the file again and decodes up to the frame after the last one converted, which waits in `frame`.
    bool TakeUp();
    /// Opens the file again, if it is still the one first opened.
    bool ReopenAsItWas();
    void Rewind();
    bool DecodeFrame();
    /// Where a seek lands in the middle of a frame, as in a program stream, the first frames may bear the time of
    /// others, up to the first that the container gives its own: this counts samples from the first frame whose time
    /// the next one follows on from, and leaves that next one waiting. False when none is left to count from.
    bool SettleLanding();
    std::optional<std::int64_t> StartOf(const AVFrame& frame) const;
    /// Where a conversion to another rate begins, drops the first samples of `frame` up to one that falls on a sample
    /// of the rate delivered. False when none of it does.
    bool AlignConversion(AVFrame& frame) const;
    /// Under the lock of the readers.
    bool MayLetGo() const;
    void LetGoLocked(std::vector<std::unique_ptr<Decoding>>& freed);

    QString m_path;
    int m_sampleRate;
    FileStamp m_stamp;
    bool m_opened = false;
    std::unique_ptr<Decoding> m_decoding;
    AudioResampler m_resampler;
    /// The stream's timestamp of sample 0.
    std::int64_t m_origin = 0;
    /// How far before the sample wanted decoding starts, for this file's coding.
    int m_prerollMs = 0;
    std::int64_t m_position = 0;

    /// Samples decoded ahead, and where the first of them lies; nowhere just after a seek.
    U7Audio m_decoded;
    std::optional<std::int64_t> m_decodedStart;
    /// The timestamp of the last frame converted: where decoding takes up after its state was let go of. None when
    /// nothing was converted since the file opened or was sought.
    std::optional<std::int64_t> m_lastConverted;
    /// Where that frame ended.
    std::int64_t m_convertedEnd = 0;
    /// Whether decoding must take up after `m_lastConverted` rather than go on.
    bool m_takeUp = false;
    /// The thread's time that the cheapest take-up took.
    std::int64_t m_takeUpNs = std::numeric_limits<std::int64_t>::max();
    /// The count of take-ups of the process at this reader's last.
    std::int64_t m_takeUps = 0;
    bool m_untouched = true;
    bool m_ended = false;
    /// Whether the decoder had broken off when its state was let go of.
    bool m_brokeOffBefore = false;
    /// Whether the file did not open again as it was, to take up after its state was let go of.
    bool m_lostFile = false;
    /// The last open failed on a file that is there; one that is gone is not read at all, and fails nothing.
    bool m_unopenedFile = false;

    /// Guarded by the lock of the readers.
    bool m_busy = false;
    bool m_listed = false;
    std::list<AudioReader*>::iterator m_place;
};
