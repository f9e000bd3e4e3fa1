#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class U7Material;
class U7TrackClip;

/// How a clip whose cloud file arrives after it was made puts that file in place. The editing facade, which lives above
/// the clip model, runs the change under the lock of the open scene and then shows it; without a facade the change runs
/// as it is. GUI thread.
struct ArrivedMedia {
    std::function<void(U7TrackClip& clip, const std::function<void()>& change)> apply;
    /// Set where nothing runs the GUI thread's events to bring a file later, as under a script: a clip then waits for
    /// its cloud file where it is made.
    bool waitForFiles = false;

    static ArrivedMedia& Current();
    /// Whether a clip made on this thread waits for its cloud file where it is made: off the GUI thread, whose events
    /// nobody watches, and where `waitForFiles` is set. Elsewhere it asks for the file and goes on.
    static bool WaitsHere();
    /// Runs `change` of `clip` through the current facade.
    static void Apply(U7TrackClip& clip, const std::function<void()>& change);
};

/// A clip's wait for its cloud file, held by the clip as a member: what it was given to do with the file dies with it,
/// and so does an answer still to come. A file that comes later is put in place through `ArrivedMedia::Apply`, once no
/// export or template save reads the draft (`DraftWorkHold`); where the cache's own wait ends before the download does,
/// it asks again, so that a slow file still comes while the clip lives. GUI thread.
class PendingMedia {
public:
    using Arrived = std::function<void(const QString& local)>;
    /// What a file that has come needs before it is put in place, done outside the lock that the facade holds while it
    /// applies the change: such as the addresses of the cloud media that the file names, asked for on a worker. It
    /// calls `ready` once, at once or later in the clip's thread, where `context` (which lives as long as the wait)
    /// keeps an answer from outliving the wait.
    using Prepare = std::function<void(const QString& local, QObject* context, std::function<void()> ready)>;

    explicit PendingMedia(U7TrackClip& clip);
    ~PendingMedia();
    PendingMedia(const PendingMedia&) = delete;
    PendingMedia& operator=(const PendingMedia&) = delete;

    /// Asks for the file of `material`, which lives as long as the clip. The answer is the file when it is at hand (or
    /// nothing to fetch resolves, empty then); otherwise none, and `arrived` gets the file later, or an empty path
    /// after a failure, once `prepare` (where given) has made it ready. A wait begun before is dropped.
    std::optional<QString> Fetch(const U7Material& material, Arrived arrived, Prepare prepare = {});
    /// Drops the wait: its answer does not come.
    void Drop();
    /// Whether a file asked for is still to come.
    bool Waits() const { return m_context != nullptr; }

    /// The length of a clip added while its file is on its way that knows no length of its own: it shows, can be
    /// chosen and saved meanwhile, and takes the file's length when the file comes.
    static constexpr std::int64_t kLengthUntilItComesMs = 5000;

private:
    void Ask();

    U7TrackClip& m_clip;
    const U7Material* m_material = nullptr;
    Arrived m_arrived;
    Prepare m_prepare;
    /// The answer's context while the file is on its way.
    std::unique_ptr<QObject> m_context;
    /// Where the answer goes while the cache answers before Fetch has returned.
    std::optional<QString>* m_atHand = nullptr;
};
