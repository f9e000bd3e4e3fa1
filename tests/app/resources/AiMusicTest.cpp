/*
 * Runs the AI music page against a scripted cloud service: forms are filled and sent, the requests
 * that arrive are read back, and the result tiles are compared with the states of the generation
 * jobs. MusicPage does the finding and pressing, while CloudService answers, cuts, holds or
 * refuses as it was told for a path, so Script must come before the press it is meant for. Replies
 * arrive through the event loop: what should happen is awaited with WaitUntil, and what should not
 * is checked after letting events run for a while. The parameterized tests take their inputs and
 * expected ends from the tables above them.
 */
#include "Panel.h"

#include "api/Deployment.h"
#include "clipmodel/U7TrackClip.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ManagerAIVoiceItem.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "resources/ai/TextService.h"
#include "shell/Features.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Servers.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QTextEdit>

using namespace test;

namespace {

using Jobs = GenerationTaskManager;

constexpr char kInfo[] = "/aiGenerate/getUserAiGenerateInfo";
constexpr char kHistory[] = "/aiGenerate/getUserAiGenerateList";
constexpr char kDelete[] = "/aiGenerate/deleteAiGenerate";
// The spaces at both ends matter: the prompt must reach the service and the finished tile
// untrimmed. Only a prompt that is blank throughout is refused.
constexpr char kPrompt[] = "  夏日海边  ";

/// The music page of a resource panel.
class MusicPage {
public:
    // Brings the page up in the panel and keeps a plain pointer to it, so the panel must outlive
    // this object.
    explicit MusicPage(SplitManager& panel)
        : page(ShowPage<PageT2MWidget>(panel, PageType::AI, PageSubType::AIMusicGen_Audio))
    {
    }

    // Both forms have widgets of the same name, such as comboBox and textEdit_prompt. Pass the
    // form for those, or the search covers the whole page and may give the other form's widget.
    // The result is null when nothing matches.
    template <class Widget = QWidget>
    Widget* Find(const char* name, QWidget* form = nullptr) const
    {
        return (form ? form : page)->findChild<Widget*>(name);
    }
    QWidget* Song() const { return page->findChild<PageAIMusicGenLyrics*>(); }
    QWidget* Instrumental() const { return page->findChild<PageAIMusicGenBGM*>(); }
    QTextEdit* Lyrics() const { return Find<QTextEdit>("textEdit_Lyrics"); }

    /// Back on the form, in that mode, with those texts.
    void Fill(bool song, const QString& prompt, const QString& lyrics = {}) const
    {
        // The page may be showing its results, so the form is brought back before a mode is chosen
        // on it.
        Press(page, "AI音乐");
        Press(page, song ? "人声歌曲" : "纯音乐");
        Find<QTextEdit>("textEdit_prompt", song ? Song() : Instrumental())->setPlainText(prompt);
        if (song)
            Lyrics()->setPlainText(lyrics);
    }

    // Reads the tiles afresh on each call, so a list kept from earlier goes stale once a piece is
    // added or deleted. A tile of another class would be a null entry, which Finished allows for.
    QList<ManagerAIVoiceItem*> Results() const
    {
        QList<ManagerAIVoiceItem*> items;
        for (ManagerItem* tile : Tiles(page->findChild<AiTextToAudioResultWidget*>()))
            items << qobject_cast<ManagerAIVoiceItem*>(tile);
        return items;
    }

    /// The smart-lyrics dialogs, after a request for that prompt has been sent from them.
    LyricGenResultDialogWidget* WriteLyrics(const QString& prompt) const
    {
        Press(page, "AI音乐");
        Press(Song(), "智能歌词");
        auto* ask = page->findChild<LyricGenDialogWidget*>();
        EXPECT_TRUE(ask && ask->isVisible());
        // GoogleTest's ASSERT macros can't be used in a function that returns a value, so a
        // missing dialog is reported by the EXPECT above and answered with null. Callers check for
        // that.
        if (!ask)
            return nullptr;
        ask->findChild<QTextEdit*>("textEdit")->setPlainText(prompt);
        Press(ask, "开始生成");
        EXPECT_FALSE(ask->isVisible());
        // The page keeps one result dialog for all requests, so callers can compare this pointer
        // with the one they got earlier.
        return page->findChild<LyricGenResultDialogWidget*>();
    }

