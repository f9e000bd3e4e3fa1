#include "DraftFixture.h"

#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/SceneDocument.h"
#include "clipmodel/StreamIO.h"
#include "clips/U7DecalClip.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7TemplateUtil.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualClip.h"
#include "editing/MaterialRecord.h"
#include "editing/SceneInvariants.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7AdjustClipPosCommand.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editing/commands/U7PasteClipCommand.h"
#include "editing/commands/U7RemoveClipCommand.h"
#include "foundation/DraftWorkHold.h"
#include "playback/U7Muxer.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7Transition.h"
#include "plugins/U7TransitionPluginManager.h"
#include "project/ClipFactory.h"
#include "project/SceneJson.h"
#include "session/AssetLibraryManager.h"
#include "session/U7TemplateScene.h"
#include "support/CloudService.h"
#include "support/DecimalComma.h"
#include "support/EngineLateFiles.h"
#include "support/EngineTemplates.h"
#include "support/StreamServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>

using test::Frame;

namespace {

class SceneFile : public DraftFixture {
protected:
    /// A video at frame 160 and, before it on the same track, `late`'s medium added from the library while its file is
    /// held: the clip that awaits it, cut short at the video after it. Null where either add failed.
    U7TrackClip* AddBeforeAVideoAt160(const test::LateLibraryFile& late)
    {
        U7TrackClip* after = draft.Add(test::MakeVideo("after.mp4"));
        if (!after)
            return nullptr;
        draft->MoveClip(after, Frame(160), 0);
        std::optional<bool> added;
        draft->FetchAndAddClip(late.material, 0, false, 0, [&](bool result) { added = result; });
        if (!test::WaitUntil([&] { return added.has_value(); }) || !*added)
            return nullptr;
        return draft->GetClip(0, 0);
    }

    void AddEveryKind()
    {
        const QString templateFile = MakeTemplate("intro", 45);
        const QString video = test::MakeVideo("片段.mp4", {.sound = "sine=440"});
        U7TrackClip* first = draft.Add(video);
        U7TrackClip* second = draft.Add(video, Frame(60), 0);
        U7TrackClip* picture = draft.Add(test::MakePicture("a.png"), Frame(120), 0);
        draft.Set(picture, {{"enter_anim", "zoom"}, {"1", "0,2,0,0,20,90,unSupportScaleTime"}, {"temperature", "0.3"}});
        picture->GetAnimProperty(U7TrackClip::kRotationId)->ApplySegmentPreset(0, AnimEasePreset::EaseIn);
        draft.AddFade(first);
        const auto plugin = [](ResourceType type, ResourceSubType subType, const auto* registry) {
            const QString name = registry->GetPluginList().first();
            return U7Material(type, name, name, subType);
        };
        using enum ResourceSubType;
        const auto transition = plugin(ResourceType::Transition, LocalPlugin, U7TransitionPluginManager::GetInstance());
        draft->AddTransition(&transition, second);
        draft.Add(plugin(ResourceType::Effect, LocalPlugin, U7EffectLocalPluginManager::GetInstance()));
        draft.Add(plugin(ResourceType::Effect, Local, U7EffectPluginManager::GetInstance()));
        draft.Add(plugin(ResourceType::Filter, LutFilter, U7LutFilterManager::GetInstance()));
        draft.Add(U7Material(ResourceType::Filter, "黑白", "黑白"));
        draft.Add(U7Material(ResourceType::Decoratedletter, "Gold", "Gold"));
        draft.AddText("你好, \"world\"\n", Frame(7));
        draft.Set(draft.Add(video, Frame(11)), {{"play_speed", "1.37"}});
        U7TrackClip* sound = draft.Add(test::MakeSound("a.wav", 2), Frame(1));
        draft.Set(sound, {{"play_speed", "1.5"}});
        draft->CutClip(Frame(19), {sound}, U7Cutter::kCutSplit);
        U7TemplateScene::ImportTemplate(templateFile);
        AssetLibraryManager::GetInstance().AddAsset(AssetType::MEDIA_ASSET, AssetSourceType::LOCAL_MEDIA, video,
                                                    AssetUIPageType::MEDIA_LOCAL);
        draft.Run(new U7ChangeSceneRatioCommand(draft.Cutter(), U7PreviewSetting::RatioType::Ratio1x1));
        ASSERT_EQ(draft->GetClips().size(), 13u);
        ASSERT_EQ(first->GetTrack()->GetTransitionCount(), 2);
    }

    /// One video track of one-second clips; `clips` holds what else their records say.
    static QByteArray TrackOf(const QByteArrayList& clips, const QByteArray& transitions = {})
    {
        QByteArrayList records;
        for (const QByteArray& clip : clips)
            records << R"({"duration":1000,"trackPos":)" + QByteArray::number(records.size() * 1000) + ',' + clip + '}';
        return R"({"doc":{"tracks":[{"type":1,"clips":[)" + records.join(',') + R"(],"transitions":[)" + transitions +
               "]}]}}";
    }

    /// A clip of a cloud template of 30 frames whose copy is gone, asked for its file, which `service` holds at `path`.
    std::unique_ptr<U7TrackClip> HeldTemplate(const test::CloudService& service, const QString& path)
    {
        U7Material material(ResourceType::Template, service.ServeFile(path, MakeTemplate("opening", 30)), "opening",
                            ResourceSubType::Network);
        service.Script(path, {.hold = true});
        material.SetLocalFilePath(test::ScratchPath("gone/opening.tpl"));
        std::unique_ptr<U7TrackClip> made = GenerateTrackClip(&material);
        EXPECT_TRUE(made->Initialize(draft->GetPreviewSettings()));
        return made;
    }

    /// Whether every clip of the draft has its media.
    bool NoClipLost()
    {
        return std::ranges::none_of(draft->GetClips(), [](const U7TrackClip* clip) {
            return dynamic_cast<const VisualClip&>(*clip).IsMaterialLost();
        });
    }

    QJsonArray SavedClips(int track = 0)
    {
        EXPECT_TRUE(manager.SaveProject());
        return QJsonDocument::fromJson(test::ReadFile(sceneFile))["doc"]["tracks"][track]["clips"].toArray();
    }
};

} // namespace

TEST_F(SceneFile, OpenAndSaveChangeNoByte)
{
    const test::DecimalComma locale;
    ASSERT_NO_FATAL_FAILURE(AddEveryKind());
    const std::string layout = draft.Layout();
    ASSERT_TRUE(manager.SaveProject());
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(draft.Layout(), layout);
    ASSERT_TRUE(manager.SaveProject());
    const std::string document = Content();
    const FolderState files = StateOf(folder);

    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_TRUE(manager.SaveProject());
    EXPECT_EQ(Content(), document);
    EXPECT_TRUE(StateOf(folder) == files);
    EXPECT_TRUE(files.at("草稿.json").contains("片段.mp4"));
}

TEST_F(SceneFile, WhatWasEditedIsWhatOpens)
{
    ASSERT_NO_FATAL_FAILURE(AddEveryKind());
    const std::string edited = Content();
    ASSERT_TRUE(manager.SaveProject());
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), edited);
}

TEST_F(SceneFile, ADuplicateOfEveryKindHasTheSameParameters)
{
    ASSERT_NO_FATAL_FAILURE(AddEveryKind());
    for (U7TrackClip* clip : draft->GetClips()) {
        clip->SetUserLabelColor(3);
        const auto copy = DuplicateClip(clip, draft->GetPreviewSettings());
        ASSERT_TRUE(copy);
        ParamMap original, copied;
        clip->GetParameters(original, true);
        copy->GetParameters(copied, true);
        EXPECT_EQ(copied, original) << qPrintable(clip->GetLabel());
        EXPECT_EQ(copy->GetEndPos(), clip->GetEndPos());
        EXPECT_NE(copy->GetIDString(), clip->GetIDString());
    }
}

TEST_F(SceneFile, OneWrittenByHandOpens)
{
    test::WriteFile(folder + "/Medias/a.mp4", test::ReadFile(test::MakeVideo("a.mp4")));
    ASSERT_EQ(Open(R"({
        "unknown": [1, 2], "ui_settings": {"play_window": {"width": 640, "scale": 2}, "timeline_window": null},
        "global_settings": {"version": "20250518", "playerhead_time": "12"},
        "doc": {
            "tracks": [
                {"type": 4, "clips": [{"type": 99, "resource_id": -1}]},
                {"type": 3, "curPos": 33, "enableAudio": false,
                 "clips": [
                    {"type": 1, "resource_id": -1, "media_path": "Medias\\a.mp4 ", "duration": 1000.9},
                    {"type": 1, "resource_id": -1, "media_path": "Medias/a.mp4", "duration": 1000, "trackPos": 1000,
                     "scaledDuration": 500, "materialStartPos": 1000, "id": "second",
                     "properties": {"play_speed": "2", "image_rotation": "90"}},
                    {"type": 1, "resource_id": -1, "media_path": "C:\\Videos\\b.mp4", "duration": 2000, "trackPos": 3000}],
                 "transitions": [{"transitionType": 3, "secClipIndex": 1}]}],
            "preview_settings": {"width": 1080, "height": 1080}, "preview_ratio": 6,
            "export_setting": {"export_format": "MOV"}}
    } and a remark)"),
              LoadError::None);

    EXPECT_EQ(draft.Layout(), "0-30 ~ 30-45 90-150");
    EXPECT_EQ(draft->GetRatio(), U7PreviewSetting::RatioType::Ratio1x1);
    EXPECT_FALSE(draft->GetTrack(0)->GetEnableAudio());
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), folder + "/Medias/a.mp4");
    // The record's own 5000 ms, as far as the shorter clip allows.
    EXPECT_EQ(draft->GetClip(0, 0)->GetTransition(false)->GetTimeLen(), 500);
    EXPECT_EQ(draft->FindClip("second")->GetImageParam(Frame(30)).rotation, 90);

    // The first track, which holds nothing this build can read, is written back ahead of it.
    const QJsonArray clips = SavedClips(1);
    EXPECT_EQ(clips[0]["media_path"], "Medias/a.mp4");
    EXPECT_EQ(clips[2]["media_path"], "C:/Videos/b.mp4");
    const std::string text = test::ReadFile(sceneFile).toStdString();
    EXPECT_THAT(text, testing::StartsWith(R"({"doc":{"export_setting":{"export_bitrate":"Recommend",)"));
    for (const char* kept : {R"("export_format":"mov")", R"("curPos":33,)", R"("playerhead_time":"12")",
                             R"("version":"20260911")", R"("play_window":{"height":0,"scale":2.0,"width":640})"})
        EXPECT_THAT(text, testing::HasSubstr(kept));
}

TEST_F(SceneFile, ADamagedOrNewerOneIsRefusedAndNoFileChanges)
{
    draft.AddText("words");
    manager.SaveProject();
    manager.AutoSave();
    Crash();
    const QByteArray whole = test::ReadFile(sceneFile);
    using enum LoadError;
    const std::pair<QByteArray, LoadError> cases[] = {
        {"", Unreadable},
        {whole.left(whole.size() / 2), Unreadable},
        {whole.chopped(1), Unreadable},
        {QByteArray(200'000, '[') + QByteArray(200'000, ']'), Unreadable},
        {R"({"doc":"text"})", Unreadable},
        {R"({"doc":{"preview_ratio":true}})", Unreadable},
        {R"({"doc":{"preview_settings":{"width":"1920"}}})", Unreadable},
        {R"({"doc":{"preview_settings":{"height":0}}})", Unreadable},
        {R"({"doc":{"original_preview_settings":{"width":-1}},"global_settings":{"version":"20260911"}})", Unreadable},
        {R"({"doc":{"tracks":[{"clips":[{"properties":{"volume":1}}]}]}})", Unreadable},
        {R"({"global_settings":{"version":20260911}})", Unreadable},
        {R"({"global_settings":{"version":"20260912"}})", NewerVersion},
        {R"({"global_settings":{"version":"202609110"}})", NewerVersion},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text.left(100).toStdString());
        test::WriteFile(sceneFile, text);
        const FolderState before = StateOf(folder);
        EXPECT_EQ(Reopen(), error);
        // What the editor goes on to do with a draft that shows no track.
        EXPECT_FALSE(manager.AutoSave());
        EXPECT_FALSE(manager.SaveProject());
        manager.ClearProject();
        manager.CloseProject();
        ASSERT_TRUE(StateOf(folder) == before);
    }
    EXPECT_EQ(Open("{}"), None);
}

