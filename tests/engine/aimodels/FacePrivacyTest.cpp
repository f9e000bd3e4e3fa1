/*
 * Checks that face privacy settings and stored face analyses survive being written and read back,
 * as parameter maps, as binary streams and through a draft's undo, save and reopen. Analyses are
 * built by hand as encoded records and given to the analyzer, so no face detection has to run. The
 * analyzer is one instance shared by the tests and keeps its results by clip id, which is why the
 * ids matter when tests are added.
 */
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Media.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Params = U7FacePrivacyParams;

// Numbers out of range are clamped (strength 150 becomes 100), but an unknown style falls back to
// 0, and only the exact lower-case "true" switches hiding on. A face list loses its empty entries
// and is sorted, and each entry is read up to its first non-digit: "7x,y" gives 7 and 0, stored as
// "0,7".
TEST(FacePrivacySettings, OddTextsReadAsTheirNearestMeaning)
{
    const struct {
        const char* key;
        const char* given;
        const char* stored;
    } cases[] = {
        {Params::kEnabled, "true", "1"},    {Params::kEnabled, "TRUE", "0"}, {Params::kStyle, "3", "0"},
        {Params::kStrength, "150", "100"},  {Params::kFeather, "-5", "0"},   {Params::kSelected, ",,2,,1,", "1,2"},
        {Params::kSelected, "7x,y", "0,7"}, {Params::kSelected, "", "*"},    {Params::kSelected, "none", "none"},
    };
    for (const auto& [key, given, stored] : cases) {
        Params settings;
        settings.Load({{key, given}});
        ParamMap params;
        // With false the settings at their defaults are written too, so at() finds the key even
        // when the odd text fell back to a default.
        settings.Save(params, false);
        EXPECT_EQ(params.at(key), stored) << key << " = " << given;
    }
}

TEST(FacePrivacySettings, EverySettingChangesTheFingerprintAndSurvivesTheStream)
{
    // Each value has to differ from its default, or the fingerprint would stay the same and the
    // compact save would leave the key out.
    const ParamMap edits = {{Params::kEnabled, "1"},    {Params::kStyle, "1"},   {Params::kStrength, "1"},
                            {Params::kFeather, "1"},    {Params::kOpacity, "1"}, {Params::kInvert, "1"},
                            {Params::kSelected, "none"}};
    for (const auto& edit : edits) {
        Params settings;
        settings.Load({edit});
        EXPECT_NE(settings.Fingerprint(), Params().Fingerprint()) << edit.first;

        QByteArray record;
        RecordStream out(&record);
        settings.Serialize(out);
        Params copy;
        RecordStream in(record);
        copy.Deserialize(in);
        ParamMap compact;
        // The compact form holds only what differs from the defaults, so exactly the one edit must
        // come back; an extra key would mean that the stream changed another setting.
        copy.Save(compact, true);
        EXPECT_THAT(compact, testing::ElementsAre(edit));
    }
}

// The defaults make a valid record; a test overrides one field to get a record that is wrong or
// different in just that respect.
struct AnalysisRecord {
    int version = 2;
    bool ok = true;
    int trackCount = 1;
    QSize thumbnail{2, 1};
    int keyCount = 1;
    int missingBytes = 0;

    // The order and types of these writes are the stored format, so they must change together with
    // the analyzer's own reading and writing. Version 1 has no sample interval. The bytes of one
    // key are written whatever keyCount says, and missingBytes cuts the end off before the Base64
    // encoding.
    ParamMap Map() const
    {
        QByteArray bytes;
        RecordStream out(&bytes);
        out << version << ok << QString();
        if (version != 1)
            out << qint64{80};
        // The thumbnail has four bytes a pixel: 2 x 1 x 4 is the 8 bytes given.
        out << trackCount << 7 << thumbnail << QByteArray("RGBArgba") << keyCount;
        out << qint64{40} << 0.25f << 0.5f << 0.125f << 0.75f;
        return {{Params::kAnalysis, bytes.chopped(missingBytes).toBase64().toStdString()}};
    }
};

// The path and the times depend on nothing but the id, so two calls for one clip differ only in
// their record.
bool Restore(const QString& clipId, const ParamMap& params)
{
    return U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(clipId, "/" + clipId, 0, 1000, params);
}

// A version 1 record, which carries no interval, gets 160, while the current one keeps its own 80.
// The floats are exact in binary, so the keys can be compared for equality.
TEST(FaceAnalysis, ComesBackByteForByteAndFromItsFirstVersion)
{
    const auto& analyzer = *U7FacePrivacyAnalyzer::Instance();
    ASSERT_TRUE(Restore("current", AnalysisRecord().Map()));
    const U7FacePrivacyTrack& face = analyzer.GetResult("current")->tracks.at(0);
    EXPECT_EQ(face.id, 7);
    EXPECT_THAT(face.keys, testing::ElementsAre(U7FacePrivacyTrackKey{40, {0.25f, 0.5f, 0.125f, 0.75f}}));
    ParamMap saved;
    analyzer.SaveResultToParams("current", saved);
    EXPECT_EQ(saved, AnalysisRecord().Map());

    ASSERT_TRUE(Restore("old", AnalysisRecord{.version = 1}.Map()));
    EXPECT_EQ(analyzer.GetResult("old")->sampleInterval, 160);
}