    PageT2MWidget* page;
};

// Tests compare the whole vector, so its length checks the number of jobs as well as their states.
std::vector<Jobs::TaskStatus> JobStatuses()
{
    std::vector<Jobs::TaskInfo> tasks;
    Jobs::GetInstance()->GetAllTasks(tasks);
    std::vector<Jobs::TaskStatus> statuses;
    for (const Jobs::TaskInfo& task : tasks)
        statuses.push_back(task.status);
    return statuses;
}

bool Finished(const ManagerAIVoiceItem* item)
{
    return item && item->state() == ItemState::Finished;
}

U7MaterialPreview& Monitor()
{
    return U7Controller::GetU7Controller()->GetPreviewScene();
}

} // namespace

TEST(AiMusic, ASongBecomesTwoPiecesThatPlayAndThatDragOntoTheTimelineAndIntoAnExport)
{
    PrivateSound sound;
    CloudService service;
    AppEditor editor;
    editor.LogIn(service.SignIn());
    MusicPage music(*editor.window.findChild<SplitManager*>());
    music.Fill(true, kPrompt, "浪花一朵朵");
    // The sixth style. It goes out by its name, 摇滚, and not by its index.
    music.Find<QComboBox>("comboBox", music.Song())->setCurrentIndex(5);
    Press(music.page, "开始生成");

    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const auto submits = service.Requests(kAiGenerateSubmit);
    ASSERT_EQ(submits.size(), 1);
    const QJsonObject params{{"style", "摇滚"}, {"is_custom", true}, {"lyrics", "浪花一朵朵"}, {"is_bgm", false}};
    // The whole object is compared, so a field too many fails as well as a missing one. The count
    // of 2 is what makes two tiles appear later.
    EXPECT_EQ(submits[0].Json(),
              (QJsonObject{
                  {"generateType", "TextToMusic"}, {"userPrompt", kPrompt}, {"generateCount", 2}, {"params", params}}));
    // The count has to be awaited first: all_of is true for an empty list, so the next wait alone
    // could pass before any piece had come.
    ASSERT_TRUE(WaitUntil([&] { return music.Results().size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return std::ranges::all_of(music.Results(), Finished); }, std::chrono::seconds(20)));
    // One job for each piece, so that the task popup counts both.
    EXPECT_EQ(JobStatuses(), (std::vector<Jobs::TaskStatus>{Jobs::Succeeded, Jobs::Succeeded}));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");

    QList<ManagerAIVoiceItem*> pieces = music.Results();
    // Two equal paths would mean that one piece had been fetched twice or had overwritten the
    // other.
    EXPECT_NE(pieces[0]->GetFilePath(), pieces[1]->GetFilePath());
    for (ManagerAIVoiceItem* piece : pieces) {
        EXPECT_EQ(piece->GetText(), kPrompt);
        EXPECT_EQ(piece->duration, 2000);
        EXPECT_EQ(piece->GetMaterial()->GetSubType(), ResourceSubType::AiMusic);
        // The picture may come after the piece itself has finished, so it gets a wait of its own.
        EXPECT_TRUE(WaitUntil([&] { return !piece->picture.isNull(); }));
    }
    // A click plays the piece in the monitor, and another stops it.
    QTest::mouseClick(pieces[0], Qt::LeftButton, {}, pieces[0]->rect().topLeft() + QPoint(20, 20));
    ASSERT_TRUE(WaitUntil([&] { return Monitor().IsPlaying(); }));
    // Makes sure that front() below has a clip to read. The path then shows that it is this piece
    // that plays and not something else.
    ASSERT_FALSE(Monitor().GetClips().empty());
    EXPECT_EQ(Monitor().GetClips().front()->GetMaterial().GetOriginalFilePath(), pieces[0]->GetFilePath());
    QTest::mouseClick(pieces[0], Qt::LeftButton, {}, pieces[0]->rect().topLeft() + QPoint(20, 20));
    EXPECT_TRUE(WaitUntil([&] { return !Monitor().IsPlaying(); }));

    auto* timeline = editor.window.findChild<TimelineWidget*>();
    ASSERT_TRUE(timeline);
    DragOnScreen(pieces[1]->mapToGlobal(QPoint(30, 30)), timeline->GetView()->mapToGlobal(QPoint(300, 60)));
    // The drop doesn't put the clip on the timeline at once, so its arrival is awaited, with a
    // longer limit than usual.
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }, std::chrono::seconds(20)));
    const U7TrackClip* clip = editor->GetClips().front();
    EXPECT_EQ(clip->GetMaterial().GetType(), ResourceType::Audio);
    // In milliseconds, like the duration of the tile. The clip may differ from the 2000 by up to
    // 100 either way.
    EXPECT_NEAR(static_cast<double>(clip->GetDuration().toNormalTime()), 2000, 100);

    const QString film = ScratchPath("film.mp4");
    editor.Export(film);
    const QJsonArray streams = Probe(film).value("streams").toArray();
    // An export can succeed without any sound, so a stream of the audio kind is looked for, and
    // not just a file.
    EXPECT_TRUE(std::ranges::any_of(
        streams, [](const QJsonValue& stream) { return stream["codec_type"].toString() == "audio"; }));
    // Well below the two seconds of the piece, so that small differences in length don't matter
    // but a film cut short does.
    EXPECT_GT(ProbedSeconds(film), 1.5);
}

