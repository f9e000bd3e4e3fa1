/*
 * Exercises the digital-human page by pressing its buttons against a scripted cloud service, from
 * the preset list through uploads, submission and polling to the results, the writing dialogs and
 * the voice list. HumanPage wraps the page's steps as calls, and the DigitalHuman fixture logs in
 * and waits for the first ten presets before a test body runs. Faults are scripted per request
 * path and must be in place before the click or the page show that is to meet them. Jobs live in a
 * registry shared by the process, which is released after each test that starts one so that no job
 * is carried into the next.
 */
#include "Panel.h"

#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/DigitalHumanResultWidget.h"
#include "resources/ai/PageDigitalHumanSub.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "shell/controls/PromptTextEdit.h"
#include "shell/controls/VoiceListWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Servers.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

#include <optional>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;

constexpr char kPresets[] = "/digitalHuman/getTemplateList";
constexpr char kSubmit[] = "/digitalHuman/submitGenerate";
constexpr char kStatus[] = "/digitalHuman/getGenerateInfo";
constexpr char kHistory[] = "/digitalHuman/getUserGenerateList";
constexpr char kDelete[] = "/digitalHuman/deleteDigitalHumanGenerate";
constexpr char kCheck[] = "/file/checkFromResourceIdDemo";
constexpr char kWords[] = "大家好，欢迎来到我的频道";

int ThreadCount()
{
    // Linux keeps one directory per thread of the process in this folder, so counting directories
    // counts threads. Where the folder does not exist the result is 0.
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

/// The digital-human page of a resource panel, and what the registry said of its jobs.
class HumanPage : public GenerationLog {
public:
    HumanPage(SplitManager& panel, ScriptedPrompts& prompts)
        : page(ShowPage<PageDigitalHumanSub>(panel, PageType::AI, PageSubType::DigitalHuman_Media)), prompts(prompts)
    {
    }

    QList<ManagerAiItem*> Presets() const
    {
        // Searched anew on each call, so tiles that a later load has added are included.
        return page->findChild<QWidget*>("basePage")->findChildren<ManagerAiItem*>();
    }
    QWidget* LoadMore() const { return page->findChild<QWidget*>("pushButton_loadMore"); }

    // The index must be in range, so the presets have to be loaded before this is called.
    void ChoosePreset(int index) const { QTest::mouseClick(Presets().at(index), Qt::LeftButton); }
    void AddOwnVideo(const QString& file) const
    {
        // The file is queued before the click because the file prompt takes its answer from this
        // list. The list being empty again shows that the prompt was opened and answered.
        prompts.files << QStringList{file};
        QTest::mouseClick(page->findChild<ClickableWidget*>("addCharBtn"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return prompts.files.isEmpty(); }));
    }
    void AddFace(const QString& file) const
    {
        // The replacement option is switched on before its picture is picked; ticking a box that
        // is ticked already changes nothing, so the call can be repeated.
        page->findChild<QCheckBox*>("faceReplacementCB")->setChecked(true);
        prompts.files << QStringList{file};
        QTest::mouseClick(page->findChild<ClickableWidget*>("faceImageAddWidget"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return prompts.files.isEmpty(); }));
    }
    /// Past the guard against a double click.
    void Click(const QString& button) const
    {
        // This is the pause that makes a press count. The double-click test calls Press directly
        // instead, to land inside the guard's time.
        RunEventsFor(std::chrono::milliseconds(550));
        Press(page, button);
    }
    /// From the first step: on to the second, the words, the voice, and the start.
    void Generate(const QString& words = kWords) const
    {
        Click("下一步");
        page->findChild<PromptTextEdit*>()->setPlainText(words);
        auto* voices = page->findChild<VoiceListWidget*>("voiceListWidget");
        // The voice is selected without a click here, and only once the list has loaded; starting
        // earlier would submit a job without a valid voice id.
        EXPECT_TRUE(WaitUntil([&] { return voices->GetSelectedVoice() > 0; }));
        Click("开始生成");
    }

    QList<ManagerAiItem*> Results() const
    {
        QList<ManagerAiItem*> items;
        // A tile of another type would enter the list as null and not be skipped, so the size
        // still counts every tile.
        for (ManagerItem* tile : Tiles(page->findChild<DigitalHumanResultWidget*>()))
            items << qobject_cast<ManagerAiItem*>(tile);
        return items;
    }
    // Gives null while there are no results, so a wait can ask for the tile before it exists.
    ManagerAiItem* Result() const { return Results().value(0); }

    bool EveryJobEnded() const { return EveryGenerationEnded(); }

    // A plain pointer that does not own the page: the page outlives this object, which the test of
    // a page closed while loading relies on.
    PageDigitalHumanSub* page;
    ScriptedPrompts& prompts;
};

class DigitalHuman : public testing::Test {
protected:
    void SetUp() override
    {
        // The login comes before the page is shown, so the page's first requests are already made
        // by a signed-in user.
        panel.LogIn(service.SignIn());
        human.emplace(panel.widget, panel.prompts);
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // first ten presets without waiting.
        ASSERT_TRUE(WaitUntil([&] { return human->Presets().size() == 10; }));
    }
    // Runs before the fixture's members are destroyed, so the registry is let go while the page
    // and the service still exist.
    void TearDown() override { Jobs::ReleaseInstance(); }

