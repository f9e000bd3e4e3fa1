/*
 * Checks the scene behind the timeline: what plays at a given time, how a scene is written and
 * read back, templates and the clips inside them, the selection, and previews and edits that run
 * beside other threads. A test builds a small draft through the fixture, drives the cutter
 * directly or through commands, and then compares layouts, saved documents, prompts or the signals
 * collected since the last look. Tests that need real playback or drawn pictures first call
 * InitializeOutput; without it StartPlay leaves the cutter stopped. Where another thread takes
 * part, the test first waits until that thread has reached the state in question, so that the
 * outcome does not hang on timing.
 */
#include "Editing.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clips/U7TemplateClip.h"
#include "editing/U7MaterialPreview.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "editing/commands/U7TemplateReplaceResourceCommand.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

class Scene : public EditingTest {
protected:
    // Runs the import as a command and takes the last of the cutter's clips as the new one, so it
    // holds only while an import lands behind all the others. The result is null if that clip is
    // not a template.
    U7TemplateClip* Import(const QString& file)
    {
        draft.Run(new U7ImportTemplateCommand(cutter, file));
        return dynamic_cast<U7TemplateClip*>(cutter->GetClips().back());
    }
};

TEST_F(Scene, TheContentDecidesWhichTracksPlay)
{
    U7TrackClip* video = Row({0})[0];
    U7TrackClip* sound = draft.Add(test::MakeSound("tone.wav", 1));
    U7TrackClip* text = draft.AddText("title");
    cutter->Play(100, PlayContent::Audio);
    EXPECT_THAT(cutter->GetPlayClips(), ElementsAre(sound, video));
    // Audio leaves out the text, and All adds it after the clips that sound. The matcher compares
    // the order too. 100 ms is frame 3.
    cutter->Play(100, PlayContent::All);
    EXPECT_THAT(cutter->GetPlayClips(), ElementsAre(sound, video, text));
    EXPECT_EQ(cutter->GetCurTime(), Frame(3));

    // Switching off the picture of the video's track leaves the text alone at frame 3; the sound
    // has nothing to show and is not listed either.
    video->GetTrack()->SetEnableVideo(false);
    EXPECT_THAT(cutter->GetClipPreview(Frame(3)), ElementsAre(text));
    EXPECT_FALSE(cutter->PlayEnd(1999));
    EXPECT_TRUE(cutter->PlayEnd(cutter->GetTimeLength().toNormalTime()));
}

TEST_F(Scene, TheStreamFormReplacesTheTracksOrFails)
{
    Row({0, 90});
    draft.AddText("title", Frame(7));
    QByteArray bytes;
    RecordStream out(&bytes);
    cutter->serialize(out);

    SceneBaseContainer copy;
    // The second pass reads into a container that is already full: a reader that appended would
    // end up with twice the tracks and fail the comparison below.
    for (int pass = 0; pass < 2; ++pass) {
        RecordStream in(bytes);
        copy.deserialize(in);
    }
    // Brings a scene into a form that can be compared. The clip ids are blanked, so the result
    // does not depend on whether a loaded clip keeps its id.
    const auto tracksOf = [](const SceneBaseContainer& scene) {
        U7SceneSaveContext context;
        std::vector<TrackData> tracks = scene.SaveScene(context).tracks;
        for (TrackData& track : tracks) {
            for (ClipData& clip : track.clips)
                clip.id.clear();
        }
        return tracks;
    };
    EXPECT_TRUE(tracksOf(copy) == tracksOf(*cutter));
    EXPECT_THAT(SceneInvariants::Check(copy), IsEmpty());

    // A third of the bytes ends in the middle of the record. Only the stream's status is checked,
    // not what the container holds after the failed read.
    const QByteArray truncated = bytes.left(bytes.size() / 3);
    RecordStream in(truncated);
    copy.deserialize(in);
    EXPECT_NE(in.status(), QDataStream::Ok);
}

TEST_F(Scene, OnlyNewerDraftsKnowTheirOriginalCanvas)
{
    const SceneDocument document{
        .preview_settings = {1080, 1080}, .original_preview_settings = {1280, 720}, .preview_ratio = 6};
    // The same document is loaded under two neighbouring file versions. Under the lower one the
    // stored original canvas is ignored and Original gives the preview's own width, 1080; under
    // the higher one it gives the stored 1280.
    for (const auto& [version, originalWidth] : {std::pair(20250517, 1080), std::pair(20250518, 1280)}) {
        cutter->Reset();
        U7SceneLoadContext context;
        context.fileVersion = version;
        ASSERT_TRUE(cutter->LoadScene(document, {}, context));
        cutter->ChangeResolutionRatio(U7PreviewSetting::RatioType::Original);
        EXPECT_EQ(cutter->GetPreviewSettings().width, originalWidth);
    }
}

