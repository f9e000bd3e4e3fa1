/*
 * Runs the gallery of product examples against a CloudService whose answers the tests set, and
 * checks both what the gallery shows and what it submits. The usual path is to log in, offer the
 * examples, show the gallery, choose a tile and generate, after which the submitted body is
 * compared. The list's answer or fault is set before the gallery asks for it, and delays are
 * scripted before the click that fetches the picture. Picture ids are computed from the row and
 * the input, so an expected id can be worked out from kExamples.
 */
#include "Panel.h"

#include "kit/Spinner.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/PageAdvancedI2VWidget.h"
#include "resources/ai/PageI2VExampleWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ImagePreviewItem.h"

#include "support/AppCloudPages.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "transport/U7HttpCallUtil.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

using namespace test;

namespace {

constexpr char kListPath[] = "/aiExample/getAiExampleList";

struct ExampleRow {
    int id;
    const char* name;
    // When empty, the ratio is taken from the first picture instead.
    const char* ratio;
    // How many input pictures the service lists for the example. The gallery offers a second
    // picture for exactly two of them; with three it shows just the first.
    int inputs;
};

/// One example of each kind; the id 2 comes twice.
constexpr ExampleRow kExamples[] = {
    {1, "一图", "9:16", 1}, {2, "两图", "16:9", 2}, {3, "无图", "1:1", 0},
    {4, "三图", "4:3", 3},  {5, "无比例", "", 1},   {2, "又一个两图", "1:1", 2},
};

// Signs the account in at the service but leaves the panel logged out, so that a test can begin
// without a login; those that need one call panel.LogIn with the token.
class ProductExamples : public testing::Test {
protected:
    ProductExamples() { token = service.SignIn("tester", "secret"); }

    /// The service's examples, with pictures of their own, as the next answer of the list.
    void OfferExamples()
    {
        QJsonArray list;
        for (const ExampleRow& row : kExamples) {
            QJsonArray inputs;
            for (int k = 1; k <= row.inputs; ++k) {
                const QString name = QString("in-%1-%2.png").arg(row.id).arg(k);
                // The number row.id * 10 + k keeps the pictures apart, 21 and 22 for the example
                // 2, because the tests tell them apart by their bytes. The repeated id 2 comes to
                // the same names and numbers, so the entries in inputFiles stay right.
                const QString file = MakePicture(name, {64, 48}, row.id * 10 + k);
                const QString cover = service.Serve("/examples/" + name, ReadFile(file));
                inputFiles.insert(name, file);
                // The media's id is row.id * 100 + k and the cover's is 50 higher: the example 2
                // has the media 201 and 202 and the covers 251 and 252. A submit that sent a
                // cover's id by mistake would therefore show.
                inputs.append(
                    QJsonObject{{"id", k},
                                {"inputMedia", QJsonObject{{"id", row.id * 100 + k}, {"previewUrl", cover}}},
                                {"inputCover", QJsonObject{{"id", row.id * 100 + 50 + k}, {"previewUrl", cover}}}});
            }
            // The file demo.png is written anew for each row, but its content is read at once and
            // served under the row's own path.
            const QString demoCover = service.Serve(QString("/examples/demo-%1.png").arg(row.id),
                                                    ReadFile(MakePicture("demo.png", {90, 160}, row.id)));
            list.append(QJsonObject{
                {"id", row.id},
                {"exampleName", row.name},
                {"examplePrompt", QString("提示词%1").arg(row.id)},
                {"examplePromptEnglish", "prompt"},
                {"exampleRatio", row.ratio},
                {"inputs", inputs},
                {"exampleDemoMedia", QJsonObject{{"id", 900 + row.id}, {"previewUrl", service.SampleUrl("video.mp4")}}},
                {"exampleDemoCover", QJsonObject{{"id", 950 + row.id}, {"previewUrl", demoCover}}},
            });
        }
        service.Answer(kListPath, {{"code", 0}, {"msg", "success"}, {"data", QJsonObject{{"aiExampleList", list}}}});
    }