    // Declared ahead of the panel, so the service is up before the panel is built and is destroyed
    // after it.
    CloudService service;
    Panel panel;
    // Optional because the page may be built only after the login in SetUp, which is later than
    // member construction.
    std::optional<HumanPage> human;
    // The frame size returns in the upload test, where the cover taken from this video must
    // measure 320 by 180.
    const QString video = MakeVideo("presenter.mp4", {.size = {320, 180}, .frames = 25});
    const QString face = MakePicture("face.png", {120, 120});
};

} // namespace

TEST_F(DigitalHuman, PresetsComeTenAtATimeOnceEachAndLoadMoreGoesWithTheLast)
{
    test::Press(human->page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return human->Presets().size() == 20; }));
    // Twenty of thirty presets are shown, so there is still a page to ask for; the third page
    // completes the list and takes the button away.
    EXPECT_TRUE(human->LoadMore()->isVisible());
    test::Press(human->page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return human->Presets().size() == 30; }));
    EXPECT_FALSE(human->LoadMore()->isVisible());
    QList<int> pages;
    for (const LoggedRequest& request : service.Requests(kPresets)) {
        EXPECT_EQ(request.Json()["pageCount"].toInt(), 10);
        pages << request.Json()["pageNumber"].toInt();
    }
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));

    // Shown again, the page keeps its tiles and asks nothing.
    test::Press(human->page, "生成结果");
    test::Press(human->page, "数字人");
    // Leaves time for a request that must not come; without it the count would be read before one
    // could go out.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Requests(kPresets).size(), 3);
    EXPECT_EQ(human->Presets().size(), 30);
}

// The parameter is the fault that meets the page's very first request for presets.
class FailedFirstPresets : public testing::TestWithParam<Fault> {};

// Nothing is known of the list: no tiles and no button for more. The page asks again when it is next shown.
TEST_P(FailedFirstPresets, ShowNoTilesAndNoLoadMoreAndTheNextShowAsksAgain)
{
    CloudService service;
    // Scripted before the page exists, because showing the page is what sends the request.
    service.Script(kPresets, GetParam());
    Panel panel;
    HumanPage human(panel.widget, panel.prompts);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPresets).size() == 1; }));
    // The button's hiding marks that the failure has been handled; the arrival of the request
    // alone would not.
    ASSERT_TRUE(WaitUntil([&] { return !human.LoadMore()->isVisible(); }, std::chrono::seconds(3)));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(human.Presets().isEmpty());
    EXPECT_FALSE(human.LoadMore()->isVisible());

    test::Press(human.page, "生成结果");
    test::Press(human.page, "数字人");
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 10; }));
    EXPECT_TRUE(human.LoadMore()->isVisible());
    // A failed load does not advance the page number, so the repeated request starts at page 1 and
    // no presets are skipped.
    EXPECT_EQ(service.Requests(kPresets).last().Json()["pageNumber"].toInt(), 1);
}

// The first fault is a normal HTTP answer whose body reports an error code, the second an HTTP
// error. Only the first sets a code, and the test names are chosen by that.
INSTANTIATE_TEST_SUITE_P(, FailedFirstPresets, testing::Values(Fault{.code = 1}, Fault{.status = 500}),
                         [](const auto& info) { return info.param.code ? "Refused" : "ServerError"; });

TEST(DigitalHumanPresets, AFailedLaterPageKeepsLoadMoreToAskAgain)
{
    CloudService service;
    Panel panel;
    HumanPage human(panel.widget, panel.prompts);
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 10; }));
    // Scripts a single failure: the press that follows the failed one is answered normally.
    service.Script(kPresets, {.code = 1});
    test::Press(human.page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPresets).size() == 2; }));
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(human.Presets().size(), 10);
    ASSERT_TRUE(human.LoadMore()->isVisible());
    test::Press(human.page, "加载更多");
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 20; }));
    // Page 2 is asked for again and not page 3, so the ten presets of the failed load are not
    // lost.
    EXPECT_EQ(service.Requests(kPresets).last().Json()["pageNumber"].toInt(), 2);
}

TEST(DigitalHumanPresets, NamesThatDifferOnlyNearTheirEndStayApartUnderTheTiles)
{
    CloudService service;
    QJsonArray presets;
    // Gives presenter_studio_01.mp4 to presenter_studio_03.mp4, which differ in one digit near the
    // end. Cutting the names off at the right would make all three look alike.
    for (int number = 1; number <= 3; ++number) {
        const QJsonObject file{{"id", 10 + number},
                               {"fileName", QString("presenter_studio_%1.mp4").arg(number, 2, 10, QChar('0'))},
                               {"previewUrl", service.Url() + "/media/101-video.mp4"}};
        presets.append(QJsonObject{{"id", number}, {"sourceFile", file}});
    }
    const QJsonObject reply{
        {"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"materialCount", 3}, {"materialList", presets}}}};
    service.Script(kPresets, {.body = QJsonDocument(reply).toJson()});
    Panel panel;
    HumanPage human(panel.widget, panel.prompts);
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 3; }));
    QStringList shown;
    for (const QLabel* name : human.page->findChildren<QLabel*>("addCharLabel")) {
        // Other labels share this object name; a preset's label is recognised by its tooltip,
        // which holds the full file name even when the text is shortened.
        if (!name->toolTip().endsWith(".mp4"))
            continue;
        shown << name->text();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width()) << name->text().toStdString();
    }
    ASSERT_EQ(shown.size(), 3);
    // Three labels were found above, so a size that is still three afterwards means that no two
    // shown texts are equal.
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), 3) << shown.join(" | ").toStdString();
}

