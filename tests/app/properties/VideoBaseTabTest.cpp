/*
 * Checks which tabs and sub pages a selection gets, and how the hosts of different clip kinds
 * share pages. A shared page moves: the host that opens it takes it over and binds it to its own
 * clips, and the earlier host must leave it alone until it opens the page again. The tests compare
 * page pointers to tell a borrowed page from a new one, and settle the event loop after a
 * selection before they read the result. The last two tests follow progress signals up to the
 * panel and to the editor's bar. The moc include at the end is needed because a Q_OBJECT class is
 * declared in this source.
 */
#include "VideoPageFixture.h"

#include "kit/ProgressInfoBar.h"
#include "properties/ClipPage.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/SharedPropertyWidgetManager.h"
#include "properties/video/VideoAudioPropertySub.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "properties/video/VideoBasePropertySub.h"
#include "properties/video/VideoMaskPropetySub.h"
#include "properties/video/VideoPropertyWidget.h"
#include "shell/Features.h"
#include "support/AppEditor.h"
#include "support/Wait.h"

#include <QLabel>
#include <QSignalSpy>

using enum PropertyPageId;

namespace {

using Manager = SharedPropertyWidgetManager;

/// A page that reports a long job, standing in for the beauty page, which is made elsewhere.
class ReportingPage : public ClipPage {
    Q_OBJECT

public:
    ReportingPage(QWidget* parent) : ClipPage(Video_Beauty, parent) { setObjectName("reportingPage"); }

Q_SIGNALS:
    // The test emits the first two by hand and expects the panel to send them on.
    void showProgressBar(QString title, QString text);
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);
};

/// The beauty sub page is offered while this lives.
struct BeautyRegistered {
    // The registration lasts as long as the object, so a test that makes it as a local leaves no
    // beauty page registered for the tests after it.
    BeautyRegistered()
    {
        Features::Pages<PropertyPageId>::Register(Video_Beauty,
                                                  [](QWidget* parent) { return new ReportingPage(parent); });
    }
    ~BeautyRegistered() { Features::Pages<PropertyPageId>::Unregister(Video_Beauty); }
    // A copy would unregister the page when it died, while the first object still counted on it.
    Q_DISABLE_COPY_MOVE(BeautyRegistered)
};

QStringList ShownTexts(const QList<QPushButton*>& buttons)
{
    QStringList shown;
    for (const QPushButton* button : buttons) {
        // isHidden asks about the button itself, whereas isVisible would also be false for a
        // button whose parent is not on show.
        if (!button->isHidden())
            shown.push_back(button->text());
    }
    return shown;
}

QStringList ShownSubPages(const PropertySubWidgetBase* pages)
{
    QList<QPushButton*> buttons;
    // Follows the order of SubPages, so the comparisons in the tests check the order of the
    // buttons too.
    for (const PropertySubWidgetBase::SubPageInfo& info : pages->SubPages())
        buttons.push_back(info.button);
    return ShownTexts(buttons);
}

class VideoBaseTab : public test::VideoPanel {
protected:
    // Finds the video host anywhere in the panel, even while a sticker's host is the current one.
    VideoPropertyWidget* Host() const { return panel.findChild<VideoPropertyWidget*>(); }
    VideoBasePropertySub* Base() const { return Host()->BasePage(); }
    QStringList ShownTabs() const
    {
        // Asks the host on show, which for a sticker alone is not the one that Host returns.
        auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
        QList<QPushButton*> titles;
        for (PropertyTitleButton* title : host->findChildren<PropertyTitleButton*>())
            titles.push_back(title);
        return ShownTexts(titles);
    }
    /// The sub pages of the first tab of the host on show.
    QStringList ShownFirstSubPages() const
    {
        auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
        // Another tab may be open, so the first is opened before its sub pages are read. The host
        // must have at least one title, as front is called unchecked.
        host->findChildren<PropertyTitleButton*>().front()->click();
        Settle();
        return ShownSubPages(qobject_cast<PropertySubWidgetBase*>(host->CurrentSubPage()));
    }
    template <class Page>
    static const std::vector<U7TrackClip*>& BoundTo(QWidget* page)
    {
        // The page must be of the type asked for, since the result of the cast is used without a
        // null check.
        return dynamic_cast<Page*>(page)->GetBindClips();
    }
};

