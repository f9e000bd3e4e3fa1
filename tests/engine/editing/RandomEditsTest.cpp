// Every kind of edit in a seeded random order, refused ones included. VELDRA_EDIT_SEED adds to the seeds;
// VELDRA_EDIT_SEEDS=N runs seeds 1 to N instead of the usual few, for a long run such as a nightly one:
// `VELDRA_EDIT_SEEDS=2500 ./dev test -L editing -R Seeds/RandomEdits`, which makes the edits of each seed once more
// while the draft plays, and holds none of them for long.

#include "Editing.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/FrameComposer.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7CompositeCommand.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropChangeKeyTimeCommand.h"
#include "editing/commands/U7AnimPropKeyCommand.h"
#include "editing/commands/U7AnimPropResetCommand.h"
#include "editing/commands/U7AnimPropSnapshotCommand.h"
#include "editing/commands/U7AutoBeatMarkCommand.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editing/commands/U7ClipCustomAttrCommand.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7CropClipCommand.h"
#include "editing/commands/U7ImageClipApplyAdjustParamCommand.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "editing/commands/U7ManualMarkCommand.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "editing/commands/U7PasteClipCommand.h"
#include "editing/commands/U7RemoveClipSpaceCommand.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "editing/commands/U7SubtitleToTextClipCommand.h"
#include "editing/commands/U7TemplateModifyMatStartPosCommand.h"
#include "editing/commands/U7TemplateReplaceResourceCommand.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "editing/commands/U7VideoFrameFreezeCommand.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"

#include <QCoreApplication>

#include <chrono>
#include <numeric>
#include <random>

namespace {

constexpr int kSteps = 400;
constexpr std::size_t kCrowd = 24;

/// The usual seeds, or as many as VELDRA_EDIT_SEEDS asks for.
std::vector<int> Seeds(std::vector<int> usual)
{
    const int count = qEnvironmentVariableIntValue("VELDRA_EDIT_SEEDS");
    if (count <= 0)
        return usual;
    std::vector<int> seeds(static_cast<std::size_t>(count));
    std::iota(seeds.begin(), seeds.end(), 1);
    return seeds;
}

class RandomEdits : public EditingTest, public testing::WithParamInterface<int> {
protected:
    using Edit = std::pair<const char*, std::function<void()>>;

    int Number(int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); }
    bool Coin() { return Number(0, 1) == 1; }
    template <class T>
    T OneOf(const std::vector<T>& items)
    {
        return items[random() % items.size()];
    }

    U7Time AnyTime() { return Frame(Number(-5, 250)); }
    /// Now and then just outside the clip.
    U7Time TimeInClip() { return clip->GetTrackPos() + Frame(Number(-1, clip->GetDuration().getFrameNo() + 1)); }
    /// Now and then one that does not exist.
    int AnyTrack() { return Number(-1, cutter->GetTrackCount()); }
    int TrackOfClip() const { return clip->GetTrack()->GetIndex(); }
    U7VideoClip* VideoClip() const { return dynamic_cast<U7VideoClip*>(clip); }
    U7MarkableClip* Marks() const { return dynamic_cast<U7MarkableClip*>(clip); }

    std::vector<U7TrackClip*> SomeClips()
    {
        std::vector<U7TrackClip*> clips = cutter->GetClips();
        std::erase_if(clips, [this](const U7TrackClip* each) { return each != clip && Number(0, 5) > 0; });
        return clips;
    }

    U7AnimPropertyInterface* AnyProperty()
    {
        std::vector<U7AnimPropertyInterface*> all;
        clip->ForEachAnimProperty([&](U7AnimPropertyInterface* property) { all.push_back(property); });
        return Coin() ? OneOf(all) : all[Number(0, 3)];
    }