TEST(DigitalHumanPresets, APageClosedWhileTheyLoadEndsTheLoadAtOnceAndLeavesNoThreadBehind)
{
    CloudService service;
    service.Script(kPresets, {.hang = true});
    Panel panel;
    // Counted before the page is shown, so that the thread of the page's load is not part of the
    // baseline.
    const int threads = ThreadCount();
    // The wrapper is a temporary and is gone after this statement, while the page lives on. The
    // guarded pointer turns null when the page is deleted.
    QPointer<PageDigitalHumanSub> page = HumanPage(panel.widget, panel.prompts).page;
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPresets).size() == 1; }));
    QElapsedTimer closing;
    closing.start();
    delete page.data();
    // The request is never answered, so a destructor that waited for it would go past this bound.
    EXPECT_LT(closing.elapsed(), 500);
    // The network's own thread of the call goes a moment later.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }, std::chrono::seconds(2))) << ThreadCount();
    // The load that was cut short took nothing and holds nothing: the next page asks again and gets its presets.
    PageDigitalHumanSub next;
    // This page stands outside the panel and has no HumanPage around it, which is why its preset
    // tiles are counted by a search of its own.
    next.show();
    const auto presets = [&] { return next.findChild<QWidget*>("basePage")->findChildren<ManagerAiItem*>().size(); };
    ASSERT_TRUE(WaitUntil([&] { return presets() == 10; }, std::chrono::seconds(3)));
    // One request from the page that was closed and one from its successor.
    EXPECT_EQ(service.Requests(kPresets).size(), 2);
}

TEST(DigitalHumanPresets, ALoadNeverAnsweredLeavesTheWindowAnsweringAndTheNextShowAsksAgain)
{
    CloudService service;
    service.Script(kPresets, {.hang = true});
    Panel panel;
    HumanPage human(panel.widget, panel.prompts);
    const Heartbeat heartbeat;
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kPresets).size() == 1; }));
    // Past the client's limit.
    RunEventsFor(std::chrono::seconds(11));
    // The load must be awaited neither in a nested event loop nor by blocking the thread; the
    // first would show as nested beats, the second as a long gap between beats.
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_TRUE(human.Presets().isEmpty());
    // The load has ended with nothing known of the list; the page asks again when it is next shown.
    EXPECT_FALSE(human.LoadMore()->isVisible());
    test::Press(human.page, "生成结果");
    test::Press(human.page, "数字人");
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 10; }));
    EXPECT_EQ(service.Requests(kPresets).size(), 2);
}

TEST(DigitalHumanPage, APresetSpeaksTheWordsWithoutUploadsAndTheResultGoesOnTheTimelineAndIntoAnExport)
{
    CloudService service;
    // Three polls take the job through its stages one at a time, which the list of statuses below
    // depends on.
    service.SetPollsPerJob(3);
    AppEditor editor;
    editor.LogIn(service.SignIn());
    HumanPage human(*editor.window.findChild<SplitManager*>(), editor.prompts);
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 10; }));
    human.ChoosePreset(1);
    EXPECT_TRUE(human.Presets().at(1)->getSelectedStatus());
    // Blanks and a line break are put around the words; the submission must carry them trimmed.
    human.Generate("  " + QString(kWords) + "\n");

    // The submission is sent from the request queue, and may reach the service after the history has been read.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    const QList<LoggedRequest> submits = service.Requests(kSubmit);
    // The service numbers preset resources from 101, so index 1 gives 102, used for both the video
    // and its cover. The face id of -1 says that no face was chosen.
    EXPECT_EQ(submits[0].Json(), (QJsonObject{{"mediaType", "Video"},
                                              {"mediaResourceId", 102},
                                              {"mediaCoverResourceId", 102},
                                              {"faceResourceId", -1},
                                              {"voiceTemplateId", 9001},
                                              {"content", kWords},
                                              {"prompt", ""}}));
    // A preset is already stored at the service under its id, so there is nothing to upload.
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());

    ASSERT_TRUE(WaitUntil([&] { return human.Result() && human.Result()->state() == ItemState::Finished; }));
    // Each status is logged once and in order, although the job is polled several times.
    EXPECT_EQ(human.statuses, (QList<int>{Jobs::Submitting, Jobs::Queued, Jobs::Generating, Jobs::Succeeded}));
    ManagerAiItem* result = human.Result();
    EXPECT_TRUE(result->isEnabled());
    EXPECT_EQ(result->GetMaterial()->GetSubType(), ResourceSubType::DigitalHuman);
    EXPECT_TRUE(WaitUntil([&] { return !result->picture.isNull(); }));
    ClickAddIcon(result);
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }, std::chrono::minutes(1)));
    editor.Export(ScratchPath("spoken.mp4"));
    EXPECT_FALSE(Probe(ScratchPath("spoken.mp4")).isEmpty());
    // This test does not use the fixture, so it releases the registry itself.
    Jobs::ReleaseInstance();
}

