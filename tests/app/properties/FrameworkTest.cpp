/*
 * Tests the property panel's framework from its parts up to the whole: which host a selection
 * resolves to, how hosts build, bind and share their pages, how one value is applied to several
 * clips, and how the live panel follows the draft. The tests of the parts call a host or a static
 * helper directly and use small pages and hosts that count calls, so building too early or binding
 * twice shows up as a wrong number. The panel tests change the draft's selection or emit its
 * signals, then read the current host, the current page and the clips still bound. Page factories
 * go into a registry shared by the process, so the fixtures that register them unregister them in
 * TearDown.
 */
#include "clips/VisualPropertyId.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "kit/Translations.h"
#include "plugins/U7Transition.h"
#include "properties/ClipPage.h"
#include "properties/PropertyMixedUi.h"
#include "properties/PropertySelectionModel.h"
#include "properties/PropertyTabsHost.h"
#include "properties/PropertyWidget.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/SharedPropertyWidgetManager.h"
#include "session/U7ProjectManager.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using enum PropertyPageId;
using enum PropertyWidgetType;

namespace {

// The static makes the file on the first call and later calls return the same path, so tests that
// add Video() twice get two clips of one file.
QString Video()
{
    static const QString file = test::MakeVideo("video.mp4");
    return file;
}

QString Sound()
{
    static const QString file = test::MakeSound("sound.wav", 4);
    return file;
}

QString Picture()
{
    static const QString file = test::MakePicture("picture.png");
    return file;
}

// The selection model.

struct Selection {
    const char* name;
    // The words the test turns into clips: "null" gives a null pointer, "text" a text clip,
    // "video" and "sound" their media, and whatever else is written here gives the picture.
    std::vector<const char*> kinds;
    PropertyWidgetType host;
    bool bindable;
    // Pages are checked one by one against these two lists; a page in neither is left unchecked by
    // the row.
    std::vector<PropertyPageId> allowed;
    std::vector<PropertyPageId> refused;
};

class Resolving : public testing::TestWithParam<Selection> {
protected:
    test::AppDraft draft;
};

TEST_P(Resolving, PicksTheHostAndThePagesThatStayReachable)
{
    std::vector<U7TrackClip*> clips;
    // The std::string matters: with const char* the comparisons below would compare addresses
    // instead of letters.
    for (const std::string kind : GetParam().kinds) {
        if (kind == "null")
            clips.push_back(nullptr);
        else if (kind == "text")
            clips.push_back(draft.AddText("a"));
        else
            clips.push_back(draft.Add(kind == "video" ? Video() : kind == "sound" ? Sound() : Picture()));
    }
    const PropertySelectionResult result = PropertySelectionModel::Resolve(clips);
    EXPECT_EQ(result.widgetType, GetParam().host);
    EXPECT_EQ(result.bindable, GetParam().bindable);
    // Null entries count too. The row of video, null, video expects a count of 3 and a
    // multi-selection, while the single null gives 1 and no multi-selection, though its host is
    // the default one.
    EXPECT_EQ(result.clipCount, static_cast<int>(clips.size()));
    EXPECT_EQ(result.multiSelection, clips.size() > 1);
    for (const PropertyPageId page : GetParam().allowed)
        EXPECT_TRUE(PropertySelectionModel::AllowsPage(result, page)) << static_cast<int>(page);
    for (const PropertyPageId page : GetParam().refused)
        EXPECT_FALSE(PropertySelectionModel::AllowsPage(result, page)) << static_cast<int>(page);
}

// The rows show how mixing kinds narrows the pages. Video_Speed is allowed for one sound and for
// two videos, but a sticker beside a video refuses it while the host stays the video one. Text
// beside a video leaves only the common transform host, and a sound beside a video gives the one
// result that cannot be bound. The first field becomes part of the test's name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Selection, Resolving,
    testing::Values(
        Selection{"Nothing", {}, Widget_Default, true, {Video_Speed}, {}},
        Selection{"OnlyNull", {"null"}, Widget_Default, true, {}, {}},
        Selection{"OneSound", {"sound"}, Widget_Audio, true, {Audio_Base, Video_Speed}, {}},
        Selection{"TwoSounds", {"sound", "sound"}, Widget_Audio, true, {Audio_Base, Audio_Speed}, {Audio_AIVoice}},
        Selection{"TwoVideos",
                  {"video", "null", "video"},
                  Widget_Video,
                  true,
                  {Video_Base_Base, Video_Speed, Video_Adjust_Curve},
                  {Video_Base_Mask, Video_Anim_In}},
        Selection{"TwoStickers", {"picture", "picture"}, Widget_Decal, true, {Decal_Base_Base}, {Video_Base_Base}},
        Selection{"VideoAndSticker",
                  {"video", "picture"},
                  Widget_Video,
                  true,
                  {Video_Base_Base, Video_Beauty, Video_Adjust_Wheel},
                  {Video_Speed}},
        Selection{"VideoAndText",
                  {"video", "text"},
                  Widget_CommonTransform,
                  true,
                  {Video_Base_Base},
                  {Text_Text, Video_Speed}},
        Selection{
            "VideoAndSound", {"video", "sound"}, Widget_MultiSelectEmpty, false, {}, {Video_Base_Base, Audio_Base}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host base.

/// Counts what it builds.
class CountingHost : public PropertyWidgetBase {
public:
    explicit CountingHost(bool singlePage = false) : PropertyWidgetBase(nullptr, singlePage) {}

    // Puts the index into the object name, by which the tests tell the pages apart.
    QWidget* ConstructSubPage(int index) override
    {
        ++built[index];
        auto* page = new QLabel(QString::number(index));
        page->setObjectName(QString("page%1").arg(index));
        return page;
    }
    // Counts first and then calls the base, so the host's own handling of the detached page still
    // runs.
    void detachSharedPage(QWidget* page) override
    {
        ++detached;
        PropertyWidgetBase::detachSharedPage(page);
    }
    using PropertyWidgetBase::TitleButtons;

    // Builds per page index. An index never built has no entry, so comparing the whole map also
    // proves that no other page was made.
    std::map<int, int> built;
    int detached = 0;
};

TEST(HostBase, BuildsOnlyTheFirstPageWhenShownAndTheOthersWhenPressed)
{
    test::AppSession session;
    CountingHost host;
    for (const char* title : {"a", "b", "c"})
        host.AddSubPage(title, nullptr);
    EXPECT_TRUE(host.built.empty());
    host.show();
    EXPECT_EQ(host.built, (std::map<int, int>{{0, 1}}));

    // Hiding the current page's button moves the host to the page that stays visible, which builds
    // page 2 at this moment.
    host.SetSubPageIndicesVisible({2});
    EXPECT_TRUE(host.TitleButtons()[0]->isHidden());
    EXPECT_EQ(host.CurrentSubPage()->objectName(), "page2");
    // An empty list brings the buttons back instead of hiding them, and it does not move the host
    // off page 2.
    host.SetSubPageIndicesVisible({});
    EXPECT_FALSE(host.TitleButtons()[0]->isHidden());
    EXPECT_EQ(host.CurrentSubPage()->objectName(), "page2");
    QTest::mouseClick(host.TitleButtons()[0], Qt::LeftButton);
    EXPECT_EQ(host.CurrentSubPage()->objectName(), "page0");
    // Page 0 was shown, left and shown again with one build, and page 1 was never built because
    // nobody opened it.
    EXPECT_EQ(host.built, (std::map<int, int>{{0, 1}, {2, 1}}));
}

TEST(HostBase, ASinglePageHostReturnsItsPageForAnyId)
{
    test::AppSession session;
    CountingHost host(true);
    auto* page = new QLabel("page");
    host.AddSubPage("title", page);
    // With a single page the id is not looked up, so even Unknown returns the page instead of
    // null.
    EXPECT_EQ(host.SwitchToSubPage(Video_Speed), page);
    EXPECT_EQ(host.SwitchToSubPage(Unknown), page);
    EXPECT_EQ(host.findChild<QLabel*>("labelTitle")->text(), "title");
}

// The host made from a table.

/// Counts the calls of the host that reach it.
class RecordingPage : public QLabel, public ClipPropertyWidgetInterface {
public:
    // The object name is the key by which HostTable::Page finds this page inside a host.
    explicit RecordingPage(PropertyPageId id) { setObjectName(PropertyPageName(id)); }
    void BindTrackClip(U7TrackClip* /*clip*/) override {}
    // Only the call with a list is counted; a bind through BindTrackClip would leave the number as
    // it is.
    void BindTrackClips(const std::vector<U7TrackClip*>& /*clips*/) override { ++binds; }
    void UpdateClipProperty(U7TrackClip* /*clip*/) override {}
    void UpdateClipAnimProperty(const U7Time& /*time*/) override { ++ticks; }

    int binds = 0;
    int ticks = 0;
};

class HostTable : public testing::Test {
protected:
    static constexpr PropertyPageId kIds[] = {Audio_Base, Audio_Speed, Audio_AIVoice};

    void SetUp() override
    {
        // The factories must be registered before a test constructs its host, because tabs marked
        // madeWithHost ask for their pages right in the constructor. The id is captured by value
        // since the factory outlives this loop.
        for (const PropertyPageId id : kIds)
            Features::Pages<PropertyPageId>::Register(id, [id](QWidget*) { return new RecordingPage(id); });
    }
    void TearDown() override
    {
        for (const PropertyPageId id : kIds)
            Features::Pages<PropertyPageId>::Unregister(id);
    }
    // Returns null as long as the page has not been made. RecordingPage declares no meta object of
    // its own, so the type alone would match any QLabel and the name decides.
    static RecordingPage* Page(const QWidget& host, PropertyPageId id)
    {
        return host.findChild<RecordingPage*>(PropertyPageName(id));
    }

    test::AppSession session;
};

TEST_F(HostTable, MakesWithTheHostOpensByIdAndFollowsThePlayHeadAsEachTabSays)
{
    // One tab for each combination of interest: the first refuses to be opened by id, the second
    // ignores the play head, and the third keeps the defaults and is made only when opened.
    PropertyTabsHost host(
        {{.title = "with the host, not by id", .pages = {Audio_Base}, .madeWithHost = true, .openedById = false},
         {.title = "with the host, unkeyed", .pages = {Audio_Speed}, .madeWithHost = true, .followsPlayHead = false},
         {.title = "when opened", .pages = {Audio_AIVoice}}},
        nullptr);
    RecordingPage* first = Page(host, Audio_Base);
    RecordingPage* second = Page(host, Audio_Speed);
    ASSERT_TRUE(first && second) << "made before the host is shown or a tab opened";
    EXPECT_EQ(Page(host, Audio_AIVoice), nullptr);
    EXPECT_EQ(host.CurrentSubPage(), first);

    // Even an empty list is passed on to the pages, which gives the second bind counted below.
    host.BindTrackClips({});
    host.UpdateClipAnimProperty(U7Time());
    EXPECT_EQ(std::pair(first->binds, second->binds), std::pair(2, 2)) << "when made and when bound";
    EXPECT_EQ(std::pair(first->ticks, second->ticks), std::pair(1, 0));

    // Refused although this page is the one showing: null here means that the tab cannot be opened
    // by id, not that the page is missing.
    EXPECT_EQ(host.SwitchToSubPage(Audio_Base), nullptr);
    EXPECT_EQ(host.SwitchToSubPage(Audio_Speed), second);
    EXPECT_EQ(host.CurrentSubPage(), second);
    EXPECT_EQ(host.SwitchToSubPage(Audio_Base), nullptr);
    EXPECT_EQ(host.CurrentSubPage(), second) << "a tab not opened by id leaves the shown one";
    QWidget* opened = host.SwitchToSubPage(Audio_AIVoice);
    RecordingPage* third = Page(host, Audio_AIVoice);
    ASSERT_TRUE(third);
    EXPECT_EQ(opened, third);
    EXPECT_EQ(host.CurrentSubPage(), third);
    EXPECT_EQ(third->binds, 1) << "bound when made";
    host.UpdateClipAnimProperty(U7Time());
    // The first page has 1 + 1 = 2 ticks though it is hidden by now, the second stays at 0, and
    // the third has 1 because it did not exist at the first tick.
    EXPECT_EQ(std::tuple(first->ticks, second->ticks, third->ticks), std::tuple(2, 0, 1));
}

/// Builds its sub pages as the shared pages of one kind.
class SharingSub : public PropertySubWidgetBase {
public:
    // Asks the manager for the page on each build, so a build here may hand over a page that
    // another host holds at the moment. That is why the count can exceed the number of pages that
    // exist.
    QWidget* ConstructSubPage(PropertyPageId /*page*/) override
    {
        ++built;
        return SharedPropertyWidgetManager::GetInstance()->acquire<QLabel>(SharedPropertyWidgetManager::Shared_Mask,
                                                                           this);
    }
    void detachSharedPage(QWidget* page) override
    {
        ++detached;
        PropertySubWidgetBase::detachSharedPage(page);
    }

    int built = 0;
    int detached = 0;
};

TEST(SharedPages, MoveBetweenHostsAndComeBackWhenTheirButtonIsPressed)
{
    test::AppSession session;
    SharingSub first;
    SharingSub second;
    first.AddSubPage("Mask", nullptr, Video_Base_Mask);
    second.AddSubPage("Mask", nullptr, Video_Base_Mask);
    QWidget* page = first.SwitchPage(Video_Base_Mask);
    ASSERT_TRUE(page);
    // The same pointer comes back: the page moved to the second host instead of being made twice,
    // and the first host heard of it through detachSharedPage.
    EXPECT_EQ(second.SwitchPage(Video_Base_Mask), page);
    EXPECT_EQ(first.detached, 1);
    EXPECT_EQ(second.SwitchPage(Video_Base_Mask), page);
    EXPECT_EQ(first.detached, 1) << "the holder asks again: nobody is told";

    // The first host's button builds (acquires) it again.
    QTest::mouseClick(first.SubPages().front().button, Qt::LeftButton);
    EXPECT_EQ(first.CurrentSubPage(), page);
    EXPECT_EQ(second.detached, 1);
    // Once for SwitchPage and once for the button, since the page had been taken away in between.
    EXPECT_EQ(first.built, 2);
    EXPECT_EQ(first.SwitchPage(Video_Speed), nullptr);
}

TEST(SharedPages, APageThatWentWithItsHostIsMadeAnewAndBadArgumentsGetNone)
{
    test::AppSession session;
    auto* manager = SharedPropertyWidgetManager::GetInstance();
    // A QPointer turns null when its widget is destroyed, so it can show that the page went with
    // its holder without touching freed memory.
    QPointer<QWidget> page;
    {
        SharingSub holder;
        holder.AddSubPage("Mask", nullptr, Video_Base_Mask);
        page = holder.SwitchPage(Video_Base_Mask);
    }
    EXPECT_TRUE(page.isNull());
    SharingSub next;
    // The manager must forget a page that died with its host; otherwise the next acquire would
    // hand out a dangling pointer.
    EXPECT_EQ(manager->OwnerOf(SharedPropertyWidgetManager::Shared_Mask), nullptr);
    EXPECT_TRUE(manager->acquire<QLabel>(SharedPropertyWidgetManager::Shared_Mask, &next));
    // Three refusals that return null: a type number the manager does not accept, a null host, and
    // a null third argument.
    EXPECT_EQ(manager->acquire<QLabel>(static_cast<SharedPropertyWidgetManager::SharedWidgetType>(6), &next), nullptr);
    EXPECT_EQ(manager->acquire<QLabel>(SharedPropertyWidgetManager::Shared_ClipAnim, nullptr), nullptr);
    EXPECT_EQ(manager->acquire(SharedPropertyWidgetManager::Shared_ClipAnim, &next, nullptr), nullptr);
    SharedPropertyWidgetManager::ReleaseInstance();
}

TEST(HostBase, ASubPageTakesItsTitleAgainOnAChangeOfLanguage)
{
    test::AppSession session;
    PropertySubWidgetBase sub;
    // The page id decides what happens to the title: "x" is replaced because Video_Speed has a
    // title of its own, while "mine" stays as it was given for Audio_AIVoice.
    QPushButton* speed = sub.AddSubPage("x", nullptr, Video_Speed);
    QPushButton* other = sub.AddSubPage("mine", nullptr, Audio_AIVoice);
    InstallTranslations(true);
    // Qt posts the language change to top-level widgets, so the buttons have their new text only
    // after the events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(speed->text(), Tr("常规变速"));
    EXPECT_EQ(other->text(), "mine");
    EXPECT_EQ(sub.SwitchPage(Audio_AIVoice), nullptr) << "nothing builds it";
}

// The content page base.

class ContentPage : public PropertyContentWidgetBase {
public:
    ContentPage(const QString& process, const QString& second) : PropertyContentWidgetBase(Audio_Base, nullptr)
    {
        // The qualified name makes it plain that this is the class's own SetupContentUI: during
        // construction a virtual call would not reach a further derived class.
        SetupUI(ContentPage::SetupContentUI(), process, second);
    }
    QWidget* SetupContentUI() override { return MakeColumnContent(); }
    using PropertyContentWidgetBase::InsertExtraWidget;
    using PropertyContentWidgetBase::ProcessButton;
    using PropertyContentWidgetBase::SecondProcessButton;
    using PropertyContentWidgetBase::SetProcessButtonWidget;
};

TEST(ContentBase, AProcessRowOnlyWithAProcessTextAndExtrasAboveIt)
{
    test::AppSession session;
    // An empty process text means no row at all, so the second text has no effect either.
    // SetProcessButtonWidget can still make the row afterwards.
    ContentPage bare({}, "ignored");
    EXPECT_EQ(bare.ProcessButton(), nullptr);
    EXPECT_EQ(bare.SecondProcessButton(), nullptr);
    bare.SetProcessButtonWidget("go");
    ASSERT_TRUE(bare.ProcessButton());
    EXPECT_EQ(bare.ProcessButton()->text(), "go");

    ContentPage page("go", "again");
    ASSERT_TRUE(page.SecondProcessButton());
    // The second button is made along with the row but stays hidden at first.
    EXPECT_TRUE(page.SecondProcessButton()->isHidden());
    page.SetProcessButtonWidget("anew");
    auto* extra = new QLabel("extra");
    page.InsertExtraWidget(extra);
    // Positions mean something only after layout, so the page gets a size, is shown and has its
    // events processed before y() is read.
    page.resize(300, 400);
    page.show();
    QCoreApplication::processEvents();
    // y() is relative to each widget's parent, so these comparisons hold only while the extra, the
    // scroll area and the row share one parent.
    const QWidget* row = page.ProcessButton()->parentWidget();
    EXPECT_GT(extra->y(), page.findChild<QWidget*>("scrollArea")->y());
    EXPECT_LT(extra->y(), row->y());
}

// The project page.

TEST(ProjectPage, ShowsTheDraftsFolderAndFollowsTheRatio)
{
    test::AppDraft draft;
    // Nothing is selected in the new draft, so the panel's current page is the one that describes
    // the project.
    PropertyWidget panel;
    panel.show();
    QCoreApplication::processEvents();
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel* label : panel.CurrentPage()->findChildren<QLabel*>())
            all << label->text();
        return all;
    }();
    const QString path = U7ProjectManager::Instance().GetProjectPath();
    EXPECT_TRUE(texts.contains(QFileInfo(path).fileName()));
    EXPECT_TRUE(texts.contains(path));
    Q_EMIT draft->ratioSetted(static_cast<U7PreviewSetting::RatioType>(4));
    // Searches the labels afresh on each call, so it does not depend on the labels surviving a
    // ratio change.
    const auto hasText = [&](const QString& text) {
        return std::ranges::any_of(panel.CurrentPage()->findChildren<QLabel*>(),
                                   [&](const QLabel* label) { return label->text() == text; });
    };
    EXPECT_TRUE(hasText("9:16"));
    // This number brings no new text, so the page keeps the ratio it showed last.
    Q_EMIT draft->ratioSetted(static_cast<U7PreviewSetting::RatioType>(9));
    EXPECT_TRUE(hasText("9:16"));
}

// Batch application.

TEST(BatchApply, OneUndoStepForAnyNumberOfClipsAndNoneWithoutRecording)
{
    test::AppDraft draft;
    // The leading null has to be skipped rather than stop the batch. It also means that clips[1],
    // used further down, is the first sound.
    std::vector<U7TrackClip*> clips{nullptr};
    for (int i = 0; i < 3; ++i)
        clips.push_back(draft.Add(Sound()));
    const std::string before = draft.Saved();
    EXPECT_TRUE(PropertyBatchApply::ApplyClipProp(clips, "fade_in", "1.000000"));
    EXPECT_NE(draft.Saved(), before);
    // One undo has to take back the change on the three sounds together; with a step for each clip
    // the draft would still differ from before.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // Adding the clips may have left steps of its own, so the stack is emptied first and CanUndo
    // then speaks only for the unrecorded change.
    U7CommandManager::Instance()->ClearAllCommands();
    EXPECT_TRUE(PropertyBatchApply::ApplyClipProp(clips, "fade_in", "0.500000", false));
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
    // False means that nothing was applied: here there is no real clip, then no property, then
    // nothing to reset.
    EXPECT_FALSE(PropertyBatchApply::ApplyClipProp({nullptr}, "fade_in", "1"));
    EXPECT_FALSE(PropertyBatchApply::ApplyClipProps(clips, {}));
    EXPECT_FALSE(PropertyBatchApply::ApplyReset(clips, {}, [](U7TrackClip&) { return std::vector<std::string>(); }));
    // Only the clips that have the property.
    U7TrackClip* video = draft.Add(Video());
    // One clip with the property is enough for success: the video takes the shadow distance and
    // the sound is passed over. With the sound alone the next call returns false.
    EXPECT_TRUE(PropertyBatchApply::ApplyAnim({video, clips[1]}, VisualPropertyId::DropShadowDistance, "40", true));
    EXPECT_FALSE(PropertyBatchApply::ApplyAnim({clips[1]}, VisualPropertyId::DropShadowDistance, "40", true));
}

TEST(BatchApply, InsideAnOpenCompositeTheCommandsRunWithIt)
{
    test::AppDraft draft;
    U7TrackClip* first = draft.Add(Sound());
    U7TrackClip* second = draft.Add(Sound());
    const std::string before = draft.Saved();
    // Constructing the composite already opens it, so commands issued from here on are gathered in
    // it rather than run at once.
    auto* outer = new U7CompositeCommand;
    // True although the draft has not changed yet: the commands wait inside the composite until it
    // runs.
    EXPECT_TRUE(PropertyBatchApply::ApplyClipProp({first, second}, "fade_out", "1.000000"));
    EXPECT_EQ(draft.Saved(), before);
    draft.Run(outer);
    EXPECT_NE(draft.Saved(), before);
    // Both clips return in one undo because their commands belong to the composite.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

// Mixed values.

TEST(MixedValues, AComboShowsOneMixedItemAndSelectingItAppliesNothing)
{
    test::AppSession session;
    QComboBox box;
    box.addItems({"a", "b"});
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    PropertyMixedUi::ApplyComboIndex(&box, std::nullopt);
    // Applied twice on purpose: the mixed item must be reused, so the count is 2 + 1 = 3 and not
    // 4.
    PropertyMixedUi::ApplyComboIndex(&box, std::nullopt);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(PropertyMixedUi::ComboRealIndex(&box), -1);
    EXPECT_EQ(box.currentText(), PropertyMixedUi::MixedText());
    // A real index removes the mixed item again, so the count returns to 2 and index 1 means "b".
    PropertyMixedUi::ApplyComboIndex(&box, 1);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(PropertyMixedUi::ComboRealIndex(&box), 1);
    // Showing a value emits no index change, so code that writes to clips on that signal does not
    // take the display for an edit.
    EXPECT_EQ(changed.size(), 0);
    // The order is red, green, blue, alpha, and the alpha is written even when the colour is
    // opaque.
    EXPECT_EQ(PropertyMixedUi::ColorToPropString(QColor(255, 128, 0)), "255|128|0|255");
    EXPECT_EQ(PropertyMixedUi::ColorToPropString(QColor(0, 0, 0, 0)), "0|0|0|0");
}

// The panel.

/// A page that counts its refreshes.
class CountingPage : public ClipPage {
public:
    CountingPage(PropertyPageId id, QWidget* parent) : ClipPage(id, parent)
    {
        // Panel::Counting looks the page up by this name.
        setObjectName("counting");
        OnRefresh([this] { ++shown; }, true);
    }
    void ResetUI() override { ++resets; }

    int shown = 0;
    int resets = 0;
};

class Panel : public testing::Test {
protected:
    void SetUp() override
    {
        // The panel is a member and thus already constructed when this runs; the page is still
        // found because the factory is looked up later, when the page is opened.
        Features::Pages<PropertyPageId>::Register(
            Video_Beauty, [](QWidget* parent) { return new CountingPage(Video_Beauty, parent); });
        panel.resize(420, 560);
        ASSERT_TRUE(test::ShowActive(panel));
    }
    // The registry is the process's: the next test finds the beauty page hidden again, as the program has it.
    void TearDown() override { Features::Pages<PropertyPageId>::Unregister(Video_Beauty); }
    // Null when the current host is not a PropertyWidgetBase, so it is meant for use after a
    // selection that gives such a host.
    PropertyWidgetBase* Host() const { return qobject_cast<PropertyWidgetBase*>(panel.CurrentHost()); }
    // Searches for ClipPage because CountingPage declares no meta object of its own; the object
    // name is what makes the cast right. Null until the page has been opened once.
    CountingPage* Counting() const { return static_cast<CountingPage*>(panel.findChild<ClipPage*>("counting")); }

    // Declared before the panel so that it is destroyed after it: the panel never outlives the
    // draft it follows.
    test::AppDraft draft;
    PropertyWidget panel;
};

TEST_F(Panel, AHiddenPageIsRefreshedWhenShownAndNotAtEachTick)
{
    draft->SelectTrackClip({draft.Add(Video())});
    ASSERT_TRUE(Host()->SwitchToSubPage(Video_Beauty));
    CountingPage* page = Counting();
    ASSERT_TRUE(page);
    EXPECT_EQ(panel.CurrentPage(), page);
    ASSERT_TRUE(Host()->SwitchToSubPage(Video_Base_Base));
    // Read after the page is hidden, so refreshes caused by opening or leaving it do not count
    // against the ticks.
    const int shown = page->shown;
    for (int frame = 0; frame < 10; ++frame)
        Q_EMIT draft->updateTime(test::Frame(frame));
    EXPECT_EQ(page->shown, shown);
    Host()->SwitchToSubPage(Video_Beauty);
    EXPECT_GT(page->shown, shown);
}

TEST_F(Panel, AnotherHostUnbindsTheLastOneAndEveryPageOfItLetsGo)
{
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({video});
    ASSERT_TRUE(Host()->SwitchToSubPage(Video_Beauty));
    // Leaves the counting page hidden but still bound, which is the case to test: letting go must
    // reach hidden pages as well as the current one.
    Host()->SwitchToSubPage(Video_Base_Base);
    EXPECT_EQ(Counting()->GetBindClips(), std::vector{video});

    // Video and sound together resolve to a result that cannot be bound, so there is no current
    // page and the old host's pages have to drop the clip.
    draft->SelectTrackClip({video, sound});
    EXPECT_TRUE(Counting()->GetBindClips().empty());
    EXPECT_EQ(panel.CurrentPage(), nullptr);
    draft->SelectTrackClip({sound});
    EXPECT_TRUE(Counting()->GetBindClips().empty());
}

TEST_F(Panel, RemovingUndoingOrClosingWithAPageShowingLeavesNoClipBound)
{
    struct Step {
        const char* name;
        std::function<void(test::AppDraft&, PropertyWidget&)> act;
    };
    const Step steps[] = {
        {"remove", [](test::AppDraft& d, PropertyWidget&) { d->RemoveClip(d->GetSelectTrackClips(), {}); }},
        {"undo its creation", [](test::AppDraft& d, PropertyWidget&) { d.Undo(); }},
        {"reset", [](test::AppDraft&, PropertyWidget& p) { p.ResetProperty(); }},
    };
    // The steps share one draft and one panel, so each also starts from what the step before left
    // behind and needs a new clip.
    for (const Step& step : steps) {
        U7TrackClip* video = draft.Add(Video());
        draft->SelectTrackClip({video});
        ASSERT_TRUE(Host()->SwitchToSubPage(Video_Beauty)) << step.name;
        step.act(draft, panel);
        // A tick after the clip is gone would reach a page that still held its pointer, so the
        // play head moves before the binding is read.
        Q_EMIT draft->updateTime(test::Frame(2));
        EXPECT_TRUE(Counting()->GetBindClips().empty()) << step.name;
        EXPECT_TRUE(qobject_cast<PropertyWidgetBase*>(panel.CurrentHost())) << step.name;
    }
}

TEST_F(Panel, ATransitionThatGoesBeforeItsHostWasEverShownLeavesThePanelWhole)
{
    U7TrackClip* first = draft.Add(Video());
    // The second clip starts exactly where the first ends, which gives the fade a cut to sit on.
    draft.Add(Video(), first->GetEndPos(), 0);
    ASSERT_TRUE(draft.AddFade(first));
    // Takes the transition away while it has never been selected, so the panel must cope with its
    // going before a host has shown it.
    draft.Undo();
    panel.ResetProperty();
    U7Transition* fade = draft.AddFade(first);
    ASSERT_TRUE(fade);
    draft->SelectTransition(fade);
    // Comparing with a std::string compares the letters; two plain char pointers would compare
    // addresses. The class name also spares including the host's header.
    EXPECT_EQ(panel.CurrentHost()->metaObject()->className(), std::string("TransitionPropertyWidget"));
}

TEST_F(Panel, ResetAsksEveryHostOnceToResetItsPages)
{
    draft->SelectTrackClip({draft.Add(Video())});
    ASSERT_TRUE(Host()->SwitchToSubPage(Video_Beauty));
    panel.ResetProperty();
    // Exactly one: a second reset through another path would show here as 2.
    EXPECT_EQ(Counting()->resets, 1);
    EXPECT_EQ(panel.CurrentPage()->metaObject()->className(), std::string("DefaultWidget"));
}

TEST_F(Panel, ASidePageOfTheResourcePanelClearsTheSelectionAndShowsItsHost)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    panel.OnPageChanged(PageSubType::AI_HighResolution);
    EXPECT_TRUE(draft->GetSelectTrackClips().empty());
    EXPECT_EQ(panel.CurrentPage()->metaObject()->className(), std::string("AiHighDefinitionFixWidget"));
    draft->SelectTrackClip({video});
    // This page clears the selection like the one above but ends on the default page, so clearing
    // and showing a side page are separate effects.
    panel.OnPageChanged(PageSubType::AIMusicGen_Audio);
    EXPECT_TRUE(draft->GetSelectTrackClips().empty());
    EXPECT_EQ(panel.CurrentPage()->metaObject()->className(), std::string("DefaultWidget"));
    // A page without a side page of its own takes that of the page before it away.
    panel.OnPageChanged(PageSubType::AI_HighResolution);
    panel.OnPageChanged(PageSubType::Tool_VideoCompress);
    EXPECT_EQ(panel.CurrentPage()->metaObject()->className(), std::string("DefaultWidget"));
    draft->SelectTrackClip({video});
    // An ordinary media page leaves the selection alone, and the clip's own page stays in view.
    panel.OnPageChanged(PageSubType::Local_Media);
    EXPECT_EQ(draft->GetSelectTrackClips(), std::vector{video});
    EXPECT_NE(panel.CurrentPage()->metaObject()->className(), std::string("DefaultWidget"));
}

TEST_F(Panel, ChangeToPageOffersAPageOnlyWhereTheSelectionAllowsIt)
{
    U7TrackClip* video = draft.Add(Video());
    // Passing a clip also selects it, as the check of the draft's selection shows.
    QWidget* speed = panel.changeToPage(Video_Speed, video);
    ASSERT_TRUE(speed);
    EXPECT_EQ(panel.CurrentPage(), speed);
    EXPECT_EQ(draft->GetSelectTrackClips(), std::vector{video});

    U7TrackClip* other = draft.Add(Video());
    draft->SelectTrackClip({video, other});
    // A null clip means the current selection. Two videos still allow the speed page, and the same
    // widget is returned rather than a new one.
    EXPECT_EQ(panel.changeToPage(Video_Speed, nullptr), speed);

    U7TrackClip* sticker = draft.Add(Picture());
    draft->SelectTrackClip({video, sticker});
    // The host is still the video one, as the last line shows, so the refusal comes from the
    // selection's rules and not from a missing page.
    EXPECT_EQ(panel.changeToPage(Video_Speed, nullptr), nullptr);
    EXPECT_EQ(PropertySelectionModel::Resolve(draft->GetSelectTrackClips()).widgetType, Widget_Video);
}

} // namespace