    std::vector<Edit> TimelineEdits()
    {
        return {
            {"add", [this] { draft.Add(OneOf(materials), AnyTime(), AnyTrack()); }},
            {"add at the play head", [this] { cutter->AddClip(&materials[random() % materials.size()]); }},
            {"add a joined clip",
             [this] {
                 if (draft.Add(materials[0], clip->GetEndPos(), TrackOfClip()) && Record())
                     draft.AddFade(clip);
             }},
            {"move", [this] { cutter->MoveClip(clip, AnyTime(), Coin() ? TrackOfClip() : AnyTrack()); }},
            {"insert", [this] { cutter->InsertClip(clip, AnyTime(), AnyTrack()); }},
            {"batch move",
             [this] {
                 const int shift = Number(-60, 60);
                 std::map<int, BatchMoveInfo> groups;
                 for (U7TrackClip* each : SomeClips()) {
                     const int track = each->GetTrack()->GetIndex();
                     const BatchMoveInfo fresh{track, {}, Number(0, 3) > 0, {}, Coin() ? track : AnyTrack()};
                     BatchMoveInfo& group = groups.try_emplace(track, fresh).first->second;
                     group.clipIndices.push_back(each->GetTrack()->GetClipIndex(each));
                     group.targetTimes.push_back(each->GetTrackPos() + Frame(shift + Number(0, 1)));
                 }
                 std::vector<BatchMoveInfo> moves;
                 for (const auto& [track, group] : groups)
                     moves.push_back(group);
                 cutter->BatchMoveClip(moves, static_cast<float>(shift), 0);
             }},
            {"cut", [this] { cutter->CutClip(TimeInClip(), SomeClips(), Number(0, 2)); }},
            {"shot split",
             [this] {
                 cutter->CutClipAtTimes(clip, {Number(0, 2000), Number(0, 2000)}, {});
             }},
            {"remove", [this] { cutter->RemoveClip(SomeClips(), {}); }},
            {"close gaps", [this] { draft.Run(new U7RemoveClipSpaceCommand(cutter, Coin(), AnyTrack())); }},
            {"add transition", [this] { draft.AddFade(clip); }},
            {"remove transition", [this] { cutter->RemoveClip({}, {clip->GetTransition(Coin())}); }},
            {"paste",
             [this] { draft.Run(new U7PasteClipCommand(cutter, Copy(SomeClips()).chopped(Number(0, 4) / 4), 2)); }},
            {"separate sound",
             [this] {
                 cutter->SelectTrackClip(SomeClips());
                 cutter->SplitAudioFromVideo();
             }},
            {"subtitles",
             [this] {
                 const QString srt = "1\n00:00:00,200 --> 00:00:00,900\n一\n\n2\n00:00:00,800 --> 00:00:03,000\ntwo\n";
                 draft.Run(new U7SubtitleToTextClipCommand(cutter, srt, TrackOfClip(), Number(0, 1)));
             }},
            {"import template",
             [this] { draft.Run(new U7ImportTemplateCommand(cutter, Coin() ? templateFile : "missing.tpl")); }},
        };
    }

    std::vector<Edit> TimingEdits()
    {
        return {
            {"trim",
             [this] {
                 const bool startEdge = Coin();
                 auto* command =
                     new U7AdjustClipPosCommand(cutter, clip, clip->GetTrackPos(), clip->GetDuration(), startEdge);
                 const U7Time travel = Frame(Number(-40, 40));
                 const U7Time start = clip->GetTrackPos() + (startEdge ? travel : U7Time());
                 const U7Time end = clip->GetEndPos() + (startEdge ? U7Time() : travel);
                 cutter->SetClipDuration(clip, start, end, startEdge, false);
                 command->SetNewPos(start, end);
                 draft.Run(command);
             }},
            {"speed",
             [this] {
                 auto* step = new U7CompositeCommand;
                 for (U7TrackClip* each : {clip, OneOf(cutter->GetClips())}) {
                     auto* command =
                         new U7ClipPlaySpeedChangeCommand(cutter, each, static_cast<float>(each->TimeScaleFactor()));
                     command->SetPlaySpeed(OneOf<float>({0.5f, 0.7f, 1, 3}));
                     step->AddCommand(command);
                 }
                 draft.Run(step);
             }},
            {"speed from the menu",
             [this] {
                 const auto* video = VideoClip();
                 auto* command = new U7ClipPlaySpeedChangeCommand(
                     cutter, clip, video ? video->GetPlaySpeed() : static_cast<float>(clip->TimeScaleFactor()));
                 command->SetPlaySpeed(OneOf<float>({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 10}));
                 command->SwitchOffCurve();
                 command->refreshScene = true;
                 draft.Run(command);
             }},
            {"speed curve",
             [this] {
                 const auto type = static_cast<SpeedCurveType>(Number(0, 4));
                 const SpeedCurvePoints points = SpeedCurve::DefaultPoints(type);
                 auto* command = new U7VideoSpeedCurveCommand(cutter, VideoClip());
                 command->SetCurveData(type, points, SpeedCurve::Sample(points));
                 draft.Run(command);
             }},
            {"reverse", [this] { draft.Run(new U7ReversePlayCommand(cutter, VideoClip(), Coin(), reversed)); }},
            {"freeze", [this] { draft.Run(new U7VideoFrameFreezeCommand(cutter, VideoClip(), TimeInClip())); }},
            {"material start",
             [this] {
                 draft.Run(new U7TemplateModifyMatStartPosCommand(cutter, ClipOrInnerClip(), Frame(Number(0, 3))));
             }},
        };
    }