TEST_F(DigitalHuman, AnOwnVideoIsNamedAsItsFileIs)
{
    const QString own = MakeVideo("own1.mp4", {.size = {320, 180}, .frames = 5});
    human->AddOwnVideo(own);
    QStringList names;
    for (const QLabel* name : human->page->findChildren<QLabel*>("addCharLabel")) {
        // The tooltip picks out the own video's label among those of the presets; its visible text
        // must then be the whole name, as a short name needs no shortening.
        if (name->toolTip() == "own1.mp4")
            names << name->text();
    }
    EXPECT_EQ(names, QStringList{"own1.mp4"});
}

TEST_F(DigitalHuman, AnOwnVideoReplacesThePresetAndIsUploadedWithTheFaceAndItsFirstFrame)
{
    // A preset is selected first, so that the own video has a selection to take over.
    human->ChoosePreset(0);
    human->AddOwnVideo(video);
    EXPECT_FALSE(human->Presets().at(0)->getSelectedStatus());
    human->AddFace(face);
    human->Generate();

    // The uploads are over when Generate returns, so they are read without a wait. The submission
    // goes out later and has to be waited for.
    const QList<LoggedRequest> uploads = service.Requests(kUploadAnnounce);
    // The order is fixed: the video, the face, then the picture made from the video's first frame.
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0].Json()["fileName"].toString(), "presenter.mp4");
    EXPECT_EQ(uploads[1].Json()["fileName"].toString(), "face.png");
    EXPECT_EQ(uploads[2].Json()["fileName"].toString(), "image_preview.png");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    const QList<LoggedRequest> submits = service.Requests(kSubmit);
    const QJsonObject body = submits[0].Json();
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The ids in the submission are followed back to the stored bytes, which shows that each id
    // belongs to the right upload.
    EXPECT_EQ(service.Uploaded(body["mediaResourceId"].toInt()), source.readAll());
    EXPECT_FALSE(service.Uploaded(body["faceResourceId"].toInt()).isEmpty());
    const QImage cover = QImage::fromData(service.Uploaded(body["mediaCoverResourceId"].toInt()));
    EXPECT_EQ(cover.size(), QSize(320, 180));
    EXPECT_TRUE(WaitUntil([&] { return human->Result() != nullptr; }));

    // Choosing a preset again sends its ids, and the face alone is uploaded.
    test::Press(human->page, "数字人");
    // The submission has left the page at its second step, so one step back is needed before a
    // preset can be clicked.
    human->Click("上一步");
    human->ChoosePreset(0);
    human->Click("下一步");
    // The words and the voice are still set from the first run, so this start does not go through
    // Generate.
    human->Click("开始生成");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 2; }));
    // Three uploads came from the first run, and the fourth is the face sent again.
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 4);
    EXPECT_EQ(service.Requests(kSubmit).last().Json()["mediaResourceId"].toInt(), 101);
}

TEST_F(DigitalHuman, ASlowUploadRunsBehindItsBoxWhileTheWindowGoesOn)
{
    human->AddOwnVideo(video);
    service.Script("/storage", {.delayMs = 1500});
    // From when the box shows: the uploads are awaited in no loop of the box's own.
    std::optional<Heartbeat> beat;
    // Registered before the click, because the box both opens and closes while Generate runs.
    WhenDialogOpens("ProgressDialog", [&](QWidget&) { beat.emplace(); });
    human->Generate();
    // Still empty if the box never opened, in which case the beats below would have nothing to
    // report.
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->NestedBeats(), 0);
    // The storage answer takes 1500 ms, so a wait that blocked the window would show as a gap of
    // about that length.
    EXPECT_LT(beat->LongestGap(), std::chrono::milliseconds(500));
    // No face was added, so only the video and its cover are announced.
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 2);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    EXPECT_TRUE(panel.prompts.texts.isEmpty()) << panel.prompts.texts.join(" | ").toStdString();
}

TEST_F(DigitalHuman, AResourceCheckNeverAnsweredIsAskedAgainBehindItsBoxWhileTheWindowGoesOn)
{
    human->AddOwnVideo(video);
    service.Script(kCheck, {.hang = true});
    std::optional<Heartbeat> beat;
    WhenDialogOpens("ProgressDialog", [&](QWidget&) { beat.emplace(); });
    human->Generate();
    ASSERT_TRUE(beat);
    // The hanging check lasts until the client gives up on it; all that time must pass in the
    // normal event loop, with the box still being served.
    EXPECT_EQ(beat->NestedBeats(), 0);
    EXPECT_LT(beat->LongestGap(), std::chrono::milliseconds(500));
    // The video's first check waited out the client's limit and its second was answered; then the cover's.
    EXPECT_EQ(service.Requests(kCheck).size(), 3);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1; }));
    EXPECT_TRUE(panel.prompts.texts.isEmpty()) << panel.prompts.texts.join(" | ").toStdString();
}

