/*
 * Walks the prompt dialog through its three steps, the product form, the list of concepts and the
 * prompt page, and checks both what it shows and what it asks of the test service. The fixture
 * logs in, builds the dialog and collects each confirmed text; the tests then press the dialog's
 * own buttons and read the stack's current page to learn which step is on. Answers come through
 * the event loop, so a check that depends on one waits for it first. The dialog deletes itself
 * once closed or confirmed, and the tests wait for that too.
 */
#include "resources/ai/ClipDocumentWidget.h"
#include "resources/ai/ClipPromptWidget.h"
#include "resources/ai/PromptGuideDialog.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/LoadingWidget.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

namespace {

using test::CloudService;

constexpr char kFactsPath[] = "/aiPrompt/goodsImageExtract";

class PromptGuide : public testing::Test {
protected:
    // The session takes the language in the initialiser list, so it is set before the body builds
    // the dialog.
    explicit PromptGuide(test::Language language = test::Language::Chinese) : session(language)
    {
        session.LogIn(service.SignIn());
        dialog = new PromptGuideDialog;
        dialog->documentList()->silenceLimitMs = 2000;
        QObject::connect(dialog, &PromptGuideDialog::documentConfirmed,
                         [this](const QString& text) { confirmed << text; });
    }
    // The dialog may have deleted itself by now; the pointer is then null and the delete does
    // nothing. The body runs before the members go, so `confirmed` outlives the dialog that
    // appends to it.
    ~PromptGuide() override { delete dialog.data(); }

    template <typename Widget = QWidget>
    Widget* Find(const QString& name) const
    {
        // Null unless a descendant has both this name and this type. Most callers use the result
        // unchecked, so the names must match the dialog's object names.
        return dialog->findChild<Widget*>(name);
    }
    QWidget* Shown() const { return dialog->findChild<QStackedWidget*>()->currentWidget(); }
    QList<test::LoggedRequest> Concepts() const { return service.Requests("/v1/json_completion"); }

    CloudService service;
    test::AppSession session;
    // Turns null when the dialog is destroyed, which is how the tests see that it has gone.
    QPointer<PromptGuideDialog> dialog;
    QStringList confirmed;
};

TEST_F(PromptGuide, APictureFillsTheFormAndAChosenConceptComesBackAsThePrompt)
{
    // Set before show(), after which the loading page is expected at once.
    dialog->imagePath = test::MakePicture("杯子.png");
    dialog->videoLength = 12;
    dialog->show();
    EXPECT_TRUE(qobject_cast<LoadingWidget*>(Shown()));
    ASSERT_TRUE(test::WaitUntil([this] { return !Find<QLineEdit>("productName")->text().isEmpty(); }));
    EXPECT_EQ(Shown(), Find("productName")->parentWidget());
    // The name equals the picture's file name, so it also shows which picture the form was filled
    // from.
    EXPECT_EQ(Find<QLineEdit>("productName")->text(), "杯子.png");
    EXPECT_EQ(Find<QTextEdit>("sellingPoints")->toPlainText(), "轻便");
    EXPECT_EQ(service.Requests(kFactsPath).size(), 1);

    Find<DarkComboBox>("videoLanguage")->setCurrentIndex(1);
    Find<QPushButton>("nextButton")->click();
    EXPECT_EQ(dialog->size(), QSize(1109, 782));
    EXPECT_EQ(Shown(), dialog->documentList());
    // One request for each of three concepts. The wait ends with the third request, whether or not
    // its answer has come.
    ASSERT_TRUE(test::WaitUntil([this] { return Concepts().size() == 3; }));
    const QString prompt = Concepts()[0].Json().value("prompt").toString();
    EXPECT_TRUE(prompt.startsWith("有一样家居商品，名称是杯子.png，它的卖点是轻便。该商品针对的目标受众是上班族。"));
    EXPECT_TRUE(prompt.contains("视频内容长度在12秒"));

    QPushButton* choose = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        // The first row must be there already, as it is used unchecked; its button is what the
        // wait is for.
        choose = Find("doc_widgets_0")->findChild<QPushButton*>("chooseButton");
        return choose != nullptr;
    }));
    choose->click();
    EXPECT_EQ(Shown(), dialog->promptPage());
    EXPECT_EQ(dialog->size(), QSize(1109, 592));
    // Kept from before the steps back and forth, so that the confirmed text can be compared with
    // it.
    const QString text = dialog->promptPage()->PromptText();
    EXPECT_TRUE(text.startsWith("[风格]: 明亮清新\n\n[场景]: 厨房台面; 户外野餐; "));

    // Steps already reached can be visited again in both directions, without losing the chosen
    // prompt.
    Find<QPushButton>("step_button_1")->click();
    EXPECT_EQ(Shown(), dialog->documentList());
    Find<QPushButton>("step_button_2")->click();
    Find<QPushButton>("confirmButton")->click();
    EXPECT_EQ(confirmed, QStringList{text});
    EXPECT_TRUE(test::WaitUntil([this] { return dialog.isNull(); }));
}

