#pragma once

#include "clipmodel/PlayContent.h"
#include "clipmodel/TrackData.h"
#include "clipmodel/U7PreviewSetting.h"
#include "foundation/SceneLock.h"
#include "foundation/U7Time.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QDataStream;
class U7Track;
class U7TrackClip;
class U7VideoOutputBase;
struct SceneDocument;
class ClipRecordSource;
struct U7SceneLoadContext;
struct U7SceneSaveContext;

/// One timeline: ordered tracks, their length, a canvas size and a clip selection. The open draft is
/// the root of a tree of containers; the sub-scene of a template clip hangs below the scene that holds
/// the clip. The GUI thread edits and the play thread draws, kept apart by `Mutex()`.
class SceneBaseContainer : public QObject {
    Q_OBJECT

public:
    /// A root scene has no owner clip.
    explicit SceneBaseContainer(U7TrackClip* ownerClip = nullptr);
    ~SceneBaseContainer() override;

    /// The one lock of the whole tree, which is the root's. Held for a whole frame and for a whole
    /// edit; a thread that holds it never waits for the play, sound or export threads (see `scene_waits`). The list of
    /// tracks and each track's list of clips are changed only by the thread that the root lives on, and only under the
    /// lock: that thread's own reads of them take no lock, and so never wait for a frame that is being drawn.
    SceneLock& Mutex() const;

    /// @name The tree
    /// @{
    /// Empty for a root, else the parent's id, "_", the owner's track index, "_" and its clip index.
    /// It follows the owner clip through every edit.
    std::string GetId() const;
    U7TrackClip* GetOwnerClip() const { return m_ownerClip; }
    SceneBaseContainer* GetParentContainer() const { return m_parent; }
    /// Only the link upwards; `AddToScene` lists this container among the parent's children.
    void SetParent(SceneBaseContainer* parent);
    SceneBaseContainer* GetRootContainer();
    bool HasChildContainer() const { return !m_children.empty(); }
    void AddToScene(int trackIndex, int clipIndex);
    /// Keeps the parent link, and returns whether there is one.
    bool RemoveFromScene();
    /// This container or one below it; null when none matches.
    SceneBaseContainer* GetContainer(const std::string& id);
    SceneBaseContainer* GetContainer(const U7TrackClip* clip);
    /// The place of this container on its parent's timeline.
    const U7Time& GetStartTime() const { return m_startTime; }
    void SetStartTime(const U7Time& time) { m_startTime = time; }
    /// A time of this timeline on the timeline of the container that holds the clip.
    U7Time localTimeFromGlobal(const U7TrackClip* clip, const U7Time& time);
    /// @}

    /// @name Tracks and clips
    /// The count of tracks, a track, the clips, `HoldsClip` and `FindClip` wait for a frame that is being drawn only on
    /// a thread that does not edit the tree; the length on none.
    /// @{
    int GetTrackCount() const;
    /// Null outside the range.
    U7Track* GetTrack(int index) const;
    /// The clips of this container's own tracks, in track order and then in time order.
    std::vector<U7TrackClip*> GetClips() const;
    /// Whether one of this container's own tracks holds the clip. The pointer may be stale.
    bool HoldsClip(const U7TrackClip* clip) const;
    /// Among this container's own clips; null when none has the id.
    U7TrackClip* FindClip(const QString& id) const;
    /// The same, sub-scenes included.
    U7TrackClip* FindClipInTree(const QString& id) const;
    /// Recounts the length, which is that of the longest track.
    U7Time CountTimeLength();
    /// Any thread; does not wait for a frame that is being drawn.
    U7Time GetTimeLength() const;
    /// Whether every clip of the tree fits a draft (`U7TrackClip::FitsADraft`): an edit that would leave one that
    /// does not is refused, as the draft could not be read again.
    bool FitsADraft() const;
    /// @}

    /// @name Selection
    /// @{
    /// Makes the clip the only selected one in the whole tree.
    bool SelectTrackClip(U7TrackClip* clip);
    /// Of this container and all below it.
    void ClearSelectClip();
    /// The clip selected last, or null.
    U7TrackClip* GetSelectTrackClip() const;
    virtual std::vector<U7TrackClip*> GetSelectImageClipsOnCurTime() const { return {}; }
    /// @}