TEST_F(SceneFile, TimesBeyondWhatADraftCanHoldMakeItUnreadableAndNoFileChanges)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    const QByteArray hundredHours = QByteArray::number(kLongestDraftMs);
    const QByteArray justBefore = QByteArray::number(kLongestDraftMs - 1000);
    for (const QByteArray& damage : QByteArrayList{
             R"("trackPos":2147483647)", R"("scaledDuration":1.7e308)", R"("duration":1e300,"scaledDuration":0)",
             R"("trackPos":-9223372036854775808)", R"("materialStartPos":)" + hundredHours + '1',
             R"("trackPos":)" + justBefore + R"(,"scaledDuration":2000)"}) {
        SCOPED_TRACE(damage.toStdString());
        test::WriteFile(sceneFile, TrackOf({picture, picture + ',' + damage}));
        const FolderState before = StateOf(folder);
        EXPECT_EQ(Reopen(), LoadError::Unreadable);
        EXPECT_FALSE(manager.SaveProject());
        manager.CloseProject();
        ASSERT_TRUE(StateOf(folder) == before);
    }
    const QByteArray transition = R"({"firstClipIndex":0,"secClipIndex":1,"timeLength":1e19})";
    test::WriteFile(sceneFile, TrackOf({picture, picture}, transition));
    EXPECT_EQ(Reopen(), LoadError::Unreadable);
    test::WriteFile(sceneFile, TrackOf({picture}).replace(R"("type":1,)", R"("type":1,"curPos":1e17,)"));
    EXPECT_EQ(Reopen(), LoadError::Unreadable);
    manager.CloseProject();

    // As long as a draft can be, and no longer.
    ASSERT_EQ(Open(TrackOf({picture + R"(,"trackPos":)" + justBefore})), LoadError::None);
    EXPECT_EQ(draft->GetTimeLength(), U7Time(kLongestDraftMs, true));
}

TEST_F(SceneFile, ADraftAsLongAsADraftCanBeSavesAndReopensAndALongerOneIsNotWritten)
{
    constexpr std::int64_t kHour = std::int64_t{60} * 60 * 1000;
    const QString video =
        test::MakeVideo("10h.mp4", {.frames = 2, .rate = "1/18000", .options = {"-video_track_timescale", "1"}});
    U7TrackClip* clip = draft.Add(video);
    ASSERT_TRUE(clip);
    draft.Set(clip, {{"play_speed", "0.1"}});
    ASSERT_EQ(clip->GetEndPos(), U7Time(kLongestDraftMs));
    ASSERT_TRUE(manager.SaveProject());
    const std::string saved = draft.Saved();
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(draft.Saved(), saved);

    // An edit that went round the checks leaves the draft on disk as it was.
    const FolderState before = StateOf(folder);
    {
        const std::lock_guard lock(draft->Mutex());
        draft->GetClip(0, 0)->SetTrackPos(U7Time(kHour));
    }
    EXPECT_FALSE(manager.SaveProject());
    EXPECT_TRUE(StateOf(folder) == before);
}

TEST_F(SceneFile, ASkippedClipTakesOnlyItsOwnTransitionsAlong)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    QByteArrayList transitions;
    for (const auto& [first, second] : {std::pair(0, 1), {1, 2}, {0, 2}, {2, 3}, {2, 3}, {4, 5}, {-1, 0}})
        transitions << QString(R"({"firstClipIndex":%1,"secClipIndex":%2})").arg(first).arg(second).toUtf8();
    ASSERT_EQ(
        Open(TrackOf({picture, R"("type":99,"resource_id":-1)", picture, picture, picture}, transitions.join(','))),
        LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 60-90 ~ 90-120 120-150");
    EXPECT_EQ(draft->GetTrack(0)->GetTransitionCount(), 1);
}

// A draft of a newer build may hold clips and tracks of kinds that this one cannot make. They are left out of the
// timeline, but a save writes them back where they were, with the transitions that name them.
TEST_F(SceneFile, RecordsOfKindsThisBuildCannotReadOutliveAnOpenAndSave)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    const QByteArray unknownClip = R"("type":99,"subType":4,"resource_id":-1,"media_path":"later.bin",)"
                                   R"("id":"later","properties":{"shine":"0.7"})";
    QByteArrayList transitions;
    for (const auto& [first, second] : {std::pair(0, 1), {1, 2}, {2, 3}})
        transitions
            << QString(R"({"firstClipIndex":%1,"secClipIndex":%2,"timeLength":400})").arg(first).arg(second).toUtf8();
    QByteArray json = TrackOf({picture, unknownClip, picture, picture}, transitions.join(','));
    const QByteArray unknownTrack =
        R"({"type":99,"index":0,"curPos":500,"enable":false,"clips":[{"duration":2000,"trackPos":0,)" + picture + "}]}";
    const QByteArray trackOfUnknownClips =
        R"({"type":1,"index":2,"clips":[{"duration":1000,"trackPos":3000,)" + unknownClip + "}]}";
    json.replace(R"("tracks":[)", R"("tracks":[)" + unknownTrack + ',');
    json.replace("]}]}}", "]}," + trackOfUnknownClips + "]}}");
    const std::optional<SceneData> written = SceneJson::SceneFromText(json.toStdString());
    ASSERT_TRUE(written);
    const std::vector<TrackData>& tracks = written->doc.tracks;
    ASSERT_EQ(tracks.size(), 3u);

    const QSignalSpy prompts(draft.Cutter(), &U7Cutter::timelinePrompt);
    ASSERT_EQ(Open(json), LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 60-90 ~ 90-120");
    EXPECT_EQ(draft->GetTrackCount(), 1);
    ASSERT_EQ(prompts.count(), 1);
    EXPECT_EQ(prompts[0][0].toString(), "草稿中有此版本无法读取的片段或轨道，未显示，保存时原样保留");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.SaveProject());
        const std::optional<SceneData> saved = SceneJson::SceneFromText(test::ReadFile(sceneFile).toStdString());
        ASSERT_TRUE(saved);
        const std::vector<TrackData>& savedTracks = saved->doc.tracks;
        ASSERT_EQ(savedTracks.size(), 3u);
        EXPECT_EQ(savedTracks[0], tracks[0]);
        EXPECT_EQ(savedTracks[2], tracks[2]);
        ASSERT_EQ(savedTracks[1].clips.size(), 4u);
        EXPECT_EQ(savedTracks[1].clips[1], tracks[1].clips[1]);
        std::vector<std::pair<int, int>> linked;
        for (const TransitionData& transition : savedTracks[1].transitions)
            linked.emplace_back(transition.firstClipIndex, transition.secClipIndex);
        std::ranges::sort(linked);
        EXPECT_EQ(linked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));

        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(draft.Layout(), "0-30 60-90 ~ 90-120");
        EXPECT_EQ(prompts.count(), round + 2);
    }
}

// The user cannot see such a record, so removing every clip beside it removes the track but keeps the record.
TEST_F(SceneFile, AnUnreadClipOutlivesTheRemovalOfTheClipsBesideIt)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    const QByteArray json = TrackOf({picture, R"("type":99,"id":"later","resource_id":-1)"});
    const std::optional<SceneData> written = SceneJson::SceneFromText(json.toStdString());
    ASSERT_TRUE(written);
    const ClipData unread = written->doc.tracks[0].clips[1];
    const auto savedUnread = [&] {
        EXPECT_TRUE(manager.SaveProject());
        const std::optional<SceneData> saved = SceneJson::SceneFromText(test::ReadFile(sceneFile).toStdString());
        int count = 0;
        for (const TrackData& track : saved ? saved->doc.tracks : std::vector<TrackData>{})
            count += static_cast<int>(std::ranges::count(track.clips, unread));
        return count;
    };

    ASSERT_EQ(Open(json), LoadError::None);
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {draft->GetClip(0, 0)}, {})));
    ASSERT_EQ(draft->GetTrackCount(), 0);
    EXPECT_EQ(savedUnread(), 1);
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-30");
    EXPECT_EQ(savedUnread(), 1);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30");
    EXPECT_EQ(savedUnread(), 1);
}

// The user may put a clip over a record that is not shown. Written back in time order, that record must not come
// between two clips that share a transition, or the transition would be gone at the next open.
TEST_F(SceneFile, AnUnreadClipUnderAShownOneKeepsTheTransitionBesideIt)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    const QByteArray unknownClip = R"("type":99,"id":"later","resource_id":-1,"trackPos":500)";
    const QByteArray json =
        TrackOf({picture, picture, unknownClip}, R"({"firstClipIndex":0,"secClipIndex":1,"timeLength":400})");
    const std::optional<SceneData> written = SceneJson::SceneFromText(json.toStdString());
    ASSERT_TRUE(written);
    const ClipData unread = written->doc.tracks[0].clips[2];

    ASSERT_EQ(Open(json), LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 ~ 30-60");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.SaveProject());
        const std::optional<SceneData> saved = SceneJson::SceneFromText(test::ReadFile(sceneFile).toStdString());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->doc.tracks.size(), 1u);
        EXPECT_EQ(std::ranges::count(saved->doc.tracks[0].clips, unread), 1);
        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(draft.Layout(), "0-30 ~ 30-60");
        ASSERT_EQ(draft->GetTrackCount(), 1);
        EXPECT_EQ(draft->GetTrack(0)->GetTransitionCount(), 1);
    }
}

// Along a chain of transitions, a record under a middle clip or at the very start goes after the whole chain.
TEST_F(SceneFile, AnUnreadClipUnderAChainOfTransitionsKeepsEveryTransition)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    const QByteArray chain = R"({"firstClipIndex":0,"secClipIndex":1,"timeLength":400},)"
                             R"({"firstClipIndex":1,"secClipIndex":2,"timeLength":400})";
    for (const char* position : {"1500", "0"}) {
        SCOPED_TRACE(position);
        const QByteArray unknownClip = R"("type":99,"id":"later","resource_id":-1,"trackPos":)" + QByteArray(position);
        ASSERT_EQ(Open(TrackOf({picture, picture, picture, unknownClip}, chain)), LoadError::None);
        ASSERT_EQ(draft.Layout(), "0-30 ~ 30-60 ~ 60-90");
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(manager.SaveProject());
            ASSERT_EQ(Reopen(), LoadError::None);
            EXPECT_EQ(draft.Layout(), "0-30 ~ 30-60 ~ 60-90");
            EXPECT_TRUE(draft->GetTrack(0)->HoldsUnreadRecords());
        }
    }
}

