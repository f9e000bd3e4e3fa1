/*
 * Checks how template folders on disk become entries of the inspiration square, and how a chosen
 * one reaches the picture generator. Helper functions write folders with fixed file names into the
 * sandbox; TemplateArticleUtil, the dialog and the square are then tested on them, the square
 * through the order of widgets in its flow layouts. The dialog runs modally, so its tests schedule
 * their clicks before they open it. The Agent fixture adds a login and the whole page, for the
 * step from template to generator and for the translation history.
 */
#include "ai/image/agent/ImageGeneratorWidget.h"
#include "ai/image/agent/ImageSuiteWidget.h"
#include "ai/image/agent/ImageTranslateWidget.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/agent/InspireSquareWidget.h"
#include "ai/image/agent/PictureAgent2Widget.h"
#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/agent/TemplateArticle.h"
#include "ai/image/widgets/ImageStackWidget.h"
#include "kit/FlowLayout.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7TextEdit.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace test;

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE leaves only this function, and needs it to return void. After a failure the
    // calling test goes on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// A template folder: its prompt, the picture made and these product pictures.
QString MakeTemplate(const QString& folder, const QByteArray& prompt, const QStringList& sources)
{
    // Sources are copied under the names given, in the order given, which lets a case create them
    // out of name order. QFile::copy does not overwrite, so a folder should be fresh for each call
    // within a test.
    QDir().mkpath(folder);
    Write(folder + "/prompt.txt", prompt);
    QFile::copy(MakePicture("made.png", {60, 40}, 9), folder + "/生成.jpg");
    for (int index = 0; index < sources.size(); ++index)
        QFile::copy(MakePicture(QString("source%1.png").arg(index), {40, 60}, index), folder + "/" + sources[index]);
    return folder;
}