    /// @name Playing
    /// Sub-scenes are not walked: a composite clip drives its own.
    /// @{
    /// The clips to draw at that time, bottom first.
    std::vector<U7TrackClip*> GetClipPreview(const U7Time& time) const;
    /// Has those clips, and the neighbours that their transitions need, prepare their pictures.
    void PreviewClip(const U7Time& time);
    /// As PreviewClip, but from the top track down, and stops below the first clip that `hidesBelow` says covers the
    /// whole frame: what it hides is not decoded. Returns the clips to draw, the lowest first.
    std::vector<U7TrackClip*> PreviewVisibleClips(const U7Time& time,
                                                  const std::function<bool(const U7TrackClip&)>& hidesBelow);
    /// The clip that each track played last.
    std::vector<U7TrackClip*> GetPlayClips() const;
    virtual void SetPlayPos(const U7Time& time);
    virtual void Play(std::int64_t ms, PlayContent content);
    /// Plays the pictures at a time from the top track down, and stops below the first clip that `hidesBelow` says
    /// covers the whole frame: what it hides is not decoded. Returns the clips played, the lowest first, as
    /// GetPlayClips would list them; the tracks below keep what they played before.
    std::vector<U7TrackClip*> PlayVisiblePictures(std::int64_t ms,
                                                  const std::function<bool(const U7TrackClip&)>& hidesBelow);
    virtual bool PlayEnd(std::int64_t ms);
    /// @}

    /// @name Canvas and drawing
    /// @{
    const U7PreviewSetting& GetPreviewSettings() const { return m_previewSettings; }
    /// Sets the canvas size and re-places every picture for it. Returns the previous size.
    virtual std::pair<int, int> AdaptToResolution(int width, int height);
    /// Null for a sub-scene, and for a scene that is not bound to a window.
    virtual const U7VideoOutputBase* GetOutput() const { return nullptr; }
    virtual U7VideoOutputBase* GetOutput() { return nullptr; }
    /// @}

    /// @name Stored forms
    /// @{
    /// Appends the document's tracks, except those of which no clip loads. The document is taken by value so that
    /// each clip's record can be freed as soon as its clip is made; a caller done with it moves it in.
    bool LoadScene(SceneDocument document, const QString& token, U7SceneLoadContext& context);
    /// The same for a document whose tracks come without their clip records, which `records` hands over one at a
    /// time while the clips are made; with null, the records are those of the document. When a record cannot be read
    /// the tracks made so far are dropped, the canvas is set back, and the answer is false.
    virtual bool LoadScene(SceneDocument document, ClipRecordSource* records, const QString& token,
                           U7SceneLoadContext& context);
    virtual SceneDocument SaveScene(U7SceneSaveContext& context) const;
    void serialize(QDataStream& stream) const;
    /// Whether the scene was read with clips or tracks of kinds that this build cannot read: they are not shown, but
    /// kept for the next save to write back.
    bool HoldsUnreadRecords() const;
    /// Replaces the tracks. An entry that cannot be read ends the reading and marks the stream corrupt.
    void deserialize(QDataStream& stream);
    /// @}

protected:
    void AddChildContainer(int trackIndex, int clipIndex, SceneBaseContainer* child);
    /// Appends the track and gives it its index.
    U7Track* AppendTrack(std::unique_ptr<U7Track> track);
    void TrackAssignIndex();
    /// Hangs the sub-scene of every composite clip below this container.
    void LinkSubScenes();
    /// Keeps what a track without clips holds that this build could not read, for the next save to write back, before
    /// the track leaves the scene.
    void KeepUnreadRecordsOf(U7Track& track);
    /// Deletes the tracks with their clips, and the selection.
    void Clear();
    /// As `Clear`, but hands the tracks with their clips over instead of deleting them: for a caller that has to
    /// keep them alive for a while, for a thread that may still be using them.
    std::vector<std::unique_ptr<U7Track>> TakeTracks();

    std::vector<std::unique_ptr<U7Track>> m_tracks;
    U7PreviewSetting m_previewSettings;
    std::vector<U7TrackClip*> m_selection;

    /// The scene's lock for a read of the tracks, or none on the thread that edits them.
    std::unique_lock<SceneLock> LockToRead() const;

private:
    mutable SceneLock m_mutex;
    U7TrackClip* const m_ownerClip;
    SceneBaseContainer* m_parent = nullptr;
    std::vector<SceneBaseContainer*> m_children;
    /// The records of the tracks that this build could not read, or that held only clips it could not read, each with
    /// the number of tracks read ahead of it: only carried from load to save, which writes them back in their places.
    std::vector<std::pair<std::size_t, TrackData>> m_unreadTracks;
    /// Track and clip index given when this container was attached; negative before.
    std::pair<int, int> m_attachedAt{-1, -1};
    /// Written under the lock, read without it: whoever asks for a frame reads it, also while a frame is drawn.
    std::atomic<U7Time> m_length;
    U7Time m_startTime;
};