TEST_F(DigitalHuman, ACancelDuringAnUploadEndsTheClickSilentlyAndSendsNothingMore)
{
    human->AddOwnVideo(video);
    service.Script("/storage", {.hold = true});
    // Cancelled while the upload is held at the service, once it has reached it.
    WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        // Escape is pressed only once the upload has arrived; an earlier cancel would test a click
        // that had sent nothing yet.
        EXPECT_TRUE(WaitUntil([&] { return service.Requests("/storage").size() == 1; }));
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    human->Generate();
    service.Release("/storage");
    // The held upload has just been let go. This time would allow a cover upload or a submission
    // to follow it, if the cancel had not ended the sequence.
    RunEventsFor(std::chrono::milliseconds(500));
    // The video that was on its way arrives; its cover is not sent, nor the job.
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 1);
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_TRUE(panel.prompts.texts.isEmpty()) << panel.prompts.texts.join(" | ").toStdString();
    EXPECT_TRUE(human->Results().isEmpty());
}

struct UploadRoad {
    const char* name;
    const char* path;
    Fault fault;
};

// Each row breaks the way to a submission at another point: the announcement, the storage, the
// second announcement, the check, and a check that succeeds but reports the resource as absent.
const UploadRoad kUploadRoads[] = {
    {"AnnounceRefused", kUploadAnnounce, {.code = 500}},
    {"StorageRefused", "/storage", {.status = 403}},
    {"FaceRefused", kUploadAnnounce, {.code = 500, .times = 1}},
    {"CheckFails", kCheck, {.status = 500, .times = Fault::kAlways}},
    {"ResourceMissing", kCheck, {.body = R"({"code":0,"msg":"","data":{"exist":false,"note":"","contentLength":0}})"}},
};

// The fixture is a test class already, so only the parameter interface is added to it.
class DigitalHumanUpload : public DigitalHuman, public testing::WithParamInterface<UploadRoad> {};

TEST_P(DigitalHumanUpload, AFailedUploadOrCheckSaysSoAndSubmitsNothing)
{
    const UploadRoad& road = GetParam();
    human->AddOwnVideo(video);
    human->AddFace(face);
    // Faults for a path are used up in order. The empty one lets the video's announcement through,
    // so the real fault meets the second, the face's.
    if (std::string_view(road.name) == "FaceRefused")
        service.Script(kUploadAnnounce, {});
    service.Script(road.path, road.fault);
    human->Generate();
    // The user reads the same message wherever the upload or its check broke off.
    ASSERT_TRUE(WaitUntil([&] { return panel.prompts.texts.contains("视频上传失败"); }))
        << panel.prompts.texts.join(" | ").toStdString();
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_TRUE(human->Results().isEmpty());
    // The check is asked again only a bounded number of times.
    EXPECT_LE(service.Requests(kCheck).size(), DigitalManPropertySub::kResourceChecks);
    EXPECT_TRUE(human->EveryJobEnded());
}

INSTANTIATE_TEST_SUITE_P(Roads, DigitalHumanUpload, testing::ValuesIn(kUploadRoads),
                         [](const auto& info) { return std::string(info.param.name); });

struct SubmitRoad {
    const char* name;
    Fault fault;
    bool logsOut = false;
    /// The service took the job, but its answer was lost: the history shows it.
    bool listed = false;
};

// The faults last for two requests because the test submits twice. A cut connection loses only the
// answer, so that job is expected in the history later.
const SubmitRoad kSubmitRoads[] = {
    {"Refused", {.code = 50001, .msg = "余额不足", .times = 2}},
    {"Http500", {.status = 500, .times = 2}},
    {"ServiceCut", {.cut = true, .times = 2}, false, true},
    {"LoginExpired", {.code = 40302, .times = 2}, true},
};

// Combines the logged-in page of the fixture with one row of the table for each run.
class DigitalHumanSubmit : public DigitalHuman, public testing::WithParamInterface<SubmitRoad> {};

TEST_P(DigitalHumanSubmit, ARefusedSubmissionIsToldAndEveryOneEndsInThePopup)
{
    const SubmitRoad& road = GetParam();
    // Turns down the login that is offered when the session expires, and counts how often it was
    // offered.
    DeclinedLogins logins;
    service.Script(kSubmit, road.fault);
    human->ChoosePreset(0);
    human->Generate();
    // Both conditions are needed: before the submission goes out, the registry may have no running
    // job and would already count as ended.
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 1 && human->EveryJobEnded(); }));
    if (road.logsOut) {
        // The expired login is offered again, and the list of the session is gone with it.
        EXPECT_TRUE(WaitUntil([&] { return logins.count == 1; }));
        // The second submission needs a valid session again, or it would stop at the login and
        // never reach the service.
        panel.LogIn(service.SignIn());
    }
    // A second refusal ends as well: the first must not have taken a cloud id that catches it.
    test::Press(human->page, "数字人");
    // The page still stands at its second step with words and voice in place, so the start button
    // alone repeats the job.
    human->Click("开始生成");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kSubmit).size() == 2 && human->EveryJobEnded(); }));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    if (!road.logsOut)
        EXPECT_EQ(panel.prompts.texts.count("任务提交失败"), 2) << panel.prompts.texts.join(" | ").toStdString();
    // A job the service took shows once the history is read anew, now that the service has it: the history read
    // when the list first showed may have been answered before the service took the first job.
    auto* results = human->page->findChild<DigitalHumanResultWidget*>();
    // The list is emptied first, so whatever shows afterwards comes from the new reading of the
    // history.
    results->ClearResult();
    Press(results, "查看更多");
    // For a job the service took, this waits until a tile appears; for the others, the list has to
    // be empty.
    EXPECT_TRUE(WaitUntil([&] { return human->Results().isEmpty() != road.listed; }));
    // A refused job must not cost the user the text that was typed.
    EXPECT_EQ(human->page->findChild<PromptTextEdit*>()->toPlainText(), kWords);
}