TEST_F(VideoBaseTab, TheHostShowsTheTabsAndSubPagesThatTheSelectionMay)
{
    U7TrackClip* sounding = draft.Add(Video());
    U7TrackClip* silent = draft.Add(Narrow());
    U7TrackClip* picture = draft.Add(Picture());
    struct Case {
        std::vector<U7TrackClip*> selection;
        QStringList tabs, baseSubPages;
    };
    // Several clips lose the animation tab and the cut-out and mask sub pages. One clip with sound
    // is enough for the sound tab, but a picture among the clips takes away both speed and sound.
    const Case cases[] = {
        {{sounding}, {"基础", "动画", "调节", "倍速", "音频"}, {"基础", "抠像", "蒙版", "美颜"}},
        {{silent}, {"基础", "动画", "调节", "倍速"}, {"基础", "抠像", "蒙版", "美颜"}},
        {{silent, sounding}, {"基础", "调节", "倍速", "音频"}, {"基础", "美颜"}},
        {{sounding, picture}, {"基础", "调节"}, {"基础", "美颜"}},
        // A sticker alone has a host of its own; the video host comes back with its sub pages after it.
        {{picture}, {"基础", "动画", "调整"}, {"基础", "抠图", "蒙版", "美颜"}},
        {{sounding}, {"基础", "动画", "调节", "倍速", "音频"}, {"基础", "抠像", "蒙版", "美颜"}},
    };
    // The cases run in order on one panel, so from the second on each also tests the change from
    // the selection before it.
    for (const Case& c : cases) {
        draft->SelectTrackClip(c.selection);
        Settle();
        EXPECT_EQ(ShownTabs(), c.tabs) << c.selection.size();
        EXPECT_EQ(ShownFirstSubPages(), c.baseSubPages) << c.selection.size();
    }

    // The sound tab has its voice change for one clip only.
    ASSERT_TRUE(panel.changeToPage(Video_Audio_Base, sounding));
    // The pointer is kept across the next selection, so the same sound page has to drop the voice
    // change. The count at the end rules out a second page made for the new selection.
    auto* sound = Host()->findChild<VideoAudioPropertySub*>();
    ASSERT_TRUE(sound);
    EXPECT_EQ(ShownSubPages(sound), QStringList({"基础", "换音色"}));
    draft->SelectTrackClip({silent, sounding});
    Settle();
    EXPECT_EQ(ShownSubPages(sound), QStringList({"基础"}));
    EXPECT_EQ(Host()->findChildren<VideoAudioPropertySub*>().size(), 1);
}

TEST_F(VideoBaseTab, ARefreshOffersTheTabsThatTheBoundClipsNowMay)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    Settle();
    const QStringList all{"基础", "动画", "调节", "倍速", "音频"};
    // Reads the titles of the video host itself, without asking which host is on show.
    const auto tabs = [this] {
        QList<QPushButton*> titles;
        for (PropertyTitleButton* title : Host()->findChildren<PropertyTitleButton*>())
            titles.push_back(title);
        return ShownTexts(titles);
    };
    ASSERT_EQ(tabs(), all);
    // The video gives up its sound: the panel's refresh hides the sound tab, and one after undo shows it again.
    draft->SplitAudioFromVideo();
    // Confirms the cause before the effect: the tab has to follow whether the clip has sound now,
    // not whether it had any when it was bound.
    ASSERT_FALSE(video->HasAudio());
    Host()->UpdateClipProperty(video);
    Settle();
    EXPECT_EQ(tabs(), QStringList({"基础", "动画", "调节", "倍速"}));
    draft.Undo();
    ASSERT_TRUE(video->HasAudio());
    // The first refresh used the call for one clip and this one uses the call for a list, so both
    // have to look at the tabs again.
    Host()->UpdateClipProperties({video});
    Settle();
    EXPECT_EQ(tabs(), all);
}

