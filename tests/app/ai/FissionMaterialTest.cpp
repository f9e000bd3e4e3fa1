/*
 * Drives MaterialTabWidget the way a user does: a video is chosen, narrowed to a span in
 * VideoRangeSelectDialog and previewed, product pictures are added and analysed, and the start
 * button hands all of it on in one signal. The file prompts are answered from a list that a test
 * fills before it presses a button. The range dialog runs its own event loop while the press is
 * still going on, so the action on it has to be scheduled beforehand. The product analysis goes to
 * CloudService, whose reply a test can replace or make fail.
 */
#include "ai/fission/GoodsInfoForm.h"
#include "ai/fission/MaterialTabWidget.h"
#include "ai/fission/VideoRangeSelectDialog.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace test;

namespace {

constexpr char kAnalysis[] = "/aiPrompt/goodsImageExtract2";

using Span = std::pair<qint64, qint64>;

/// Does `act` on the range dialog once it knows the video's length; it runs inside the dialog's own loop.
void WhenRangeDialogOpens(std::function<void(VideoRangeSelectDialog&)> act)
{
    // The press that opens the dialog does not return until the dialog closes, so a zero timer set
    // before it is what gets to act. The dialog is a window of its own, hence the search through
    // the top-level widgets, and its confirm button becomes enabled with the known length.
    QTimer::singleShot(0, [act = std::move(act)] {
        VideoRangeSelectDialog* dialog = nullptr;
        const bool ready = WaitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<VideoRangeSelectDialog*>(window); found && found->isVisible())
                    dialog = found;
            }
            return dialog && dialog->findChild<QPushButton*>("rangeConfirm")->isEnabled();
        });
        // Closing the dialog after a failure lets its loop end; otherwise the press would not
        // return and the test would hang.
        if (!ready) {
            ADD_FAILURE() << "no range dialog with a known length";
            if (dialog)
                dialog->reject();
            return;
        }
        act(*dialog);
    });
}

void Confirm(VideoRangeSelectDialog& dialog)
{
    dialog.findChild<QPushButton*>("rangeConfirm")->click();
}

/// Drags on the dialog's strip from one fraction of the video to another.
void DragStrip(VideoRangeSelectDialog& dialog, double from, double to)
{
    auto* strip = dialog.findChild<QWidget*>("rangeStrip");
    // A fraction r lands at left + width * r, so these margins have to agree with the track that
    // the strip uses for its own times.
    const QRect track = strip->rect().adjusted(8, 10, -8, -12);
    const auto at = [&](double r) {
        return QPoint(track.left() + static_cast<int>(track.width() * r), track.center().y());
    };
    QTest::mousePress(strip, Qt::LeftButton, {}, at(from));
    // In a move event the button is NoButton, as nothing was pressed just now, while the buttons
    // say that the left one is held; that is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, at(to), strip->mapToGlobal(at(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, at(to));
}

// Logs a user in and shows the tab. Members are destroyed in reverse order, so the tab, declared
// last, goes before the session and the service it uses.
class Material : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        tab.resize(1400, 900);
        tab.show();
    }

    template <typename T = QWidget>
    T* Find(const char* name) const
    {
        return tab.findChild<T*>(name);
    }
    void Press(const char* name) const { Find<QPushButton>(name)->click(); }

    /// Chooses the video in the browse button's file dialog and then confirms or handles the range dialog.
    void ChooseVideo(const QString& path, std::function<void(VideoRangeSelectDialog&)> act = Confirm)
    {
        session.prompts.files.append({path});
        WhenRangeDialogOpens(std::move(act));
        Press("browseButton");
    }
    void AddPictures(const QStringList& paths)
    {
        session.prompts.files.append(paths);
        Press("goodsUpload");
    }
    QList<ImagePreviewItem2*> Tiles() const { return tab.goodsForm()->findChildren<ImagePreviewItem2*>(); }
    ClickableLabel* Tag(int index) const
    {
        return tab.goodsForm()->findChild<ClickableLabel*>(QStringLiteral("goodsTag%1").arg(index));
    }
    ClickableLabel* Chosen(int slot) const
    {
        // The chosen points share one object name, and the slot property tells them apart.
        for (auto* label : tab.goodsForm()->findChildren<ClickableLabel*>("goodsChosen")) {
            if (label->property("slot").toInt() == slot)
                return label;
        }
        return nullptr;
    }
    QStringList ShownChosen() const
    {
        QStringList texts;
        for (int slot : {0, 1}) {
            if (!Chosen(slot)->isHidden())
                texts.append(Chosen(slot)->text());
        }
        return texts;
    }
    // Presses the button and waits for the end. A fatal assertion in here leaves just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Analyse()
    {
        Press("goodsAnalyze");
        ASSERT_TRUE(tab.goodsForm()->isBusy());
        ASSERT_TRUE(WaitUntil([&] { return !tab.goodsForm()->isBusy(); }));
    }

    CloudService service;
    Sandbox sandbox;
    AppSession session;
    MaterialTabWidget tab;
};

} // namespace