TEST(FaceAnalysis, AFailedOrDamagedRecordIsNotInstalled)
{
    // The counts of 1 << 30 promise far more data than follows. The size -2 x -1 multiplies to the
    // same 2 pixels as the valid one and so matches the 8 bytes; only a check of the signs can
    // refuse it.
    const AnalysisRecord refused[] = {
        {.version = 0},
        {.ok = false},
        {.trackCount = -1},
        {.trackCount = 1 << 30},
        {.thumbnail = {200, 100}},
        {.thumbnail = {-2, -1}},
        {.keyCount = 1 << 30},
        {.missingBytes = 1},
    };
    for (const AnalysisRecord& record : refused)
        EXPECT_FALSE(Restore("clip", record.Map())) << &record - refused;
    EXPECT_FALSE(Restore("clip", {{Params::kAnalysis, "!!!"}}));
    EXPECT_EQ(U7FacePrivacyAnalyzer::Instance()->GetResult("clip"), nullptr);
}

TEST(FaceAnalysis, TheSameRecordIsNotReadAgainAndAnotherOneReplacesTheResult)
{
    const auto& analyzer = *U7FacePrivacyAnalyzer::Instance();
    const ParamMap record = AnalysisRecord().Map();
    ASSERT_TRUE(Restore("clip", record));
    // Holding this pointer keeps the first result alive, so its replacement cannot land at the
    // same address and the comparison of pointers below is reliable.
    const auto first = analyzer.GetResult("clip");
    ParamMap saved;
    analyzer.SaveResultToParams("clip", saved);
    EXPECT_EQ(saved, record);
    // Every edit hands the clip its records again: the result it has stays.
    ASSERT_TRUE(Restore("clip", saved));
    EXPECT_EQ(analyzer.GetResult("clip"), first);

    // This record counts no keys but still carries the bytes of one. Getting it back unchanged
    // therefore needs the given text to be kept, not rebuilt from the result.
    const ParamMap other = AnalysisRecord{.keyCount = 0}.Map();
    ASSERT_TRUE(Restore("clip", other));
    EXPECT_NE(analyzer.GetResult("clip"), first);
    EXPECT_TRUE(analyzer.GetResult("clip")->tracks.at(0).keys.empty());
    ParamMap again;
    analyzer.SaveResultToParams("clip", again);
    EXPECT_EQ(again, other);
}

TEST(FaceAnalysis, ARemovedClipTakesItsAnalysisAlongAndAnUndoBringsItBack)
{
    test::Draft draft;
    const auto& analyzer = *U7FacePrivacyAnalyzer::Instance();
    U7TrackClip* clip = draft.Add(test::MakeVideo("faces.mp4", {.size = {160, 90}, .frames = 25}));
    ASSERT_TRUE(clip);
    const QString id = clip->GetIDString();
    draft.Set(clip, AnalysisRecord().Map());
    ASSERT_TRUE(analyzer.HasReadyResult(id));
    // Read before the removal, since the clip is looked up by its track afterwards and the old
    // pointer is not used again.
    const int track = clip->GetTrack()->GetIndex();

    draft->RemoveClip({clip}, {});
    EXPECT_EQ(analyzer.GetResult(id), nullptr);
    draft.Undo();
    ASSERT_EQ(draft->GetTrack(track)->GetClips().size(), 1u);
    // The id is read anew from the restored clip instead of assuming that it is the old one.
    const QString back = draft->GetTrack(track)->GetClips().front()->GetIDString();
    ASSERT_TRUE(analyzer.HasReadyResult(back));
    EXPECT_EQ(analyzer.GetResult(back)->tracks.at(0).id, 7);
}

TEST(FaceAnalysis, ComesBackWithItsClipWhenTheDraftIsSavedAndOpenedAgain)
{
    test::Draft draft;
    const auto& analyzer = *U7FacePrivacyAnalyzer::Instance();
    U7TrackClip* clip = draft.Add(test::MakeVideo("kept.mp4", {.size = {160, 90}, .frames = 25}));
    ASSERT_TRUE(clip);
    const QString id = clip->GetIDString();
    draft.Set(clip, AnalysisRecord().Map());
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    // The folder is needed to open the draft again, so it is fetched while the project is still
    // open.
    const QString folder = drafts.GetProjectPath();
    ASSERT_TRUE(drafts.SaveProject());
    drafts.CloseProject();
    EXPECT_EQ(analyzer.GetResult(id), nullptr);

    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    ASSERT_TRUE(draft->FindClip(id));
    ASSERT_TRUE(analyzer.HasReadyResult(id));
    EXPECT_THAT(analyzer.GetResult(id)->tracks.at(0).keys,
                testing::ElementsAre(U7FacePrivacyTrackKey{40, {0.25f, 0.5f, 0.125f, 0.75f}}));
}

// The 21 bytes are the version 2 layout without tracks: version 4, flag 1, string length 4,
// interval 8 and track count 4. Reading returns false as there is no result, yet must consume all
// of it, or whatever follows in a longer stream would be read from the wrong place.
TEST(FaceAnalysis, AClipWithoutOneStillTakesItsPlaceInAStream)
{
    QByteArray record;
    RecordStream out(&record);
    U7FacePrivacyAnalyzer::Instance()->SerializeResult(out, "plain");
    EXPECT_EQ(record.size(), 21);
    RecordStream in(record);
    EXPECT_FALSE(U7FacePrivacyAnalyzer::Instance()->DeserializeResult(in, "plain", "/plain", 0, 0));
    EXPECT_TRUE(in.atEnd() && in.status() == QDataStream::Ok);
}

} // namespace