TEST_F(PromptGuide, WithoutAPictureNothingIsAskedAndLaterStepsWaitUntilReached)
{
    dialog->show();
    // A request that must not come cannot be waited for, so it is given 100 ms to show itself.
    test::RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(service.Requests(kFactsPath).isEmpty());
    EXPECT_EQ(Shown(), Find("productName")->parentWidget());

    for (const char* step : {"step_button_1", "step_button_2"}) {
        Find<QPushButton>(step)->click();
        EXPECT_EQ(Shown(), Find("productName")->parentWidget()) << step;
    }
    // Return in a line edit of a QDialog can press a default button; here it must not close the
    // guide.
    QTest::keyClick(Find("productName"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());

    Find<QPushButton>("nextButton")->click();
    // The concepts are asked one after another, each once the one before has come.
    ASSERT_TRUE(test::WaitUntil([this] { return !Concepts().isEmpty(); }));
    // With an empty form the category drops out and the name stays blank: 有一样家居商品 shortens to
    // 有一样商品, and 名称是 is followed straight by the comma.
    EXPECT_TRUE(Concepts()[0].Json().value("prompt").toString().startsWith("有一样商品，名称是，"));
    EXPECT_EQ(dialog->documentList()->articleInfo.videoLanguage, "en");
    // No concept has been chosen, so the prompt step is not reached yet and the list stays.
    Find<QPushButton>("step_button_2")->click();
    EXPECT_EQ(Shown(), dialog->documentList());

    Find<QPushButton>("closeButton")->click();
    EXPECT_TRUE(test::WaitUntil([this] { return dialog.isNull(); }));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(PromptGuide, AFailedRecognitionLeavesTheFormAsItWas)
{
    // Recognition fails once by an error code in the reply and once by the HTTP status. Each fault
    // gets a dialog of its own, and the fixture's is never shown.
    for (const test::Fault& fault : {test::Fault{.code = 20001}, test::Fault{.status = 500}}) {
        service.Script(kFactsPath, fault);
        auto* guide = new PromptGuideDialog;
        QPointer<PromptGuideDialog> alive = guide;
        guide->imagePath = test::MakePicture("杯子.png");
        guide->show();
        // The loading widget leaves the dialog's tree when recognition is over, even if it failed,
        // so its absence marks the end.
        ASSERT_TRUE(test::WaitUntil([&] { return !guide->findChild<LoadingWidget*>(); }));
        EXPECT_EQ(guide->findChild<QLineEdit*>("productName")->text(), "");
        EXPECT_EQ(guide->findChild<QStackedWidget*>()->currentWidget(),
                  guide->findChild<QLineEdit*>("productName")->parentWidget());
        guide->close();
        EXPECT_TRUE(test::WaitUntil([&] { return alive.isNull(); }));
    }
}

// TEST_F builds its fixture without arguments, so another language needs a class of its own.
class PromptGuideInEnglish : public PromptGuide {
protected:
    PromptGuideInEnglish() : PromptGuide(test::Language::English) {}
};

TEST_F(PromptGuideInEnglish, TheFormsListsReadInEnglishWhileTheRequestNamesTheLanguageByItsCode)
{
    dialog->show();
    // Covers CJK punctuation, kana and the common ideographs, but not full-width forms such as
    // U+FF0C.
    const QRegularExpression chinese("[\\x{3000}-\\x{9fff}]");
    for (const char* name : {"salesRegion", "videoLanguage", "videoType"}) {
        const auto* list = Find<DarkComboBox>(name);
        // An empty list would pass the loop below without checking a single row.
        ASSERT_GT(list->count(), 0) << name;
        for (int row = 0; row < list->count(); ++row)
            EXPECT_FALSE(list->itemText(row).contains(chinese)) << name << " " << qPrintable(list->itemText(row));
    }
    auto* languages = Find<DarkComboBox>("videoLanguage");
    EXPECT_EQ(languages->itemText(7), "TH Thai");
    languages->setCurrentIndex(7);
    Find<QPushButton>("nextButton")->click();
    ASSERT_TRUE(test::WaitUntil([this] { return !Concepts().isEmpty(); }));
    EXPECT_EQ(dialog->documentList()->articleInfo.videoLanguage, "th");
}

} // namespace