TEST_F(SceneFile, ADamagedTrackOpensWithoutOverlapsOrClipsOfNoLength)
{
    const QByteArray picture =
        R"("type":3,"resource_id":-1,"media_path":")" + test::MakePicture("a.png").toUtf8() + '"';
    ASSERT_EQ(Open(TrackOf({picture + R"(,"trackPos":-500)", picture + R"(,"duration":0)",
                            picture + R"(,"trackPos":1500)", picture + R"(,"trackPos":0)"})),
              LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 30-60 60-90");
    EXPECT_EQ(SceneInvariants::Check(*draft.Cutter()).join("; ").toStdString(), "");

    // Listed out of order but apart: every clip keeps its place.
    ASSERT_EQ(Open(TrackOf({picture + R"(,"trackPos":1500)", picture + R"(,"trackPos":0)"})), LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 45-75");
    EXPECT_EQ(SceneInvariants::Check(*draft.Cutter()).join("; ").toStdString(), "");

    ASSERT_EQ(Open(TrackOf({picture, picture + R"(,"trackPos":1500)"}, R"({"firstClipIndex":0,"secClipIndex":1})")),
              LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30 45-75");

    const QByteArray soundTrack = R"({"type":2,"clips":[{"duration":1000,)" + picture + "}]}";
    ASSERT_EQ(Open(TrackOf({picture}).replace(R"("tracks":[)", R"("tracks":[)" + soundTrack + ',')), LoadError::None);
    EXPECT_EQ(draft.Layout(), "0-30");
    EXPECT_EQ(SceneInvariants::Check(*draft.Cutter()).join("; ").toStdString(), "");
}

TEST_F(SceneFile, CloudClipsOutliveAnOpenAndSaveWithoutTheService)
{
    const test::CloudService service;
    const QString lookUp = "/material/getMaterialInfo";
    const auto cloud = [](int id) {
        return R"("type":1,"subType":2,"properties":{"volume":"0.5"},"resource_id":)" + QByteArray::number(id);
    };
    service.Script(lookUp, {.status = 502});
    ASSERT_EQ(Open(TrackOf({cloud(11), cloud(12), cloud(11)}, R"({"secClipIndex":1})")), LoadError::None);
    EXPECT_EQ(service.Requests(lookUp).size(), 1);
    EXPECT_EQ(draft.Layout(), "0-30 ~ 30-60 60-90");
    const QJsonArray clips = SavedClips();
    EXPECT_EQ(clips[1]["resource_id"], 12);
    EXPECT_EQ(clips[1]["media_path"], "");
    EXPECT_EQ(clips[1]["properties"]["volume"], "0.500000");

    const QString address = service.SampleUrl("video.mp4");
    service.Answer(
        lookUp,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    service.Script(lookUp, {.code = 404});
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(service.Requests(lookUp).size(), 3);
    EXPECT_EQ(draft.Layout(), "0-30 ~ 30-60 60-90");
    EXPECT_EQ(draft->GetClip(0, 2)->GetMaterial().GetOriginalFilePath(), address);
}

// What the draft names by id is asked for before the draft is built, as the records come: the media list's first, then
// the clips track by track, each resource once.
TEST_F(SceneFile, CloudMediaAreAskedForInTheOrderOfTheirRecordsEachOnce)
{
    const test::CloudService service;
    const QString voices = "/aiVoice/getVoiceGenerateInfo";
    const QString materials = "/material/getMaterialInfo";
    const QString address = service.SampleUrl("video.mp4");
    const auto cloud = [](int id) { return R"("type":1,"subType":2,"resource_id":)" + QByteArray::number(id); };
    const QByteArray assets =
        R"({"medias":[{"id":"5","filepath":"","type":"MUSIC_ASSET","subtype":"AIGENERATE_VOICE_FROM_TEXT"}],)";
    service.Answer(voices, {{"data", QJsonObject{{"voiceGenerateList", QJsonArray{}}}}});
    for (int i = 0; i < 2; ++i) {
        service.Answer(materials,
                       {{"data", QJsonObject{{"materialInfo",
                                              QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    }
    ASSERT_EQ(Open(TrackOf({cloud(11), cloud(12), cloud(11)}).replace(0, 1, assets)), LoadError::None);
    QStringList asked;
    for (const test::LoggedRequest& request : service.Requests()) {
        if (request.path == voices || request.path == materials)
            asked << request.path + ' ' + request.Json()["materialId"].toVariant().toString();
    }
    EXPECT_EQ(asked, QStringList({voices + ' ', materials + " 11", materials + " 12"}));
    for (const U7TrackClip* clip : draft->GetClips())
        EXPECT_EQ(clip->GetMaterial().GetOriginalFilePath(), address);
}

TEST_F(SceneFile, ACloudVideoOutOfReachStoresNoStandInSizeAndOpensInItsOwnShapeOnceServed)
{
    const test::CloudService service;
    const QString path = "/files/wide.mp4";
    const QByteArray address = service.ServeFile(path, test::MakeVideo("wide.mp4", {.size = {640, 360}})).toUtf8();
    const QByteArray cloud = R"("type":1,"subType":2,"resource_id":-1,"media_path":")" + address + '"';
    // Placed by nothing; saved at the lost-media stand-in's size; measured only; placed.
    const QByteArrayList records = {
        cloud,
        cloud + R"(,"properties":{"image_width":"1080","image_height":"1080"})",
        cloud + R"(,"properties":{"media_width":"640","media_height":"360"})",
        cloud + R"(,"properties":{"image_width":"1920","image_height":"1080"})",
    };
    service.Script(path, {.status = 500, .times = test::Fault::kAlways});
    ASSERT_EQ(Open(TrackOf(records)), LoadError::None);
    const QJsonArray clips = SavedClips();
    ASSERT_EQ(clips.size(), 4);
    EXPECT_FALSE(clips[0]["properties"].toObject().contains("image_width"));
    EXPECT_EQ(clips[2]["properties"]["image_width"].toString(), "1920");
    EXPECT_EQ(clips[2]["properties"]["image_height"].toString(), "1080");

    // The download that the first open began ends refused before the file is served: one still on its way when the
    // draft reopens is the one that the reopened clips wait for, and they would stay lost with its failure.
    ASSERT_TRUE(test::WaitUntil([&] { return !CloudMediaManager::GetInstance().FailureOf(address).isEmpty(); }));
    service.Release(path);
    ASSERT_EQ(Reopen(), LoadError::None);
    // The clips take up their file once its copy has come.
    ASSERT_TRUE(test::WaitUntil([&] { return NoClipLost(); }));
    for (int index = 0; index < 4; ++index) {
        const ImageParam placed = draft->GetClip(0, index)->GetImageParam(0, true);
        EXPECT_EQ(QSize(placed.width, placed.height), QSize(1920, 1080)) << "clip " << index;
    }
}

TEST_F(SceneFile, ACloudStickerOpensAtOnceDrawnAsLostAndShowsItsPictureOnceItCame)
{
    const test::CloudService service;
    const QString path = "/files/sticker.png";
    const QString picture = test::MakePicture("sticker.png");
    const QByteArray address = service.ServeFile(path, picture).toUtf8();
    const QByteArray cloud = R"("type":3,"subType":2,"resource_id":-1,"media_path":")" + address + '"';
    service.Script(path, {.hold = true});

    const test::Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Open(TrackOf({cloud})), LoadError::None);
    EXPECT_LT(clock.elapsed(), 500);
    auto* sticker = dynamic_cast<U7DecalClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(sticker);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(sticker->IsMaterialLost());
    EXPECT_TRUE(sticker->GetFirstFrame().IsEmpty());
    EXPECT_EQ(draft.Layout(), "0-30");

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !sticker->IsMaterialLost(); }));
    const U7Image shown = sticker->GetFirstFrame();
    EXPECT_EQ(QSize(shown.Width(), shown.Height()), QImage(picture).size());
    EXPECT_EQ(draft.Layout(), "0-30");
    EXPECT_EQ(service.Requests(path).size(), 1) << "the picture was downloaded twice";
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));

    // Once there, the copy is shown as the draft opens.
    ASSERT_EQ(Reopen(), LoadError::None);
    sticker = dynamic_cast<U7DecalClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(sticker);
    EXPECT_FALSE(sticker->IsMaterialLost());
    EXPECT_EQ(service.Requests(path).size(), 1);
}

TEST_F(SceneFile, ACloudStickerWhoseDraftClosedBeforeItsPictureCameIsLeftAlone)
{
    const test::CloudService service;
    const QString path = "/files/sticker.png";
    const QByteArray address = service.ServeFile(path, test::MakePicture("sticker.png")).toUtf8();
    service.Script(path, {.hold = true});
    ASSERT_EQ(Open(TrackOf({R"("type":3,"subType":2,"resource_id":-1,"media_path":")" + address + '"'})),
              LoadError::None);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    manager.CloseProject();
    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !CloudMediaManager::GetInstance().GetLocalFile(address).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(draft->GetTrackCount(), 0);
}

TEST_F(SceneFile, ACloudTemplateWhoseCopyIsGoneIsLostUntilItComesAndTheWindowGoesOnMeanwhile)
{
    const test::CloudService service;
    const QString path = "/files/opening.tpl";
    const QString address = service.ServeFile(path, MakeTemplate("opening", 30));
    service.Script(path, {.hold = true});
    U7Material material(ResourceType::Template, address, "opening", ResourceSubType::Network);
    material.SetLocalFilePath(test::ScratchPath("gone/opening.tpl"));
    const std::unique_ptr<U7TrackClip> made = GenerateTrackClip(&material);
    auto& clip = dynamic_cast<U7TemplateClip&>(*made);

    const test::Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(clip.Initialize(draft->GetPreviewSettings()));
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(clip.IsMaterialLost());
    EXPECT_EQ(clip.GetDuration(), U7Time());

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !clip.IsMaterialLost(); }));
    EXPECT_EQ(clip.GetDuration(), Frame(30));
    EXPECT_EQ(clip.GetSubSceneContainer()->GetTrackCount(), 1);
    EXPECT_EQ(service.Requests(path).size(), 1) << "the template was downloaded twice";
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
}

TEST_F(SceneFile, ACloudTemplateThatCouldNotBeFetchedIsNotAddedAndNotWaitedForAgain)
{
    const test::CloudService service;
    const QString path = "/files/opening.tpl";
    const QString address = service.ServeFile(path, MakeTemplate("opening", 30));
    service.Script(path, {.status = 500});
    service.Script(path, {.hold = true});
    const U7Material material(ResourceType::Template, address, "opening", ResourceSubType::Network);

    const test::Heartbeat heartbeat;
    std::optional<bool> added;
    draft->FetchAndAddClip(material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    EXPECT_FALSE(*added);
    EXPECT_EQ(draft->GetTrackCount(), 0);
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
}

TEST_F(SceneFile, ASaveNamesATemplatesCloudPictureByItsAddressUntilItHasComeInsteadOfWaitingForIt)
{
    const test::CloudService service;
    const QString path = "/files/sticker.png";
    const QByteArray picture = test::ReadFile(test::MakePicture("sticker.png"));
    const QString address = service.Serve(path, picture);
    // Slow, both for the download that the open starts and for any that a save would wait for.
    service.Script(path, {.delayMs = 3000, .times = 2});
    SceneDocument scene;
    scene.tracks = {{.type = static_cast<int>(ResourceType::Video),
                     .clips = {{.type = static_cast<int>(ResourceType::Decal),
                                .subType = static_cast<int>(ResourceSubType::Network),
                                .duration = 1000,
                                .media_path = address.toStdString(),
                                .resource_id = U7Material::kNoResourceId}}}};
    const QString clipFile = DraftFolder(folder).TemplateFolder() + "/tpl_0_0.cpl";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(clipFile).path()));
    QFile file(clipFile);
    QString noMedia;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && U7TemplateUtil::WriteCPLHeader(file) &&
                U7TemplateUtil::WriteTextBlock(file, SceneDocumentToText(scene)) &&
                U7TemplateUtil::SaveResources({}, noMedia, file));
    file.close();
    ASSERT_EQ(Open(R"({"doc":{"tracks":[{"type":7,"clips":[{"duration":1000,"type":7,"resource_id":-1,)"
                   R"("media_path":"tpl_0_0.cpl","properties":{"video_replaced":"","video_info":""}}]}]}})"),
              LoadError::None);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));

    // What the saved file names the picture by, and the bytes it holds under that name.
    const auto saved = [&] {
        U7TemplateUtil::ResourceMap media;
        QString unpacked;
        const auto document = U7TemplateUtil::ReadCPL(clipFile, media, unpacked);
        const std::string name = document ? document->tracks.at(0).clips.at(0).media_path : "";
        const QString unpackedName = QString::fromStdString(name);
        return std::pair(name, media.contains(unpackedName) ? test::ReadFile(media.at(unpackedName)) : QByteArray());
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(manager.SaveProject());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(saved(), std::pair(address.toStdString(), QByteArray()));
    ASSERT_EQ(Reopen(), LoadError::None);
    const auto* inner = dynamic_cast<U7TemplateClip&>(*draft->GetClip(0, 0)).GetTemplateClip(0, 0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetMaterial().GetOriginalFilePath().toStdString(), address.toStdString());

    // Once it is at hand the draft holds it again.
    ASSERT_TRUE(test::WaitUntil([&] { return !CloudMediaManager::GetInstance().GetLocalFile(address).isEmpty(); }));
    EXPECT_TRUE(manager.SaveProject());
    EXPECT_EQ(saved(), std::pair(std::string("0"), picture));
    EXPECT_EQ(service.Requests(path).size(), 1);
}

TEST_F(SceneFile, ACutOrCopyOfAVideoOutOfReachKeepsTheShapeItKnew)
{
    const test::CloudService service;
    const QString path = "/files/wide.mp4";
    const QByteArray address = service.ServeFile(path, test::MakeVideo("wide.mp4", {.size = {640, 360}})).toUtf8();
    const QByteArray cloud = R"("type":1,"subType":2,"resource_id":-1,"media_path":")" + address + '"';
    service.Script(path, {.status = 500, .times = test::Fault::kAlways});
    ASSERT_EQ(Open(TrackOf({cloud + R"(,"properties":{"image_width":"1920","image_height":"1080"})"})),
              LoadError::None);
    draft->CutClip(Frame(10), {draft->GetClip(0, 0)}, U7Cutter::kCutSplit);
    ASSERT_EQ(draft->GetTrack(0)->GetClipCount(), 2);
    // What the timeline's copy puts on the clipboard.
    QByteArray copied;
    {
        RecordStream stream(&copied);
        StreamWriter(stream).Count(1);
        MaterialRecord::Write(stream, draft->GetClip(0, 1)->GetMaterial());
        draft->GetClip(0, 1)->serialize(stream);
    }
    draft->Preview(Frame(100));
    ASSERT_TRUE(draft.Run(new U7PasteClipCommand(draft.Cutter(), copied, 1)));

    ASSERT_TRUE(manager.SaveProject());
    int count = 0;
    for (const QJsonValue track : QJsonDocument::fromJson(test::ReadFile(sceneFile))["doc"]["tracks"].toArray()) {
        for (const QJsonValue saved : track["clips"].toArray()) {
            ++count;
            EXPECT_EQ(saved["properties"]["image_width"].toString(), "1920") << "clip " << count;
            EXPECT_EQ(saved["properties"]["image_height"].toString(), "1080") << "clip " << count;
        }
    }
    EXPECT_EQ(count, 3);
}

