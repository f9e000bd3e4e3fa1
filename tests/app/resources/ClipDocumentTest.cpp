/*
 * Tests the widget that has three product video concepts written by a text service and shows each
 * on a card to choose or edit. GenerateDoc asks for them one after another, and a card counts as
 * settled once its choose button is on show, whether or not its concept was written. The fixture
 * collects each documentSelected signal in a list, so tests compare what was handed on with what
 * the cards still show. Script faults before the GenerateDoc they are meant for.
 */
#include "resources/ai/ClipDocumentWidget.h"
#include "shell/controls/LoadingWidget.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using test::CloudService;
using test::Fault;

const ArticleInfo kDrink{"清泉", "饮料", "低糖", "学生", "US (美国)", "en", "产品口播", 8};

/// The widgets of that name on a card, once those of earlier views are gone and new ones are on show.
template <typename Widget>
QList<Widget*> Shown(QWidget* card, const QString& name)
{
    test::RunEventsFor(std::chrono::milliseconds(20));
    QList<Widget*> shown;
    // Asks isHidden, not isVisible, so only the widget's own state counts and not that of its
    // parents. A null name, as {} gives, matches every child of the type.
    for (Widget* widget : card->findChildren<Widget*>(name))
        if (!widget->isHidden())
            shown << widget;
    return shown;
}

class ClipDocuments : public testing::Test {
protected:
    ClipDocuments()
    {
        widget.articleInfo = kDrink;
        // Keeps the silent road short: a request without an answer is given up after 400 ms. It
        // must be set before GenerateDoc.
        widget.silenceLimitMs = 400;
        widget.resize(900, 500);
        widget.show();
        QObject::connect(&widget, &ClipDocumentWidget::documentSelected,
                         [this](const OneDocPage& doc) { selected << doc; });
    }

    QWidget* Card(int index) { return widget.findChild<QWidget*>("doc_widgets_" + QString::number(index)); }
    // Null when no such button is on show, which Settled relies on; tests that click it wait for
    // the card first.
    QPushButton* Button(int index, const char* name) { return Shown<QPushButton>(Card(index), name).value(0); }
    bool Settled(int index) { return Button(index, "chooseButton") != nullptr; }
    bool AllSettled() { return Settled(0) && Settled(1) && Settled(2); }
    QList<test::LoggedRequest> Requests() const { return service.Requests(textservice::kJsonCompletionPath); }

    // Declared before the widget, so it is destroyed after it and stays there for requests still
    // open.
    CloudService service;
    ClipDocumentWidget widget;
    QList<OneDocPage> selected;
};

TEST_F(ClipDocuments, ASetAsksForThreeConceptsInTurnAndEachCardOffersItsOwn)
{
    // The answer is held back so that the loading state lasts long enough to be looked at.
    service.Script(textservice::kJsonCompletionPath, {.hold = true});
    widget.GenerateDoc(0);
    for (int card = 0; card < 3; ++card)
        EXPECT_EQ(Shown<LoadingWidget>(Card(card), {}).size(), 1) << card;
    service.Release();
    ASSERT_TRUE(test::WaitUntil([this] { return AllSettled(); }));

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests)
        EXPECT_EQ(request.Json().value("prompt").toString(), SceneDocDataUtil::ComposePrompt(kDrink));
    EXPECT_EQ(Shown<QLabel>(Card(1), "sceneLabel").value(0)->text(), "厨房台面; 户外野餐; ");
    Button(2, "chooseButton")->click();
    ASSERT_EQ(selected.size(), 1);
    // The expected subject is the first twelve characters of the prompt, which ties the chosen
    // concept to what was sent.
    EXPECT_EQ(selected[0].subject, SceneDocDataUtil::ComposePrompt(kDrink).left(12));
    EXPECT_EQ(selected[0].actions, QStringList({"拿起产品", "倒入杯中"}));
}

struct Road {
    const char* name;
    Fault fault;
};

class ClipDocumentRoads : public ClipDocuments, public testing::WithParamInterface<Road> {};

TEST_P(ClipDocumentRoads, AConceptNotWrittenLeavesAnEmptyCardToChooseOrEditAndTheNextIsStillAsked)
{
    // A whole set first, so that the failed card has an earlier concept that it must not show again.
    widget.GenerateDoc(0);
    ASSERT_TRUE(test::WaitUntil([this] { return AllSettled(); }));
    // Meets the next request, which is the first of the second set and so belongs to card 0.
    service.Script(textservice::kJsonCompletionPath, GetParam().fault);
    widget.GenerateDoc(0);
    // Three requests of the first set and three of the second. Reaching six shows that the failure
    // did not stop the set.
    ASSERT_TRUE(test::WaitUntil([this] { return Requests().size() == 6 && AllSettled(); }));
    // Lets go of the request that the Silence road left open.
    service.Release();

    EXPECT_EQ(Shown<QLabel>(Card(0), "sceneLabel").value(0)->text(), "");
    Button(0, "chooseButton")->click();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].scene, "");
    EXPECT_EQ(selected[0].subject, "");
    EXPECT_EQ(selected[0].style, "");
    EXPECT_TRUE(selected[0].actions.isEmpty());

    Button(0, "editButton")->click();
    test::RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(widget.findChild<QLineEdit*>("sceneEdit")->text(), "");
    EXPECT_TRUE(Shown<QLineEdit>(&widget, "actionEdit").isEmpty());
    // Editing works from an empty card too: the one field filled in is handed on with the rest.
    widget.findChild<QLineEdit*>("lensEdit")->setText("特写");
    widget.findChild<QPushButton*>("confirmEditButton")->click();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[1].lens, "特写");

    EXPECT_EQ(Shown<QLabel>(Card(1), "sceneLabel").value(0)->text(), "厨房台面; 户外野餐; ");
    EXPECT_EQ(Shown<QLabel>(Card(2), "sceneLabel").value(0)->text(), "厨房台面; 户外野餐; ");
}

