#pragma once

#include "PlatformWindow.h"
#include "clipmodel/ImageParam.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "editing/BatchMoveInfo.h"
#include "playback/U7PreviewScene.h"
#include "project/U7ExportSetting.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CanvasTransformer;
class ImageRingBuffer;
class TimelineEditor;
class U7Image;
class U7MarkableClip;
class U7Material;
class U7Transition;
struct Subtitle;

/// The open draft and the one door for editing it. Every edit that the user can take back is run as a
/// command by `U7CommandManager` and reported through the signals. Lives on the GUI thread for the
/// whole process, and works with or without an output and a play thread.
class U7Cutter final : public U7PreviewScene {
    Q_OBJECT

public:
    struct HitTestResult {
        U7TrackClip* clip = nullptr;
    };
    /// A column lines up the horizontal centres, a row the vertical ones.
    enum class ClipAlignType { Left, Right, Top, Bottom, Column, Row };
    /// What `CutClip` does at the cut.
    enum CutMode { kCutSplit, kCutRemoveBefore, kCutRemoveAfter };

    static U7Cutter& Instance();
    /// What the user is told of an edit that is refused because the draft would run past what a draft can hold.
    static QString PastTheLongestDraft();

    /// @name Output and previews
    /// @{
    /// Makes the video output, binds it to the window (null: off screen) and starts the play thread.
    bool InitializeOutput(const platform::WindowHandle& window);
    /// Binds the output to the window on a thread of its own, which starts the graphics driver while the caller goes
    /// on; `OutputReady` waits for it and starts the play thread. Until then there is no output and no play thread, and
    /// every request but a preview, which waits, finds none. Called on the GUI thread, as OutputReady is then.
    void StartInitializingOutput(const platform::WindowHandle& window);
    /// Has InitializeOutput(window) run when a frame is first asked for (an export, a thumbnail, a picked colour, a
    /// preview) instead of now: starting the graphics driver is most of a script's start, and a script that only
    /// edits drafts never draws. Until then there is no output, as after a failed InitializeOutput.
    void InitializeOutputOnFirstDraw(const platform::WindowHandle& window);
    /// True when the output is bound, binding it first where InitializeOutputOnFirstDraw put that off, or waiting for
    /// the binding that StartInitializingOutput began.
    bool OutputReady() override;
    /// Ends the play thread and the output. Needs the application object, so engine teardown calls it.
    void UninitializeOutput();
    /// What the last binding of the output that was waited for failed at.
    enum class OutputFailure {
        None,
        /// No output started on the window: the graphics driver is missing or too old.
        Output,
        /// An output started, but the play thread that draws into it did not.
        PlayThread,
    };
    OutputFailure LastOutputFailure() const { return m_outputFailure; }
    const U7VideoOutputBase* GetOutput() const override { return m_output.get(); }
    U7VideoOutputBase* GetOutput() override { return m_output.get(); }

    /// Moves the play head there and shows that frame, stopping playback if need be. At or past the film's end
    /// the last frame shows.
    void Preview(const U7Time& time);
    /// Shows the current frame anew, unless playback is showing frames anyway.
    void Repreview(U7TrackClip* clip = nullptr);
    /// One frame on, no further than the film's end, or one frame back.
    void FrameChanged(bool forward);
    void EnablePreview(bool enable);
    bool IsUserMediaBusy() const;
    /// Queues that many frames, evenly spaced over the timeline.
    void RenderImages(int count, std::shared_ptr<ImageRingBuffer> ring);
    /// Invalid without a play thread.
    QColor PickColor(U7TrackClip* clip, int x, int y);
    /// The frame at that time at canvas size. Null without a play thread, or when that does not get to it.
    QImage GetThumbnail(const U7Time& time);
    /// The frames that the tracks played last, topmost first.
    std::vector<U7Image> GetPlayFrame() const;
    /// @}