TEST_F(SceneFile, LostMediaOfEveryKindKeepTheirPlace)
{
    const QStringList files = {test::MakeVideo("a.mp4"), test::MakePicture("a.png"), test::MakeSound("a.wav", 2)};
    for (const QString& file : files)
        draft.Add(file, Frame(30));
    const std::string before = Content();
    manager.SaveProject();
    manager.CloseProject();
    for (const bool gone : {false, true}) {
        for (const QString& file : files)
            gone ? QFile::remove(file) : !test::WriteFile(file, "no longer media").isEmpty();
        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(Content(), before) << gone;
    }
}

TEST_F(SceneFile, MediaChangedWhileTheDraftWasClosedOpenAsTheyAreNow)
{
    const auto lengths = [&] {
        std::vector<std::int64_t> found;
        for (const U7TrackClip* clip : draft->GetClips())
            found.push_back(clip->GetMaxDuration());
        return found;
    };
    const QString video = test::MakeVideo("a.mp4", {.frames = 30});
    const QString sound = test::MakeSound("a.wav", 1);
    draft.Add(video);
    draft.Add(video, Frame(30), 0);
    draft.Add(sound);
    ASSERT_TRUE(manager.SaveProject());
    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_THAT(lengths(), testing::ElementsAre(1000, 1000, 1000));
    manager.CloseProject();

    test::MakeVideo("a.mp4", {.frames = 90});
    test::MakeSound("a.wav", 3);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_THAT(lengths(), testing::ElementsAre(3000, 3000, 3000));
}

TEST_F(SceneFile, MediaRemovedWhileTheDraftIsOpenStaysInItThroughScrubbingExportSaveAndReopening)
{
    const QStringList files = {test::MakeVideo("a.mp4", {.sound = "sine=440"}), test::MakePicture("a.png"),
                               test::MakeSound("a.wav", 2)};
    for (const QString& file : files)
        draft.Add(file, Frame(30));
    draft->InitializeOutput(nullptr);
    draft->Preview(Frame(40));
    const std::string before = Content();
    for (const QString& file : files)
        ASSERT_TRUE(QFile::remove(file));

    for (const int frame : {45, 0, 89, 31})
        draft->Preview(Frame(frame));
    const QString film = test::ScratchPath("film.mp4");
    U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
    int progress = 0;
    while (progress >= 0 && progress < 100)
        progress = muxer.StepMux(false);
    EXPECT_EQ(QFileInfo::exists(film), progress == 100);
    EXPECT_EQ(Content(), before);

    ASSERT_TRUE(manager.SaveProject());
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Content(), before);
}

namespace {

/// A draft of one cloud sticker whose picture the service holds until it is released.
struct HeldSticker {
    const test::CloudService service;
    const QString path = "/files/sticker.png";
    const QString picture = test::MakePicture("sticker.png");
    const QString address = service.ServeFile(path, picture);
    HeldSticker() { service.Script(path, {.hold = true}); }
    QByteArray Record() const
    {
        return R"("type":3,"subType":2,"resource_id":-1,"media_path":")" + address.toUtf8() + '"';
    }
};

} // namespace

TEST_F(SceneFile, AStickerPictureThatComesWhileAWorkerReadsTheDraftIsShownOnlyAfterIt)
{
    const HeldSticker held;
    ASSERT_EQ(Open(TrackOf({held.Record()})), LoadError::None);
    auto* sticker = dynamic_cast<U7DecalClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(sticker);
    ASSERT_TRUE(test::WaitUntil([&] { return !held.service.Requests(held.path).isEmpty(); }));
    {
        const DraftWorkHold reading;
        held.service.Release(held.path);
        ASSERT_TRUE(
            test::WaitUntil([&] { return !CloudMediaManager::GetInstance().GetLocalFile(held.address).isEmpty(); }));
        test::RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(sticker->IsMaterialLost()) << "the picture was put in place while a worker read the draft";
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !sticker->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), "0-30");
}

TEST_F(SceneFile, AStickerPictureSlowerThanTheCacheWaitsIsShownOnceItHasCome)
{
    const test::ShortCacheWait wait;
    const HeldSticker held;
    ASSERT_EQ(Open(TrackOf({held.Record()})), LoadError::None);
    auto* sticker = dynamic_cast<U7DecalClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(sticker);
    test::RunEventsFor(std::chrono::milliseconds(700));
    EXPECT_TRUE(sticker->IsMaterialLost());

    held.service.Release(held.path);
    ASSERT_TRUE(test::WaitUntil([&] { return !sticker->IsMaterialLost(); }));
    EXPECT_EQ(sticker->GetFirstFrame().Width(), QImage(held.picture).width());
    EXPECT_EQ(held.service.Requests(held.path).size(), 1) << "the picture was downloaded again";
}

TEST_F(SceneFile, ATemplateFileThatComesWhileAWorkerReadsTheDraftFillsTheClipOnlyAfterIt)
{
    const test::CloudService service;
    const QString path = "/files/opening.tpl";
    const auto made = HeldTemplate(service, path);
    const auto& clip = dynamic_cast<const U7TemplateClip&>(*made);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    {
        const DraftWorkHold reading;
        service.Release(path);
        ASSERT_TRUE(test::WaitUntil([&] {
            return !CloudMediaManager::GetInstance().GetLocalFile(made->GetMaterial().GetOriginalFilePath()).isEmpty();
        }));
        test::RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(clip.IsMaterialLost()) << "the template was filled while a worker read the draft";
        EXPECT_EQ(made->GetDuration(), U7Time());
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !clip.IsMaterialLost(); }));
    EXPECT_EQ(made->GetDuration(), Frame(30));
}

TEST_F(SceneFile, ATemplateFileSlowerThanTheCacheWaitsFillsTheClipOnceItHasCome)
{
    const test::ShortCacheWait wait;
    const test::CloudService service;
    const QString path = "/files/opening.tpl";
    const auto made = HeldTemplate(service, path);
    const auto& clip = dynamic_cast<const U7TemplateClip&>(*made);
    test::RunEventsFor(std::chrono::milliseconds(700));
    EXPECT_TRUE(clip.IsMaterialLost());

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !clip.IsMaterialLost(); }));
    EXPECT_EQ(made->GetDuration(), Frame(30));
    EXPECT_EQ(service.Requests(path).size(), 1) << "the template was downloaded again";
}

namespace {

/// A template clip's scene of one video that names its cloud medium by its id alone.
SceneDocument ContentNamingCloudMedium(int resourceId)
{
    SceneDocument content;
    content.tracks = {{.type = static_cast<int>(ResourceType::Video),
                       .clips = {{.type = static_cast<int>(ResourceType::Video),
                                  .subType = static_cast<int>(ResourceSubType::Network),
                                  .duration = 1000,
                                  .resource_id = resourceId}}}};
    return content;
}

/// A draft of one template clip of its own, whose record names no cloud medium.
constexpr char kDraftOfATemplateClip[] =
    R"({"doc":{"tracks":[{"type":7,"clips":[{"duration":1000,"type":7,"resource_id":-1,)"
    R"("media_path":"tpl_0_0.cpl","properties":{"video_replaced":"","video_info":""}}]}]}})";

} // namespace

TEST_F(SceneFile, ACloudMediumOfATemplateClipsContentIsAskedForWhenTheDraftsOwnRecordsNameNone)
{
    const test::CloudService service;
    const QString lookUp = "/material/getMaterialInfo";
    const QString address = service.SampleUrl("video.mp4");
    service.Answer(
        lookUp,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    ASSERT_TRUE(test::KeepTemplateClipContent(folder, 0, 0, ContentNamingCloudMedium(31)));
    ASSERT_EQ(Open(kDraftOfATemplateClip), LoadError::None);
    const auto* inner = dynamic_cast<U7TemplateClip&>(*draft->GetClip(0, 0)).GetTemplateClip(0, 0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetMaterial().GetOriginalFilePath(), address);
    EXPECT_EQ(service.Requests(lookUp).size(), 1);
}

// As when the busy box of the open was cancelled: the medium is lost for this open, and found again at the next.
TEST_F(SceneFile, ACloudMediumOfATemplateClipsContentThatTheServiceDidNotAnswerKeepsItsIdThroughASave)
{
    const test::CloudService service;
    const QString lookUp = "/material/getMaterialInfo";
    const QString address = service.SampleUrl("video.mp4");
    service.Script(lookUp, {.status = 502});
    ASSERT_TRUE(test::KeepTemplateClipContent(folder, 0, 0, ContentNamingCloudMedium(31)));
    ASSERT_EQ(Open(kDraftOfATemplateClip), LoadError::None);
    const auto inner = [&] { return dynamic_cast<U7TemplateClip&>(*draft->GetClip(0, 0)).GetTemplateClip(0, 0); };
    ASSERT_TRUE(inner());
    EXPECT_EQ(inner()->GetMaterial().GetOriginalFilePath(), "/unavailable-cloud-resource/31");

    ASSERT_TRUE(manager.SaveProject());
    U7TemplateUtil::ResourceMap packed;
    QString unpacked;
    const std::optional<SceneDocument> saved =
        U7TemplateUtil::ReadCPL(DraftFolder(folder).TemplateFolder() + "/tpl_0_0.cpl", packed, unpacked);
    ASSERT_TRUE(saved);
    const ClipData& record = saved->tracks.at(0).clips.at(0);
    EXPECT_EQ(record.resource_id, 31);
    EXPECT_EQ(record.media_path, "");
    EXPECT_TRUE(packed.empty());

    service.Answer(
        lookUp,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_TRUE(inner());
    EXPECT_EQ(inner()->GetMaterial().GetOriginalFilePath(), address);
    EXPECT_EQ(service.Requests(lookUp).size(), 2);
}

// The cache may lose its copy at any time (trimmed at exit, or deleted): a draft that named the copy would lose the
// clip.
TEST_F(SceneFile, EveryClipOfACloudMediumIsSavedByItsAddressWithItsMeasuresAndComesBackWhenTheCopyIsGone)
{
    const test::CloudService service;
    const QString path = "/files/shared.mp4";
    const QByteArray address = service.ServeFile(path, test::MakeVideo("shared.mp4", {.size = {320, 180}})).toUtf8();
    const QByteArray cloud = R"("type":1,"subType":2,"resource_id":-1,"media_path":")" + address + '"';
    const auto copy = [&] { return CloudMediaManager::GetInstance().GetLocalFile(address); };
    ASSERT_EQ(Open(TrackOf({cloud, cloud})), LoadError::None);
    ASSERT_TRUE(test::WaitUntil([&] { return !copy().isEmpty(); }));
    // The clips measure their file once they have taken up its copy.
    ASSERT_TRUE(test::WaitUntil([&] { return NoClipLost(); }));
    const QString cached = copy();
    const QJsonArray clips = SavedClips();
    ASSERT_EQ(clips.size(), 2);
    for (int index = 0; index < 2; ++index) {
        const QJsonObject properties = clips[index]["properties"].toObject();
        EXPECT_EQ(clips[index]["media_path"].toString(), QString(address)) << "clip " << index;
        EXPECT_EQ(properties["media_width"].toString(), "320") << "clip " << index;
        EXPECT_EQ(properties["media_height"].toString(), "180") << "clip " << index;
        EXPECT_EQ(properties["media_duration"].toString(), "2000") << "clip " << index;
    }

    manager.CloseProject();
    ASSERT_TRUE(QFile::remove(cached));
    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_TRUE(test::WaitUntil([&] { return !copy().isEmpty(); }));
    EXPECT_EQ(copy(), cached);
    for (int index = 0; index < 2; ++index) {
        const auto* clip = dynamic_cast<const VisualClip*>(draft->GetClip(0, index));
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(test::WaitUntil([&] { return !clip->IsMaterialLost(); })) << "clip " << index;
    }
    EXPECT_EQ(draft.Layout(), "0-30 30-60");
}

namespace {

/// The record of a one-second video clip that names its cloud medium by its address alone.
QByteArray CloudVideoAt(const QString& address)
{
    return R"("type":1,"subType":2,"resource_id":-1,"media_path":")" + address.toUtf8() + '"';
}

/// How the address of a draft's cloud video keeps whoever opens it waiting.
struct SlowAddress {
    const char* name;
    /// The address of a file of that name.
    std::function<QString(const test::CloudService& service, const test::StreamServer& stream, const QString& name)>
        serve;
};

const SlowAddress kSlowAddresses[] = {
    {"AByteASecond", [](auto&, auto& stream, const QString& name) { return stream.Url("/trickle/1000/1/" + name); }},
    {"NeverAnswers",
     [](auto& service, auto&, const QString& name) {
         const QString address = service.ServeFile("/files/" + name, test::MakeVideo(name));
         service.Script("/files/" + name, {.hang = true, .times = test::Fault::kAlways});
         return address;
     }},
};

class CloudVideoAtASlowAddress : public SceneFile, public testing::WithParamInterface<SlowAddress> {};

/// Runs an export to its end: 100, or below 0 after a failure, when the muxer tells what it could not read.
int RunToEnd(U7Muxer& muxer)
{
    int progress = 0;
    while (progress >= 0 && progress < 100)
        progress = muxer.StepMux(false);
    return progress;
}

} // namespace