TEST_F(VideoBaseTab, TheStickerHostBorrowsTheSharedPagesAndOffersWhatItsSelectionMay)
{
    const BeautyRegistered beauty;
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* first = draft.Add(Picture());
    U7TrackClip* second = draft.Add(Picture());
    // Opens the placement in the video host first, so that there is a page to borrow and a pointer
    // to compare with.
    QWidget* transform = panel.changeToPage(Video_Base_Base, video);
    ASSERT_TRUE(transform);
    struct Case {
        std::vector<U7TrackClip*> selection;
        QStringList tabs, baseSubPages;
    };
    // The third case repeats the first, to show that what two stickers lose comes back for one.
    const Case cases[] = {
        {{first}, {"基础", "动画", "调整"}, {"基础", "抠图", "蒙版", "美颜"}},
        {{first, second}, {"基础", "调整"}, {"基础", "美颜"}},
        {{first}, {"基础", "动画", "调整"}, {"基础", "抠图", "蒙版", "美颜"}},
    };
    for (const Case& c : cases) {
        draft->SelectTrackClip(c.selection);
        Settle();
        EXPECT_EQ(ShownTabs(), c.tabs) << c.selection.size();
        EXPECT_EQ(ShownFirstSubPages(), c.baseSubPages) << c.selection.size();
    }

    // The sticker's placement is the video's page, borrowed and bound to the sticker; so is its cut-out.
    auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
    ASSERT_NE(host, Host());
    // The sticker's own id for the placement has to lead to the very page that the video's id
    // opened.
    EXPECT_EQ(host->SwitchToSubPage(Decal_Base_Base), transform);
    // The last case left the first sticker selected alone, hence one clip here.
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector{first});
    QWidget* cutOut = host->SwitchToSubPage(Video_Base_ColorFilter);
    ASSERT_TRUE(cutOut);
    EXPECT_EQ(BoundTo<ClipPage>(cutOut), std::vector{first});

    // Two stickers: the beauty page opens on both, the cut-out keeps its one.
    draft->SelectTrackClip({first, second});
    Settle();
    QWidget* beautyPage = host->SwitchToSubPage(Video_Beauty);
    ASSERT_TRUE(beautyPage);
    EXPECT_EQ(BoundTo<ClipPage>(beautyPage), (std::vector{first, second}));
    EXPECT_EQ(BoundTo<ClipPage>(cutOut), std::vector{first});

    // A request for the enter animation opens the animation tab on its enter page.
    draft->SelectTrackClip({first});
    Settle();
    QWidget* enter = host->SwitchToSubPage(Video_Anim_In);
    ASSERT_TRUE(enter);
    Settle();
    // Getting the page back is not enough; it must also be on show once the tab has settled.
    EXPECT_TRUE(enter->isVisible());

    // The video takes its pages back, bound to it alone.
    draft->SelectTrackClip({video});
    Settle();
    EXPECT_EQ(panel.changeToPage(Video_Base_Base, video), transform);
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector{video});
    // One placement page under the video host means that it was moved back, not made anew beside
    // the lent one.
    EXPECT_EQ(Host()->findChildren<VideoBasePropertyBaseSub*>().size(), 1U);
}

TEST_F(VideoBaseTab, ASharedPageComesBackBoundToThisTabsClipsAndIsLeftAloneWhileAway)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Narrow());
    QWidget* keying = panel.changeToPage(Video_Base_ColorFilter, first);
    ASSERT_TRUE(keying);
    EXPECT_EQ(BoundTo<ClipPage>(keying), std::vector{first});
    // Taken from the list without being opened. That the front entry is the placement is confirmed
    // when the other host returns the same pointer for Video_Base_Base.
    QWidget* transform = Base()->SubPages().front().page;

    // Another video host borrows the placement and the colour key for the second clip.
    VideoPropertyWidget other(nullptr);
    // This host stands outside the panel and is bound by hand, without a selection in the draft.
    other.BindTrackClip(second);
    EXPECT_EQ(other.SwitchToSubPage(Video_Base_Base), transform);
    EXPECT_EQ(other.SwitchToSubPage(Video_Base_ColorFilter), keying);
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector{second});
    EXPECT_EQ(BoundTo<ClipPage>(keying), std::vector{second});

    // Unbinding the panel's host, as the panel does to every host when a clip goes, leaves the lent pages alone.
    Host()->UnbindTrackClip();
    // A change of frame also reaches a host whose pages are lent, and it must not touch their
    // binding.
    Host()->UpdateClipAnimProperty(test::Frame(3));
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector{second});
    EXPECT_EQ(BoundTo<ClipPage>(keying), std::vector{second});
    // The owner on record is the base tab inside the borrowing host, not the host itself.
    EXPECT_EQ(Manager::GetInstance()->OwnerOf(Manager::Shared_VideoBase), other.BasePage());

    // Opening them in the panel takes the same pages back, bound to its clip.
    EXPECT_EQ(panel.changeToPage(Video_Base_Base, first), transform);
    EXPECT_EQ(panel.changeToPage(Video_Base_ColorFilter, first), keying);
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector{first});
    EXPECT_EQ(BoundTo<ClipPage>(keying), std::vector{first});
    // The pages change parent when they change host, so counting children shows where they are.
    // The other host is a local and goes before the fixture's panel, and by then it holds no
    // placement page.
    EXPECT_TRUE(panel.findChildren<VideoBasePropertyBaseSub*>().size() == 1 &&
                other.findChildren<VideoBasePropertyBaseSub*>().empty());
}