namespace {

struct FormCase {
    const char* name;
    bool song;
    const char* prompt;
    const char* lyrics;
    // Whether the custom lyrics box is ticked. The instrumental row that is sent has it ticked and
    // still expects is_custom to be false, since the mode decides first.
    bool customLyrics;
    /// Empty when the form is sent.
    const char* refusal;
    // Has a default, so that rows which are refused can leave it out.
    QJsonObject params = {};
};

// Blank here includes newlines as well as spaces. In the second row the box is unticked and the
// lyrics field hidden, yet its text 草稿 still goes out, marked by is_custom false.
const FormCase kForms[] = {
    {"InstrumentalSendsNoLyrics",
     false,
     "鼓点",
     "",
     true,
     "",
     {{"style", "华语流行"}, {"is_custom", false}, {"lyrics", ""}, {"is_bgm", true}}},
    {"SongWithoutCustomLyricsSendsTheFieldAnyway",
     true,
     "情歌",
     "草稿",
     false,
     "",
     {{"style", "华语流行"}, {"is_custom", false}, {"lyrics", "草稿"}, {"is_bgm", false}}},
    {"SongWithoutCustomLyricsNeedsNone",
     true,
     "情歌",
     "",
     false,
     "",
     {{"style", "华语流行"}, {"is_custom", false}, {"lyrics", ""}, {"is_bgm", false}}},
    {"BlankPrompt", true, " \n ", "歌词", true, "请填写描述生成歌曲的提示词"},
    {"BlankInstrumentalPrompt", false, "  ", "", true, "请填写描述生成歌曲的提示词"},
    {"BlankCustomLyrics", true, "情歌", "  \n", true, "请填写生成歌曲的歌词"},
};

} // namespace

class MusicForm : public testing::TestWithParam<FormCase> {};

TEST_P(MusicForm, SendsWhatTheModeAsksForOrSaysWhatIsMissing)
{
    const FormCase& form = GetParam();
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    MusicPage music(panel.widget);
    // The song form keeps its text while the instrumental form is sent.
    music.Fill(true, "歌", "词");
    // For a song this replaces both texts. For an instrumental the song form still holds 词, so the
    // empty lyrics expected in the request show that nothing leaks from one form to the other.
    music.Fill(form.song, form.prompt, form.lyrics);
    music.Find<QCheckBox>("checkBox")->setChecked(form.customLyrics);
    // isVisibleTo leaves the song form's own state out of account. In the instrumental mode that
    // form is hidden, and a plain isVisible would be false whatever the box says.
    EXPECT_EQ(music.Lyrics()->isVisibleTo(music.Song()), form.customLyrics);
    Press(music.page, "开始生成");

    // An empty string has the terminating zero as its first character, so this is true just for
    // rows that expect a refusal.
    if (*form.refusal) {
        EXPECT_EQ(panel.prompts.texts, QStringList{form.refusal});
        EXPECT_TRUE(service.Requests(kAiGenerateSubmit).isEmpty());
        // After a refusal the button still carries its starting text, so the user can mend the
        // form and press again.
        EXPECT_TRUE(Button(music.page, "开始生成"));
        return;
    }
    EXPECT_TRUE(panel.prompts.texts.isEmpty()) << panel.prompts.texts.join(" | ").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const auto submits = service.Requests(kAiGenerateSubmit);
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0].Json().value("userPrompt").toString(), form.prompt);
    EXPECT_EQ(submits[0].Json().value("params").toObject(), form.params);
}