    /// @name The draft
    /// @{
    using SceneBaseContainer::LoadScene;
    /// Also takes the canvas and export settings, and tells the views; a failed load tells nothing.
    bool LoadScene(SceneDocument document, ClipRecordSource* records, const QString& token,
                   U7SceneLoadContext& context) override;
    SceneDocument SaveScene(U7SceneSaveContext& context) const override;
    /// Back to a fresh, empty draft. Leaves the undo history alone.
    void Reset();
    /// Deletes the tracks and forgets the project path. Waits at most `longest` for playback to leave the draft: tracks
    /// that a frame still draws then are taken out of the draft at once and deleted once the play thread has left it.
    void ClearScene(std::chrono::milliseconds longest = std::chrono::seconds(30));
    void SetProjectPath(const QString& path);
    QString GetProjectPath() const { return m_projectPath; }
    U7ExportSetting GetExportSetting() const { return m_exportSetting; }
    void SetExportSetting(const U7ExportSetting& setting) { m_exportSetting = setting; }
    U7PreviewSetting::RatioType GetRatio() const { return m_canvas.ratio; }
    /// Not undoable by itself; see `U7ChangeSceneRatioCommand`.
    void ChangeResolutionRatio(U7PreviewSetting::RatioType ratio);
    /// Keeps the first video of a fresh draft from turning the canvas.
    void DisableChangeResolutionInFirstVideo() { m_canvas.changeResolutionInFirstVideo = false; }
    /// @}

    /// @name Notices
    /// @{
    /// See `U7PropertyBatchUpdateScope`.
    void BeginPropertyBatchUpdate() { ++m_propertyBatchDepth; }
    void EndPropertyBatchUpdate();
    bool IsPropertyBatchUpdating() const { return m_propertyBatchDepth > 0; }
    /// Emits `clipPropertyChanged` when the clip is selected; in a batch, at the end of it.
    void onClipPropertyChanged(U7TrackClip* clip);
    void onTransitonPropertyChanged(U7Transition* transition);
    /// Emits `updateScene`; during an edit or a batch, once at the end of it.
    void RefreshScene();
    /// Recounts the length and emits `mediaLengthChanged`.
    void RefreshLength();
    /// @}

    /// @name Selection
    /// @{
    bool SelectTrackClip(std::vector<U7TrackClip*> clips);
    /// Also selects inside a template. True when the clip lies on the draft's own tracks.
    bool SelectTrackClipFromPreview(U7TrackClip* clip);
    bool SelectTransition(U7Transition* transition);
    /// What is no longer on the draft's own tracks is left out.
    bool SetTimelineSelection(const std::vector<U7TrackClip*>& clips, const std::vector<U7Transition*>& transitions,
                              bool focusOnTransition);
    void ClearSelection();
    /// The clips of that label colour on the unlocked tracks of the scene that holds `clip`.
    void SelectClipsByLabelColor(int color, U7TrackClip* clip);
    std::vector<U7TrackClip*> GetSelectTrackClips() const { return m_selection; }
    std::vector<U7Transition*> GetSelectTransitions() const { return m_selectedTransitions; }
    std::vector<U7TrackClip*> GetSelectedClips(ResourceType type) const;
    bool IsSelectionFocusOnTransition() const { return m_selectionFocusOnTransition; }
    /// The selected pictures that show at the play head.
    std::vector<U7TrackClip*> GetSelectImageClipsOnCurTime() const override;
    /// The topmost picture under a point of the window.
    HitTestResult HitTest(int x, int y);
    /// The corners, clockwise from the top left, and then the rotate handle, in window pixels.
    void GetClipRectPoints(const U7TrackClip* clip, QPoint points[5]) const;
    /// The same for the whole selection; with none, the points are left as they are.
    void GetMergedSelectClipRectPoints(QPoint points[5]) const;
    /// @}