TEST_F(Scene, ACommandReachesTheRightTemplateAfterTracksHaveShifted)
{
    const QString file = MakeTemplate();
    U7TemplateClip* first = Import(file);
    cutter->InsertClip(draft.AddText("title"), {}, 0);
    U7TemplateClip* second = Import(file);
    cutter->InsertClip(second, {}, 0);
    // The id of a template's inner scene follows the template's present track and clip index. The
    // text pushed the first template from track 0 to 1, and the second template, put in at 0,
    // pushed it on to 2.
    EXPECT_EQ(second->GetSubSceneContainer()->GetId(), "_0_0");
    EXPECT_EQ(first->GetSubSceneContainer()->GetId(), "_2_0");

    // Both templates come from one file, so their inner clips sit at the same place within them,
    // and an outdated id could lead the command to the wrong one. The layout is read before the
    // edit runs, so it has to stay as it was.
    ExpectStep([&] { draft.Set(first->GetTemplateClip(0, 0), {{"user_label_color", "5"}}); }, draft.Layout());
    EXPECT_EQ(first->GetTemplateClip(0, 0)->GetUserLabelColor(), 5);
    EXPECT_EQ(second->GetTemplateClip(0, 0)->GetUserLabelColor(), 0);
}

TEST_F(Scene, ATemplateIsImportedRefilledAndNeverCut)
{
    const QString file = MakeTemplate();
    ExpectRefused(new U7ImportTemplateCommand(cutter, "missing.tpl"));
    ExpectStep(new U7ImportTemplateCommand(cutter, file), "0-60");
    auto* clip = dynamic_cast<U7TemplateClip*>(cutter->GetClip(0, 0));
    // Makes a fresh command for each attempt, always for the first clip on the first track inside
    // the template.
    const auto replace = [&](const QString& path) {
        return new U7TemplateReplaceResourceCommand(cutter, clip, 0, 0, path);
    };

    // The sound fails for its type, the video because its 10 frames cannot fill the slot, and the
    // cut because templates are not split. The prompts must come in this order, and the missing
    // file above adds none.
    ExpectRefused(replace(test::MakeSound("tone.wav", 3)));
    ExpectRefused(replace(test::MakeVideo("short.mp4", {.frames = 10})));
    ExpectRefused([&] { cutter->CutClip(Frame(30), {clip}, 0); });
    EXPECT_EQ(prompts, QStringList({"替换的媒体类型必须是视频或图片", "替换的媒体长度小于替换剪辑的长度",
                                    "模板片段暂不支持分割"}));

    // A clip inside a template cannot be selected from the preview, and replacing its material
    // must not leave it selected in the inner scene either.
    EXPECT_FALSE(cutter->SelectTrackClipFromPreview(clip->GetTemplateClip(0, 0)));
    ExpectStep(replace(test::MakePicture("still.png")), "0-60");
    EXPECT_EQ(clip->GetSubSceneContainer()->GetSelectTrackClip(), nullptr);
}

TEST_F(Scene, AClipInsideATemplateIsNotSlowedIntoItsNeighbour)
{
    // Two clips, starting at frames 0 and 60. At half speed the first would last 120 frames and
    // run over the second.
    U7TemplateClip* clip = Import(MakeTemplate({0, 60}));
    const auto speed = [&](float value) {
        auto* command = new U7ClipPlaySpeedChangeCommand(cutter, clip->GetTemplateClip(0, 0), 1);
        command->SetPlaySpeed(value);
        return command;
    };
    // A template has no room for a track of its own.
    ExpectRefused(speed(0.5F));
    // At double speed the 60 frames of the first clip shrink to 30, while the template as a whole
    // keeps its 120.
    ExpectStep(speed(2), "0-120");
    EXPECT_EQ(clip->GetTemplateClip(0, 0)->GetEndPos(), Frame(30));
}