INSTANTIATE_TEST_SUITE_P(Roads, DigitalHumanSubmit, testing::ValuesIn(kSubmitRoads),
                         [](const auto& info) { return std::string(info.param.name); });

/// A user who reads each box for four seconds, and whether the history's poll went out meanwhile.
class SlowReader : public ScriptedPrompts {
public:
    explicit SlowReader(const CloudService& service) : service(service) {}

    // Has no value until a message has been shown through ShowMessage, which lets the test tell
    // the two ways of showing a box apart.
    std::optional<bool> polledWhileOpen;

protected:
    int ShowMessage(QWidget* parent, const Message& message) override
    {
        // The base class records the text and picks the button at once; the events run afterwards
        // stand for the time that the box stays open.
        const int pressed = ScriptedPrompts::ShowMessage(parent, message);
        RunEventsFor(kReading);
        polledWhileOpen = !service.Requests(kStatus).isEmpty();
        return pressed;
    }
    void OpenMessage(QWidget* parent, const Message& message) override
    {
        // This kind of box does not hold up its caller, so only the moment of opening is noted and
        // the test measures from there.
        ScriptedPrompts::OpenMessage(parent, message);
        opened.start();
    }

public:
    static constexpr std::chrono::seconds kReading{4};
    const CloudService& service;
    QElapsedTimer opened;
};

TEST_F(DigitalHuman, ARefusalToldWhileTheHistoryIsReadLeavesItsFirstPollAtOnce)
{
    // A job still in progress gives the history something to poll; without it no status request
    // would go out.
    service.AddJobs("digital human", 1, {}, "InProgress");
    service.Script(kSubmit, {.code = 50001, .msg = "余额不足"});
    // The refusal comes while the list waits for its history.
    service.Script(kHistory, {.delayMs = 1500});
    // From here on the message is looked for in this object's texts and no longer in those of the
    // panel's prompts.
    SlowReader reader(service);
    human->ChoosePreset(0);
    human->Generate();
    ASSERT_TRUE(WaitUntil([&] { return reader.texts.contains("任务提交失败"); }));
    // Without a value the box was opened without blocking. The first poll must then come within
    // 3000 ms of the opening, well inside the four seconds that the reader takes.
    if (!reader.polledWhileOpen) {
        const bool polled = WaitUntil([&] { return !service.Requests(kStatus).isEmpty(); });
        reader.polledWhileOpen = polled && reader.opened.elapsed() < 3000;
    }
    EXPECT_TRUE(*reader.polledWhileOpen);
}

TEST_F(DigitalHuman, ASubmissionThatIsNeverAnsweredEndsWithItsMessage)
{
    service.Script(kSubmit, {.hang = true});
    human->ChoosePreset(0);
    human->Generate();
    // The client has to give up on the request by itself before the message can come, so the wait
    // is far longer than elsewhere.
    ASSERT_TRUE(WaitUntil([&] { return panel.prompts.texts.contains("任务提交失败"); }, std::chrono::seconds(40)));
    EXPECT_TRUE(human->EveryJobEnded());
    EXPECT_TRUE(human->Results().isEmpty());
}

TEST_F(DigitalHuman, EachStepAsksForWhatIsMissingAndADoubleClickCountsOnce)
{
    human->Click("下一步");
    EXPECT_EQ(panel.prompts.texts, QStringList{"请选择数字人视频"});
    // The second click comes too soon, and so does a third after it: each moves the mark.
    Press(human->page, "下一步");
    // Shorter than the 550 ms that Click waits, so the third press still falls inside the guard,
    // counted from the second.
    QTest::qWait(300);
    Press(human->page, "下一步");
    EXPECT_EQ(panel.prompts.texts.size(), 1);

    human->ChoosePreset(2);
    // Words made of blanks alone count as no words.
    human->Generate("   ");
    EXPECT_EQ(panel.prompts.texts.last(), "请输入要朗读的文本");

    // A video that has gone from the disk is not sent.
    human->Click("上一步");
    const QString gone = MakeVideo("gone.mp4", {.size = {160, 90}, .frames = 5});
    human->AddOwnVideo(gone);
    // Removed after it was picked, so it is the check at the start that has to notice, not the
    // picking.
    QFile::remove(gone);
    human->Generate();
    EXPECT_EQ(panel.prompts.texts.last(), "视频文件不存在");
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
}

