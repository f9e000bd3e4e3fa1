/*
 * Runs texts and fonts inside a whole draft: edits go through undo, save and reopen, and the list
 * of cloud fonts comes from test::CloudService. The service is created before the draft, because
 * the engine asks for the list when it starts, and the reply comes later, so the tests wait for
 * it. The end of a test::Draft ends the engine, so a second draft in one test plays the next start
 * of the program, and managers have to be fetched again.
 */
#include "api/U7VideoHttpCallAsync.h"
#include "editing/U7CommandManager.h"
#include "services/U7CloudFontManager.h"
#include "session/U7ProjectManager.h"
#include "support/CloudService.h"
#include "support/Draft.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "text/TextParams.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <gtest/gtest.h>

namespace {

constexpr char kFontListPath[] = "/font/getFontList";

TEST(TextInDraft, GroupedTextsAndATemplateUndoAndReopen)
{
    test::Draft draft;
    auto* first = dynamic_cast<U7TextClip*>(draft.AddText("第一句", test::Frame(0)));
    auto* second = dynamic_cast<U7TextClip*>(draft.AddText("第二句", test::Frame(90)));
    U7TrackClip* title = draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", "人名条"));
    ASSERT_TRUE(first && second && title);
    first->SetGroupIndex(0);
    second->SetGroupIndex(0);
    draft.Set(title, {{"text_slots", R"({"name": "王小明"})"}});

    // Taken after the grouping and the slots are set, so that a single undo leads back to exactly
    // this text.
    const std::string before = draft.Saved();
    draft.Set(first, {{"fontSize", "30"}, {"enable_outline", "1"}});
    // Only the first text was edited; the shared group index carries the change to the second.
    EXPECT_EQ(second->Style().GetFontSize(), 30);
    const std::string after = draft.Saved();
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    draft.Redo();
    EXPECT_EQ(draft.Saved(), after);

    U7ProjectManager& projects = U7ProjectManager::Instance();
    // Read while the project is still open. After it closes, the test compares saved text and
    // leaves the clip pointers alone.
    const QString folder = projects.GetProjectPath();
    ASSERT_TRUE(projects.SaveProject());
    projects.CloseProject();
    projects.OpenProject(folder, {});
    EXPECT_EQ(draft.Saved(), after);
}

TEST(CloudFonts, ADownloadedFontIsUsableFromTheNextStartOn)
{
    const QString name = "云端黑体";
    const test::CloudService service;
    // Fetches the manager on each call, so the same check serves both runs.
    const auto listed = [&] { return U7CloudFontManager::GetInstance()->IsCloudFont(name); };
    QString file;
    {
        const test::Draft draft;
        ASSERT_TRUE(test::WaitUntil(listed));
        U7CloudFontManager* fonts = U7CloudFontManager::GetInstance();
        EXPECT_EQ(fonts->GetFontLang(name), "zh");
        // Being listed is not enough: until its file is there, the font is neither downloaded nor
        // known to the database.
        EXPECT_FALSE(fonts->IsFontDownloaded(name) || U7FontDatabase::GetInstance()->HasFont(name));
        EXPECT_FALSE(fonts->IsFontDownloaded("unknown"));
        EXPECT_EQ(fonts->GetFontDownloadLocalPath("unknown"), "");
        EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(fonts->GetFontPreviewImage(name)); }));

        // A copy of DejaVu Serif at the cloud font's own path plays the finished download.
        file = test::WriteFile(fonts->GetFontDownloadLocalPath(name),
                               test::ReadFile(U7FontDatabase::GetInstance()->GetTtfPath("DejaVu Serif")));
        fonts->SetFontDownloadLocalPath(name, file);
        EXPECT_TRUE(fonts->IsFontDownloaded(name));
    }
    const test::Draft draft;
    ASSERT_TRUE(test::WaitUntil(listed));
    // This run sets no path. The database has the font because the file from the first run was
    // found for the listed name.
    EXPECT_EQ(U7FontDatabase::GetInstance()->GetTtfPath(name), file);
}