    /// @name Timeline queries
    /// @{
    /// The clip of every track at that time.
    std::vector<U7TrackClip*> GetClip(const U7Time& time) const;
    U7TrackClip* GetClip(int trackIndex, int clipIndex) const;
    U7TrackClip* GetClip(int trackIndex, const U7Time& time) const;
    std::vector<U7TrackClip*> GetAllTrackFirstClips() const;
    /// The index of the track's first clip after the play head; -1 when none, or when it is locked.
    int HasClipSpace(int trackIndex) const;
    /// @}

    /// @name Timeline edits
    /// Each is one undo step. A refused edit changes nothing; `timelinePrompt` may say why.
    /// @{
    /// At the play head: a video onto the first video track, a transition onto the cut that the play head
    /// stands on or else after the clip there, and anything else onto a new track. False when nothing was added.
    /// Cloud media are fetched first, which the call waits for without running events: the GUI thread takes
    /// FetchAndAddClip.
    bool AddClip(const U7Material* material);
    /// Onto the track of that index, or onto a new one inserted there (-1 appends). Cloud media as above.
    void AddClip(const U7Material* material, int trackIndex, bool newTrack, std::int64_t timeMs);
    /// The same edits without the wait, for the GUI thread: a cloud material whose file is still to come is added
    /// once it has come (as its address after the download's failure or limit), and the user's input waits meanwhile
    /// (`UserInputHold`), so that no other edit starts before this one. `ended` hears whether a clip was added, at once
    /// when nothing was to come.
    void FetchAndAddClip(const U7Material& material, std::function<void(bool added)> ended = {});
    /// As FetchAndAddClip at the play head, where it stands at `at`: one who asked for a file that comes later has it
    /// where the play head stood when asking.
    void FetchAndAddClipAt(const U7Material& material, const U7Time& at, std::function<void(bool added)> ended = {});
    void FetchAndAddClip(const U7Material& material, int trackIndex, bool newTrack, std::int64_t timeMs,
                         std::function<void(bool added)> ended = {});
    /// Moves the clip onto a new track inserted at that index.
    void InsertClip(U7TrackClip* clip, const U7Time& time, int trackIndex);
    /// Track -1 appends a new track.
    void MoveClip(U7TrackClip* clip, const U7Time& time, int trackIndex);
    void BatchMoveClip(const std::vector<BatchMoveInfo>& moves, float dx, float dy);
    /// `mode` is a `CutMode`.
    void CutClip(const U7Time& time, const std::vector<U7TrackClip*>& clips, int mode);
    /// Splits at detected shot changes; both lists are in milliseconds of the material.
    void CutClipAtTimes(U7TrackClip* clip, const std::vector<std::int64_t>& sourceTimes,
                        const std::vector<std::int64_t>& boundaries);
    /// Joins the open composite, if there is one.
    void RemoveClip(const std::vector<U7TrackClip*>& clips, std::vector<U7Transition*> transitions);
    /// After the clip. One that is there already is replaced, and its length kept.
    bool AddTransition(const U7Material* material, U7TrackClip* clip);
    /// Separates the sound of the selected videos, or gives it back.
    void SplitAudioFromVideo();
    void MarkClip(const U7Time& time, const std::vector<U7MarkableClip*>& clips);
    /// @}

    /// @name Edits outside the history
    /// @{
    /// A live step of a trim; `U7AdjustClipPosCommand` records the whole drag.
    bool SetClipDuration(U7TrackClip* clip, const U7Time& start, const U7Time& end, bool moveStart, bool notify);
    /// Deletes the track and its clips without any signal.
    bool RemoveTrack(int index);
    bool RemoveClipsWithTrack(int index);
    /// Puts another file into a video or picture clip, or another text into a text clip (which is
    /// undoable). The new media plays at its own length; `options` changes nothing.
    bool ReplaceClip(int trackIndex, int clipIndex, const QString& media, const QString& options);
    /// One text clip per entry on a new track, timed from the clip's start. Its index, or -1.
    int AddSubtitleForClip(int trackIndex, int clipIndex, const std::vector<Subtitle>& subtitles,
                           const QString& fontName);
    /// Points a clip whose media was lost at another file.
    bool RelinkClipFile(U7TrackClip* clip, const U7Material& material);
    /// @}