TEST_F(Material, StartAsksForTheVideoFirstThenForTheProduct)
{
    QSignalSpy started(&tab, &MaterialTabWidget::startAnalyzeClicked);
    Press("primaryBtn");
    EXPECT_EQ(session.prompts.texts, QStringList{"请上传商品视频"});

    const QString video = MakeVideo("ten.mp4", {.size = {64, 48}, .frames = 10, .rate = "1"});
    ChooseVideo(video);
    EXPECT_TRUE(Find("videoCard")->isVisible());
    EXPECT_EQ(Find<QLabel>("videoName")->text(), "ten.mp4");
    // Whole megabytes, the fraction dropped: a clip under one reads 0.
    EXPECT_EQ(Find<QLabel>("videoInfo")->text(), "video/mp4 · 0 MB");
    EXPECT_EQ(Find<QLineEdit>("pathField")->text(), video);
    Press("primaryBtn");
    EXPECT_EQ(session.prompts.texts.value(1), "请提供商品信息");

    // A second choice that is cancelled leaves the first one in place.
    ChooseVideo(MakeVideo("other.mp4", {.size = {64, 48}, .frames = 8, .rate = "1"}),
                [](VideoRangeSelectDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(Find<QLineEdit>("pathField")->text(), video);
    EXPECT_EQ(Find<QLabel>("videoName")->text(), "ten.mp4");
    Press("primaryBtn");
    EXPECT_EQ(session.prompts.texts.value(2), "请提供商品信息");

    Press("removeButton");
    EXPECT_FALSE(Find("videoCard")->isVisible());
    EXPECT_EQ(Find<QLabel>("timeLabel")->text(), "0:00 / 0:00");
    EXPECT_EQ(Find<QLabel>("frameLabel")->text(), "未加载视频");
    Press("primaryBtn");
    EXPECT_EQ(session.prompts.texts.value(3), "请上传商品视频");
    EXPECT_EQ(started.size(), 0);
}

TEST_F(Material, ThePreviewPlaysOnlyTheSpanAndStopsAtItsStart)
{
    Span chosen;
    ChooseVideo(MakeVideo("twenty.mp4", {.size = {64, 48}, .frames = 100, .rate = "5"}),
                [&](VideoRangeSelectDialog& dialog) {
                    // The shortest span, moved a quarter of the way in.
                    DragStrip(dialog, 0.75, 0.0);
                    // The video has 20 seconds, 100 frames at 5 a second, and the span first
                    // offered ends at 15, which is 0.75 of it. Pulling that end to 0.0 stops at
                    // the shortest span, 0 to 4 seconds. This drag takes hold inside the span at
                    // 0.1, or 2 seconds, and moves it by a quarter of the video, 5 seconds, to
                    // about 5 to 9.
                    DragStrip(dialog, 0.1, 0.35);
                    chosen = dialog.selectedRangeMs();
                    Confirm(dialog);
                });
    ASSERT_GT(chosen.first, 4000);
    // Milliseconds are truncated from fractions of the length, so the span may come out a millisecond short.
    const qint64 length = chosen.second - chosen.first;
    ASSERT_NEAR(static_cast<double>(length), 4000.0, 1.0);
    auto* slider = Find<QSlider>("positionSlider");
    auto* player = tab.findChild<QMediaPlayer*>();
    // The slider covers the span and not the file, while the player's position stays in file time.
    ASSERT_TRUE(WaitUntil([&] { return slider->maximum() == length; }));
    ASSERT_TRUE(WaitUntil([&] { return player->position() == chosen.first; }));

    Press("playButton");
    ASSERT_TRUE(WaitUntil([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    ASSERT_TRUE(
        WaitUntil([&] { return player->playbackState() != QMediaPlayer::PlayingState; }, std::chrono::seconds(15)));
    EXPECT_EQ(player->position(), chosen.first);
    EXPECT_EQ(slider->value(), 0);
    // The seconds are cut off, not rounded: a span of 3999 ms reads 0:03, so the expected text is
    // worked out from the measured length.
    EXPECT_EQ(Find<QLabel>("timeLabel")->text(), QStringLiteral("0:00 / 0:0%1").arg(length / 1000));

    Find<QSlider>("volumeSlider")->setValue(0);
    EXPECT_TRUE(Find("volumeButton")->property("muted").toBool());
    Press("volumeButton");
    EXPECT_EQ(Find<QSlider>("volumeSlider")->value(), 80);
}

TEST_F(Material, TheSameVideoChosenAgainWithAShorterSpanPlaysOnlyThatSpan)
{
    const QString video = MakeVideo("twenty.mp4", {.size = {64, 48}, .frames = 100, .rate = "5"});
    ChooseVideo(video);
    auto* slider = Find<QSlider>("positionSlider");
    // Confirming the dialog untouched takes the first 15 of the 20 seconds.
    ASSERT_TRUE(WaitUntil([&] { return slider->maximum() == 15000; }));

    Span chosen;
    ChooseVideo(video, [&](VideoRangeSelectDialog& dialog) {
        DragStrip(dialog, 0.75, 0.0);
        chosen = dialog.selectedRangeMs();
        Confirm(dialog);
    });

    ASSERT_EQ(chosen, Span(0, 4000));
    // Checked without waiting: although the path is unchanged, the new span must apply as soon as
    // the choice is confirmed.
    EXPECT_EQ(slider->maximum(), 4000);
    EXPECT_EQ(Find<QLabel>("timeLabel")->text(), "0:00 / 0:04");
}

TEST_F(Material, AnAnalysedProductIsStartedWithThePicturesAndPointsShownAtTheStart)
{
    QStringList pictures;
    for (int i = 1; i <= 5; ++i)
        pictures.append(MakePicture(QStringLiteral("p%1.png").arg(i), {40, 30}, i));
    AddPictures({pictures[0]});
    // One picture and then four more make five, of which the form keeps the first three and then
    // hides its upload button.
    AddPictures(pictures.mid(1));
    ASSERT_EQ(Tiles().size(), 3);
    EXPECT_FALSE(Find("goodsUpload")->isVisible());

    ASSERT_NO_FATAL_FAILURE(Analyse());
    EXPECT_EQ(Find<QLineEdit>("goodsName")->text(), "p1.png");
    EXPECT_EQ(Find<QLineEdit>("goodsCustomer")->text(), "上班族");
    EXPECT_EQ(Find<DarkComboBox>("goodsMarket")->currentText(), "CN 中国");
    EXPECT_EQ(Find<DarkComboBox>("goodsMainPoint")->count(), 4);
    EXPECT_FALSE(Find("goodsCustomMain")->isVisible());
    EXPECT_EQ(ShownChosen(), QStringList({"次要卖点1 ×", "次要卖点2 ×"}));
    EXPECT_FALSE(Find("goodsAdd")->isVisible());

    // Both slots taken: the third proposal does not go in.
    QTest::mouseClick(Tag(2), Qt::LeftButton);
    EXPECT_FALSE(Tag(2)->ClickedState());
    EXPECT_EQ(ShownChosen(), QStringList({"次要卖点1 ×", "次要卖点2 ×"}));
    // Removing the first point moves the second up and unmarks its proposal; then the third fits.
    QTest::mouseClick(Chosen(0), Qt::LeftButton);
    EXPECT_EQ(ShownChosen(), QStringList({"次要卖点2 ×"}));
    EXPECT_FALSE(Tag(0)->ClickedState());
    QTest::qWait(310);
    QTest::mouseClick(Tag(2), Qt::LeftButton);
    EXPECT_TRUE(Tag(2)->ClickedState());
    EXPECT_EQ(ShownChosen(), QStringList({"次要卖点2 ×", "次要卖点3 ×"}));

    // A picture removed after the analysis is not sent.
    Tiles()[1]->findChild<QPushButton*>("pushButton_del")->click();
    ASSERT_TRUE(WaitUntil([&] { return Tiles().size() == 2; }));
    EXPECT_TRUE(Find("goodsUpload")->isVisible());

    Find<DarkComboBox>("goodsMainPoint")->setCurrentText("自定义");
    EXPECT_TRUE(Find("goodsCustomMain")->isVisible());
    Find<QLineEdit>("goodsCustomMain")->setText("我的主卖点");

    QSignalSpy started(&tab, &MaterialTabWidget::startAnalyzeClicked);
    const QString video = MakeVideo("ten.mp4", {.size = {64, 48}, .frames = 10, .rate = "1"});
    ChooseVideo(video);
    Press("primaryBtn");
    // The signal carries the state at the press: the 10 seconds are taken whole, p2.png is gone,
    // the market is handed on without its CN code, and the two points are those left after the
    // removal moved 次要卖点2 up.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), video);
    EXPECT_EQ((started[0][1].value<std::pair<quint64, quint64>>()), (std::pair<quint64, quint64>(0, 10000)));
    const auto goods = started[0][2].value<FissionGoodsInfo>();
    EXPECT_EQ(goods.imagePaths, QStringList({pictures[0], pictures[2]}));
    EXPECT_EQ(goods.goodsName, "p1.png");
    EXPECT_EQ(goods.targetMarket, "中国");
    EXPECT_EQ(goods.mainSellingPoint, "我的主卖点");
    EXPECT_EQ(goods.secondSellingPoint1, "次要卖点2");
    EXPECT_EQ(goods.secondSellingPoint2, "次要卖点3");
}

TEST_F(Material, CountriesOfTheAnswerPickTheirMarketAndOthersAreKeptAsSent)
{
    AddPictures({MakePicture("cup.png", {40, 30}, 1)});
    const auto answer = [&](const QString& country) {
        const QJsonObject item{{"goodsName", "杯子"}, {"targetCountry", country}};
        service.Answer(kAnalysis, {{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"items", QJsonArray{item}}}}});
    };
    // A region can stand for a country: 中东 selects Saudi Arabia. The second answer, 火星, matches no
    // entry; the list is put back to 0 first to show that it stays there, while updateGoodsInfo
    // still returns the text as it was sent.
    answer("中东");
    ASSERT_NO_FATAL_FAILURE(Analyse());
    EXPECT_EQ(Find<DarkComboBox>("goodsMarket")->currentText(), "SA 沙特阿拉伯");

    Find<DarkComboBox>("goodsMarket")->setCurrentIndex(0);
    answer("火星");
    ASSERT_NO_FATAL_FAILURE(Analyse());
    EXPECT_EQ(Find<DarkComboBox>("goodsMarket")->currentIndex(), 0);
    EXPECT_EQ(tab.goodsForm()->updateGoodsInfo().targetMarket, "火星");
}

// Built without the Material fixture because that one logs a user in. The declined login has to
// end the analysis before it becomes busy or sends a request.
TEST(MaterialWithoutLogin, TheProductAnalysisOffersTheLoginAndSendsNothingWhenItIsDeclined)
{
    CloudService service;
    Sandbox sandbox;
    AppSession session;
    DeclinedLogins logins;
    MaterialTabWidget tab;
    tab.show();
    session.prompts.files.append({MakePicture("cup.png", {40, 30}, 1)});
    tab.findChild<QPushButton*>("goodsUpload")->click();

    tab.findChild<QPushButton*>("goodsAnalyze")->click();

    EXPECT_EQ(logins.count, 1);
    EXPECT_FALSE(tab.goodsForm()->isBusy());
    EXPECT_TRUE(service.Requests(kAnalysis).isEmpty());
}

struct AnalysisFailure {
    const char* name;
    std::function<void(CloudService&)> script;
};

class FailedAnalysis : public Material, public testing::WithParamInterface<AnalysisFailure> {};

TEST_P(FailedAnalysis, EndsTheBusyStateAndLeavesTheFormAsItWas)
{
    AddPictures({MakePicture("cup.png", {40, 30}, 1)});
    // A successful analysis would overwrite the typed name, so finding it again shows that a
    // failed one did not touch it.
    Find<QLineEdit>("goodsName")->setText("我的杯子");
    GetParam().script(service);
    ASSERT_NO_FATAL_FAILURE(Analyse());
    EXPECT_FALSE(Find("goodsOverlay")->isVisible());
    EXPECT_TRUE(Find("goodsAnalyze")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("goodsName")->text(), "我的杯子");
    EXPECT_TRUE(Tag(0)->isHidden());

    // Without an analysis that succeeded, the product cannot be started.
    ChooseVideo(MakeVideo("ten.mp4", {.size = {64, 48}, .frames = 10, .rate = "1"}));
    // Forgets any prompt that the failed analysis itself brought up, so that the list compared
    // below holds just what the start button says.
    session.prompts.texts.clear();
    Press("primaryBtn");
    EXPECT_EQ(session.prompts.texts, QStringList{"请提供商品信息"});
}

// The three failures come from different layers: the login, the HTTP status, and a code other than
// 0 in the reply.
INSTANTIATE_TEST_SUITE_P(
    Material, FailedAnalysis,
    testing::Values(AnalysisFailure{"ExpiredLogin", [](CloudService& s) { s.ExpireLogins(); }},
                    AnalysisFailure{"ServerError", [](CloudService& s) { s.Script(kAnalysis, {.status = 500}); }},
                    AnalysisFailure{"Refused", [](CloudService& s) { s.Script(kAnalysis, {.code = 1}); }}),
    [](const auto& info) { return std::string(info.param.name); });