// The row's name becomes part of the test's name. GoogleTest wants these unique and made of
// letters, digits and underscores, so new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(AiMusic, MusicForm, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiMusic, TheStylesAreSentInTheLanguageOfTheInterface)
{
    CloudService service;
    Panel panel(Language::English);
    panel.LogIn(service.SignIn());
    MusicPage music(panel.widget);
    Press(music.page, "Instrumental");
    music.Find<QTextEdit>("textEdit_prompt", music.Instrumental())->setPlainText("drums");
    auto* styles = music.Find<QComboBox>("comboBox", music.Instrumental());
    // Both ends of the list are looked at, the first by its text and the last, index 33, by what
    // is sent. A list that was cut or left untranslated at its end would show.
    ASSERT_EQ(styles->count(), 34);
    EXPECT_EQ(styles->itemText(0), "Chinese Pop");
    styles->setCurrentIndex(33);
    Press(music.page, "Start Generate");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() == 1; }));
    const auto submits = service.Requests(kAiGenerateSubmit);
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0].Json().value("params").toObject().value("style").toString(), "Folk Music");
}

TEST(AiMusic, SmartLyricsArriveWholeHoweverTheStreamIsCutAndFillTheLyrics)
{
    CloudService service;
    Panel panel;
    MusicPage music(panel.widget);
    // Three events in uneven form: the second has no space after "data:" and the last has no blank
    // line after it, so the end of the stream must complete it. The text is Chinese, which takes
    // several bytes a character in UTF-8.
    const QByteArray reply = QString("data: {\"stage\": \"reasoning\", \"content\": \"押韵\"}\n\n"
                                     "data:{\"stage\":\"answer\",\"content\":\"海风吹过\"}\n\n"
                                     "data: {\"stage\": \"answer\", \"content\": \"沙滩\"}")
                                 .toUtf8();
    // Cuts the reply after every byte but the last, so both parts always hold something. Some cuts
    // fall inside a character, others inside "data:" or between the two newlines that end an
    // event.
    for (int at = 1; at < reply.size(); ++at) {
        service.Script(textservice::kLyricsPath, {.body = reply, .splitAt = at});
        LyricGenResultDialogWidget* result = music.WriteLyrics("写一首海边的歌");
        ASSERT_TRUE(result && result->isVisible());
        auto* send = result->findChild<QPushButton*>("pushButton");
        // The button comes back when the request is over, so it marks the moment at which the text
        // is complete.
        ASSERT_TRUE(WaitUntil([&] { return send->isEnabled(); })) << at;
        // The reasoning, 押韵, must be gone from the dialog once the answer has come.
        ASSERT_EQ(result->text().trimmed(), "海风吹过沙滩") << at;
    }
    const auto requests = service.Requests(textservice::kLyricsPath);
    // One request for each cut, from 1 to size - 1, so no cut has made the client ask a second
    // time.
    ASSERT_EQ(requests.size(), reply.size() - 1);
    EXPECT_EQ(requests.last().body, textservice::PromptBody("写一首海边的歌"));
    EXPECT_EQ(requests.last().headers.value("accept"), "text/event-stream");

    // Unticking custom lyrics puts the result away with the field.
    auto* result = music.page->findChild<LyricGenResultDialogWidget*>();
    music.Find<QCheckBox>("checkBox")->setChecked(false);
    EXPECT_FALSE(result->isVisible());
    // Ticked again, as the rest of the test needs the lyrics field to be there.
    music.Find<QCheckBox>("checkBox")->setChecked(true);

    // Sending the lyrics fills the field, and the dialog stays open for another try.
    service.Script(textservice::kLyricsPath, {.body = reply});
    ASSERT_EQ(music.WriteLyrics("写一首海边的歌"), result);
    ASSERT_TRUE(WaitUntil([&] { return result->findChild<QPushButton*>("pushButton")->isEnabled(); }));
    Press(result, "填进输入框");
    EXPECT_EQ(music.Lyrics()->toPlainText().trimmed(), "海风吹过沙滩");
    EXPECT_TRUE(result->isVisible());
}