    /// @name Materials
    /// One per path, owned by the draft until it is closed.
    /// @{
    U7Material* ImportMaterial(ResourceType type, const QString& path, const QString& label, ResourceSubType subType,
                               int resourceId);
    bool RemoveMaterial(ResourceType type, const QString& path);
    /// @}

    /// @name Dragging pictures on the canvas
    /// `start` is the placement when the drag began. A step (`commit` false) only shows; the release
    /// records the whole drag as one undo step. False when a clip lies inside a template.
    /// @{
    /// `dx` and `dy` are the pointer's travel in window pixels, `dy` upwards.
    bool MoveTrackClipPos(U7TrackClip* clip, const ImageParam& start, int dx, int dy, bool commit);
    bool MoveSelectedTrackClipsPos(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts,
                                   int dx, int dy, bool commit);
    bool RotateTrackClip(U7TrackClip* clip, const ImageParam& start, float angle, bool commit);
    bool RotateSelectedTrackClips(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts,
                                  float delta, bool commit);
    bool ScaleTrackClipSize(U7TrackClip* clip, const ImageParam& start, float factorX, float factorY, bool commit);
    bool ScaleSelectedTrackClipsSize(const std::vector<U7TrackClip*>& clips, const std::vector<ImageParam>& starts,
                                     float factorX, float factorY, bool commit);
    /// @}
    /// False with fewer than two selected pictures at the play head.
    bool AlignSelectedTrackClips(ClipAlignType type);

    /// The primitive edits that commands are made of.
    TimelineEditor& Editor() { return *m_editor; }

Q_SIGNALS:
    void trackClipRemoved();
    /// Null when no clip is selected.
    void clipSelected(U7TrackClip* clip);
    void transitionSelected(U7Transition* transition);
    void clipPropertyChanged(U7TrackClip* clip);
    void transitionPropertyChanged(U7Transition* transition, bool updatePropertyUI);
    void trackAdded(U7Track* track);
    /// Just before the track is deleted.
    void trackRemoved(U7Track* track);
    void clipAdded(U7Track* track, U7TrackClip* clip);
    void transitionAdded(U7Transition* transation);
    /// Just before the transition is deleted.
    void transitionRemoved(U7Transition* transition);
    /// After the clip was deleted, with the place it had.
    void clipRemoved(int trackIndex, int clipIndex);
    void clipMoved(int orgTrackIndex, int orgClipIndex, U7TrackClip* clip, bool notSameTrack);
    /// After a batch move and after its undo.
    void undoBatchMove();
    void sceneLoaded();
    /// Once after every edit: lay the timeline out anew.
    void updateScene();
    void resolutionChanged();
    void ratioSetted(U7PreviewSetting::RatioType ratio);
    /// A short message for the user.
    void timelinePrompt(const QString& prompt);
    void debugOutput();

private:
    /// The frame that the monitor shows for a play head there.
    U7Time ShownAt(const U7Time& time) const;
    /// Deletes tracks taken out of the draft once the play thread has served what it was doing, on this thread.
    void DeleteOncePlaybackLeft(std::vector<std::unique_ptr<U7Track>> tracks);
    using LeftTracks = std::vector<std::unique_ptr<U7Track>>;
    void DeleteLeftTracks(const std::shared_ptr<LeftTracks>& tracks);
    friend class SceneEditScope;
    friend class TimelineEditor;

    /// What decides the canvas size, besides that size itself.
    struct CanvasRule {
        /// The draft's own size, to which the ratio "original" returns.
        U7PreviewSetting original;
        U7PreviewSetting::RatioType ratio{};
        bool changeResolutionInFirstVideo = true;
    };

    U7Cutter();
    ~U7Cutter() override;