// The draft opens at once and the window goes on: the clip shows as lost, as long as its record says, while its file
// comes; a preview and a save wait for nothing, and an export made meanwhile fails naming the clip's medium rather than
// drawing the stand-in in its place.
TEST_P(CloudVideoAtASlowAddress, OpensAtOnceAsLongAsItsRecordAndAnExportMeanwhileFailsNamingIt)
{
    const test::CloudService service;
    const test::StreamServer stream;
    const QString address = GetParam().serve(service, stream, "film.mp4");

    const test::Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Open(TrackOf({CloudVideoAt(address)})), LoadError::None);
    EXPECT_LT(clock.elapsed(), 1000);
    auto* video = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video);
    draft->InitializeOutput(nullptr);
    for (const int frame : {12, 0, 29})
        draft->Preview(Frame(frame));
    test::RunEventsFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(video->AwaitsMedia());
    EXPECT_TRUE(video->IsMaterialLost());
    EXPECT_EQ(draft.Layout(), "0-30");

    const QString film = test::ScratchPath("export.mp4");
    U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
    EXPECT_LT(RunToEnd(muxer), 0);
    EXPECT_EQ(muxer.UnreadMedia(), address);
    EXPECT_FALSE(QFileInfo::exists(film));

    const QJsonArray clips = SavedClips();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0]["media_path"].toString(), address);
    EXPECT_EQ(clips[0]["duration"].toInt(), 1000);
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(1000));
}