TEST(CloudFonts, TextInACachedFontListedAfterTheDraftOpenedIsDrawnInItWithoutAnEdit)
{
    const QString name = "云端黑体";
    const test::CloudService service;
    QString folder;
    {
        // An earlier run downloaded the font and saved a text set in it.
        test::Draft draft;
        U7ProjectManager& projects = U7ProjectManager::Instance();
        ASSERT_TRUE(test::WaitUntil([&] { return U7CloudFontManager::GetInstance()->IsCloudFont(name); }));
        U7CloudFontManager* fonts = U7CloudFontManager::GetInstance();
        const QString file = test::WriteFile(fonts->GetFontDownloadLocalPath(name),
                                             test::ReadFile(U7FontDatabase::GetInstance()->GetTtfPath("DejaVu Serif")));
        fonts->SetFontDownloadLocalPath(name, file);
        draft.Set(draft.AddText("Veldra"), {{TextParam::kFontKey, name.toStdString()}});
        ASSERT_TRUE(projects.SaveProject());
        folder = projects.GetProjectPath();
    }
    // Has to come before the draft, whose start sends the request. With the reply held back, the
    // first picture is drawn while the font is still unknown.
    service.Script(kFontListPath, {.hold = true});
    const test::Draft draft;
    // The engine's end took the earlier run's project manager with it.
    U7ProjectManager& projects = U7ProjectManager::Instance();
    ASSERT_EQ(projects.OpenProject(folder, {}), U7Scene::LoadError::None);
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    const U7Time shown = test::Frame(10);
    const QImage fallback = draft->GetThumbnail(shown);
    ASSERT_FALSE(fallback.isNull());
    // Makes sure the first picture really is the fallback; otherwise the comparison below would
    // prove nothing.
    ASSERT_FALSE(U7FontDatabase::GetInstance()->HasFont(name));

    // What shows the draft lays it out and shows it again when told.
    int refreshes = 0;
    // Declared after the counter and so destroyed before it, which ends the connection while the
    // counter still exists.
    const QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::updateScene, &listener, [&] { ++refreshes; });
    service.Release(kFontListPath);
    ASSERT_TRUE(test::WaitUntil([&] { return refreshes > 0; }));
    ASSERT_TRUE(U7FontDatabase::GetInstance()->HasFont(name));
    const QImage late = draft->GetThumbnail(shown);
    EXPECT_NE(late, fallback);
    // The late change of font redraws the text but is not an edit, so there is nothing to undo.
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());

    ASSERT_EQ(projects.OpenProject(folder, {}), U7Scene::LoadError::None);
    EXPECT_EQ(draft->GetThumbnail(shown), late) << "as a draft opened with the font installed draws it";
}

TEST(CloudFonts, ARefusalKeepsTheListAndALateReplyFindsNoManager)
{
    const test::CloudService service;
    const test::Draft draft;
    int replies = 0;
    const QObject listener;
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    QObject::connect(client, &U7VideoHttpCallAsync::getCloudFontListFinished, &listener, [&] { ++replies; });
    const auto hasFonts = [] { return !U7CloudFontManager::GetInstance()->GetCloudFontList().empty(); };
    // Counts from the present number, so a reply that came earlier is not taken for the new one.
    // If the request is not sent, the result is false without any waiting.
    const auto askAgain = [&] {
        const int before = replies;
        return client->getCloudFontList() && test::WaitUntil([&] { return replies > before; });
    };
    ASSERT_TRUE(test::WaitUntil(hasFonts));

    service.Script(kFontListPath, {.code = 500});
    ASSERT_TRUE(askAgain());
    // The signal comes for a refused request too, and the list from the first reply stays.
    EXPECT_TRUE(hasFonts());

    // Until the next reply the test does not call GetInstance, so the reply arrives with no
    // manager. The check after it then gets an empty list.
    U7CloudFontManager::ReleaseInstance();
    ASSERT_TRUE(askAgain());
    EXPECT_FALSE(hasFonts());
}

} // namespace