TEST(AiMusic, SmartLyricsKeepTheirLinesOnScreenAndInTheField)
{
    CloudService service;
    Panel panel;
    MusicPage music(panel.widget);
    const QString lyrics = "海风吹过\n沙滩 *和* 你\n\n第二段";
    const QJsonObject piece{{"stage", "answer"}, {"content", lyrics}};
    service.Script(textservice::kLyricsPath,
                   {.body = "data: " + QJsonDocument(piece).toJson(QJsonDocument::Compact) + "\n\n"});
    LyricGenResultDialogWidget* result = music.WriteLyrics("写一首海边的歌");
    ASSERT_TRUE(result);
    ASSERT_TRUE(WaitUntil([&] { return result->findChild<QPushButton*>("pushButton")->isEnabled(); }));
    // A line break within a paragraph may come as Unicode's line separator instead of a newline.
    // Both are made the same, so that only the lines themselves are compared.
    const auto lines = [](QString text) { return text.replace(QChar::LineSeparator, u'\n').trimmed().split(u'\n'); };
    // The text is drawn as Markdown: the asterisks turn into emphasis and vanish, and the blank
    // line becomes a paragraph break and no line of its own. Four lines come in and three are
    // shown.
    const QStringList shown{"海风吹过", "沙滩 和 你", "第二段"};
    const auto* view = result->findChild<QTextEdit*>("textEdit");
    // The dialog draws what has come at short intervals.
    EXPECT_TRUE(WaitUntil([&] { return lines(view->toPlainText()) == shown; })) << qPrintable(view->toPlainText());
    Press(result, "填进输入框");
    // The field receives what the dialog displays, without the asterisks, and not the raw text of
    // the answer.
    EXPECT_EQ(lines(music.Lyrics()->toPlainText()), shown);
}

namespace {

// A row names just the parts of the fault that it needs, and the others keep their defaults.
struct LyricsTrouble {
    const char* name;
    Fault fault;
    /// What the dialog shows once the request has ended.
    const char* shown;
};

/// Half of it arrives: the reasoning whole, the answer cut short.
const QByteArray kReasoningThenCut = "data: {\"stage\": \"reasoning\", \"content\": \"押韵\"}\n\n"
                                     "data: {\"stage\": \"answer\", \"content\": \"an answer that never arrives "
                                     "whole, as the service closes the stream half way through it\"}\n\n";

/// A reply longer than any answer, which the editor drops.
const QByteArray kTooLong =
    "data: {\"stage\": \"answer\", \"content\": \"开头\"}\n\n" + QByteArray(9 * 1024 * 1024, 'x');

// The earlier request's answer, "关于夏天", is on show when the troubled one starts.
const LyricsTrouble kLyricsTroubles[] = {
    {"TooLong", {.body = kTooLong}, "回答过长，其余部分未显示"},
    {"Http500", {.status = 500}, "关于夏天"},
    {"Silence", {.hang = true}, "关于夏天"},
    {"CutAfterReasoning", {.body = kReasoningThenCut, .cut = true}, "押韵"},
    {"SilentAfterReasoning", {.body = kReasoningThenCut, .hang = true, .cut = true}, "押韵"},
    {"UnknownStage", {.body = "data: {\"stage\": \"error\", \"content\": \"quota\"}\n\n"}, "出错了..."},
};

} // namespace

class MusicLyricsTrouble : public testing::TestWithParam<LyricsTrouble> {};