// The roads fail at different depths: an error status, no answer until the silence limit, a reply
// broken off, valid JSON without a result, and text that is not JSON.
INSTANTIATE_TEST_SUITE_P(, ClipDocumentRoads,
                         testing::Values(Road{"ServerError", {.status = 500}}, Road{"Silence", {.hang = true}},
                                         Road{"CutReply", {.cut = true}},
                                         Road{"ErrorBody", {.body = R"({"error": "quota"})"}},
                                         Road{"NoJson", {.body = "sorry"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ClipDocuments, AnAnswerOfAnEarlierSetIsDropped)
{
    // Both held requests outlast any pause of a busy machine, so that the old answer is dropped for being old, not
    // for being late. The new set's first request is held too, so that the old answer goes with it and before the
    // set is done.
    widget.silenceLimitMs = 30000;
    service.Script(textservice::kJsonCompletionPath,
                   {.body = R"({"result": {"scene": "旧的一套", "actions": []}})", .hold = true});
    // Scripts are used up in order, so this one meets the new set's first request, provided the
    // old one has arrived; hence the wait between the two GenerateDoc calls.
    service.Script(textservice::kJsonCompletionPath, {.hold = true});
    widget.GenerateDoc(0);
    ASSERT_TRUE(test::WaitUntil([this] { return Requests().size() == 1; }));
    widget.GenerateDoc(0);
    ASSERT_TRUE(test::WaitUntil([this] { return Requests().size() == 2; }));
    service.Release(textservice::kJsonCompletionPath);
    // One request of the old set and three of the new make four. The pause after it gives a
    // surplus request time to show before the exact count.
    ASSERT_TRUE(test::WaitUntil([this] { return Requests().size() >= 4 && AllSettled(); }));
    test::RunEventsFor(std::chrono::milliseconds(300));

    EXPECT_EQ(Requests().size(), 4);
    for (int card = 0; card < 3; ++card)
        EXPECT_EQ(Shown<QLabel>(Card(card), "sceneLabel").value(0)->text(), "厨房台面; 户外野餐; ") << card;
}

TEST_F(ClipDocuments, AnEditedConceptIsSentWithoutEmptyActionsAndTheCardKeepsItsOwn)
{
    widget.GenerateDoc(0);
    ASSERT_TRUE(test::WaitUntil([this] { return AllSettled(); }));
    auto actionEdits = [this] { return Shown<QLineEdit>(&widget, "actionEdit"); };

    Button(0, "editButton")->click();
    ASSERT_EQ(actionEdits().size(), 2);
    // The lines become empty, 倒入杯中, empty, 举杯: the first is cleared, and of the two added only the
    // last, at index 3, is filled. Two actions are therefore sent.
    actionEdits()[0]->clear();
    auto* add = widget.findChild<QPushButton*>("addActionButton");
    add->click();
    add->click();
    actionEdits()[3]->setText("举杯");
    widget.findChild<QPushButton*>("confirmEditButton")->click();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].actions, QStringList({"倒入杯中", "举杯"}));
    EXPECT_EQ(selected[0].style, "明亮清新");

    Button(0, "editButton")->click();
    test::RunEventsFor(std::chrono::milliseconds(50));
    ASSERT_EQ(actionEdits().size(), 2);
    // The confirmed edit went out with the signal only, so the editor opens again with the card's
    // original first action.
    EXPECT_EQ(actionEdits()[0]->text(), "拿起产品");
    // Shown returns a list of its own, so removing lines does not disturb the loop.
    for (auto* remove : Shown<QPushButton>(&widget, "removeActionButton"))
        remove->click();
    widget.findChild<QPushButton*>("confirmEditButton")->click();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected[1].actions.isEmpty());

    Button(0, "editButton")->click();
    widget.findChild<QLineEdit*>("sceneEdit")->setText("changed");
    widget.findChild<QPushButton*>("cancelEditButton")->click();
    // Cancelling sends nothing, so the count stays where the second confirmation left it.
    EXPECT_EQ(selected.size(), 2);
    Button(0, "chooseButton")->click();
    EXPECT_EQ(selected.last().actions, QStringList({"拿起产品", "倒入杯中"}));
}

} // namespace
TEST_F(ClipDocuments, ACardsActionLinesFollowOneAnotherOnATallCard)
{
    // Taller than the fixture's 500 pixels, so there is spare height that the layout must not put
    // between the action lines.
    widget.resize(1093, 700);
    widget.GenerateDoc(0);
    ASSERT_TRUE(test::WaitUntil([this] { return AllSettled(); }));
    QList<QLabel*> actions;
    // The action labels are picked out by their text among all labels of the card.
    for (QLabel* label : Shown<QLabel>(Card(0), {}))
        if (label->text() == "拿起产品" || label->text() == "倒入杯中")
            actions << label;
    ASSERT_EQ(actions.size(), 2);
    // The stand-in's actions are one line each: 40 pixels high and 8 apart.
    EXPECT_EQ(actions[0]->height(), 40);
    // The top of the second less the bottom of the first: with the first at 100, it ends at 140
    // and the second must start at 148.
    EXPECT_EQ(actions[1]->y() - (actions[0]->y() + actions[0]->height()), 8);
}