    /// Shows the gallery, and waits until it has done loading.
    void ShowGallery()
    {
        page = qobject_cast<PageAdvancedI2VWidget*>(panel.widget.changeToPage(PageType::AI, PageSubType::AI_I2V_2));
        ASSERT_TRUE(page);
        Press(page, "商品示例");
        gallery = page->findChild<PageI2VExampleWidget*>();
        // The spinner goes away after a list, after an error and when nobody is logged in, so this
        // wait fits all of the tests.
        ASSERT_TRUE(WaitUntil([&] { return !gallery->findChild<Spinner*>()->isVisible(); }));
    }

    // Gives the first tile of that name, or null when there is none.
    ManagerAiItem* Tile(const QString& name) const
    {
        for (ManagerItem* item : Tiles(gallery)) {
            if (item->GetText() == name)
                return qobject_cast<ManagerAiItem*>(item);
        }
        return nullptr;
    }

    /// The words of the gallery while it holds no tile.
    QString Placeholder() const
    {
        for (const QLabel* label : gallery->findChild<ItemGrid*>()->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        }
        return {};
    }

    // Looks a widget up by its object name and gives null when the name or the class does not
    // match.
    template <class Widget = QWidget>
    Widget* Find(const char* name) const
    {
        return gallery->findChild<Widget*>(name);
    }
    ImagePreviewItem2* First() const { return Find<ImagePreviewItem2>("firstPreview"); }
    ImagePreviewItem2* Second() const { return Find<ImagePreviewItem2>("secondPreview"); }

    void Choose(const QString& name)
    {
        // After a submit the gallery may no longer be the visible part of the page, and a tile has
        // to be visible to take the click.
        if (!gallery->isVisible())
            Press(page, "商品示例");
        ManagerAiItem* tile = Tile(name);
        ASSERT_TRUE(tile) << qPrintable(name);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        // The row comes up once the example's pictures have arrived. Choosing another example
        // hides the earlier row during the click, so this does not pass on the old one.
        ASSERT_TRUE(WaitUntil([&] { return Find("mInputWidget")->isVisible(); }));
    }

    void Replace(ImagePreviewItem2* preview, const QString& file)
    {
        // The file is queued before the click, because the click is what opens the prompt that
        // takes it.
        panel.prompts.files << QStringList{file};
        preview->findChild<QPushButton*>("pushButton_change")->click();
    }

    /// Presses the button past the guard against a double click, and returns the submitted body, if any.
    QJsonObject Generate()
    {
        // Counted beforehand, so that a submit from an earlier call in the same test is not taken
        // for this one's.
        const auto before = service.Requests(kAiGenerateSubmit).size();
        RunEventsFor(std::chrono::milliseconds(550));
        Press(gallery, "开始生成");
        // Nothing at all may come, which is what some cases wait to see.
        (void)WaitUntil([&] { return service.Requests(kAiGenerateSubmit).size() > before; }, std::chrono::seconds(3));
        const auto submits = service.Requests(kAiGenerateSubmit);
        // An empty object stands for "nothing was submitted"; tests compare against QJsonObject()
        // to check for that.
        return submits.size() > before ? submits.last().Json() : QJsonObject();
    }

    // Declared before the panel, as is the edition, so both exist when the panel is built and
    // outlast it when the members are destroyed in reverse order.
    CloudService service;
    QString token;
    CommerceEdition edition;
    Panel panel;
    // Null until ShowGallery has run, as is `gallery`; Choose and Generate need it to have been
    // called. Both widgets belong to the panel.
    PageAdvancedI2VWidget* page = nullptr;
    PageI2VExampleWidget* gallery = nullptr;
    /// The pictures of the examples' inputs, by name.
    QMap<QString, QString> inputFiles;
};

} // namespace

