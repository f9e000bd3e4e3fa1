#pragma once

#include "media/DecodedFrame.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// Decodes the next frames of a file on a thread of its own, so that a forward play finds them done while the frame
/// before is drawn or encoded. It hands out exactly the results that calling `decode` in turn would give, in the same
/// order. Owned by one decoder and called from one thread at a time; `decode` runs on the thread only between `Start`
/// and the next `Pause`, `Flush` or destruction, and otherwise on the caller's thread inside `Next`.
class AheadDecoder {
public:
    /// One result of `decode`: a frame or none, and whether nothing can follow.
    struct Result {
        DecodedFrame frame;
        bool last = false;
    };
    using Decode = std::function<Result()>;

    /// Enough to bridge a slow frame at double speed; the bytes bound holds large pictures to fewer.
    static constexpr std::size_t kMostFrames = 4;
    static constexpr std::size_t kMostBytes = std::size_t{48} << 20;

    explicit AheadDecoder(Decode decode);
    /// Waits for the frame being decoded, if any, and joins the thread.
    ~AheadDecoder();
    Q_DISABLE_COPY_MOVE(AheadDecoder)

    /// Decodes ahead from where the last result left off; the thread is made on first use.
    void Start();
    /// Holds the thread between two frames and keeps what it decoded, so that the owner may look at the decoder.
    void Pause();
    /// Pauses and drops what was decoded ahead, before the decoder is moved to another place.
    void Flush();
    /// The next result: the oldest one decoded ahead, else one decoded now on the calling thread.
    Result Next();

    bool IsRunning() const;

private:
    bool HasRoom() const;
    bool IsDecodingAhead() const { return m_wanted && !m_ended; }
    void Run(const std::stop_token& stop);

    const Decode m_decode;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Result> m_results;
    std::size_t m_bytes = 0;
    bool m_wanted = false;   ///< Between `Start` and `Pause`.
    bool m_decoding = false; ///< Inside `decode`, on either thread.
    bool m_ended = false;    ///< The last result is queued: nothing more to decode ahead.
    std::jthread m_thread;   ///< Last, so that it is joined before the rest goes.
};