namespace {

/// Opens the draft as a script's open does, which waits for each cloud file where its clip is made, with the cache
/// waiting `longest` at most; the open's time.
std::chrono::milliseconds OpenAsAScript(const std::function<U7Scene::LoadError()>& open,
                                        std::chrono::milliseconds longest)
{
    const auto limit = CloudMediaManager::LongestWait();
    CloudMediaManager::SetLongestWait(longest);
    ArrivedMedia::Current().waitForFiles = true;
    const auto restore = qScopeGuard([limit] {
        ArrivedMedia::Current().waitForFiles = false;
        CloudMediaManager::SetLongestWait(limit);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(open(), U7Scene::LoadError::None);
    return std::chrono::milliseconds(clock.elapsed());
}

/// The records of five clips, one after another, each of its own file.
QByteArrayList FiveCloudVideos(const std::function<QString(const QString& name)>& serve)
{
    QByteArrayList records;
    for (int index = 0; index < 5; ++index)
        records << CloudVideoAt(serve(QString("film%1.mp4").arg(index)));
    return records;
}

/// The same roads, and those of files that fail at once, for a draft of five such files.
const SlowAddress kFilesNotHad[] = {
    kSlowAddresses[0],
    kSlowAddresses[1],
    {"Refused",
     [](auto& service, auto&, const QString& name) {
         const QString address = service.ServeFile("/files/" + name, test::MakeVideo(name));
         service.Script("/files/" + name, {.status = 500, .times = test::Fault::kAlways});
         return address;
     }},
    {"CutOff",
     [](auto& service, auto&, const QString& name) {
         const QString address = service.ServeFile("/files/" + name, test::MakeVideo(name));
         service.Script("/files/" + name, {.cut = true, .times = test::Fault::kAlways});
         return address;
     }},
    {"NobodyListens", [](auto&, auto&, const QString& name) { return test::CloudService::ClosedUrl() + '/' + name; }},
    {"AFloodOfTinyPieces", [](auto&, auto& stream, const QString& name) { return stream.Url("/trickle/0/1/" + name); }},
};

class ScriptsCloudVideosNotHad : public SceneFile, public testing::WithParamInterface<SlowAddress> {};

} // namespace

// A script has all of a draft's cloud files downloaded at once, and waits for them together: five files that do not
// come keep its open waiting at most about as long as one, and its export fails naming one of them.
TEST_P(ScriptsCloudVideosNotHad, KeepTheOpenWaitingOnceAndTheExportFailsNamingOne)
{
    const test::CloudService service;
    const test::StreamServer stream;
    const QByteArrayList records =
        FiveCloudVideos([&](const QString& name) { return GetParam().serve(service, stream, name); });
    constexpr std::chrono::milliseconds kLongest(2000);
    // Five waits one after another would take 10 s.
    EXPECT_LT(OpenAsAScript([&] { return Open(TrackOf(records)); }, kLongest), 3 * kLongest);
    ASSERT_EQ(draft->GetClips().size(), 5u);
    QStringList addresses;
    for (U7TrackClip* clip : draft->GetClips()) {
        auto* video = dynamic_cast<U7VideoClip*>(clip);
        ASSERT_TRUE(video);
        EXPECT_TRUE(video->IsMaterialLost());
        EXPECT_TRUE(video->MediaFetchFailed());
        addresses << video->GetFilepath();
    }
    EXPECT_EQ(draft.Layout(), "0-30 30-60 60-90 90-120 120-150");

    draft->InitializeOutput(nullptr);
    const QString film = test::ScratchPath("export.mp4");
    U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
    EXPECT_LT(RunToEnd(muxer), 0);
    EXPECT_TRUE(addresses.contains(muxer.UnreadMedia())) << qPrintable(muxer.UnreadMedia());
    EXPECT_FALSE(QFileInfo::exists(film));
}

// The same for a script's open of a template whose clips name cloud files: it waits once, not once a clip, and the
// new draft holds them all as lost.
TEST_P(ScriptsCloudVideosNotHad, KeepATemplatesOpenWaitingOnce)
{
    const test::CloudService service;
    const test::StreamServer stream;
    TrackData track{.type = static_cast<int>(ResourceType::Video)};
    for (int index = 0; index < 5; ++index) {
        const QString address = GetParam().serve(service, stream, QString("film%1.mp4").arg(index));
        track.clips.push_back({.type = static_cast<int>(ResourceType::Video),
                               .subType = static_cast<int>(ResourceSubType::Network),
                               .duration = 1000,
                               .trackPos = 1000 * index,
                               .media_path = address.toStdString(),
                               .resource_id = -1});
    }
    SceneDocument scene;
    scene.tracks = {track};
    const QString file = test::TemplateOf("clouds", scene, 5000);
    constexpr std::chrono::milliseconds kLongest(2000);
    // Five waits one after another would take 10 s.
    EXPECT_LT(OpenAsAScript([&] { return manager.OpenTemplate("from clouds", file, {}); }, kLongest), 3 * kLongest);
    ASSERT_EQ(draft->GetClips().size(), 5u);
    for (U7TrackClip* clip : draft->GetClips()) {
        auto* video = dynamic_cast<U7VideoClip*>(clip);
        ASSERT_TRUE(video);
        EXPECT_TRUE(video->IsMaterialLost());
    }
    EXPECT_EQ(draft.Layout(), "0-30 30-60 60-90 90-120 120-150");
}

// A template of hundreds of cloud clips whose files never come, and one whose file comes, last: a script's open of it
// waits about once, and has the good file.
TEST_F(SceneFile, AScriptsOpenOfAHugeCloudTemplateHasItsGoodFileBehindTheStuckOnes)
{
    constexpr int kStuck = 200;
    const test::CloudService service;
    TrackData track{.type = static_cast<int>(ResourceType::Video)};
    const auto add = [&](const QString& address) {
        const auto at = static_cast<std::int64_t>(track.clips.size());
        track.clips.push_back({.type = static_cast<int>(ResourceType::Video),
                               .subType = static_cast<int>(ResourceSubType::Network),
                               .duration = 1000,
                               .trackPos = 1000 * at,
                               .media_path = address.toStdString(),
                               .resource_id = -1});
    };
    for (int index = 0; index < kStuck; ++index) {
        const QString path = QString("/files/stuck%1.mp4").arg(index);
        service.Script(path, {.hang = true, .times = test::Fault::kAlways});
        add(service.Url(path));
    }
    add(service.ServeFile("/files/good.mp4", test::MakeVideo("good.mp4")));
    SceneDocument scene;
    scene.tracks = {track};
    const QString file = test::TemplateOf("huge", scene, 1000 * (kStuck + 1));
    constexpr std::chrono::milliseconds kLongest(2000);
    EXPECT_LT(OpenAsAScript([&] { return manager.OpenTemplate("from huge", file, {}); }, kLongest), 3 * kLongest);
    ASSERT_EQ(draft->GetClips().size(), kStuck + 1u);
    auto* good = dynamic_cast<U7VideoClip*>(draft->GetClips().back());
    ASSERT_TRUE(good);
    EXPECT_FALSE(good->IsMaterialLost());
}

// A cloud sticker takes the videos' road under a script: its file is asked for with theirs, once, and the open waits
// for it no longer than for them, not once more with a download of its own.
TEST_F(SceneFile, AScriptsOpenOfATemplateWithCloudStickersWaitsOnce)
{
    const test::CloudService service;
    const auto hanging = [&](const QString& path) {
        service.Script(path, {.hang = true, .times = test::Fault::kAlways});
        return service.Url(path).toStdString();
    };
    TrackData videos{.type = static_cast<int>(ResourceType::Video)};
    for (int index = 0; index < 2; ++index)
        videos.clips.push_back({.type = static_cast<int>(ResourceType::Video),
                                .subType = static_cast<int>(ResourceSubType::Network),
                                .duration = 1000,
                                .trackPos = 1000 * index,
                                .media_path = hanging(QString("/files/film%1.mp4").arg(index)),
                                .resource_id = -1});
    TrackData stickers{.type = static_cast<int>(ResourceType::Decal)};
    stickers.clips.push_back({.type = static_cast<int>(ResourceType::Decal),
                              .subType = static_cast<int>(ResourceSubType::Network),
                              .duration = 2000,
                              .media_path = hanging("/files/sticker.png"),
                              .resource_id = -1});
    SceneDocument scene;
    scene.tracks = {videos, stickers};
    const QString file = test::TemplateOf("stickers", scene, 2000);
    constexpr std::chrono::milliseconds kLongest(2000);
    EXPECT_LT(OpenAsAScript([&] { return manager.OpenTemplate("from stickers", file, {}); }, kLongest), 2 * kLongest);
    EXPECT_EQ(service.Requests("/files/sticker.png").size(), 1);
    ASSERT_EQ(draft->GetClips().size(), 3u);
    const std::vector<U7TrackClip*> clips = draft->GetClips();
    const auto sticker =
        std::ranges::find_if(clips, [](U7TrackClip* clip) { return dynamic_cast<U7DecalClip*>(clip) != nullptr; });
    ASSERT_NE(sticker, clips.end());
    EXPECT_TRUE(dynamic_cast<U7DecalClip*>(*sticker)->IsMaterialLost());
}

namespace {

/// How the service refuses to give the address of a medium named by its id.
struct LookUpRefused {
    const char* name;
    test::Fault fault;
};

const LookUpRefused kLookUpsRefused[] = {
    {"LoginExpired", {.code = 40301, .msg = "请先登录", .times = test::Fault::kAlways}},
    {"ServerError", {.status = 500, .times = test::Fault::kAlways}},
    {"NeverAnswers", {.hang = true, .times = test::Fault::kAlways}},
};

class ScriptsTemplateOfIdsRefused : public SceneFile, public testing::WithParamInterface<LookUpRefused> {};

} // namespace

// A template whose clips name their cloud media by ids that the service does not resolve opens under a script without
// a wait for each, with every clip lost.
TEST_P(ScriptsTemplateOfIdsRefused, OpensWithinAboutOneWait)
{
    const test::CloudService service;
    service.Script("/material/getMaterialInfo", GetParam().fault);
    TrackData track{.type = static_cast<int>(ResourceType::Video)};
    for (int index = 0; index < 5; ++index)
        track.clips.push_back({.type = static_cast<int>(ResourceType::Video),
                               .subType = static_cast<int>(ResourceSubType::Network),
                               .duration = 1000,
                               .trackPos = 1000 * index,
                               .resource_id = 21 + index});
    SceneDocument scene;
    scene.tracks = {track};
    const QString file = test::TemplateOf("ids", scene, 5000);
    // A service that never answers is given up after its call's limit of 10 s, once for all five; one that refuses is
    // asked for each id once.
    const auto took =
        OpenAsAScript([&] { return manager.OpenTemplate("from ids", file, {}); }, std::chrono::milliseconds(2000));
    EXPECT_LT(took, std::chrono::seconds(GetParam().fault.hang ? 16 : 6));
    EXPECT_LE(service.Requests("/material/getMaterialInfo").size(), GetParam().fault.hang ? 1 : 5);
    ASSERT_EQ(draft->GetClips().size(), 5u);
    for (U7TrackClip* clip : draft->GetClips()) {
        auto* video = dynamic_cast<U7VideoClip*>(clip);
        ASSERT_TRUE(video);
        EXPECT_TRUE(video->IsMaterialLost());
    }
}

// A video and a sticker named only by ids that the service does not resolve are not had: the export fails naming one
// of them, not a film of stand-ins made as if whole.
TEST_P(ScriptsTemplateOfIdsRefused, AndItsExportFailsNamingAClip)
{
    const test::CloudService service;
    service.Script("/material/getMaterialInfo", GetParam().fault);
    TrackData videos{.type = static_cast<int>(ResourceType::Video)};
    videos.clips.push_back({.type = static_cast<int>(ResourceType::Video),
                            .subType = static_cast<int>(ResourceSubType::Network),
                            .duration = 1000,
                            .resource_id = 101});
    TrackData stickers{.type = static_cast<int>(ResourceType::Decal)};
    stickers.clips.push_back({.type = static_cast<int>(ResourceType::Decal),
                              .subType = static_cast<int>(ResourceSubType::Network),
                              .duration = 1000,
                              .resource_id = 401});
    SceneDocument scene;
    scene.tracks = {videos, stickers};
    const QString file = test::TemplateOf("ids and a sticker", scene, 1000);
    for (const bool script : {true, false}) {
        SCOPED_TRACE(script ? "a script" : "the window");
        const QString name = script ? "from ids" : "in the window";
        if (script) {
            OpenAsAScript([&] { return manager.OpenTemplate(name, file, {}); }, std::chrono::milliseconds(2000));
        } else {
            ASSERT_EQ(manager.OpenTemplate(name, file, {}), U7Scene::LoadError::None);
            // The window asks the service on a worker, and hears its answer among its events.
            test::RunEventsFor(std::chrono::milliseconds(GetParam().fault.hang ? 11000 : 1000));
        }
        ASSERT_EQ(draft->GetClips().size(), 2u);

        draft->InitializeOutput(nullptr);
        const QString film = test::ScratchPath(name + ".mp4");
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        EXPECT_LT(RunToEnd(muxer), 0);
        EXPECT_TRUE(muxer.UnreadMedia().contains("101") || muxer.UnreadMedia().contains("401"))
            << qPrintable(muxer.UnreadMedia());
        EXPECT_FALSE(QFileInfo::exists(film));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ScriptsTemplateOfIdsRefused, testing::ValuesIn(kLookUpsRefused),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, ScriptsCloudVideosNotHad, testing::ValuesIn(kFilesNotHad),
                         [](const auto& info) { return std::string(info.param.name); });

// Named by their ids alone, the files are fetched at once too, from the addresses that the service gave ahead: files
// that take 1.5 s each all come within one wait of 4 s.
TEST_F(SceneFile, AScriptsOpenHasTheFilesOfMediaNamedByTheirIdsAllAtOnce)
{
    const test::CloudService service;
    const QString lookUp = "/material/getMaterialInfo";
    QByteArrayList records;
    for (int index = 0; index < 5; ++index) {
        const QString path = QString("/files/film%1.mp4").arg(index);
        const QString address = service.ServeFile(path, test::MakeVideo(QString("film%1.mp4").arg(index)));
        service.Script(path, {.delayMs = 1500});
        const QJsonObject source{{"sourceFile", QJsonObject{{"previewUrl", address}}}};
        service.Answer(lookUp, {{"data", QJsonObject{{"materialInfo", source}}}});
        records << R"("type":1,"subType":2,"resource_id":)" + QByteArray::number(21 + index);
    }
    // One after another, they would take 7.5 s.
    EXPECT_LT(OpenAsAScript([&] { return Open(TrackOf(records)); }, std::chrono::milliseconds(4000)),
              std::chrono::milliseconds(6000));
    EXPECT_EQ(service.Requests(lookUp).size(), 5);
    ASSERT_EQ(draft->GetClips().size(), 5u);
    EXPECT_TRUE(NoClipLost());
}

// The same for addresses whose slashes the scene file writes escaped, as JSON may: files that take 1.5 s each all come
// within one wait of 4 s.
TEST_F(SceneFile, AScriptsOpenHasAllAtOnceTheFilesOfAddressesWrittenWithEscapedSlashes)
{
    const test::CloudService service;
    const QByteArrayList records = FiveCloudVideos([&](const QString& name) {
        const QString path = "/files/" + name;
        const QString address = service.ServeFile(path, test::MakeVideo(name));
        service.Script(path, {.delayMs = 1500});
        return address;
    });
    // Outside the strings the document has no slash.
    const QByteArray escaped = TrackOf(records).replace("/", "\\/");
    // One after another, they would take 7.5 s.
    EXPECT_LT(OpenAsAScript([&] { return Open(escaped); }, std::chrono::milliseconds(4000)),
              std::chrono::milliseconds(6000));
    ASSERT_EQ(draft->GetClips().size(), 5u);
    EXPECT_TRUE(NoClipLost());
}

// Files that take 2 s each, within the cache's wait, come together under a script: its open has all five well before
// five such waits, and the film has them.
TEST_F(SceneFile, AScriptsOpenHasEveryFileOfItsDraftThatComesWithinOneWait)
{
    const test::CloudService service;
    const QByteArrayList records = FiveCloudVideos([&](const QString& name) {
        const QString path = "/files/" + name;
        const QString address = service.ServeFile(path, test::MakeVideo(name, {.frames = 30}));
        service.Script(path, {.delayMs = 2000});
        return address;
    });
    constexpr std::chrono::milliseconds kLongest(5000);
    // One after another, they would take 10 s.
    EXPECT_LT(OpenAsAScript([&] { return Open(TrackOf(records)); }, kLongest), std::chrono::milliseconds(7000));
    EXPECT_TRUE(NoClipLost());
    EXPECT_EQ(draft.Layout(), "0-30 30-60 60-90 90-120 120-150");
    draft->InitializeOutput(nullptr);
    const QString film = test::ScratchPath("export.mp4");
    {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        EXPECT_EQ(RunToEnd(muxer), 100) << qPrintable(muxer.UnreadMedia());
    }
    EXPECT_NEAR(test::ProbedSeconds(film), 5.0, 0.1);
}

// A draft of more files than download at once waits for as long as they keep coming: twenty files that take 1 s each,
// a few at a time, all come although together they take longer than one wait of 2.5 s.
TEST_F(SceneFile, AScriptsOpenWaitsForAsLongAsItsDraftsFilesKeepComing)
{
    const test::CloudService service;
    QByteArrayList records;
    for (int index = 0; index < 20; ++index) {
        const QString name = QString("film%1.mp4").arg(index);
        const QString address = service.ServeFile("/files/" + name, test::MakeVideo(name, {.frames = 10}));
        service.Script("/files/" + name, {.delayMs = 1000});
        records << CloudVideoAt(address);
    }
    OpenAsAScript([&] { return Open(TrackOf(records)); }, std::chrono::milliseconds(2500));
    ASSERT_EQ(draft->GetClips().size(), 20u);
    EXPECT_TRUE(NoClipLost());
}

INSTANTIATE_TEST_SUITE_P(Roads, CloudVideoAtASlowAddress, testing::ValuesIn(kSlowAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

// Once its file has come, the clip shows its frames where the record placed it and exports; a file that could not be
// fetched leaves it unreadable, told why by the cache, and an export fails naming it.
TEST_F(SceneFile, ACloudVideoTakesUpItsFileWhenItComesAndIsUnreadableWhenItCannotBeHad)
{
    const test::CloudService service;
    const QString path = "/files/film.mp4";
    const QString address = service.ServeFile(path, test::MakeVideo("film.mp4", {.frames = 45}));
    service.Script(path, {.hold = true});
    const test::Heartbeat heartbeat;
    ASSERT_EQ(Open(TrackOf({CloudVideoAt(address)})), LoadError::None);
    auto* video = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(video->IsMaterialLost());

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_FALSE(video->AwaitsMedia());
    // The window's part ends with the file taken up: what follows, the test does on this thread without its events.
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(1000));
    EXPECT_EQ(test::NumberOf(video->GetKeyFrame(Frame(12)).ToQImage()), 12);
    EXPECT_EQ(draft.Layout(), "0-30");
    EXPECT_EQ(service.Requests(path).size(), 1) << "the film was fetched twice";
    draft->InitializeOutput(nullptr);
    const QString film = test::ScratchPath("export.mp4");
    {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        EXPECT_EQ(RunToEnd(muxer), 100) << qPrintable(muxer.UnreadMedia());
    }
    EXPECT_NEAR(test::ProbedSeconds(film), 1.0, 0.1);

    const QString failing = "/files/gone.mp4";
    const QString gone = service.ServeFile(failing, test::MakeVideo("gone.mp4"));
    service.Script(failing, {.status = 500, .times = test::Fault::kAlways});
    QSignalSpy failed(&CloudMediaManager::GetInstance(), &CloudMediaManager::downloadFailed);
    ASSERT_EQ(Open(TrackOf({CloudVideoAt(gone)})), LoadError::None);
    video = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video);
    ASSERT_TRUE(test::WaitUntil([&] { return video->MediaFetchFailed(); }));
    EXPECT_TRUE(video->IsMaterialLost());
    EXPECT_FALSE(video->AwaitsMedia());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][1].toString(), "gone.mp4");
    EXPECT_THAT(failed[0][2].toString().toStdString(), testing::HasSubstr("HTTP 500"));
    EXPECT_EQ(draft.Layout(), "0-30");
    U7Muxer muxer(*draft.Cutter(), test::ScratchPath("gone-film.mp4"), {.resolution = ExportResolution::Res480P});
    EXPECT_LT(RunToEnd(muxer), 0);
    EXPECT_EQ(muxer.UnreadMedia(), gone);
}

namespace {

/// A cloud address given to a clip of a draft in place of its file, and the range that it plays once the file has come.
struct GivenAddress {
    const char* name;
    /// The sub type of the clip's own medium: a local file, or a cloud one.
    int ownSubType;
    std::function<bool(U7VideoClip& clip, const QString& address)> give;
    /// While the file comes, and once it is there: the start and the length in the file.
    std::pair<std::int64_t, std::int64_t> waiting, played;
};

const GivenAddress kGivenAddresses[] = {
    {"ARange",
     1,
     [](U7VideoClip& clip, const QString& address) { return clip.ReplaceSource(address, 500, 1000); },
     {500, 1000},
     {500, 1000}},
    {"ARangePastItsEnd",
     2,
     [](U7VideoClip& clip, const QString& address) { return clip.ReplaceSource(address, 500, 5000); },
     {500, 5000},
     {500, 1000}},
    {"TheWholeFile",
     1,
     [](U7VideoClip& clip, const QString& address) { return clip.setFilePath(address); },
     {0, 1000},
     {0, 1500}},
};

class AddressGivenToAClip : public SceneFile, public testing::WithParamInterface<GivenAddress> {};

} // namespace

// The window goes on while the file comes: the clip is lost over the range that it was given, and takes the file up
// when it comes, its range fitted to the file.
TEST_P(AddressGivenToAClip, WaitsForItsFileOverItsRangeAndTakesItUpWhenItComes)
{
    const test::CloudService service;
    const QString path = "/files/film.mp4";
    const QString address = service.ServeFile(path, test::MakeVideo("film.mp4", {.frames = 45}));
    service.Script(path, {.hold = true});
    const QByteArray own = R"("type":1,"subType":)" + QByteArray::number(GetParam().ownSubType) +
                           R"(,"resource_id":-1,"media_path":")" + test::MakeVideo("own.mp4").toUtf8() + '"';
    ASSERT_EQ(Open(TrackOf({own})), LoadError::None);
    auto* video = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video);
    ASSERT_FALSE(video->IsMaterialLost());
    const test::Heartbeat heartbeat;
    ASSERT_TRUE(GetParam().give(*video, address));
    EXPECT_EQ(video->GetFilepath(), address);
    EXPECT_TRUE(video->AwaitsMedia());
    EXPECT_TRUE(video->IsMaterialLost());
    EXPECT_EQ(std::pair(video->GetMaterialStartPos(), video->GetRawDuration()), GetParam().waiting);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(1000));

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_FALSE(video->AwaitsMedia());
    EXPECT_FALSE(video->MediaReadFailed());
    EXPECT_EQ(std::pair(video->GetMaterialStartPos(), video->GetRawDuration()), GetParam().played);
    EXPECT_EQ(video->GetMaxDuration(), 1500);
    EXPECT_EQ(test::NumberOf(video->GetKeyFrame(Frame(0)).ToQImage()), GetParam().played.first * 30 / 1000);
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, AddressGivenToAClip, testing::ValuesIn(kGivenAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// A copy that a video clip plays in its material's place, kept among the draft's media, as its record names it.
struct PlayedCopy {
    const char* name;
    const char* properties;
};

const PlayedCopy kPlayedCopies[] = {
    {"Reversed", R"("reverse_play":"1","origin_raw_duration":"1000","reverse_media_path":")"},
    {"Enhanced", R"("enhance_level":"1","enhance_media_path":")"},
};

class CloudVideoPlayingACopy : public SceneFile, public testing::WithParamInterface<PlayedCopy> {
protected:
    /// Opens a draft of one cloud video at `address` that plays its copy, and returns its clip.
    U7VideoClip* OpenPlayingTheCopy(const QString& address)
    {
        const QString copy = test::MakeVideo("copy.mp4", {.frames = 30});
        const QByteArray clip =
            CloudVideoAt(address) + R"(,"properties":{)" + GetParam().properties + copy.toUtf8() + R"("})";
        EXPECT_EQ(Open(TrackOf({clip})), LoadError::None);
        return dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    }

    /// Whether the clip has media and the draft exports whole.
    void ExpectTheCopyPlaysAndExports(U7VideoClip& video)
    {
        EXPECT_FALSE(video.IsMaterialLost());
        draft->InitializeOutput(nullptr);
        const QString film = test::ScratchPath("export.mp4");
        QFile::remove(film);
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        EXPECT_EQ(RunToEnd(muxer), 100) << qPrintable(muxer.UnreadMedia());
        EXPECT_NEAR(test::ProbedSeconds(film), 1.0, 0.1);
    }
};

} // namespace