QStringList Names(const QList<QString>& paths)
{
    // Drops the folders, so that expectations do not depend on where the sandbox lies.
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

template <typename Widget>
QList<Widget*> InFlow(FlowLayout* flow)
{
    // Keeps the order of the layout. An item of another type becomes a null pointer instead of
    // being skipped, so the size still equals the layout's count.
    QList<Widget*> widgets;
    for (int index = 0; index < flow->count(); ++index)
        widgets.append(qobject_cast<Widget*>(flow->itemAt(index)->widget()));
    return widgets;
}

/// Runs `act` on the modal dialog that the next event loop shows, after the caller has opened it.
void WhenDialogShows(const std::function<void(TemplateArticleDialog&)>& act)
{
    // Must be called before the dialog opens, because the opening call blocks until the dialog
    // closes. The zero timer fires in the dialog's own event loop. act is captured by copy, since
    // this function has returned by then; what act itself refers to must outlive the dialog.
    QTimer::singleShot(0, [act] {
        ASSERT_TRUE(WaitUntil([] { return qobject_cast<TemplateArticleDialog*>(QApplication::activeModalWidget()); }));
        act(*qobject_cast<TemplateArticleDialog*>(QApplication::activeModalWidget()));
    });
}

class Templates : public testing::Test {
protected:
    Sandbox sandbox;
    AppSession session;
};

// The files are listed as created, the sources as they must come back. A plain 源.jpg wins over the
// numbered ones. Without it, names that begin with 源- and end in lower-case .jpg count, sorted by
// name, so 源-a.JPG and x源-c.jpg are left out.
struct SourceCase {
    const char* name;
    QStringList files;
    QStringList sources;
};

class TemplateSources : public Templates, public testing::WithParamInterface<SourceCase> {};

TEST_P(TemplateSources, FollowTheFixedNames)
{
    const QString folder = MakeTemplate(ScratchPath("t"), "p", GetParam().files);
    EXPECT_EQ(Names(TemplateArticleUtil::getTemplateSrcImages(folder)), GetParam().sources);
}

INSTANTIATE_TEST_SUITE_P(Folders, TemplateSources,
                         testing::Values(SourceCase{"SingleWins", {"源-1.jpg", "源.jpg"}, {"源.jpg"}},
                                         SourceCase{"SeveralByName",
                                                    {"源-2.jpg", "源-1.jpg", "源-.jpg"},
                                                    {"源-.jpg", "源-1.jpg", "源-2.jpg"}},
                                         SourceCase{"CaseCounts", {"源-a.JPG", "源-b.jpg", "x源-c.jpg"}, {"源-b.jpg"}},
                                         SourceCase{"None", {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateTitles, AreTheSecondOfExactlyTwoPartsOrElseTheFirst)
{
    // Empty parts count as parts. "-服装" splits into two and gives the second, "服装-" also splits
    // into two and gives an empty title, while "01-服装-春" has three and falls back to the first,
    // "01".
    const std::pair<QString, QString> cases[] = {
        {"服装", "服装"}, {"01-服装", "服装"}, {"01-服装-春", "01"}, {"-服装", "服装"}, {"服装-", ""}};
    for (const auto& [name, title] : cases)
        EXPECT_EQ(TemplateArticleUtil::templateTitle(name), title) << name.toStdString();
}

TEST_F(Templates, AFolderIsATemplateOnlyWithItsPromptAndItsPicture)
{
    const QString folder = MakeTemplate(ScratchPath("t"), "p", {});
    EXPECT_TRUE(TemplateArticleUtil::isTemplateDir(QDir(folder)));
    // The prompt is still there, so the missing picture alone must disqualify the folder.
    QFile::remove(folder + "/生成.jpg");
    EXPECT_FALSE(TemplateArticleUtil::isTemplateDir(QDir(folder)));
    EXPECT_TRUE(TemplateArticleUtil::getTemplateDstImage(folder).isEmpty());
    EXPECT_FALSE(TemplateArticleUtil::isTemplateDir(QDir(ScratchPath("missing"))));
}

TEST_F(Templates, TheDialogShowsUpToThreeThumbnailsOrElseTheFan)
{
    const QString three = MakeTemplate(ScratchPath("three"), "三张", {"源-1.jpg", "源-2.jpg", "源-3.jpg"});
    TemplateArticleDialog few;
    few.setTemplateDir(three);
    EXPECT_EQ(few.findChildren<ImageWidget*>("template_thumbnail").size(), 3);
    // The dialog is not shown in this test, so isVisible would be false whatever the dialog did.
    // isHidden tells whether the fan itself was hidden.
    EXPECT_TRUE(few.form().widget_stackedImage->isHidden());
    EXPECT_EQ(few.form().textEdit->toPlainText(), "三张");
    EXPECT_TRUE(few.form().textEdit->isReadOnly());

    const QString four = MakeTemplate(ScratchPath("four"), "四张", {"源-1.jpg", "源-2.jpg", "源-3.jpg", "源-4.jpg"});
    TemplateArticleDialog many;
    many.setTemplateDir(four);
    EXPECT_TRUE(many.findChildren<ImageWidget*>("template_thumbnail").isEmpty());
    // Four sources are one more than the row of thumbnails takes, so all four move into the fan.
    EXPECT_EQ(many.form().widget_stackedImage->imagePaths().size(), 4);
}

TEST_F(Templates, TheSquareListsNestedTemplatesAndExamplesInNameOrder)
{
    const QString root = ScratchPath("app");
    const QString gallery = root + "/电商图";
    // Created ahead of a-服装 on purpose: the expected order can then come from the names and not
    // from creation.
    MakeTemplate(gallery + "/b-鞋子", "鞋", {"源.jpg"});
    MakeTemplate(gallery + "/a-服装", "衣", {});
    MakeTemplate(gallery + "/a-服装/内-帽子", "帽", {});
    // Neither c nor c/d is a template, yet the search has to go through both to find the one
    // below. The folder e-空 has no files and must not appear.
    MakeTemplate(gallery + "/c/d/深-包", "包", {});
    QDir().mkpath(gallery + "/e-空");
    const QString examples = root + "/电商生成图片实例";
    Write(examples + "/杯子/prompt.txt", "一只杯子");
    QFile::copy(MakePicture("cup.png", {90, 160}, 1), examples + "/杯子/杯子.png");
    Write(examples + "/伞/prompt.txt", "一把伞");
    // The example's picture has to bear the name of its folder. 杯子.png does, 别的.png in 伞 does not,
    // so one example of the two is listed.
    QFile::copy(MakePicture("other.png", {90, 160}, 2), examples + "/伞/别的.png");

    InspireSquareWidget square(root, nullptr);
    QStringList titles;
    for (const TemplateArticleItem* item : InFlow<TemplateArticleItem>(square.templates()))
        titles.append(item->title());
    // A parent comes before the templates inside it, and those come before its next sibling: a-服装,
    // 内-帽子, b-鞋子, then 深-包 from the depth of c. The titles are the parts after the dash.
    EXPECT_EQ(titles, QStringList({"服装", "帽子", "鞋子", "包"}));
    const QList<ImageWidget*> pictures = InFlow<ImageWidget>(square.examples());
    ASSERT_EQ(pictures.size(), 1);
    // 90 x 160 enlarged 1.6 times is 144 x 256, so the ratio is kept.
    EXPECT_EQ(pictures[0]->size(), QSize(144, 256));
    EXPECT_FALSE(square.findChild<QLabel*>("inspireEmpty")->isVisibleTo(&square));

    // The prompt is read at the click, as the file is then.
    QSignalSpy prompts(&square, &InspireSquareWidget::generatePicture);
    Write(examples + "/杯子/prompt.txt", "两只杯子");
    QTest::mouseClick(pictures[0], Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0][0].toString(), "两只杯子");
}

TEST_F(Templates, WithNeitherGalleryTheSquareSaysSo)
{
    InspireSquareWidget square(ScratchPath("bare"), nullptr);
    EXPECT_EQ(square.templates()->count() + square.examples()->count(), 0);
    const auto* note = square.findChild<QLabel*>("inspireEmpty");
    // The square is not shown here; isVisibleTo answers whether the note would be seen if it were.
    EXPECT_TRUE(note->isVisibleTo(&square));
    EXPECT_EQ(note->text(), "暂无模板和示例");
}

TEST_F(Templates, MakeTheSameHandsTheFolderOnOnceAndClosesTheDialog)
{
    const QString root = ScratchPath("app");
    const QString folder = MakeTemplate(root + "/电商图/01-服装", "白衬衫", {"源-1.jpg", "源-2.jpg"});
    InspireSquareWidget square(root, nullptr);
    QSignalSpy chosen(&square, &InspireSquareWidget::openTemplate);
    bool closedAfter = false;
    WhenDialogShows([&](TemplateArticleDialog& dialog) {
        EXPECT_EQ(dialog.form().textEdit->toPlainText(), "白衬衫");
        dialog.form().pushButton_process->click();
        // Read inside the callback, straight after the click, to show that the button closes the
        // dialog itself and does not wait for the event loop.
        closedAfter = !dialog.isVisible();
    });
    // Returns after the dialog has closed, so the results can be compared without a wait.
    InFlow<TemplateArticleItem>(square.templates())[0]->clicked();
    EXPECT_TRUE(closedAfter);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QDir(folder).absolutePath());

    // Closing with the cross hands nothing on.
    WhenDialogShows([](TemplateArticleDialog& dialog) { dialog.form().pushButton_close->click(); });
    InFlow<TemplateArticleItem>(square.templates())[0]->clicked();
    // Still the one signal from the first dialog.
    EXPECT_EQ(chosen.size(), 1);
}

class Agent : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        page.resize(1400, 900);
        page.show();
    }
    // Presses whatever buttons carry this text and does nothing if there are none, so a wrong
    // title shows up only in the checks that follow.
    void PressTab(const QString& title)
    {
        for (QPushButton* button : page.findChildren<QPushButton*>()) {
            if (button->text() == title)
                button->click();
        }
    }
    U7TextEdit* Prompt() { return page.generator()->findChild<U7TextEdit*>(); }
    ImageUploadArea* Upload() { return page.generator()->findChild<ImageUploadArea*>(); }

    CloudService service;
    Sandbox sandbox;
    AppSession session;
    PictureAgent2Widget page;
};