TEST_F(Scene, TheSelectionHoldsOnlyWhatIsOnTheTimeline)
{
    const auto clips = JoinedRow();
    U7Transition* kept = clips[0]->GetTransition(false);
    U7Transition* removed = clips[1]->GetTransition(false);
    Listen(&U7Cutter::clipSelected, "clip");
    Listen(&U7Cutter::transitionSelected, "transition");

    // Clearing a selection that is already empty sends no signal.
    cutter->ClearSelection();
    EXPECT_EQ(TakeEvents(), "");
    // Null entries in either list are passed over.
    cutter->SetTimelineSelection({nullptr, clips[0]}, {kept, removed, nullptr}, true);
    EXPECT_EQ(TakeEvents(), "clip transition");
    // Clip 0 is selected already, so choosing it again adds no clip event to those taken below.
    EXPECT_TRUE(cutter->SelectTrackClipFromPreview(clips[0]));
    // Clip 2 is not selected itself, but the transition that joins clip 1 to it goes with it. Only
    // the transition signal is sent, and the focus stays on the transition that is left.
    cutter->RemoveClip({clips[2]}, {});
    EXPECT_EQ(TakeEvents(), "transition");
    EXPECT_THAT(cutter->GetSelectTransitions(), ElementsAre(kept));
    EXPECT_TRUE(cutter->IsSelectionFocusOnTransition());

    cutter->Reset();
    EXPECT_THAT(cutter->GetSelectTransitions(), IsEmpty());
    EXPECT_EQ(cutter->GetSelectTrackClip(), nullptr);
    EXPECT_FALSE(cutter->IsSelectionFocusOnTransition());
}

TEST_F(Scene, SelectionByLabelSkipsLockedTracks)
{
    const auto clips = Row({0, 60});
    U7TrackClip* locked = Row({0})[0];
    clips[1]->SetUserLabelColor(2);
    locked->SetUserLabelColor(2);
    locked->GetTrack()->SetEnable(false);
    cutter->SelectClipsByLabelColor(2, nullptr);
    // Label 0 is what a clip without a label has. Asking for it neither selects such clips nor
    // clears the selection just made.
    cutter->SelectClipsByLabelColor(0, nullptr);
    EXPECT_THAT(cutter->GetSelectTrackClips(), ElementsAre(clips[1]));

    // The selected clip starts at frame 60, so it counts only once the current time has come to
    // it; its first frame is included.
    EXPECT_THAT(cutter->GetSelectImageClipsOnCurTime(), IsEmpty());
    cutter->Preview(Frame(60));
    EXPECT_THAT(cutter->GetSelectImageClipsOnCurTime(), ElementsAre(clips[1]));
}