// The copy in the draft is all that the clip shows: it plays and exports while the cloud file is on its way, and after
// that file could not be had.
TEST_P(CloudVideoPlayingACopy, PlaysAndExportsItWhileItsFileComesAndAfterItCouldNotBeHad)
{
    const test::CloudService service;
    const QString held = service.ServeFile("/files/held.mp4", test::MakeVideo("held.mp4"));
    service.Script("/files/held.mp4", {.hold = true});
    U7VideoClip* video = OpenPlayingTheCopy(held);
    ASSERT_TRUE(video);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests("/files/held.mp4").isEmpty(); }));
    EXPECT_TRUE(video->AwaitsMedia());
    EXPECT_EQ(test::NumberOf(video->GetKeyFrame(Frame(12)).ToQImage()), 12);
    {
        SCOPED_TRACE("on its way");
        ExpectTheCopyPlaysAndExports(*video);
    }

    const QString gone = service.ServeFile("/files/gone.mp4", test::MakeVideo("gone.mp4"));
    service.Script("/files/gone.mp4", {.status = 500, .times = test::Fault::kAlways});
    video = OpenPlayingTheCopy(gone);
    ASSERT_TRUE(video);
    ASSERT_TRUE(test::WaitUntil([&] { return video->MediaFetchFailed(); }));
    SCOPED_TRACE("not to be had");
    ExpectTheCopyPlaysAndExports(*video);
}

INSTANTIATE_TEST_SUITE_P(Copies, CloudVideoPlayingACopy, testing::ValuesIn(kPlayedCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// A clip that goes back from its reversed copy to its cloud file while that is on its way waits for it as it did when
// the draft opened: an export meanwhile fails naming it, and the clip takes the file up once it has come.
TEST_F(SceneFile, ACloudVideoTurnedBackFromItsReversedCopyWhileItsFileComesTakesItUpWhenItHasCome)
{
    const test::CloudService service;
    const QString path = "/files/film.mp4";
    const QString address = service.ServeFile(path, test::MakeVideo("film.mp4", {.frames = 45}));
    service.Script(path, {.hold = true});
    const QString copy = test::MakeVideo("back.mp4", {.frames = 30});
    ASSERT_EQ(Open(TrackOf({CloudVideoAt(address) + R"(,"properties":{"reverse_play":"1","reverse_media_path":")" +
                            copy.toUtf8() + R"("})"})),
              LoadError::None);
    auto* video = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    ASSERT_TRUE(video->RestoreOriginalMedia());
    EXPECT_TRUE(video->IsMaterialLost());
    EXPECT_TRUE(video->AwaitsMedia());
    draft->InitializeOutput(nullptr);
    {
        U7Muxer muxer(*draft.Cutter(), test::ScratchPath("export.mp4"), {.resolution = ExportResolution::Res480P});
        EXPECT_LT(RunToEnd(muxer), 0);
        EXPECT_EQ(muxer.UnreadMedia(), address);
    }

    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_FALSE(video->AwaitsMedia());
    EXPECT_EQ(video->GetMaxDuration(), 1500);
    // The monitor draws the clip's first frame as it takes up its file, on the play thread.
    EXPECT_TRUE(test::WaitUntil([&] { return test::NumberOf(video->GetKeyFrame(Frame(12)).ToQImage()) == 12; }));
}

// A clip copied and then removed while its cloud file comes: the removed one hears nothing of the file, the pasted one
// takes it up, and so does the one that the undo brings back.
TEST_F(SceneFile, ACloudVideoCopiedAndRemovedWhileItsFileComesTakesItUpInThePasteAndAfterTheUndo)
{
    const test::CloudService service;
    const QString path = "/files/film.mp4";
    const QString address = service.ServeFile(path, test::MakeVideo("film.mp4", {.frames = 45}));
    service.Script(path, {.hold = true});
    ASSERT_EQ(Open(TrackOf({CloudVideoAt(address)})), LoadError::None);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
    QByteArray copied;
    {
        RecordStream stream(&copied);
        StreamWriter(stream).Count(1);
        MaterialRecord::Write(stream, draft->GetClip(0, 0)->GetMaterial());
        draft->GetClip(0, 0)->serialize(stream);
    }
    draft->Preview(Frame(30));
    ASSERT_TRUE(draft.Run(new U7PasteClipCommand(draft.Cutter(), copied, 1)));
    ASSERT_EQ(draft->GetClips().size(), 2u);
    ASSERT_TRUE(draft.Run(new U7RemoveClipCommand(draft.Cutter(), {draft->GetClip(0, 0)}, {})));
    const auto videos = [&] {
        std::vector<U7VideoClip*> found;
        for (U7TrackClip* clip : draft->GetClips())
            found.push_back(dynamic_cast<U7VideoClip*>(clip));
        return found;
    };
    ASSERT_EQ(videos().size(), 1u);
    EXPECT_TRUE(videos()[0]->AwaitsMedia());
    service.Release(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !videos()[0]->IsMaterialLost(); }));

    draft.Undo();
    ASSERT_EQ(videos().size(), 2u);
    for (U7VideoClip* video : videos()) {
        ASSERT_TRUE(video);
        EXPECT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
        EXPECT_FALSE(video->AwaitsMedia());
    }
    EXPECT_EQ(service.Requests(path).size(), 1) << "the film was fetched twice";
}

namespace {

/// An animated sticker of 60 frames at 10 a second: 6 s, longer than a sticker waits for its file.
QString SixSecondGif()
{
    return test::MakeVideo("wave.gif", {.frames = 60, .rate = "10", .options = {"-c:v", "gif", "-pix_fmt", "rgb8"}});
}

/// A cloud material of the library whose file comes after the cache has stopped waiting for it.
struct SlowLibraryMaterial {
    const char* name;
    ResourceType type;
    std::function<QString()> make;
    /// What the track shows once the file has come, and what it showed before the add, if anything.
    std::string layout, before;
};

const SlowLibraryMaterial kSlowLibraryMaterials[] = {
    // Longer than the clip is while it waits.
    {"Video", ResourceType::Video, [] { return test::MakeVideo("film.mp4", {.frames = 180}); }, "0-180", ""},
    // The clip after it is pushed, as an add of the file at hand pushes it.
    {"VideoBeforeAnother", ResourceType::Video, [] { return test::MakeVideo("film.mp4", {.frames = 180}); },
     "0-180 180-240", "160-220"},
    // A still picture is as long as a picture added from a local file.
    {"Sticker", ResourceType::Decal, [] { return test::MakePicture("sticker.png"); }, "0-150", ""},
    // ... and stays so before another clip, which it leaves where it is, as an add of the picture at hand does.
    {"StickerBeforeAnother", ResourceType::Decal, [] { return test::MakePicture("sticker.png"); }, "0-150 160-220",
     "160-220"},
    // An animated one is as long as its animation, and pushes the clip after it.
    {"AnimatedSticker", ResourceType::Decal, SixSecondGif, "0-180", ""},
    {"AnimatedStickerBeforeAnother", ResourceType::Decal, SixSecondGif, "0-180 180-240", "160-220"},
};

class LibraryMaterialSlowerThanTheCacheWaits : public SceneFile,
                                               public testing::WithParamInterface<SlowLibraryMaterial> {};

} // namespace

// Added from the library as its tile adds it, after the cache's wait has ended: the clip waits for its file and, once
// it has come, plays the whole of it, shows it on the timeline, saves and exports it, in the one undo step of the add.
TEST_P(LibraryMaterialSlowerThanTheCacheWaits, IsAddedAndTakesTheFileLengthWhenItComes)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    const bool follows = !std::string(GetParam().before).empty();
    if (follows) {
        // The draft's first video starts it, wherever it is put.
        U7TrackClip* after = draft.Add(test::MakeVideo("after.mp4"));
        ASSERT_TRUE(after);
        draft->MoveClip(after, Frame(160), 0);
    }
    ASSERT_EQ(draft.Layout(), GetParam().before);

    const std::string before = draft.Saved();
    std::optional<bool> added;
    if (follows)
        draft->FetchAndAddClip(late.material, 0, false, 0, [&](bool result) { added = result; });
    else
        draft->FetchAndAddClip(late.material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    ASSERT_TRUE(*added);
    auto* clip = dynamic_cast<VisualClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsMaterialLost());
    EXPECT_GT(clip->GetDuration(), U7Time());

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !clip->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), GetParam().layout);
    EXPECT_EQ(draft->GetTimeLength(), draft->GetTrack(0)->GetClips().back()->GetEndPos());
    EXPECT_EQ(late.service.Requests(late.path).size(), 1) << "the file was downloaded again";

    const QJsonArray saved = SavedClips();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(U7Time(saved[0]["duration"].toInt()), clip->GetDuration());
    draft->InitializeOutput(nullptr);
    const QString film = test::ScratchPath("export.mp4");
    {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        EXPECT_EQ(RunToEnd(muxer), 100) << qPrintable(muxer.UnreadMedia());
    }
    EXPECT_NEAR(test::ProbedSeconds(film), draft->GetTimeLength().frameNum() / 30.0, 0.1);

    draft.Undo();
    EXPECT_EQ(draft.Saved(), before) << "the add took more than one undo step";
    // Its redo adds the file at hand, as the file's coming left it.
    draft.Redo();
    EXPECT_EQ(draft.Layout(), GetParam().layout);
}