    /// The output bound to the window, falling back from Direct3D 11 to OpenGL; null when neither starts. Needs only
    /// the scene's canvas size, so it may run on any thread while the GUI thread leaves the canvas alone.
    std::unique_ptr<U7VideoOutputBase> BindOutput(std::unique_ptr<U7VideoOutputBase> output,
                                                  const platform::WindowHandle& window);
    /// Takes the bound output over and starts the play thread on it.
    bool StartPlayThread(std::unique_ptr<U7VideoOutputBase> output);

    void BeginEdit();
    void EndEdit();
    /// False also while this thread holds the scene's lock (during an edit, say), when the play thread cannot have it.
    bool CanWaitForFrame() const { return _playThread && !SceneLock::AnyHeldByThisThread(); }
    /// Tells everyone of a new canvas size or ratio.
    void AnnounceCanvas();
    /// A material as the draft uses it, and what was asked ahead for the cloud media that its clips name by id.
    struct Placed {
        const U7Material& inDraft;
        const std::optional<U7NetWorkResourceUtil::LookupAnswers>& cloudMedia;
    };
    /// Runs `place` with the material as the draft uses it (cloud media copied into it): after waiting for them, or
    /// without the wait once they have come (see FetchAndAddClip). `ended` hears what it answered. The answer is that
    /// of `place`, or true while it is still to run.
    /// A template's clips may name cloud media by id, which the edit may not wait for: without the wait they are asked
    /// for first, on a worker, and `place` gets the answers.
    bool AddWhenFetched(const U7Material& material, bool wait, std::function<bool(const Placed& placed)> place,
                        std::function<void(bool added)> ended = {});
    /// `place` for AddClip(material), with the play head at `at`, and for AddClip at a target; null for a transition.
    std::function<bool(const Placed& placed)> PlaceAtPlayHead(const U7Material& material, const U7Time& at);
    std::function<bool(const Placed& placed)> PlaceAt(int trackIndex, bool newTrack, std::int64_t timeMs);
    bool AddClipAt(const Placed& placed, int trackIndex, bool newTrack, const U7Time& time);
    /// The index of the first video track; -1 when there is none.
    int FirstVideoTrack() const;

    bool IsSelected(const U7TrackClip* clip) const;
    bool IsLiveClip(const U7TrackClip* clip) const { return HoldsClip(clip); }
    bool IsLiveTransition(const U7Transition* transition) const;
    U7Transition* FocusTransition() const;
    /// Sends no signal. True when any was selected.
    bool ForgetSelectedTransitions();
    /// Forgets what is about to be deleted.
    void DropFromSelection(const std::vector<U7TrackClip*>& clips, const std::vector<U7Transition*>& transitions);

    std::unique_ptr<TimelineEditor> m_editor;
    std::unique_ptr<CanvasTransformer> m_transformer;
    std::unique_ptr<U7VideoOutputBase> m_output;
    std::map<QString, std::unique_ptr<U7Material>> m_materials;
    CanvasRule m_canvas;
    QString m_projectPath;
    U7ExportSetting m_exportSetting;

    /// The last one has the focus.
    std::vector<U7Transition*> m_selectedTransitions;
    bool m_selectionFocusOnTransition = false;

    /// The window of an output that is bound on the first frame asked for.
    std::optional<platform::WindowHandle> m_outputOnFirstDraw;
    /// The output being bound by StartInitializingOutput's thread: null when that failed.
    std::future<std::unique_ptr<U7VideoOutputBase>> m_outputStarting;
    OutputFailure m_outputFailure = OutputFailure::None;
    bool m_previewEnabled = true;
    int m_editDepth = 0;
    int m_propertyBatchDepth = 0;
    U7TrackClip* m_pendingPropertyClip = nullptr;
    std::optional<U7Time> m_pendingPreview;
    /// Tracks of a closed draft that wait for the play thread to leave them; the output's end deletes those still here.
    std::vector<std::shared_ptr<LeftTracks>> m_leftForPlayback;
    bool m_refreshPending = false;
};
