#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class U7VideoProxyContext;

/// The media of one video clip, shared by the clip and by a frame that decodes from them, so that an edit that
/// deletes the clip or gives it other media meanwhile cannot pull them away from under the decode. Every call goes
/// through the media's own lock: `media->Play(ms)` holds it for that one expression. It is taken after the scene's
/// lock where both are held, and a frame decodes holding it alone.
class SharedVideoMedia {
    struct Held;

public:
    /// Media not yet opened.
    SharedVideoMedia();
    explicit SharedVideoMedia(std::unique_ptr<U7VideoProxyContext> media);
    ~SharedVideoMedia();
    SharedVideoMedia(const SharedVideoMedia&) = default;
    SharedVideoMedia& operator=(const SharedVideoMedia&) = default;
    SharedVideoMedia(SharedVideoMedia&&) noexcept = default;
    SharedVideoMedia& operator=(SharedVideoMedia&&) noexcept = default;

    /// The media under their lock, until the end of the full expression.
    class Locked {
    public:
        explicit Locked(std::shared_ptr<Held> held);
        U7VideoProxyContext* operator->() const;

    private:
        std::shared_ptr<Held> m_held;
        std::unique_lock<std::recursive_mutex> m_lock;
    };
    Locked operator->() const { return Locked(m_held); }

private:
    friend class FrameDecodes;

    std::shared_ptr<Held> m_held;
};

/// The video decodes that one frame of the play thread needs. The frame's clips are gathered under the scene's lock
/// with a collection open on that thread: a video clip then notes the time it wants its media at instead of decoding
/// there and then. The decodes are carried out without the scene's lock, and the clips are gathered again until
/// nothing new is wanted; the frame is composed under the hold that finds so. What is decoded is kept alive until
/// the collection dies, on the play thread, after the frame.
class FrameDecodes {
public:
    /// Opens the collection on this thread for as long as the object lives.
    class Collect {
    public:
        explicit Collect(FrameDecodes& decodes);
        ~Collect();
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

    private:
        FrameDecodes* m_outer;
    };

    FrameDecodes() = default;
    FrameDecodes(const FrameDecodes&) = delete;
    FrameDecodes& operator=(const FrameDecodes&) = delete;

    /// The collection open on this thread, or null: a clip decodes at once.
    static FrameDecodes* Collecting();
    /// The frame wants those media at that media time.
    void Want(const SharedVideoMedia& media, std::int64_t mediaMs);
    /// Whether all that was wanted has been decoded.
    bool Settled() const;
    /// Decodes what is wanted and not yet decoded. Never under the scene's lock.
    void Run();

    /// For tests, which need a frame that takes long: from now on the first `Run` of each frame lasts at least this
    /// much longer, spent before its decodes without the scene's lock. Zero, the default, ends any such wait at once.
    static void SetTestDelay(std::chrono::milliseconds delay);

private:
    struct Decode {
        SharedVideoMedia media;
        std::int64_t mediaMs = 0;
        bool done = false;
    };

    std::vector<Decode> m_decodes;
    bool m_delayServed = false;
};

/// Gathers a frame's clips with `gather` under `sceneLock`, decodes their media without it, and gathers again until a
/// gathering wants nothing more decoded, such as a layer that an opaque picture above turned out not to hide, or until
/// it has been done `kMostGatherings` times. `use` then gets the clips of that last gathering, under its hold.
/// `decodes` keeps what was decoded alive afterwards.
template <typename Lock, typename Gather, typename Use>
auto GatherDecoded(Lock& sceneLock, FrameDecodes& decodes, Gather gather, Use use)
{
    constexpr int kMostGatherings = 4;
    for (int gathering = 1;; ++gathering) {
        {
            const std::scoped_lock lock(sceneLock);
            auto clips = [&] {
                const FrameDecodes::Collect collect(decodes);
                return gather();
            }();
            if (decodes.Settled() || gathering == kMostGatherings)
                return use(clips);
        }
        decodes.Run();
    }
}
