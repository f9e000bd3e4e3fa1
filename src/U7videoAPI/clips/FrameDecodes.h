#pragma once

#include "foundation/SceneLock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include <QString>

#include <atomic>

class U7VideoProxyContext;
struct VideoParam;

/// The media of one video clip, shared by the clip and by a frame that decodes from them, so that an edit that
/// deletes the clip or gives it other media meanwhile cannot pull them away from under the decode. Every call goes
/// through the media's own lock: `media->Play(ms)` holds it for that one expression. It is taken after the scene's
/// lock where both are held, and a frame decodes holding it alone, for as long as the decode takes. What does not
/// change once the media are open, and whether they are, is published beside them and read without that lock, so that
/// the window's thread never waits for a decode to learn the shape of a clip's file.
class SharedVideoMedia {
    struct Held;

public:
    /// Media not yet opened.
    SharedVideoMedia();
    /// Media as they are after their `Initialize`, which is where what is published is taken from.
    explicit SharedVideoMedia(std::unique_ptr<U7VideoProxyContext> media);
    ~SharedVideoMedia();
    SharedVideoMedia(const SharedVideoMedia&) = default;
    SharedVideoMedia& operator=(const SharedVideoMedia&) = default;
    SharedVideoMedia(SharedVideoMedia&&) noexcept = default;
    SharedVideoMedia& operator=(SharedVideoMedia&&) noexcept = default;

    /// The media under their lock, until the end of the full expression, which then publishes whether they are open
    /// and their sound.
    class Locked {
    public:
        explicit Locked(std::shared_ptr<Held> held);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        U7VideoProxyContext* operator->() const;

    private:
        std::shared_ptr<Held> m_held;
        std::unique_lock<std::recursive_mutex> m_lock;
    };
    Locked operator->() const { return Locked(m_held); }
    /// Whose end these media share, for telling them from other media.
    std::shared_ptr<const void> Identity() const { return m_held; }

    /// @name Published: any thread, waiting for no decode
    /// @{
    /// Whether the media are open (`Initialized`).
    bool Open() const;
    /// Of the source, as the media's own calls give them; these stay after the media are closed.
    const QString& FilePath() const;
    const VideoParam& Video() const;
    std::int64_t Duration() const;
    /// Whether the sound is open (`AudioInitialized`), and its file.
    bool SoundOpen() const;
    QString SoundPath() const;
    /// @}

    /// Whether the open media could not be read as far as they were asked for (`ReadFailed`). A look at a file
    /// replaced meanwhile, which describes it afresh, is made between two short holds of the media's lock: whoever
    /// needs the media meanwhile, such as an edit under the scene's lock, waits for no such description.
    bool ReadFailed() const;

    /// For tests, which need a decode that takes long: from now on each decode of a frame's collection waits this much
    /// longer holding the media's lock. Zero, the default, ends any such wait at once.
    static void SetTestDecodeDelay(std::chrono::milliseconds delay);

private:
    friend class FrameDecodes;

    std::shared_ptr<Held> m_held;
};

/// The video decodes that one frame of the play thread needs. The frame's clips are gathered under the scene's lock
/// with a collection open on that thread: a video clip then notes the time it wants its media at instead of decoding
/// there and then, and asks nothing of media that would decode until they stand at that time. The decodes are carried
/// out without the scene's lock, and the clips are gathered again until every clip gathered finds its media standing
/// where it wants them, whatever else moved them meanwhile; the frame is composed under the hold that finds so. What
/// is decoded is kept alive until the collection dies, on the play thread, after the frame.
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
    /// The frame wants those media at that media time. Returns whether they stand there already, so that asking for
    /// their picture decodes nothing.
    bool Want(const SharedVideoMedia& media, std::int64_t mediaMs);
    /// The frame needs work that reads no scene, such as a picture read from its file or effects run on a decoded
    /// picture: `Run` carries it out without the scene's lock, and the clip that asked finds its result when it is
    /// gathered again. `work` holds nothing of the clip but what it shares with it (a shared slot for the result,
    /// copies of its settings), as the clip may be edited or deleted while it runs.
    void WantWork(std::function<void()> work);
    /// Tells this frame from every other of the process, whatever their addresses.
    std::uint64_t Serial() const { return m_serial; }
    /// Whether the media of the latest gathering all stand where it wanted them, and it wanted no work.
    bool Settled() const;
    /// Decodes what the latest gathering wanted and did not find, then does the work it wanted. Never under the
    /// scene's lock.
    void Run();

    /// For tests, which need a frame that takes long: from now on the first `Run` of each frame lasts at least this
    /// much longer, spent before its decodes without the scene's lock. Zero, the default, ends any such wait at once.
    static void SetTestDelay(std::chrono::milliseconds delay);
    /// Whether a frame is spending that delay now.
    static bool InTestDelay();

private:
    struct Decode {
        SharedVideoMedia media;
        std::int64_t mediaMs = 0;
        /// The gathering that last wanted it.
        int gathering = 0;
        bool standing = false;
    };

    std::vector<Decode> m_decodes;
    /// Wanted by the latest gathering, and not yet done.
    std::vector<std::function<void()>> m_work;
    int m_gathering = 0;
    bool m_delayServed = false;
    const std::uint64_t m_serial = NextSerial();

    static std::uint64_t NextSerial();
};

namespace frame_decodes {

/// What `use` returns, with nothing standing for nothing.
template <typename Use>
auto Result(Use use)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Use>>) {
        use();
        return std::monostate();
    } else {
        return use();
    }
}

} // namespace frame_decodes

/// Gathers a frame's clips with `gather` under `sceneLock`, decodes their media without it, and gathers again until a
/// gathering wants nothing more decoded, such as a layer that an opaque picture above turned out not to hide, or an
/// edit or a seek made meanwhile. `use` then gets the clips of that last gathering, under its hold. The last of
/// `kMostGatherings` is not collected: its clips decode there and then, under its hold, so that even a frame that
/// edits keep unsettled shows the clips as they are. `decodes` keeps what was decoded alive afterwards.
/// Where `use` composes the frame under a scene's lock and gives way to a thread waiting for it (`FrameGivesWay`), the
/// lock is let go of, and the frame gathered and used again from the start once that thread had its turn; after
/// `FrameGivesWay::kMostTimes` it pauses in `use` instead.
template <typename Lock, typename Gather, typename Use>
auto GatherDecoded(Lock& sceneLock, FrameDecodes& decodes, Gather gather, Use use)
{
    constexpr int kMostGatherings = 4;
    for (int gaveWay = 0;; ++gaveWay) {
        for (int gathering = 1;; ++gathering) {
            {
                const std::scoped_lock lock(sceneLock);
                const bool last = gathering == kMostGatherings;
                std::optional<scene_waits::SlowWorkAllowed> lastGathering;
                if (last)
                    lastGathering.emplace();
                auto clips = last ? gather() : [&] {
                    const FrameDecodes::Collect collect(decodes);
                    return gather();
                }();
                if (last || decodes.Settled()) {
                    const FrameGivesWay givesWay(GivingWayLock(sceneLock), gaveWay);
                    auto used = frame_decodes::Result([&] { return use(clips); });
                    if (!givesWay.Stopped())
                        return used;
                    break;
                }
            }
            decodes.Run();
        }
        if (SceneLock* scene = GivingWayLock(sceneLock))
            scene->LetWaitersIn();
    }
}