TEST_F(ProductExamples, AnExampleFillsTheRowAndItsOwnPicturesAreSentWithoutAnUpload)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    QStringList names;
    for (const ManagerItem* item : Tiles(gallery))
        names << item->GetText();
    // Six rows are offered and five tiles appear: the second row with the id 2 is dropped and the
    // first one keeps its place.
    EXPECT_EQ(names, (QStringList{"一图", "两图", "无图", "三图", "无比例"}));
    EXPECT_TRUE(WaitUntil([&] {
        return std::ranges::all_of(Tiles(gallery), [](ManagerItem* item) { return !item->picture.isNull(); });
    }));
    // Before an example is chosen there is neither an input row nor a button to generate.
    EXPECT_FALSE(Find("mInputWidget")->isVisible());
    EXPECT_FALSE(Button(gallery, "开始生成"));

    Choose("两图");
    EXPECT_TRUE(Tile("两图")->getSelectedStatus());
    EXPECT_EQ(Find<QTextEdit>("promptEdit")->toPlainText(), "提示词2");
    // Compares the contents, since the gallery keeps its copy of a picture under a path of its
    // own.
    EXPECT_EQ(ReadFile(First()->ImageFile()), ReadFile(inputFiles.value("in-2-1.png")));
    EXPECT_EQ(ReadFile(Second()->ImageFile()), ReadFile(inputFiles.value("in-2-2.png")));
    const QJsonObject body = Generate();
    // The ids are sent as text and are those of the example's media, 2 * 100 + 1 and 2 * 100 + 2.
    // The service knows these pictures already, which is why no upload may be announced.
    EXPECT_EQ(body, (QJsonObject{{"generateType", "TextToVideo"},
                                 {"userPrompt", "提示词2"},
                                 {"generateCount", 1},
                                 {"params", QJsonObject{{"modelName", "Fast"},
                                                        {"ratio", "16:9"},
                                                        {"time", "5"},
                                                        {"startImageResourceId", "201"},
                                                        {"endImageResourceId", "202"}}}}));
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());

    // A picture of the user's own goes up; the example's other one still needs none.
    const QString own = MakePicture("own.png", {160, 90}, 7);
    Press(page, "商品示例");
    Replace(First(), own);
    QJsonObject params = Generate().value("params").toObject();
    // The new id is not known beforehand, so the test asks the service what was uploaded under it
    // and compares the bytes.
    EXPECT_EQ(service.Uploaded(params.value("startImageResourceId").toString().toInt()), ReadFile(own));
    EXPECT_EQ(params.value("endImageResourceId"), "202");
    // One announcement, for the first picture only; the second still goes by the example's id.
    EXPECT_EQ(service.Requests(kUploadAnnounce).size(), 1);

    Press(page, "商品示例");
    const QString end = MakePicture("end.png", {160, 90}, 8);
    Replace(Second(), end);
    params = Generate().value("params").toObject();
    EXPECT_EQ(service.Uploaded(params.value("endImageResourceId").toString().toInt()), ReadFile(end));

    Press(page, "商品示例");
    Second()->findChild<QPushButton*>("pushButton_del")->click();
    params = Generate().value("params").toObject();
    // With the second picture deleted the key must be absent, not present with an empty value.
    EXPECT_FALSE(params.contains("endImageResourceId"));
    EXPECT_TRUE(params.contains("startImageResourceId"));

    // The free area of the gallery puts the row away.
    Press(page, "商品示例");
    // The point 1, 1 lies in the corner of the grid's content, beside the tiles.
    QTest::mouseClick(gallery->findChild<ItemGrid*>()->widget(), Qt::LeftButton, {}, {1, 1});
    EXPECT_FALSE(Find("mInputWidget")->isVisible());
    EXPECT_FALSE(Tile("两图")->getSelectedStatus());
}

TEST_F(ProductExamples, ShowsAsManyPicturesAsTheExampleHasAndAsksForAFirstOneWhenThereIsNone)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    struct Case {
        const char* name;
        bool first;
        bool second;
    };
    // The example without pictures comes last on purpose of the checks below, which need a row
    // whose first picture is missing.
    for (const Case& each : {Case{"一图", true, false}, Case{"三图", true, false}, Case{"无图", false, false}}) {
        Choose(each.name);
        EXPECT_EQ(First()->isVisible(), each.first) << each.name;
        EXPECT_EQ(Second()->isVisible(), each.second) << each.name;
        EXPECT_EQ(Second()->ImageFile(), "") << each.name;
    }
    // The prompt is filled in from the example at this point, so the missing picture is the only
    // reason to refuse.
    EXPECT_EQ(Generate(), QJsonObject());
    EXPECT_EQ(panel.prompts.texts.value(0), "请上传视频的首帧图片");
    // A single space counts as no prompt. The picture is still missing here, yet the message is
    // about the words, which means that the prompt is checked before the picture.
    Find<QTextEdit>("promptEdit")->setPlainText(" ");
    EXPECT_EQ(Generate(), QJsonObject());
    EXPECT_EQ(panel.prompts.texts.value(1), "请给出视频的提示词");
}