TEST_F(VideoBaseTab, OneClipPagesKeepTheirClipUnderSeveralAndLetGoOfItWhenItGoes)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Narrow());
    // Opened on the second clip on purpose, since that is the one that goes later.
    QWidget* mask = panel.changeToPage(Video_Base_Mask, second);
    ASSERT_TRUE(mask);
    QWidget* transform = Base()->SubPages().front().page;

    draft->SelectTrackClip({first, second});
    Settle();
    // The mask stays with its clip while that is still selected, although the other clip now leads
    // the selection.
    EXPECT_EQ(BoundTo<ClipPage>(mask), std::vector{second});
    EXPECT_EQ(BoundTo<ClipPage>(transform), std::vector({first, second}));
    EXPECT_EQ(Base()->GetBindClips(), std::vector({first, second}));

    // The second clip goes while the placement of both shows; no page holds it afterwards, and the first, still
    // selected, keeps the pages.
    draft.Undo();
    // The undo took back the adding of the second clip. The time signal then reaches the panel
    // while its pages may still be bound to that clip.
    Q_EMIT draft->updateTime(test::Frame(3));
    Settle();
    EXPECT_EQ(BoundTo<ClipPage>(mask), std::vector{first});
    // Only the address of the second clip is compared here; nothing reads through the pointer once
    // the clip has gone.
    EXPECT_EQ(std::ranges::count(BoundTo<ClipPage>(transform), second), 0);
    EXPECT_EQ(std::ranges::count(Base()->GetBindClips(), second), 0);
}

TEST_F(VideoBaseTab, AnOfferedBeautyPageTakesTheWholeSelectionAndItsProgressReachesThePanel)
{
    const BeautyRegistered beauty;
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Narrow());
    draft->SelectTrackClip({first, second});
    Settle();
    EXPECT_EQ(ShownFirstSubPages(), QStringList({"基础", "美颜"}));

    // The cast succeeds only if the host made its page through the registered function.
    auto* page = qobject_cast<ReportingPage*>(Host()->SwitchToSubPage(Video_Beauty));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetBindClips(), std::vector({first, second}));

    // The spies listen on the panel and not on the page, so the signals have to travel through the
    // host. They must exist before the first signal is sent.
    QSignalSpy shown(&panel, &PropertyWidget::showProgressBar);
    QSignalSpy hidden(&panel, &PropertyWidget::hideProgressBar);
    Q_EMIT page->showProgressBar("美颜", "10%");
    Q_EMIT page->hideProgressBar(0);
    // An assert, because front on the next line needs an entry.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), QVariantList({"美颜", "10%"}));
    EXPECT_EQ(hidden.size(), 1);
}

QStringList Texts(const QWidget* widget)
{
    QStringList texts;
    // Searches at every depth, so the checks do not depend on how the bar nests its labels.
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.push_back(label->text());
    return texts;
}

TEST(VideoBaseTabInTheEditor, TheTabsProgressShowsChangesAndEndsInTheEditorsProgressBar)
{
    test::AppEditor editor;
    U7TrackClip* clip = editor.Add(test::MakeVideo("progress.mp4", {.size = {320, 180}}));
    ASSERT_TRUE(clip);
    editor->SelectTrackClip({clip});
    auto* host = editor.window.findChild<VideoPropertyWidget*>();
    ASSERT_TRUE(host);

    Q_EMIT host->BasePage()->showProgressBar("抠像", "处理中");
    // Looked up after the first signal, so the bar need not exist before there is progress to
    // show.
    auto* bar = editor.window.findChild<ProgressInfoBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(Texts(bar).contains("抠像") && Texts(bar).contains("处理中"));

    Q_EMIT host->BasePage()->setProgressBar("抠像", "50%");
    // Read from the same bar, so the change has to update the one on show rather than open
    // another.
    EXPECT_TRUE(Texts(bar).contains("50%"));

    // QPointer turns null when the bar is destroyed, whereas the raw pointer would be left
    // dangling.
    const QPointer<ProgressInfoBar> ending = bar;
    Q_EMIT host->BasePage()->hideProgressBar(0);
    // The bar may need further turns of the event loop to go, so the test waits instead of
    // checking at once.
    EXPECT_TRUE(test::WaitUntil([&] { return !ending; }));
}

} // namespace

#include "VideoBaseTabTest.moc"