    U7TrackClip* ClipOrInnerClip() const
    {
        auto* composite = dynamic_cast<U7TemplateClip*>(clip);
        return composite ? composite->GetTemplateClip(0, 0) : clip;
    }

    std::vector<Edit> PropertyEdits()
    {
        return {
            {"parameters",
             [this] {
                 const std::string value = std::to_string(Number(1, 8));
                 draft.Set(ClipOrInnerClip(),
                           {{OneOf<std::string>({"user_label_color", "volume", "fade_in", "text"}), value}});
             }},
            {"transition length",
             [this] {
                 auto* command = new U7TransitionPropertyChangeCommand(cutter, clip->GetTransition(false));
                 command->SetProperty("timeLen", std::to_string(Number(100, 900)));
                 draft.Run(command);
             }},
            {"custom attribute",
             [this] {
                 using Op = U7ClipCustomAttrCommand::OpType;
                 draft.Run(new U7ClipCustomAttrCommand(cutter, clip, Coin() ? Op::Add : Op::Remove, "note",
                                                       CustomizeAttrManager::AttrType::String, false, "x"));
             }},
            {"apply to all", [this] { draft.Run(new U7ImageClipApplyAdjustParamCommand(cutter, clip)); }},
            {"crop",
             [this] {
                 draft.Run(
                     new U7CropClipCommand(cutter, clip, {Coin(), 320, 180, 0, 0, Number(1, 320), Number(1, 180)}));
             }},
            {"mirror", [this] { draft.Run(new U7MirrorClipCommand(cutter, clip)); }},
            {"ratio",
             [this] {
                 draft.Run(
                     new U7ChangeSceneRatioCommand(cutter, static_cast<U7PreviewSetting::RatioType>(Number(0, 6))));
             }},
            {"value",
             [this] { draft.Run(new U7AnimPropChangeCommand(cutter, clip, AnyProperty(), TimeInClip(), "1|2|3|4")); }},
            {"key",
             [this] {
                 draft.Run(new U7AnimPropKeyCommand(cutter, clip, AnyProperty(), TimeInClip(), Number(0, 3) > 0));
             }},
            {"key time",
             [this] {
                 if (const auto keys = clip->GetKeyTimes(); !keys.empty())
                     draft.Run(new U7AnimPropChangeKeyTimeCommand(cutter, clip, OneOf(keys), clip->GetTrackPos()));
             }},
            {"reset",
             [this] {
                 draft.Run(new U7AnimPropResetCommand(cutter, clip, {0, 1}, {"3|4", "5"}));
             }},
            {"curve editor",
             [this] {
                 const std::vector<int> ids{U7TrackClip::kRotationId, 9999};
                 const auto before = U7AnimPropSnapshotCommand::Capture(clip, ids);
                 clip->GetAnimProperty(ids[0])->AddKey(0, clip->GetMaterialStartPos());
                 draft.Run(new U7AnimPropSnapshotCommand(cutter, clip, ids, before,
                                                         U7AnimPropSnapshotCommand::Capture(clip, ids)));
             }},
            {"drag",
             [this] {
                 const ImageParam start = clip->GetImageParam(cutter->GetCurTime());
                 const int kind = Number(0, 2);
                 for (const bool commit : {false, false, true}) {
                     const int amount = Number(0, 2);
                     if (kind == 0)
                         cutter->MoveTrackClipPos(clip, start, 31 * amount, -7 * amount, commit);
                     else if (kind == 1)
                         cutter->RotateSelectedTrackClips({clip}, {start}, 15.0f * amount, commit);
                     else
                         cutter->ScaleTrackClipSize(clip, start, 1 - 0.25f * amount, 1, commit);
                 }
             }},
            {"mark", [this] { cutter->MarkClip(TimeInClip(), {Marks()}); }},
            {"beats",
             [this] {
                 draft.Run(new U7AutoBeatMarkCommand(cutter, "00000000-0000-0000-0000-000000000000", {Marks()},
                                                     {TimeInClip(), TimeInClip()}, 1));
             }},
            {"clear marks", [this] { draft.Run(new U7ManualMarkCommand(cutter, Marks(), Coin())); }},
            {"replace slot",
             [this] {
                 const QString path = OneOf(materials).GetFilePath();
                 draft.Run(
                     new U7TemplateReplaceResourceCommand(cutter, dynamic_cast<U7TemplateClip*>(clip), 0, 0, path));
             }},
        };
    }

