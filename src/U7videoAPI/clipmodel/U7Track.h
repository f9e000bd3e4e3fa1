#pragma once

#include "clipmodel/PlayContent.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/TrackData.h"
#include "clipmodel/U7Image.h"
#include "foundation/U7Time.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MonitorGeometry;
class U7Material;
class U7TrackClip;
class U7Transition;
struct U7SceneLoadContext;
struct U7SceneSaveContext;

/// One row of the timeline. It owns its clips, which it keeps in time order and free of overlaps, and the
/// transitions between them.
///
/// Owned by its scene container. It has no lock: every call comes under the scene lock.
class U7Track {
public:
    enum class TrackType : std::int32_t {
        Video = 0,
        Audio = 1,
        Text = 2,
        Filter = 3,
        Effect = 4,
        Template = 5,
        None = 7,
    };

    static TrackType toTrackType(ResourceType type);
    static ResourceType toResourceType(TrackType type);

    explicit U7Track(TrackType type);
    explicit U7Track(ResourceType type);
    U7Track(const U7Track&) = delete;
    U7Track& operator=(const U7Track&) = delete;
    ~U7Track();

    TrackType GetType() const { return m_type; }
    /// The place in the scene's track list; -1 until the container numbers it.
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    /// False while the track is locked against editing.
    bool GetEnable() const { return m_enable; }
    void SetEnable(bool on) { m_enable = on; }
    bool GetEnableVideo() const { return m_enableVideo; }
    void SetEnableVideo(bool on) { m_enableVideo = on; }
    bool GetEnableAudio() const { return m_enableAudio; }
    void SetEnableAudio(bool on) { m_enableAudio = on; }

    // Clips.

    int GetClipCount() const { return static_cast<int>(m_clips.size()); }
    /// Null for an index out of range.
    U7TrackClip* GetClipByIndex(int index) const;
    /// -1 when the clip is not on this track.
    int GetClipIndex(const U7TrackClip* clip) const;
    /// A copy of the list, so the track may be edited while it is walked.
    std::vector<U7TrackClip*> GetClips() const;
    /// The clip that covers a time, or null.
    U7TrackClip* GetClip(std::int64_t timeMs) const;
    /// How long `clip` may play at its own speed without reaching the next clip, in milliseconds; none for the last.
    std::optional<std::int64_t> RoomFor(const U7TrackClip* clip) const;
    /// The next clip when it starts exactly where `clip` ends, else null.
    U7TrackClip* FindAdjacentItem(const U7TrackClip* clip) const;
    /// The clip before when it ends exactly where `clip` starts, else null.
    U7TrackClip* FindPreviousAdjacentItem(const U7TrackClip* clip) const;
    /// The index of the first clip that starts after the time; -1 when there is none or the track is locked.
    int HasClipSpace(std::int64_t timeMs) const;
    U7Time GetTrackLength() const;
    bool CanInsertResource(ResourceType type) const;
    bool CanInsertClip(const U7TrackClip* clip) const;
    U7TrackClip* HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output) const;

    // Edits. A refused edit changes nothing, and a refused clip stays with the caller.

    /// A time inside another clip means that clip's end; later clips are pushed back. The clip, or null if refused.
    U7TrackClip* InsertClip(std::unique_ptr<U7TrackClip>&& clip, const U7Time& time);
    /// Lands like InsertClip.
    bool MoveClip(U7TrackClip* clip, const U7Time& time);
    /// Trims to [start, end) as far as the neighbours allow: the left edge with `changeStart`, else the right one.
    bool SetClipDuration(U7TrackClip* clip, U7Time start, U7Time end, bool changeStart, bool notify);
    /// The new clip takes the old one's position, transitions and, if it is long enough, duration; the old one is
    /// deleted. The new clip, or null if refused.
    U7TrackClip* ReplaceClip(U7TrackClip* oldClip, std::unique_ptr<U7TrackClip>&& newClip);
    /// Deletes the clip, and the transitions that it still has.
    bool RemoveClip(U7TrackClip* clip);
    /// The same, but hands the clip over; null when it is not on this track.
    std::unique_ptr<U7TrackClip> TakeClip(U7TrackClip* clip);
    /// Sorts the clips, `first` ahead of one with the same start, and pushes overlapped clips back.
    void Adjust(const U7TrackClip* first = nullptr);

    // Transitions.

    int GetTransitionCount() const { return static_cast<int>(m_transitions.size()); }
    /// Null for an index out of range.
    U7Transition* GetTransitionByIndex(int index) const;
    /// -1 when the transition is not on this track.
    int GetTransitionIndex(const U7Transition* transition) const;
    /// Joins `clip` to the clip that touches its end, on a video track, when neither has a transition there; else
    /// null. It goes to the end of the list unless `listIndex` names a place, as an undo needs.
    U7Transition* AddTransition(const U7Material* material, U7TrackClip* clip, int listIndex = -1);
    /// The same for clips that need not touch, for an undo that brings the clips back together afterwards.
    U7Transition* Link(std::unique_ptr<U7Transition> transition, U7TrackClip* first, U7TrackClip* second,
                       int listIndex);
    /// Unlinks and deletes it; false when it is not on this track.
    bool RemoveTransition(U7Transition* transition);

    // Playing.

    void Play(std::int64_t timeMs, PlayContent content);
    /// Seeks the clip under the time; the others rewind when they are next played.
    void SetPlayPos(const U7Time& time);
    bool PlayEnd(std::int64_t timeMs) const { return timeMs >= GetTrackLength().toNormalTime(); }
    bool PlayEnd(const U7Time& time) const { return PlayEnd(time.toNormalTime()); }
    /// The clip that the last Play or SetPlayPos found, or null.
    U7TrackClip* GetPlayTrackClip() const { return m_playClip; }
    /// The play clip's current frame when it is a video; else empty.
    U7Image GetPlayFrame() const;

    // Scene file.

    TrackData SaveScene(U7SceneSaveContext& context) const;
    /// Fills a new track. `token` is the user's access token, for cloud media; a cloud clip that cannot be looked up
    /// is kept as lost media. Records that give no clip are skipped, with their transitions; those of a kind that this
    /// build cannot make (or of a track of such a kind) are kept as read, with the transitions that name them, and
    /// written back by the next save in their places (see `HoldsUnreadRecords`). Each clip's record is
    /// freed as soon as the clip is made, while it is still in the cache: the next clip is then made in its memory.
    /// False for a record whose times lie beyond what a draft can hold (`FitsADraft`): the track is then unfinished
    /// and must be dropped.
    bool LoadScene(TrackData data, const QString& token, U7SceneLoadContext& context);
    /// The same, with the clip records handed over one at a time by `nextRecord` (null after the last) instead of in
    /// `data.clips`, which is not looked at. Each clip is made before the next record is asked for, which may be read
    /// into the memory of the one before.
    bool LoadScene(const TrackData& data, const std::function<ClipData*()>& nextRecord, const QString& token,
                   U7SceneLoadContext& context);

    /// Whether the track was read from a record of a kind this build does not know, or holds records of clips of such a
    /// kind: what a save must write back although no edit can reach it.
    bool HoldsUnreadRecords() const { return m_unreadType.has_value() || !m_unreadClips.empty(); }
    /// Hands over what a track without clips holds that this build could not read, as a track record of its own: for
    /// a track that is to leave the scene. Nothing when it holds a clip or no such record.
    std::optional<TrackData> TakeUnreadRecords();