// What stays on show depends on how far the reply got. With an error status or silence the earlier
// answer remains. Once the reasoning has come, 押韵 takes its place, and an answer cut in the middle
// of its event adds nothing to it. A reply that is too long or has an unknown stage is replaced by
// a notice.
TEST_P(MusicLyricsTrouble, KeepsWhatTheDialogShowedUnlessTheServiceSaysItFailedAndGivesTheButtonsBack)
{
    CloudService service;
    Panel panel;
    MusicPage music(panel.widget);
    // Text that no reply contains, so the check at the end can tell that a failed request left the
    // field alone.
    music.Lyrics()->setPlainText("旧歌词");
    LyricGenResultDialogWidget* result = music.WriteLyrics("夏天");
    ASSERT_TRUE(result);
    auto* send = result->findChild<QPushButton*>("pushButton");
    ASSERT_TRUE(WaitUntil([&] { return send->isEnabled(); }));
    ASSERT_EQ(result->text().trimmed(), "关于夏天");
    // Short only for the troubled request: a loaded machine may take longer than that to answer the first.
    music.Song()->findChild<TextEventStream*>()->silenceLimitMs = 500;

    // Scripted only after the first answer is complete, so that the fault can't fall on the
    // request that sets up the earlier text.
    service.Script(textservice::kLyricsPath, GetParam().fault);
    ASSERT_EQ(music.WriteLyrics("p"), result);
    // No second request or sending of lyrics while one is under way. It also makes sure that the
    // wait below sees the button come back, and not that it was never disabled.
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return send->isEnabled(); }, std::chrono::seconds(10)));
    // Comes after the button is back, so the dialog recovered by its own time limit and not
    // because the service let go at last.
    service.Release();
    EXPECT_EQ(result->text().trimmed(), GetParam().shown);
    EXPECT_TRUE(result->findChild<QPushButton*>("pushButton_close")->isEnabled());
    // Trouble in the dialog never reaches the form: lyrics go there when the user sends them.
    EXPECT_EQ(music.Lyrics()->toPlainText(), "旧歌词");
}