    /// Compares the draft with the recorded one, or records it after a new step. False after a failure.
    bool Record()
    {
        if (std::exchange(stepped, false)) {
            documents.resize(++position);
            documents.push_back(draft.Saved());
            names[position] = current;
        }
        EXPECT_TRUE(SameDocument(draft.Saved(), documents[position]));
        EXPECT_EQ(SceneInvariants::Check(*cutter).join("; ").toStdString(), "") << draft.Layout();
        return !HasFailure();
    }

    bool Travel(int steps)
    {
        for (; steps < 0 && position > 0; ++steps, --position, stepped = false) {
            SCOPED_TRACE("undo of " + names[position]);
            draft.Undo();
            EXPECT_TRUE(SameDocument(draft.Saved(), documents[position - 1]));
            EXPECT_EQ(SceneInvariants::Check(*cutter).join("; ").toStdString(), "");
            if (HasFailure())
                return false;
        }
        for (; steps > 0 && position + 1 < documents.size(); --steps) {
            SCOPED_TRACE("redo of " + names[++position]);
            draft.Redo();
            stepped = false;
            if (!Record())
                return false;
        }
        return true;
    }

    /// Runs `steps` random edits with undo and redo, doing `alongside` between the scrub and the edit of each.
    void EditAtRandom(
        int steps, const std::function<void()>& alongside = [] {})
    {
        templateFile = MakeTemplate();
        reversed = test::MakeVideo("reversed.mp4", {.options = {"-vf", "reverse"}});
        materials = {
            {ResourceType::Video, Video(), "video"},
            {ResourceType::Video, test::MakeVideo("upright.mp4", {.size = {90, 160}, .frames = 37, .rate = "25"}),
             "upright"},
            {ResourceType::Audio, test::MakeSound("tone.wav", 1.7), "tone"},
            {ResourceType::Decal, test::MakePicture("still.png"), "still"},
            {ResourceType::Text, {}, "text"},
            {ResourceType::Decoratedletter, "Gold", "Gold"},
            {ResourceType::TextTemplate, "lower_third", "lower third"},
            {ResourceType::Filter, "黑白", "黑白"},
            {ResourceType::Effect, "effect", "effect", ResourceSubType::LocalPlugin},
            {ResourceType::Cloudfont, "refused", "refused"},
        };
        std::vector<Edit> edits;
        for (const auto& group : {TimelineEdits(), TimingEdits(), PropertyEdits()})
            edits.insert(edits.end(), group.begin(), group.end());
        History().AddChangeCallback([this] { stepped = true; });
        documents = {draft.Saved()};

        for (int step = 0; step < steps; ++step) {
            const std::vector<U7TrackClip*> clips = cutter->GetClips();
            clip = clips.empty() ? nullptr : OneOf(clips);
            Held("a frame asked for", [&] {
                cutter->Preview(clip && Coin() ? clip->GetTrackPos() + Frame(2) : Frame(Number(0, 200)));
                alongside();
            });
            const Edit edit = !clip ? edits.front()
                              : clips.size() > kCrowd
                                  ? Edit{"thin out", [this] { cutter->RemoveClip(SomeClips(), {}); }}
                                  : OneOf(edits);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + edit.first + " on " + draft.Layout());
            current = edit.first;
            Held(edit.first, edit.second);
            ASSERT_TRUE(Record());
            if (Number(0, 7) == 0) {
                bool travelled = false;
                Held(kTravel, [&] { travelled = Travel(-Number(1, 6)) && Travel(Number(1, 8)); });
                ASSERT_TRUE(travelled);
            }
        }
        // Not a run of refusals and undos; a short run keeps fewer of its steps now and then (seeds 537 and 1135 of
        // the run while playing keep 6 and 5 of their 50).
        EXPECT_GT(position, steps < kSteps ? steps / 16u : steps / 8u);
        ASSERT_TRUE(Travel(-2 * steps) && Travel(2 * steps));
    }

    /// Runs something that the user does, and keeps the longest that the editing thread was held by any.
    void Held(const std::string& what, const std::function<void()>& act)
    {
        const auto began = std::chrono::steady_clock::now();
        act();
        const auto held =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        if (held > longestHold) {
            longestHold = held;
            longestHeldBy = what;
        }
        if (what != kTravel && held > longestStep) {
            longestStep = held;
            longestStepBy = what;
        }
    }

    const unsigned seed = static_cast<unsigned>(GetParam() + qEnvironmentVariableIntValue("VELDRA_EDIT_SEED"));
    std::mt19937 random{seed};
    std::vector<U7Material> materials;
    QString reversed;
    QString templateFile;
    /// The clip that the next edit is about.
    U7TrackClip* clip = nullptr;
    /// The document after each step of the history, and the name of that step.
    std::vector<std::string> documents;
    std::map<std::size_t, std::string> names;
    std::string current;
    std::size_t position = 0;
    bool stepped = false;
    std::chrono::milliseconds longestHold{};
    std::string longestHeldBy;
    /// Undos and redos of several steps at once, each of which is an edit of its own.
    static constexpr char kTravel[] = "undo and redo";
    /// The same, of one edit or one frame asked for at a time.
    std::chrono::milliseconds longestStep{};
    std::string longestStepBy;
};

