/*
 * Drives ClipPromptWidget against a scripted CloudService and checks which text it shows, copies
 * and confirms. The fixture owns the service, a session and the page, and gathers what
 * docConfirmed emits in a list. A test that needs a slow or failing reply scripts it before the
 * action that sends the request, then waits on the page's text, since replies reach the page only
 * while events run. The untranslated text from DocumentToStr is the yardstick for whether a
 * translation has arrived.
 */
#include "resources/ai/ClipPromptWidget.h"
#include "shell/controls/LoadingWidget.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace {

using test::CloudService;
using test::Fault;

constexpr char kTranslatePath[] = "/text/translateList";
const OneDocPage kConcept{"明亮", "厨房", "柠檬茶", "自然光", "特写", "温柔", {"拿起", "倒入"}, "夏天", "吉他"};

class ClipPrompt : public testing::Test {
protected:
    ClipPrompt()
    {
        // The "en" makes the page translate by default; tests that want another language overwrite
        // videoLanguage before calling SetDocument.
        page.articleInfo = {"清泉", "饮料", "低糖", "学生", "US (美国)", "en", "产品口播", 8};
        page.silenceLimitMs = 400;
        page.show();
        QObject::connect(&page, &ClipPromptWidget::docConfirmed, [this](const QString& text) { confirmed << text; });
    }
    // click() runs the connected handlers before it returns, so the tests can check confirmed on
    // the very next line.
    void Click(const char* name) { page.findChild<QPushButton*>(name)->click(); }

    // Declaration order matters: the service and the session are built before the page and
    // destroyed after it, so the page has both for its whole life.
    CloudService service;
    test::AppSession session;
    ClipPromptWidget page;
    QStringList confirmed;
};

TEST_F(ClipPrompt, TheConceptIsShownInTheVideoLanguageAndCopiedAndConfirmedAsShown)
{
    page.SetDocument(kConcept);
    // The concept shows as written at once, and its translation takes its place when it comes.
    const QString chinese = SceneDocDataUtil::DocumentToStr(kConcept);
    // No events have run since SetDocument, so no reply can have been handled yet.
    EXPECT_EQ(page.PromptText(), chinese);
    ASSERT_TRUE(test::WaitUntil([&] { return page.PromptText() != chinese; }));
    const auto requests = service.Requests(kTranslatePath);
    ASSERT_EQ(requests.size(), 2);
    // The second request flattens the list: two actions, then two single fields, make four entries
    // in document order.
    EXPECT_EQ(requests[1].Json().value("contentList").toVariant().toStringList(),
              QStringList({"拿起", "倒入", "夏天", "吉他"}));
    EXPECT_TRUE(page.PromptText().startsWith("[风格]: [en] 明亮\n\n[场景]: [en] 厨房\n\n"));
    EXPECT_TRUE(page.PromptText().contains("[动作]:\n[en] 拿起\n[en] 倒入\n[旁白]: [en] 夏天"));

    Click("copyButton");
    Click("confirmButton");
    EXPECT_EQ(confirmed, QStringList{page.PromptText()});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.PromptText());
}

TEST_F(ClipPrompt, NothingIsConfirmedBeforeTheTranslationHasComeWhileTheWindowGoesOn)
{
    // Slower than any gap the window may have; the client's own limit is longer than a test.
    service.Script(kTranslatePath, {.delayMs = 1500});
    // The first paint is no part of the wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const test::Heartbeat heartbeat;
    page.SetDocument(kConcept);
    const QString chinese = SceneDocDataUtil::DocumentToStr(kConcept);
    // Clicked before events run, so the translation is certainly still out.
    Click("confirmButton");
    EXPECT_TRUE(confirmed.isEmpty()) << confirmed.join('\n').toStdString();
    ASSERT_TRUE(test::WaitUntil([&] { return page.PromptText() != chinese; }));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    // 500 ms is a third of the scripted delay, so a page that blocked until the reply came would
    // exceed it.
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    Click("confirmButton");
    // One entry shows that the early click was dropped and not kept for later.
    EXPECT_EQ(confirmed, QStringList{page.PromptText()});
}

TEST_F(ClipPrompt, ChineseNeedsNoTranslationAndAFailedOneLeavesTheWholeTextChinese)
{
    const QString chinese = SceneDocDataUtil::DocumentToStr(kConcept);
    page.articleInfo.videoLanguage = "zh";
    page.SetDocument(kConcept);
    EXPECT_EQ(page.PromptText(), chinese);
    EXPECT_TRUE(service.Requests(kTranslatePath).isEmpty());

    page.articleInfo.videoLanguage = "jp";
    // Each failure is over once its last request has been answered and the answer has reached the page.
    const auto translated = [&](qsizetype requests) {
        page.SetDocument(kConcept);
        EXPECT_TRUE(test::WaitUntil([&] { return service.Requests(kTranslatePath).size() == requests; }));
        test::RunEventsFor(std::chrono::milliseconds(300));
        return page.PromptText();
    };
    qsizetype asked = 0;
    for (const Fault& fault : {Fault{.status = 500}, Fault{.body = R"({"code": 0, "data": {"results": ["a"]}})"}}) {
        service.Script(kTranslatePath, fault);
        EXPECT_EQ(translated(++asked), chinese);
    }
    // Scripts are used up in order: the first request passes and the second gets the 500. The
    // total goes from 2 to 4, and the half that was translated must not show.
    service.Script(kTranslatePath, {.times = 1});
    service.Script(kTranslatePath, {.status = 500});
    EXPECT_EQ(translated(asked += 2), chinese);
    // What the failure leaves can be confirmed.
    Click("confirmButton");
    EXPECT_EQ(confirmed, QStringList{chinese});
}

TEST_F(ClipPrompt, ARegenerationReplacesTheTextOnlyWithANewConcept)
{
    page.articleInfo.videoLanguage = "zh";
    page.SetDocument(kConcept);
    const QString before = page.PromptText();
    for (const Fault& fault : {Fault{.status = 500}, Fault{.body = R"({"error": "quota"})"}, Fault{.hang = true}}) {
        service.Script(textservice::kJsonCompletionPath, fault);
        // Counted afresh in each pass, because earlier passes leave their requests in the list.
        const auto asked = service.Requests(textservice::kJsonCompletionPath).size();
        Click("regenerateButton");
        ASSERT_TRUE(test::WaitUntil([&] { return !page.findChild<LoadingWidget*>(); }));
        EXPECT_EQ(service.Requests(textservice::kJsonCompletionPath).size(), asked + 1);
        EXPECT_EQ(page.PromptText(), before);
        // Ends what was scripted, so no fault carries over into the next pass or into the
        // successful regeneration below.
        service.Release();
    }
    Click("regenerateButton");
    ASSERT_TRUE(test::WaitUntil([&] { return page.PromptText() != before; }));
    EXPECT_TRUE(page.PromptText().contains("[场景]: 厨房台面; 户外野餐; "));
    Click("confirmButton");
    EXPECT_EQ(confirmed, QStringList{page.PromptText()});
}

} // namespace