INSTANTIATE_TEST_SUITE_P(AiMusic, MusicLyricsTrouble, testing::ValuesIn(kLyricsTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct SubmitRoad {
    const char* name;
    Fault fault;
    /// The start of the box that tells of it; empty when the login is asked for instead.
    const char* message;
    // When set, the address is changed to a closed one and the row's fault isn't used.
    bool serviceDown = false;
};

// Messages are matched by their start. A row that ends in 原因： leaves the reason open, and the test
// then asks only that some reason follows. A reply with code 0 but no data counts as a failure
// too, while the two login rows expect no message box at all.
const SubmitRoad kSubmitRoads[] = {
    {"ServiceDown", {}, "任务提交失败，原因：无法连接服务，请检查网络后重试", true},
    {"Http500", {.status = 500}, "任务提交失败，原因：服务出错，请稍后重试"},
    {"CutReply", {.cut = true}, "任务提交失败，原因："},
    {"Refused", {.code = 50001, .msg = "余额不足"}, "任务提交失败，原因：余额不足"},
    {"AcceptedWithoutCodes", {.body = R"({"code": 0, "msg": "", "data": {}})"}, "任务提交失败，原因："},
    {"LoginExpired", {.code = 40301}, ""},
    {"LoginUnknown", {.code = 40302}, ""},
    {"NoReply", {.hang = true}, "任务提交失败，原因：服务没有及时响应，请稍后重试"},
};

} // namespace

class MusicSubmitRoad : public testing::TestWithParam<SubmitRoad> {};

TEST_P(MusicSubmitRoad, TellsTheUserEndsTheJobAndChangesNothing)
{
    const SubmitRoad& road = GetParam();
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    DeclinedLogins logins;
    MusicPage music(panel.widget);
    music.Fill(true, "情歌", "词");
    // The first look at the results has been had, so that only the submission meets the trouble.
    Press(music.page, "生成结果");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kHistory).size() == 1; }));
    Press(music.page, "AI音乐");
    // The service goes down only at this point, because the login and the first look at the
    // history needed its answers.
    if (road.serviceDown)
        qputenv(deployment::Name(deployment::Setting::ApiBase), CloudService::ClosedUrl().toUtf8());
    else
        service.Script(kAiGenerateSubmit, road.fault);
    // The window goes on while the submission waits, up to the client's limit for a service that never answers.
    const Heartbeat heartbeat;
    Press(music.page, "开始生成");

    if (*road.message) {
        ASSERT_TRUE(WaitUntil([&] { return !panel.prompts.texts.isEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        // Even the row that waits out the client's limit must leave the event loop turning, with
        // no pause as long as half a second.
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
        // One failure gives one box, not one for each of the two pieces that were asked for.
        ASSERT_EQ(panel.prompts.texts.size(), 1) << panel.prompts.texts.join(" | ").toStdString();
        EXPECT_TRUE(panel.prompts.texts[0].startsWith(QString::fromUtf8(road.message)));
        // A reason is given, even when the service gave none.
        EXPECT_FALSE(panel.prompts.texts[0].endsWith(u'：'));
    } else {
        // Here the user is asked to log in, once, and the reason for the failure isn't put in a
        // message.
        ASSERT_TRUE(WaitUntil([&] { return logins.count == 1; }));
    }
    // Lets go of a request that is still held, after the client has given its verdict without it.
    service.Release();
    EXPECT_TRUE(WaitUntil(EveryGenerationEnded));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    // Gives a late tile or clip the time to turn up, since the checks below look for things that
    // must be absent.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(music.Results().isEmpty());
    EXPECT_TRUE(panel->GetClips().empty());
    EXPECT_EQ(music.Lyrics()->toPlainText(), "词");
}

INSTANTIATE_TEST_SUITE_P(AiMusic, MusicSubmitRoad, testing::ValuesIn(kSubmitRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiMusic, ASubmissionAnsweredAfterItsSessionEndedStaysFailed)
{
    CloudService service;
    Panel panel;
    panel.LogIn(service.SignIn());
    MusicPage music(panel.widget);
    music.Fill(false, "鼓点");
    bool answered = false;
    // Tells that the submission has been dealt with to its end. Without it the checks could run
    // before the late answer had arrived, and pass for that reason.
    QObject::connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitSunoAPIFinished, music.page,
                     [&] { answered = true; });
    // The user logs out while the submission waits for its answer, which comes after that.
    service.Script(kAiGenerateSubmit, {.hold = true});
    // The logout must fall between the arrival of the request and its answer. The timer therefore
    // waits until the service has the request, logs out, and only then releases the answer.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (service.Requests(kAiGenerateSubmit).isEmpty())
            return;
        // Stopped first, so that this runs once even if the logout lets other events through.
        watch.stop();
        U7VideoApp::GetU7VideoApp()->Logout();
        service.Release(kAiGenerateSubmit);
    });
    // Started before the press, so that it is already running whenever the request arrives.
    watch.start(20);
    Press(music.page, "开始生成");
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    RunEventsFor(std::chrono::milliseconds(300));

    // A single entry: the submission failed before it was divided into one job for each piece, and
    // the late answer has neither revived it nor added any.
    EXPECT_EQ(JobStatuses(), (std::vector<Jobs::TaskStatus>{Jobs::Failed}));
    EXPECT_EQ(Jobs::GetInstance()->GetStatusSummary(), "暂无生成中的任务");
    EXPECT_TRUE(music.Results().isEmpty());
}

TEST(AiMusic, APieceThatFailsIsMarkedSoAndPolledNoMore)
{
    CloudService service;
    // With 0, polling alone doesn't bring a job to its end, so the pieces stay in the generating
    // state until EndJobs is called.
    service.SetPollsPerJob(0);
    Panel panel;
    panel.LogIn(service.SignIn());
    MusicPage music(panel.widget);
    music.Fill(false, "鼓点");
    Press(music.page, "开始生成");
    // Both tiles appear while their pieces are still being made, so there is something to mark
    // when the jobs fail.
    ASSERT_TRUE(
        WaitUntil([&] { return music.Results().size() == 2 && music.Results()[0]->state() == ItemState::Generating; }));
    EXPECT_FALSE(music.Results()[0]->isEnabled());
    service.EndJobs("Error");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::ranges::all_of(music.Results(), [](auto* item) { return item->state() == ItemState::Failed; });
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(JobStatuses(), (std::vector<Jobs::TaskStatus>{Jobs::Failed, Jobs::Failed}));
    EXPECT_FALSE(music.Results()[0]->CanAddToTimeline());
    const auto polls = service.Requests(kInfo).size();
    RunEventsFor(std::chrono::milliseconds(3500));
    // A failed piece is final. If the page went on asking, the count of requests would grow during
    // these three and a half seconds.
    EXPECT_EQ(service.Requests(kInfo).size(), polls);
}