namespace {

/// How a library file that comes after the cache has stopped waiting for it fails.
struct LateFailure {
    const char* name;
    ResourceType type;
    std::function<QString()> make;
    test::Fault fault;
};

const LateFailure kLateFailures[] = {
    {"VideoRefused",
     ResourceType::Video,
     [] { return test::MakeVideo("film.mp4", {.frames = 180}); },
     {.status = 500, .delayMs = 600, .times = test::Fault::kAlways}},
    {"StickerRefused",
     ResourceType::Decal,
     [] { return test::MakePicture("sticker.png"); },
     {.status = 500, .delayMs = 600, .times = test::Fault::kAlways}},
    {"VideoCutOff",
     ResourceType::Video,
     [] { return test::MakeVideo("film.mp4", {.frames = 180}); },
     {.delayMs = 600, .cut = true, .times = test::Fault::kAlways}},
    {"AnimatedStickerCutOff",
     ResourceType::Decal,
     SixSecondGif,
     {.delayMs = 600, .cut = true, .times = test::Fault::kAlways}},
};

class LateLibraryFileThatFails : public SceneFile, public testing::WithParamInterface<LateFailure> {};

} // namespace

// The clip stays where the user put it, at the length it waited at, and shows as a clip whose file is lost.
TEST_P(LateLibraryFileThatFails, LeavesTheClipAtItsLengthAndLost)
{
    const test::ShortCacheWait wait;
    const test::CloudService service;
    const QString path = "/files/late";
    const U7Material material(GetParam().type, service.ServeFile(path, GetParam().make()), "m",
                              ResourceSubType::Network, 7);
    service.Script(path, GetParam().fault);
    std::optional<bool> added;
    draft->FetchAndAddClip(material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    ASSERT_TRUE(*added);
    const auto* clip = dynamic_cast<const VisualClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(clip && clip->IsMaterialLost());
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));

    test::RunEventsFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(clip->IsMaterialLost());
    EXPECT_EQ(draft.Layout(), "0-150");
    EXPECT_EQ(draft->GetTimeLength(), Frame(150));
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, LateLibraryFileThatFails, testing::ValuesIn(kLateFailures),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// A library medium of 6 s, longer than the room before a video at frame 160.
struct LongLibraryMedium {
    const char* name;
    ResourceType type;
    std::function<QString()> make;
};

const LongLibraryMedium kLongLibraryMedia[] = {
    {"Video", ResourceType::Video, [] { return test::MakeVideo("film.mp4", {.frames = 180}); }},
    {"AnimatedSticker", ResourceType::Decal, SixSecondGif},
};

class TheRestOfALibraryFile : public SceneFile, public testing::WithParamInterface<LongLibraryMedium> {};

} // namespace

// A file that comes once the user has gone on from the add gives the clip the rest of it in a step of its own: its undo
// leaves the clip ending at the clip after it, and the user's edit in between stays.
TEST_P(TheRestOfALibraryFile, ThatComesAfterAnotherEditIsAStepOfItsOwn)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    auto* video = dynamic_cast<VisualClip*>(AddBeforeAVideoAt160(late));
    ASSERT_TRUE(video && video->IsMaterialLost());
    ASSERT_TRUE(draft.AddText("title", Frame(10)));
    const std::string edited = draft.Layout();

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), "0-180 180-240 | 10-85");
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-160 160-220 | 10-85");
    draft.Redo();
    EXPECT_EQ(draft.Layout(), "0-180 180-240 | 10-85");
    draft.Undo();
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-160 160-220") << edited;
}

// An add taken back before its file comes leaves the file nothing to change; its redo adds the file whole.
TEST_P(TheRestOfALibraryFile, ThatComesAfterTheAddWasUndoneChangesNothing)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    ASSERT_TRUE(AddBeforeAVideoAt160(late));
    const std::string before = draft.Saved();
    draft.Undo();
    const std::string undone = draft.Saved();
    ASSERT_EQ(draft.Layout(), "160-220");

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !late.service.Requests(late.path).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(draft.Saved(), undone);
    EXPECT_TRUE(U7CommandManager::Instance()->CanRedo()) << "the file's coming made a step of its own";
    draft.Redo();
    const auto* clip = dynamic_cast<const VisualClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(test::WaitUntil([&] { return !clip->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), "0-180 180-240") << before;
}

// A file that comes after its draft was closed finds no clip to change, and the next draft is left as it opened.
TEST_P(TheRestOfALibraryFile, ThatComesAfterTheDraftClosedChangesNothing)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    ASSERT_TRUE(AddBeforeAVideoAt160(late));
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    ASSERT_EQ(Reopen(), LoadError::None);
    const std::string opened = draft.Saved();

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return late.service.Requests(late.path).size() >= 1; }));
    test::RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(draft.Saved(), opened);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo()) << "the file's coming made a step in the next draft";
}

// Added twice while its file is on its way, the medium is downloaded once and both clips take the whole of it.
TEST_P(TheRestOfALibraryFile, AddedTwiceComesOnceToBoth)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    for (int add = 0; add < 2; ++add) {
        std::optional<bool> added;
        draft->FetchAndAddClip(late.material, add, true, 0, [&](bool result) { added = result; });
        ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
        ASSERT_TRUE(*added);
    }
    ASSERT_EQ(draft.Layout(), "0-150 | 0-150");

    late.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return draft.Layout() == "0-180 | 0-180"; })) << draft.Layout();
    EXPECT_EQ(late.service.Requests(late.path).size(), 1) << "the file was downloaded twice";
}

// Added twice one after the other on one track, each takes the whole and the first pushes the second; the first's rest,
// no longer in the latest step, is a step of its own.
TEST_P(TheRestOfALibraryFile, AddedTwiceOnOneTrackBothTakeTheWhole)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    for (const int at : {0, 150}) {
        std::optional<bool> added;
        draft->FetchAndAddClip(late.material, 0, at == 0, Frame(at).toNormalTime(),
                               [&](bool result) { added = result; });
        ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
        ASSERT_TRUE(*added);
    }
    ASSERT_EQ(draft.Layout(), "0-150 150-300");

    late.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return draft.Layout() == "0-180 180-360"; })) << draft.Layout();
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-150 150-330");
}

// A clip that the user trimmed while its file was on its way keeps the length the user gave it: the file's own length
// only stands in for one that no one has given a length, and pushes nothing.
TEST_P(TheRestOfALibraryFile, ThatComesAfterATrimKeepsTheTrim)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    U7TrackClip* clip = AddBeforeAVideoAt160(late);
    ASSERT_TRUE(clip);
    auto* trim = new U7AdjustClipPosCommand(draft.Cutter(), clip, U7Time(), Frame(150), false);
    draft->SetClipDuration(clip, U7Time(), Frame(60), false, false);
    trim->SetNewPos(U7Time(), Frame(60));
    ASSERT_TRUE(draft.Run(trim));
    ASSERT_EQ(draft.Layout(), "0-60 160-220");

    late.Release();
    const auto* visual = dynamic_cast<const VisualClip*>(clip);
    ASSERT_TRUE(visual);
    ASSERT_TRUE(test::WaitUntil([&] { return !visual->IsMaterialLost(); }));
    test::RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(draft.Layout(), "0-60 160-220");
    EXPECT_EQ(draft->GetTimeLength(), Frame(220));
    // The trim is still the latest step.
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-150 160-220");
}

// Split while its file was on its way, the clip leaves the file's own length to neither part: the first takes no rest
// of the file over the second.
TEST_P(TheRestOfALibraryFile, ThatComesAfterASplitKeepsBothParts)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    U7TrackClip* clip = AddBeforeAVideoAt160(late);
    ASSERT_TRUE(clip);
    draft->CutClip(Frame(60), {clip}, U7Cutter::kCutSplit);
    ASSERT_EQ(draft.Layout(), "0-60 60-150 160-220");

    late.Release();
    for (U7TrackClip* part : {draft->GetClip(0, 0), draft->GetClip(0, 1)}) {
        const auto* visual = dynamic_cast<const VisualClip*>(part);
        ASSERT_TRUE(visual);
        ASSERT_TRUE(test::WaitUntil([&] { return !visual->IsMaterialLost(); }));
    }
    test::RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(draft.Layout(), "0-60 60-150 160-220");
    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-150 160-220");
}

// The rest that comes while the user watches is played to its new end, and its undo while play goes on ends play at the
// old one.
TEST_P(TheRestOfALibraryFile, ThatComesDuringPlayIsPlayedToTheNewEnd)
{
    const test::LateLibraryFile late(GetParam().type, GetParam().make());
    auto* clip = dynamic_cast<VisualClip*>(AddBeforeAVideoAt160(late));
    ASSERT_TRUE(clip);
    ASSERT_TRUE(draft.AddText("title", Frame(10)));
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    draft->Preview(Frame(120));
    draft->StartPlay(PlayContent::All);
    ASSERT_TRUE(test::WaitUntil([&] { return draft->IsPlaying() && draft->GetCurTime() > Frame(122); }));

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !clip->IsMaterialLost(); }));
    ASSERT_EQ(draft.Layout(), "0-180 180-240 | 10-85");
    ASSERT_LT(draft->GetCurTime(), Frame(219)) << "the file came too late to tell";
    EXPECT_TRUE(test::WaitUntil([&] { return draft->GetCurTime() > Frame(225); }))
        << "play stood at frame " << draft->GetCurTime().frameNum();
    EXPECT_TRUE(draft->IsPlaying());

    draft.Undo();
    EXPECT_EQ(draft.Layout(), "0-160 160-220 | 10-85");
    EXPECT_EQ(draft->GetTimeLength(), Frame(220));
    EXPECT_TRUE(test::WaitUntil([&] { return !draft->IsPlaying(); })) << "play ran on past the end";
    draft->StopPlay();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TheRestOfALibraryFile, testing::ValuesIn(kLongLibraryMedia),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// Whether the user goes on from the add of a library video, cut short at the clip after it, before its file comes.
struct BeforeTheRestComes {
    const char* name;
    bool editsMeanwhile;
    std::string layout;
};

const BeforeTheRestComes kBeforeTheRestComes[] = {
    {"InTheAddsStep", false, "0-180 180-240"},
    {"InAStepOfItsOwn", true, "0-180 180-240 | 10-85"},
};

class RestOfALibraryVideosFile : public SceneFile, public testing::WithParamInterface<BeforeTheRestComes> {};

} // namespace

// The rest of the file is given, and the clips behind pushed, under the draft's lock as any edit is: the play thread
// and an export, which read the draft under it, never meet the change half made.
TEST_P(RestOfALibraryVideosFile, IsTakenUnderTheDraftsLock)
{
    const test::LateLibraryFile late(ResourceType::Video, test::MakeVideo("film.mp4", {.frames = 180}));
    auto* video = dynamic_cast<U7VideoClip*>(AddBeforeAVideoAt160(late));
    ASSERT_TRUE(video && video->AwaitsMedia());
    if (GetParam().editsMeanwhile)
        ASSERT_TRUE(draft.AddText("title", Frame(10)));

    // Where the draft's length changes, whether the change is made under the lock.
    std::vector<bool> locked;
    const QObject context;
    QObject::connect(draft.Cutter(), &U7Cutter::mediaLengthChanged, &context,
                     [&] { locked.push_back(draft->Mutex().HeldByThisThread()); });
    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), GetParam().layout);
    ASSERT_FALSE(locked.empty());
    EXPECT_TRUE(locked.front()) << "the clips behind were pushed while another thread could read the draft";
}

// A file that comes while the user watches the draft is put in place as play goes on: the user did not make the edit.
TEST_P(RestOfALibraryVideosFile, ComesWithoutStoppingPlay)
{
    const test::LateLibraryFile late(ResourceType::Video, test::MakeVideo("film.mp4", {.frames = 180}));
    auto* video = dynamic_cast<U7VideoClip*>(AddBeforeAVideoAt160(late));
    ASSERT_TRUE(video && video->AwaitsMedia());
    if (GetParam().editsMeanwhile)
        ASSERT_TRUE(draft.AddText("title", Frame(10)));
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    draft->StartPlay(PlayContent::All);
    ASSERT_TRUE(test::WaitUntil([&] { return draft->IsPlaying() && draft->GetCurTime() > Frame(3); }));

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    EXPECT_EQ(draft.Layout(), GetParam().layout);
    EXPECT_EQ(draft->GetTimeLength(), Frame(240));
    EXPECT_TRUE(draft->IsPlaying()) << "the file's coming stopped play";
    const U7Time at = draft->GetCurTime();
    EXPECT_TRUE(test::WaitUntil([&] { return draft->GetCurTime() > at; })) << "play stands at frame " << at.frameNum();
    EXPECT_TRUE(draft->IsPlaying());
    draft->StopPlay();
}

INSTANTIATE_TEST_SUITE_P(Roads, RestOfALibraryVideosFile, testing::ValuesIn(kBeforeTheRestComes),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, LibraryMaterialSlowerThanTheCacheWaits, testing::ValuesIn(kSlowLibraryMaterials),
                         [](const auto& info) { return std::string(info.param.name); });