TEST_P(RandomEdits, UndoAndRedoAreExactAndTheTimelineStaysSound)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    EditAtRandom(kSteps);
}

// Beyond the first four, seeds that once found an inexact undo or redo.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, testing::ValuesIn(Seeds({1, 2, 3, 4, 176, 230, 295, 341, 394, 402})));

// The same, with the draft playing all along and a random selection before each edit.
class RandomEditsWhilePlaying : public RandomEdits {
protected:
    /// Plays, edits and keeps the longest hold.
    void EditWhilePlaying(int steps = kSteps / 8)
    {
        ASSERT_TRUE(cutter->InitializeOutput(nullptr));
        EditAtRandom(steps, [this] {
            if (!cutter->IsPlaying())
                cutter->StartPlay(PlayContent::All);
            const std::vector<U7TrackClip*> clips = cutter->GetClips();
            cutter->SelectTrackClip(clips.empty() || Coin() ? std::vector<U7TrackClip*>{} : SomeClips());
            QCoreApplication::processEvents();
        });
        cutter->StopPlay();
        RecordProperty("longest_hold_ms", static_cast<int>(longestHold.count()));
    }
};

TEST_P(RandomEditsWhilePlaying, NeitherPlayingNorSelectingDisturbsEditsOrUndo)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    EditWhilePlaying();
    // An edit never waits for the play thread, so none holds the editing thread for more than a frame or two of its
    // own work. The bound is generous, for a busy machine: a wait for the play thread used to end only after 5 s.
    EXPECT_LT(longestHold, std::chrono::milliseconds(3000)) << longestHeldBy;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditsWhilePlaying, testing::ValuesIn(Seeds({7})));

// The same while each clip of a frame takes 2 s to draw, under the scene's hold: a frame gives way to an edit after
// the clip that it draws, so that no edit waits for more than that one clip, never for a whole frame of several.
class RandomEditsWhileSlowFramesPlay : public RandomEditsWhilePlaying {
protected:
    ~RandomEditsWhileSlowFramesPlay() override { FrameComposer::SetTestDelay({}); }
};

TEST_P(RandomEditsWhileSlowFramesPlay, NoEditWaitsForAWholeFrame)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    FrameComposer::SetTestDelay(std::chrono::seconds(2));
    EditWhilePlaying();
    FrameComposer::SetTestDelay({});
    // One clip's 2 s, the edit's own work and a busy machine's share; a whole frame of seed 19 held 8 s. An undo and
    // redo of several steps is as many edits, each of which may wait for a clip of a frame that no longer begins again.
    EXPECT_LT(longestStep, std::chrono::milliseconds(5000)) << longestStepBy;
    RecordProperty("longest_step_ms", static_cast<int>(longestStep.count()));
}

// Shorter clips and more edits: a frame of many clips meets more edits than it begins again for, and then lets each in
// between two of its clips.
TEST_P(RandomEditsWhileSlowFramesPlay, NoEditWaitsForAWholeFrameThatMeetsManyEdits)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    FrameComposer::SetTestDelay(std::chrono::milliseconds(300));
    EditWhilePlaying(kSteps / 2);
    FrameComposer::SetTestDelay({});
    // One clip's 300 ms, the edit's own work and a busy machine's share; frames that stopped giving way held seed 19's
    // edits for 1.8 s, and a whole frame of a crowd takes 7 s.
    EXPECT_LT(longestStep, std::chrono::milliseconds(1200)) << longestStepBy;
    RecordProperty("longest_step_ms", static_cast<int>(longestStep.count()));
}

// A few seeds only, also in a long run: each frame takes seconds.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditsWhileSlowFramesPlay, testing::Values(12, 19, 23));

} // namespace
