// A scene file is read in two passes: all but the clip records, then each record as its clip is made. Whatever the
// text, the draft that opens, or the failure, must be the one that reading the whole text as a JSON tree gives.

#include "DraftFixture.h"

#include "clipmodel/DraftFolder.h"
#include "project/SceneJson.h"
#include "session/AssetLibraryManager.h"

#include <nlohmann/json.hpp>

using test::Frame;

namespace {

using LoadError = U7Scene::LoadError;

/// How a text is read.
enum class Reading {
    RecordByRecord,   ///< Outline first, then each record.
    GivesUpOnARecord, ///< The outline is read, but one clip record only the tree can read.
    AsATree,          ///< The outline cannot be read without the tree.
};

struct Variant {
    const char* name;
    QByteArray (*make)(const QByteArray& saved);
    Reading reading;
    LoadError result;
};

/// The text with the `nth` (from 0) occurrence of `what` replaced.
QByteArray ReplaceNth(QByteArray text, const QByteArray& what, const QByteArray& with, int nth)
{
    qsizetype at = -1;
    for (int found = 0; found <= nth; ++found) {
        at = text.indexOf(what, at + 1);
        EXPECT_GE(at, 0) << what.toStdString();
    }
    return text.replace(at, what.size(), with);
}

/// The same keys in the reverse order at every level, so that each version and track type comes before the clips.
nlohmann::ordered_json Reversed(const nlohmann::ordered_json& json)
{
    if (json.is_array()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& element : json)
            list.push_back(Reversed(element));
        return list;
    }
    if (!json.is_object())
        return json;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
    for (const auto& [key, value] : json.items())
        members.emplace_back(key, Reversed(value));
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        object[member->first] = member->second;
    return object;
}

/// A first value of the wrong type for a key that comes again: the quick reader gives up at once, and the tree takes
/// the text as it stands.
QByteArray OnlyForTheTree(const QByteArray& text)
{
    return R"({"ui_settings":0,"ui_settings":{},)" + text.mid(text.indexOf('{') + 1);
}

const Variant kVariants[] = {
    {"AsSaved", [](const QByteArray& saved) { return saved; }, Reading::RecordByRecord, LoadError::None},
    {"KeysInReverseOrder",
     [](const QByteArray& saved) {
         return QByteArray::fromStdString(Reversed(nlohmann::ordered_json::parse(saved.toStdString())).dump());
     },
     Reading::RecordByRecord, LoadError::None},
    {"ClipsKeyRepeated",
     // The last list counts, even after one of the wrong type.
     [](const QByteArray& saved) {
         return ReplaceNth(saved, R"("clips":[)", R"("clips":7,"clips":[{"duration":5000}],"clips":[)", 1);
     },
     Reading::RecordByRecord, LoadError::None},
    {"RecordOnlyTheTreeReadsInTheMiddleOfATrack",
     // Only the tree knows that the wrong value of a repeated key is replaced.
     [](const QByteArray& saved) {
         return ReplaceNth(saved, R"("refStartPos":0)", R"("refStartPos":"0","refStartPos":0)", 2);
     },
     Reading::GivesUpOnARecord, LoadError::None},
    {"RecordThatNeitherReadsInTheMiddleOfATrack",
     [](const QByteArray& saved) { return ReplaceNth(saved, R"("refStartPos":0)", R"("refStartPos":"0")", 2); },
     Reading::GivesUpOnARecord, LoadError::Unreadable},
    {"ClipListOfTheWrongType",
     [](const QByteArray& saved) { return ReplaceNth(saved, R"("clips":[)", R"("clips":{"a":1},"x":[)", 1); },
     Reading::GivesUpOnARecord, LoadError::Unreadable},
    {"CutInTheMiddleOfARecord",
     [](const QByteArray& saved) { return saved.left(ReplaceNth(saved, "trackPos", "@", 3).indexOf('@')); },
     Reading::AsATree, LoadError::Unreadable},
    {"BracketMissingInAClipList",
     [](const QByteArray& saved) { return ReplaceNth(saved, R"(}],"curPos")", R"(},"curPos")", 0); }, Reading::AsATree,
     LoadError::Unreadable},
    // The tree parses a value that a repeated key replaces, and refuses the text when that value is no JSON.
    {"ClipListThatIsNoJsonReplacedByTheNext",
     [](const QByteArray& saved) { return ReplaceNth(saved, R"("clips":[)", R"("clips":[{"a" 1}],"clips":[)", 1); },
     Reading::AsATree, LoadError::Unreadable},
    {"TracksWithAClipListThatIsNoJsonReplacedByTheNext",
     [](const QByteArray& saved) {
         return ReplaceNth(saved, R"("tracks":[)", R"("tracks":[{"clips":[1 2]}],"tracks":[)", 0);
     },
     Reading::AsATree, LoadError::Unreadable},
    {"DocumentWithAClipListThatIsNoJsonReplacedByTheNext",
     [](const QByteArray& saved) {
         return ReplaceNth(saved, R"("doc":{)", R"("doc":{"tracks":[{"clips":[tru]}]},"doc":{)", 0);
     },
     Reading::AsATree, LoadError::Unreadable},
    // A newer draft that cannot be read at all is unreadable first.
    {"NewerWithARecordThatNeitherReads",
     [](const QByteArray& saved) {
         return ReplaceNth(ReplaceNth(saved, R"("version":")", R"("version":"9)", 0), R"("refStartPos":0)",
                           R"("refStartPos":"0")", 2);
     },
     Reading::GivesUpOnARecord, LoadError::Unreadable},
    {"NewerWithARecordOnlyTheTreeReads",
     [](const QByteArray& saved) {
         return ReplaceNth(ReplaceNth(saved, R"("version":")", R"("version":"9)", 0), R"("refStartPos":0)",
                           R"("refStartPos":"0","refStartPos":0)", 2);
     },
     Reading::GivesUpOnARecord, LoadError::NewerVersion},
};