// The monitor's menu reads the selection on the window's thread while the play thread may hold the scene for a frame
// or the sound: a key pressed during playback must not wait for it.
TEST_F(Scene, TheSelectionIsReadOnTheWindowsThreadWhileAnotherThreadHoldsTheScene)
{
    const auto clips = Row({0});
    cutter->SelectTrackClip({clips[0]});
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    // Takes the scene's lock first and only then reports it as held. The wait ends after 3 s even
    // if nobody sets done, so a reader that did block would come through late and fail the 1 s
    // bound instead of hanging the test.
    std::thread holder([&] {
        const std::scoped_lock scene(cutter->Mutex());
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait_for(lock, 3s, [&] { return done; });
    });
    {
        // Without this wait the reads could run before the other thread has the lock and would
        // prove nothing.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(cutter->GetSelectTrackClip(), clips[0]);
    EXPECT_THAT(cutter->GetSelectImageClipsOnCurTime(), ElementsAre(clips[0]));
    const auto took = std::chrono::steady_clock::now() - began;
    {
        const std::scoped_lock lock(mutex);
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_LT(took, 1s) << "the selection waited for the scene's lock";
}

TEST_F(Scene, OnlyAFrameBegunAfterTheArmingCountsAsPresented)
{
    Listen(&U7Cutter::previewFramePresented, "presented");
    // Read before the arming, so it stands for a frame begun too early. Of the two notices that
    // follow, only the one with the epoch read after the arming may be signalled.
    const int stale = cutter->PreviewPresentEpoch();
    cutter->ArmPreviewPresentedNotify();
    cutter->NotifyPreviewFramePresented(stale);
    cutter->NotifyPreviewFramePresented(cutter->PreviewPresentEpoch());
    QCoreApplication::processEvents();
    EXPECT_EQ(TakeEvents(), "presented");

    cutter->NotifyPreviewFramePresented(cutter->PreviewPresentEpoch());
    // Disarmed before the event loop runs, so not even a signal still waiting in the queue may
    // arrive.
    cutter->DisarmPreviewPresentedNotify();
    QCoreApplication::processEvents();
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(Scene, NothingWaitsForAPlayThreadThatIsNotThere)
{
    // No output has been initialized here, so StartPlay starts nothing, and each request for a
    // picture, colour or hit has to come back with an empty answer.
    U7TrackClip* clip = Row({0})[0];
    cutter->StartPlay(PlayContent::All);
    EXPECT_FALSE(cutter->IsPlaying());
    EXPECT_TRUE(cutter->GetThumbnail({}).isNull());
    EXPECT_FALSE(cutter->PickColor(clip, 1, 1).isValid());
    EXPECT_EQ(cutter->HitTest(1, 1).clip, nullptr);
}

TEST_F(Scene, AThumbnailShowsTheDraftAlsoWhileAMaterialIsPreviewed)
{
    Row({0});
    ASSERT_TRUE(cutter->InitializeOutput(nullptr));
    const U7MaterialPreview::Owner owner = U7MaterialPreview::Make(cutter);
    U7MaterialPreview& preview = *owner;
    // The picture carries the number 99 and the draft's frame 17 the number 17, so the number read
    // from the thumbnail tells which of the two was drawn.
    const U7Material picture(ResourceType::Decal, test::MakePicture("still.png", {160, 90}, 99), "still");
    preview.SwitchPlayTo();
    ASSERT_TRUE(preview.PreviewMaterial(&picture, cutter->GetPreviewSettings()));
    EXPECT_GT(preview.GetTimeLength(), U7Time());
    EXPECT_EQ(test::NumberOf(cutter->GetThumbnail(Frame(17))), 17);
}

TEST_F(Scene, ACloudMaterialPreviewedBeforeItsFileCameIsShownOnceItHasCome)
{
    const struct {
        ResourceType type;
        QString file;
        U7Time length;
    } cases[] = {
        {ResourceType::Template, MakeTemplate({0}), Frame(60)},
        {ResourceType::Decal, test::MakePicture("still.png", {160, 90}, 99), Frame(150)},
    };
    ASSERT_TRUE(cutter->InitializeOutput(nullptr));
    for (const auto& row : cases) {
        const QString path = "/files/" + QFileInfo(row.file).fileName();
        SCOPED_TRACE(path.toStdString());
        const test::CloudService service;
        const U7Material material(row.type, service.ServeFile(path, row.file), "cloud", ResourceSubType::Network);
        // Holds back the answer, so the preview has to begin without the file. This must be set
        // before PreviewMaterial sends the request.
        service.Script(path, {.hold = true});
        const U7MaterialPreview::Owner owner = U7MaterialPreview::Make(cutter);
        U7MaterialPreview& preview = *owner;
        preview.SwitchPlayTo();
        ASSERT_TRUE(preview.PreviewMaterial(&material, cutter->GetPreviewSettings()));
        // Once the request has arrived and the preview has stopped, the length is still zero,
        // because there is no file to measure yet.
        ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty() && !preview.IsPlaying(); }));
        EXPECT_EQ(preview.GetTimeLength(), U7Time());

        // The spies and the arming come before the release, so that no signal sent on the file's
        // arrival is missed, and after the first attempt, so that only the arrival is counted. The
        // length must be announced exactly once.
        const QSignalSpy lengths(&preview, &U7PreviewScene::mediaLengthChanged);
        const QSignalSpy presented(&preview, &U7PreviewScene::previewFramePresented);
        preview.ArmPreviewPresentedNotify();
        service.Release(path);
        ASSERT_TRUE(test::WaitUntil([&] { return !presented.isEmpty(); })) << "the monitor was not drawn again";
        preview.DisarmPreviewPresentedNotify();
        EXPECT_EQ(preview.GetTimeLength(), row.length);
        ASSERT_EQ(lengths.size(), 1);
        EXPECT_EQ(lengths[0][0].value<U7Time>(), row.length);
    }
}

TEST_F(Scene, EditsDuringPlaybackNeverMeetAFrameHalfDrawn)
{
    JoinedRow();
    ASSERT_TRUE(cutter->InitializeOutput(nullptr));
    const std::string before = draft.Saved();
    for (int round = 0; round < 10; ++round) {
        cutter->Preview(Frame(50 + round));
        cutter->StartPlay(PlayContent::Video);
        // The edits have to meet a running play thread, so the round goes on only when playback
        // has really begun.
        ASSERT_TRUE(test::WaitUntil([&] { return cutter->IsPlaying(); }));
        // Looked up anew in each round, since the round before removed the clip and brought it
        // back by undo.
        U7TrackClip* clip = cutter->GetClip(0, 1);
        cutter->RotateTrackClip(clip, clip->GetImageParam(cutter->GetCurTime()), 30, true);
        // Emptying the timeline also ends the playback. The rotation and the removal are two
        // steps, hence two undos.
        cutter->RemoveClip(cutter->GetClips(), {});
        EXPECT_FALSE(cutter->IsPlaying());
        draft.Undo();
        draft.Undo();
    }
    EXPECT_TRUE(SameDocument(draft.Saved(), before));
    // Frame 90 lies 30 frames into the second clip, which starts at 60, so its picture must carry
    // the number 30 after all the rounds.
    EXPECT_EQ(test::NumberOf(cutter->GetThumbnail(Frame(90))), 30);
}

} // namespace