TEST(AiMusic, TheHistoryShowsOldPiecesPlainFollowsRunningOnesAndDeletesOnRequest)
{
    CloudService service;
    Panel panel;
    const QString token = service.SignIn();
    panel.LogIn(token);
    // Made in an earlier session: an old piece that is done, and a newer one still running.
    OnWorker([&] { U7VideoApp::GetU7VideoApp()->submitSunoAPI(token, 1, "旧歌", "", false, true, "摇滚"); });
    // Ends just the first job, as the second hasn't been submitted yet. That leaves one piece done
    // and one running.
    service.EndJobs();
    OnWorker([&] { U7VideoApp::GetU7VideoApp()->submitSunoAPI(token, 1, "新歌", "", false, true, "摇滚"); });
    // Drops the jobs that the two submissions registered, so the page has to learn of both pieces
    // from the service's history, as after a restart.
    Jobs::ReleaseInstance();

    MusicPage music(panel.widget);
    Press(music.page, "生成结果");
    ASSERT_TRUE(WaitUntil([&] { return music.Results().size() == 2; }));
    // The newest piece comes first, so the running one is at 0 and the old one at 1.
    ManagerAIVoiceItem* running = music.Results()[0];
    ManagerAIVoiceItem* old = music.Results()[1];
    EXPECT_EQ(old->GetText(), "旧歌");
    // Ready and not Finished: that state is for a piece that came to its end while the page was
    // following it, as the running one does below.
    EXPECT_EQ(old->state(), ItemState::Ready);
    EXPECT_TRUE(old->CanAddToTimeline());
    EXPECT_EQ(old->duration, 2000);
    EXPECT_EQ(running->GetText(), "新歌");
    EXPECT_FALSE(running->CanAddToTimeline());
    // Nothing ends this job from outside. The page has to poll for a piece that it knows only from
    // the history.
    ASSERT_TRUE(WaitUntil([&] { return Finished(running); }, std::chrono::seconds(10)));
    EXPECT_TRUE(running->CanAddToTimeline());
    EXPECT_EQ(service.Requests(kHistory).first().Json().value("generateMediaType").toString(), "Music");

    // The next page is empty, so "more" asks for it again once its answer has come.
    Press(music.page, "查看更多");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kHistory).size() == 2; }));
    RunEventsFor(std::chrono::milliseconds(300));
    Press(music.page, "查看更多");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kHistory).size() == 3; }));
    const auto pages = service.Requests(kHistory);
    EXPECT_EQ(pages[1].Json().value("pageNumber").toInt(), 2);
    // An empty page doesn't move the count on. Were it to, the second press would ask for page 3
    // and pieces added to page 2 later would be passed over.
    EXPECT_EQ(pages[2].Json().value("pageNumber").toInt(), 2);

    // A reply with code 0 but "ok" as its data removes nothing: both tiles must still be there
    // after it. The second request gets the service's own answer, and that takes the tile away.
    service.Answer(kDelete, {{"code", 0}, {"data", "ok"}});
    ChooseFromMenu(old, "删除此项");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(kDelete).size() == 1; }));
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(music.Results().size(), 2);
    ChooseFromMenu(old, "删除此项");
    ASSERT_TRUE(WaitUntil([&] { return music.Results().size() == 1; }));
    // Compared by pointer: the remaining tile is the same object as before, so the deletion didn't
    // rebuild the list.
    EXPECT_EQ(music.Results()[0], running);
}