class RecordByRecord : public DraftFixture, public testing::WithParamInterface<Variant> {
protected:
    /// A draft of pictures with a fade, a text and media in the library, as saved.
    QByteArray SavedDraft()
    {
        const QString picture = test::MakePicture("a.png");
        U7TrackClip* first = draft.Add(picture);
        draft.Add(picture, Frame(30), 0);
        draft.Add(picture, Frame(60), 0);
        draft.Set(draft.Add(picture, Frame(90), 0),
                  {{"temperature", "0.3"}, {"1", "0,2,0,0,20,90,unSupportScaleTime"}});
        EXPECT_NE(draft.AddFade(first), nullptr);
        draft.Set(draft.AddText("第一行\n\"二\"", Frame(7)), {{"fontSize", "24"}, {"enable_outline", "1"}});
        draft.AddText("second", Frame(50), 1);
        AssetLibraryManager::GetInstance().AddAsset(AssetType::MEDIA_ASSET, AssetSourceType::LOCAL_MEDIA, picture,
                                                    AssetUIPageType::MEDIA_LOCAL);
        EXPECT_TRUE(manager.SaveProject());
        return test::ReadFile(sceneFile);
    }

    /// All that the open draft would save, its media library too.
    static std::string Opened()
    {
        return test::Draft::Saved() + SceneJson::ToText(nlohmann::json(AssetLibraryManager::GetInstance().SaveScene()));
    }
};

Reading ReadingOf(const QByteArray& text)
{
    // The outline points into the text.
    const std::optional<SceneJson::SceneOutline> outline =
        SceneJson::QuickOutline(std::string_view(text.constData(), text.size()));
    if (!outline)
        return Reading::AsATree;
    SceneJson::OutlineClipRecords records(*outline);
    for (std::size_t track = 0; track < outline->clipLists.size(); ++track) {
        while (records.Next(track))
            ;
    }
    return records.Failed() ? Reading::GivesUpOnARecord : Reading::RecordByRecord;
}

TEST_P(RecordByRecord, OpensTheDraftThatTheTreeGives)
{
    const Variant& variant = GetParam();
    const QByteArray saved = SavedDraft();
    const std::string before = Opened();
    const QByteArray text = variant.make(saved);
    ASSERT_EQ(ReadingOf(text), variant.reading);
    ASSERT_EQ(ReadingOf(OnlyForTheTree(text)), Reading::AsATree);

    const LoadError result = Open(text);
    const std::string opened = Opened();
    EXPECT_EQ(Open(OnlyForTheTree(text)), result);
    EXPECT_EQ(Opened(), opened);
    EXPECT_EQ(result, variant.result);
    if (result == LoadError::None) {
        EXPECT_EQ(draft.Layout(), "0-150 ~ 150-300 300-450 450-600 | 7-82 82-157");
        EXPECT_EQ(opened, before);
    } else {
        EXPECT_EQ(draft->GetTrackCount(), 0);
        EXPECT_EQ(AssetLibraryManager::GetInstance().SaveScene().size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Drafts, RecordByRecord, testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordByRecord, AnAutoSaveThatFailsOnARecordLeavesNothingOfItsOwnInTheDraftThatOpensInstead)
{
    const QByteArray saved = SavedDraft();
    const std::string expected = Opened();
    // Another canvas, more media, and a track that loads before the record on which both readers fail.
    nlohmann::json autoSave = nlohmann::json::parse(saved.toStdString());
    autoSave["doc"]["preview_settings"]["width"] = 640;
    autoSave["medias"].push_back(autoSave["medias"][0]);
    autoSave["medias"].back()["filepath"] = "/b.png";
    autoSave["doc"]["tracks"][1]["clips"][1]["refStartPos"] = "0";
    const QByteArray text = QByteArray::fromStdString(autoSave.dump());
    ASSERT_EQ(ReadingOf(text), Reading::GivesUpOnARecord);
    manager.CloseProject();
    test::WriteFile(DraftFolder(folder).AutoSaveFile(), text);
    AnswerAutoSave(true);

    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Opened(), expected);
    EXPECT_EQ(draft->GetPreviewSettings().width, 1920);
}

TEST_F(RecordByRecord, ADraftThatNoReaderOpensLeavesItsFolderAsItWas)
{
    // A damaged template clip file is backed up only for a draft that opens.
    const QByteArray saved = SavedDraft();
    test::WriteFile(DraftFolder(folder).TemplateFolder() + "/tpl_0_0.cpl", "damaged");
    test::WriteFile(sceneFile, ReplaceNth(saved, R"("refStartPos":0)", R"("refStartPos":"0")", 2));
    const FolderState before = StateOf(folder);

    EXPECT_EQ(Reopen(), LoadError::Unreadable);
    EXPECT_TRUE(StateOf(folder) == before);
}

} // namespace