TEST_F(ProductExamples, TheRatioIsTheExamplesOrElseThatOfThePicture)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    struct Case {
        const char* example;
        QSize picture;
        const char* ratio;
    };
    // The first case gives a wide picture to an example that has 9:16, and the example wins.
    // Without a ratio of its own, the example takes 16:9 from a picture of 160 by 90, and 9:16
    // from a square one.
    const Case cases[] = {{"一图", {160, 90}, "9:16"}, {"无比例", {100, 100}, "9:16"}, {"无比例", {160, 90}, "16:9"}};
    int number = 0;
    for (const Case& each : cases) {
        Choose(each.example);
        ++number;
        // A new name and number per round, so that no round can pass with the picture of the round
        // before.
        Replace(First(), MakePicture(QString("mine%1.png").arg(number), each.picture, number));
        EXPECT_EQ(Generate().value("params")["ratio"], each.ratio) << each.example << number;
    }
}

TEST_F(ProductExamples, AnExampleChosenWhileTheFirstOnesPictureIsStillComingKeepsItsOwnPicturesAndPrompt)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    // The input picture is fetched when its example is chosen, not when the list is shown, so the
    // delay can still be set here.
    service.Script("/examples/in-1-1.png", {.delayMs = 1500});
    ManagerAiItem* slow = Tile("一图");
    ManagerAiItem* later = Tile("两图");
    // The press on the first tile waits for its picture; meanwhile the user lets go and chooses the other one.
    QTimer::singleShot(300, later, [slow, later] {
        QTest::mouseRelease(slow, Qt::LeftButton, {}, slow->rect().center());
        QTest::mouseClick(later, Qt::LeftButton, {}, later->rect().center());
    });
    QTest::mousePress(slow, Qt::LeftButton, {}, slow->rect().center());
    ASSERT_TRUE(WaitUntil([&] { return later->getSelectedStatus() && Find("mInputWidget")->isVisible(); }));
    // Past the slow picture's arrival.
    RunEventsFor(std::chrono::milliseconds(2000));
    // Proves that the slow picture was really asked for; without that request the checks below
    // would hold for nothing.
    ASSERT_EQ(service.Requests("/examples/in-1-1.png").size(), 1);

    // The late picture belongs to an example that is no longer chosen, so its arrival must change
    // neither the selection, nor the prompt, nor the pictures.
    EXPECT_FALSE(slow->getSelectedStatus());
    EXPECT_EQ(Find<QTextEdit>("promptEdit")->toPlainText(), "提示词2");
    EXPECT_EQ(ReadFile(First()->ImageFile()), ReadFile(inputFiles.value("in-2-1.png")));
    EXPECT_TRUE(Second()->isVisible());
    EXPECT_EQ(ReadFile(Second()->ImageFile()), ReadFile(inputFiles.value("in-2-2.png")));
    const QJsonObject params = Generate().value("params").toObject();
    // Pictures, ids and ratio have to come from the same example: 101 or 9:16 here would mean that
    // the first one had leaked in.
    EXPECT_EQ(params.value("startImageResourceId"), "201");
    EXPECT_EQ(params.value("endImageResourceId"), "202");
    EXPECT_EQ(params.value("ratio"), "16:9");
    EXPECT_TRUE(service.Requests(kUploadAnnounce).isEmpty());
}

TEST_F(ProductExamples, WhileTheChosenExamplesPicturesAreComingThePreviousExamplesRowIsNotOffered)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    Choose("一图");
    // Only the first of the two pictures is slow, and the row has to wait for it all the same.
    service.Script("/examples/in-2-1.png", {.delayMs = 1500});
    ManagerAiItem* later = Tile("两图");
    QTest::mouseClick(later, Qt::LeftButton, {}, later->rect().center());
    // A picture put into the earlier example's row now would be replaced by the late one, or sent with the other
    // example's ratio.
    EXPECT_FALSE(Find("mInputWidget")->isVisible());
    EXPECT_FALSE(Button(gallery, "开始生成"));

    ASSERT_TRUE(WaitUntil([&] { return Find("mInputWidget")->isVisible(); }));
    EXPECT_EQ(Find<QTextEdit>("promptEdit")->toPlainText(), "提示词2");
    EXPECT_EQ(ReadFile(First()->ImageFile()), ReadFile(inputFiles.value("in-2-1.png")));
    EXPECT_EQ(ReadFile(Second()->ImageFile()), ReadFile(inputFiles.value("in-2-2.png")));
    const QJsonObject params = Generate().value("params").toObject();
    // The id 201 is that of the example chosen last; the earlier example's picture would have
    // given 101.
    EXPECT_EQ(params.value("startImageResourceId"), "201");
    EXPECT_EQ(params.value("ratio"), "16:9");
}