TEST_F(Agent, OpensOnTheInspirationSquareAndATemplateFillsTheGenerator)
{
    EXPECT_TRUE(page.inspiration()->isVisible());
    EXPECT_FALSE(page.generator()->isVisible());

    const QString folder = MakeTemplate(ScratchPath("01-杯子"), "白色杯子", {"源-1.jpg", "源-2.jpg"});
    page.openPictureTemplate(folder);
    EXPECT_TRUE(page.generator()->isVisible());
    EXPECT_EQ(Prompt()->toPlainText(), "白色杯子");
    EXPECT_EQ(Names(Upload()->getImages()), QStringList({"源-1.jpg", "源-2.jpg"}));

    // An empty folder name only switches.
    PressTab("商品套图");
    ASSERT_TRUE(page.suites()->isVisible());
    // The page was moved to the suites first, so this call has a switch to make. The prompt and
    // both pictures of the earlier template must survive it.
    page.openPictureTemplate({});
    EXPECT_TRUE(page.generator()->isVisible());
    EXPECT_EQ(Prompt()->toPlainText(), "白色杯子");
    EXPECT_EQ(Upload()->getImageCount(), 2);
}

TEST_F(Agent, TheTranslationHistoryOpensOnceAndAfterClosingStartsAgainFromTheFirstPage)
{
    ImageTranslateWidget* tab = page.translation();
    PressTab("图片翻译");
    auto* history = tab->findChild<QPushButton*>("pushButton_record");
    history->click();
    // The second press comes while the popup is open and must not create another.
    history->click();
    EXPECT_EQ(tab->findChildren<RecordPopup2*>().size(), 1);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/imageAgent/getGroupTaskList").size() == 1; }));
    // The QPointer turns null when the popup is destroyed, so the wait covers its deletion and not
    // just its closing. Only then does the next press have to build a new one.
    QPointer<RecordPopup2> first = tab->records()->popup();
    first->close();
    ASSERT_TRUE(WaitUntil([&] { return first.isNull(); }));
    history->click();
    ASSERT_TRUE(tab->records()->popup());
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/imageAgent/getGroupTaskList").size() == 2; }));
    // Both requests must ask for page 1: the second popup starts over and does not carry on at
    // page 2.
    for (const LoggedRequest& request : service.Requests("/imageAgent/getGroupTaskList")) {
        EXPECT_EQ(request.Json()["pageNumber"].toInt(), 1);
        EXPECT_EQ(request.Json()["groupType"].toString(), "ImageTranslate");
    }
}

} // namespace