private:
    /// An end of a transition that names an unread clip: that clip's place among the unread ones, or the id of a
    /// loaded clip.
    struct UnreadEnd {
        int unread = -1;
        QString clipId;
    };
    struct UnreadTransition {
        TransitionData data;
        UnreadEnd first;
        UnreadEnd second;
    };

    U7Time LandingTime(const U7TrackClip* clip, const U7Time& time) const;
    std::unique_ptr<U7TrackClip> Unlist(int index);
    void RewindIfStale(U7TrackClip* clip);
    U7TrackClip* LoadClip(const ClipData& data, const QString& token, U7SceneLoadContext& context);
    void LoadTransition(const TransitionData& data, const std::vector<U7TrackClip*>& clipsByRecord);
    void KeepUnreadTransition(const TransitionData& data, const std::vector<U7TrackClip*>& clipsByRecord,
                              const std::vector<int>& unreadByRecord);

    TrackType m_type;
    int m_index = -1;
    bool m_enable = true;
    bool m_enableVideo = true;
    bool m_enableAudio = true;
    std::vector<std::unique_ptr<U7TrackClip>> m_clips;
    std::vector<std::unique_ptr<U7Transition>> m_transitions;
    U7TrackClip* m_playClip = nullptr;
    /// Counts seeks; a clip that has not seen the latest one rewinds before it plays.
    std::uint64_t m_seekCount = 0;
    /// Only carried from load to save.
    U7Time m_savedPlayPos;
    /// The stored kind of a track read from a record of a kind this build does not know.
    std::optional<std::int32_t> m_unreadType;
    /// The records of the clips of a kind this build cannot make, in the order read, and the transitions that name
    /// them: only carried from load to save.
    std::vector<ClipData> m_unreadClips;
    std::vector<UnreadTransition> m_unreadTransitions;
};