TEST_F(ProductExamples, AFailedUploadOfAPictureSubmitsNothing)
{
    panel.LogIn(token);
    OfferExamples();
    ShowGallery();
    Choose("一图");
    const QString own = MakePicture("own.png");
    Replace(First(), own);
    // Makes the announcement fail, which is the step before a picture of the user's own goes up.
    // The example's own picture would not get here, as it needs no upload.
    service.Script(kUploadAnnounce, {.status = 500});
    EXPECT_EQ(Generate(), QJsonObject());
    // Exactly one message, and it names the file. The row stays visible, so the user's input is
    // still there for another try.
    EXPECT_EQ(panel.prompts.texts, QStringList{"图片上传失败：" + own});
    EXPECT_TRUE(Find("mInputWidget")->isVisible());
}

namespace {

// A way in which the request for the list ends without examples, and what the gallery says then.
struct ListRoad {
    const char* name;
    Fault fault;
    // Just the beginning of the words. After an HTTP error or a missing reply the reason that
    // follows is not fixed, and the test only asks that there is one.
    const char* placeholder;
};

// Covers a refusal by the service with a message of its own, an HTTP error, a reply that never
// comes, and a successful answer with an empty list, which is worded differently from an error.
const ListRoad kListRoads[] = {
    {"Refused", {.code = 50001, .msg = "维护中"}, "示例加载错误: 维护中"},
    {"Http500", {.status = 500}, "示例加载错误: "},
    {"NoReply", {.hang = true}, "示例加载错误: "},
    {"Empty", {.body = R"({"code": 0, "msg": "success", "data": {"aiExampleList": []}})"}, "没有加载任何示例"},
};

} // namespace

// ProductExamples is a testing::Test already, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ProductExampleList : public ProductExamples, public testing::WithParamInterface<ListRoad> {};

TEST_P(ProductExampleList, SaysWhyThereAreNoExamplesAndStopsLoading)
{
    // The profile's answer announces the login, and a gallery left empty loads again then: let it come first.
    QSignalSpy announced(U7VideoApp::GetU7VideoApp(), &U7VideoApp::loginSuccess);
    panel.LogIn(token);
    ASSERT_TRUE(WaitUntil([&] { return !announced.isEmpty(); }));
    // Set before the gallery is shown, since showing it sends the request that this fault answers.
    service.Script(kListPath, GetParam().fault);
    ShowGallery();
    EXPECT_TRUE(Tiles(gallery).isEmpty());
    const QString said = Placeholder();
    EXPECT_TRUE(said.startsWith(QString::fromUtf8(GetParam().placeholder))) << qPrintable(said);
    // The words must not stop at the colon, which would leave the user without a reason.
    EXPECT_FALSE(said.endsWith(": "));
}

INSTANTIATE_TEST_SUITE_P(ProductExamples, ProductExampleList, ::testing::ValuesIn(kListRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductExamples, LoggedOutTheGalleryStopsLoadingAndFillsOnceTheUserLogsIn)
{
    ShowGallery();
    // Without a login the gallery must not even ask for the list; it says so in words instead.
    EXPECT_TRUE(service.Requests(kListPath).isEmpty());
    EXPECT_EQ(Placeholder(), "登录后即可查看商品示例");
    // The answer is put in place before the login, because the login makes the gallery load by
    // itself.
    OfferExamples();
    U7VideoApp::GetU7VideoApp()->PhonePasswordLogin("tester", "secret");
    ASSERT_TRUE(WaitUntil([&] { return Tiles(gallery).size() == 5; }));
    // Exactly one request: the login loads the list once, with no press on the gallery in between.
    EXPECT_EQ(service.Requests(kListPath).size(), 1);
}