TEST(DigitalHumanPage, WithTheLoginDeclinedNothingIsSent)
{
    CloudService service;
    Panel panel;
    // Nobody has logged in here, so the start runs into the login, and this object declines it.
    DeclinedLogins logins;
    HumanPage human(panel.widget, panel.prompts);
    ASSERT_TRUE(WaitUntil([&] { return human.Presets().size() == 10; }));
    human.ChoosePreset(0);
    human.Generate();
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_TRUE(human.EveryJobEnded());
    Jobs::ReleaseInstance();
}

TEST_F(DigitalHuman, AJobThatEndsInErrorIsMarkedFailedAndPollsNoMore)
{
    // Keeps the job open, so that it ends only when the test says so.
    service.SetPollsPerJob(0);
    human->ChoosePreset(0);
    human->Generate();
    // The tile has to be seen waiting first, so that the failure below is a change of a listed
    // job.
    ASSERT_TRUE(WaitUntil([&] { return human->Result() && human->Result()->state() == ItemState::Queued; }));
    service.EndJobs("ERROR");
    ASSERT_TRUE(WaitUntil([&] { return human->Result()->state() == ItemState::Failed; }));
    EXPECT_FALSE(human->Result()->isEnabled());
    EXPECT_TRUE(human->EveryJobEnded());
    // Counted after the failure has been handled; a poll timer that was still running would raise
    // the number during the wait that follows.
    const qsizetype polls = service.Requests(kStatus).size();
    RunEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(service.Requests(kStatus).size(), polls);
}

TEST_F(DigitalHuman, TheHistoryShowsEachRecordByItsStateAndADeletionNeedsTheServicesWord)
{
    // Every record carries a result address whatever its status, so a disabled tile follows from
    // the status alone.
    const auto record = [&](int id, const char* status) {
        return QJsonObject{{"id", id},
                           {"generateStatus", status},
                           {"generateProgress", "40"},
                           {"generateCode", QString("code-%1").arg(id)},
                           {"mediaCoverResource", QJsonObject{{"previewUrl", service.SampleUrl("picture.png")}}},
                           {"resultResource", QJsonObject{{"previewUrl", service.SampleUrl("video.mp4")}}}};
    };
    service.Answer(
        kHistory, {{"code", 0},
                   {"data", QJsonObject{{"generateList", QJsonArray{record(12, "Complete"), record(13, "Pending")}}}}});
    // The answers to the polls are used in turn: the first leaves job 13 waiting for its face, the
    // second has it in progress.
    service.Answer(kStatus,
                   {{"code", 0},
                    {"data", QJsonObject{{"digitalHumanGenerateList",
                                          QJsonArray{record(12, "Complete"), record(13, "WaitFaceTransplant")}}}}});
    service.Answer(
        kStatus,
        {{"code", 0}, {"data", QJsonObject{{"digitalHumanGenerateList", QJsonArray{record(13, "InProgress")}}}}});
    test::Press(human->page, "生成结果");
    ASSERT_TRUE(WaitUntil([&] { return human->Results().size() == 2; }));
    ManagerAiItem* done = human->Results()[0];
    ManagerAiItem* running = human->Results()[1];
    EXPECT_EQ(done->GetText(), "id:12");
    // A job that the history already lists as complete is Ready; one that completes while it is
    // being followed, as in the preset test, ends as Finished.
    EXPECT_EQ(done->state(), ItemState::Ready);
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return !done->picture.isNull(); }));
    // Pending and WaitFaceTransplant both show as Queued, so the first poll's answer does not
    // change the tile.
    EXPECT_EQ(running->state(), ItemState::Queued);
    EXPECT_FALSE(running->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return running->state() == ItemState::Generating; }, std::chrono::seconds(10)));

    // Both answers carry code 0; only the text in data tells success from failure, so the code
    // alone must not remove the tile.
    service.Answer(kDelete, {{"code", 0}, {"data", "ok"}});
    service.Answer(kDelete, {{"code", 0}, {"data", "删除成功"}});
    // The first answer is no success: the item stays, and the user is told.
    const qsizetype boxes = human->prompts.texts.size();
    test::ChooseFromMenu(done, "删除此项");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kDelete).size() == 1; }));
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(human->Results().size(), 2);
    // Only messages that came after the count was taken are compared, so earlier ones do not
    // matter.
    EXPECT_EQ(human->prompts.texts.mid(boxes), QStringList{"删除失败，请稍后重试"});
    test::ChooseFromMenu(done, "删除此项");
    EXPECT_TRUE(WaitUntil([&] { return human->Results().size() == 1; }));
    const QList<LoggedRequest> deletes = service.Requests(kDelete);
    ASSERT_EQ(deletes.size(), 2);
    // The service is told which job to delete by its generateCode, not by the id shown on the
    // tile.
    EXPECT_EQ(deletes.last().Json()["generateCode"].toString(), "code-12");
}

TEST_F(DigitalHuman, TheWritingDialogsStreamTheTextServicesWordsIntoTheField)
{
    human->ChoosePreset(0);
    human->Click("下一步");
    test::Press(human->page, "智能文案");
    auto* prompt = human->page->findChild<LyricGenDialogWidget*>();
    ASSERT_TRUE(prompt && prompt->isVisible());
    prompt->findChild<QTextEdit*>("textEdit")->setPlainText("开场白");
    test::Press(prompt, "开始生成");
    auto* result = human->page->findChild<LyricGenResultDialogWidget*>();
    ASSERT_TRUE(result && result->isVisible());
    EXPECT_FALSE(prompt->isVisible());
    // This button is enabled again when the stream has ended, so the text is complete when it is
    // compared.
    ASSERT_TRUE(WaitUntil([&] { return result->findChild<QPushButton*>("pushButton")->isEnabled(); }));
    // The scripted service answers with the prompt behind a fixed prefix, which proves that the
    // typed words reached it.
    EXPECT_EQ(result->text().trimmed(), "关于开场白");
    EXPECT_EQ(service.Requests("/v1/document_generation").last().Json()["prompt"].toString(), "开场白");
    test::Press(result, "填进输入框");
    EXPECT_EQ(human->page->findChild<PromptTextEdit*>()->toPlainText().trimmed(), "关于开场白");
}

TEST_F(DigitalHuman, AScriptCutOrRefusedLeavesTheDialogWithWhatItShowedAndGivesItsButtonsBack)
{
    human->ChoosePreset(0);
    human->Click("下一步");
    auto* field = human->page->findChild<PromptTextEdit*>();
    // Words are put in the field beforehand, to show that a failed script leaves them alone.
    field->setPlainText(kWords);
    // Runs the writing dialogs once and returns the text on show when the buttons are usable
    // again. The button has to be disabled at first, or the wait for it would end before the
    // stream does.
    const auto write = [&] {
        test::Press(human->page, "智能文案");
        auto* prompt = human->page->findChild<LyricGenDialogWidget*>();
        prompt->findChild<QTextEdit*>("textEdit")->setPlainText("开场白");
        test::Press(prompt, "开始生成");
        auto* result = human->page->findChild<LyricGenResultDialogWidget*>();
        EXPECT_FALSE(result->findChild<QPushButton*>("pushButton")->isEnabled());
        EXPECT_TRUE(WaitUntil([&] { return result->findChild<QPushButton*>("pushButton")->isEnabled(); }));
        EXPECT_TRUE(result->findChild<QPushButton*>("pushButton_close")->isEnabled());
        return result->text().trimmed();
    };
    // The reasoning arrives whole, the answer is cut short.
    service.Script("/v1/document_generation",
                   {.body = "data: {\"stage\": \"reasoning\", \"content\": \"想一想\"}\n\n"
                            "data: {\"stage\": \"answer\", \"content\": \"an answer that never arrives whole, as "
                            "the service closes the stream half way through it\"}\n\n",
                    .cut = true});
    // Only the first event arrives whole. The second is cut off, and none of its broken text may
    // be shown.
    EXPECT_EQ(write(), "想一想");
    service.Script("/v1/document_generation", {.status = 500});
    // This run brings no text at all, and the dialog keeps the words of the run before.
    EXPECT_EQ(write(), "想一想");
    // One request for each run: a failed script is not asked for again by itself.
    EXPECT_EQ(service.Requests("/v1/document_generation").size(), 2);
    EXPECT_EQ(field->toPlainText(), kWords);
}

TEST(VoiceList, PlaysADemoOnlyWhileThePointerIsOnItsTile)
{
    PrivateSound sound;
    CloudService service;
    Panel panel;
    VoiceListWidget list;
    ASSERT_TRUE(ShowActive(list));
    ASSERT_TRUE(WaitUntil([&] { return !list.findChildren<VoiceUIItem*>().isEmpty(); }));
    VoiceUIItem* tile = list.findChildren<VoiceUIItem*>().first();
    auto* play = tile->findChild<QPushButton*>("pushButton_play");
    EXPECT_FALSE(play->isVisible());
    // The pointer goes onto the tile and then off it, as the mouse moves it.
    QTest::mouseMove(tile, tile->rect().center());
    // The play button exists all along but is shown only under the pointer, so it has to appear
    // before it can be clicked.
    ASSERT_TRUE(WaitUntil([&] { return play->isVisible(); }));
    QTest::mouseClick(play, Qt::LeftButton);
    // Playing begins some time after the click, hence the wait; the failure message names the
    // demo's address.
    ASSERT_TRUE(WaitUntil([&] { return tile->IsPlaying(); })) << qPrintable(tile->previewUrl);
    // Off the tile, onto the add button above the row: the list is no taller than its tiles.
    const QPoint outside = list.findChild<QPushButton*>("pushButton_add")->geometry().center();
    // The point must lie within the list, or the move would not be a step from the tile to another
    // part of the same widget.
    ASSERT_TRUE(list.rect().contains(outside));
    QTest::mouseMove(&list, outside);
    ASSERT_TRUE(WaitUntil([&] { return !play->isVisible(); }));
    EXPECT_FALSE(play->isVisible());
    // Leaving the tile hides the button and also stops the demo, which the user could otherwise no
    // longer reach to stop.
    EXPECT_FALSE(tile->IsPlaying());
}
