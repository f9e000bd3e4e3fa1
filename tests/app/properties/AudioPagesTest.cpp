/*
 * Exercises the volume, fade and speed controls of sound clips, and the same audio page for the
 * sound of a video, checking both the clip's stored value and the text in the box. A typical test
 * prepares its clips, keeps draft.Saved(), clears the command history, makes one gesture and reads
 * the results. UndoSteps() then undoes whatever is left and counts it, after which the draft must
 * equal the saved one. Results have to be read before that call, as it reverts them. With several
 * clips selected, the tests also check when one shared value is shown and when the mixed text
 * "多个值" takes its place.
 */
#include "VideoPageFixture.h"

#include "Audio/U7AudioClip.h"
#include "clipmodel/U7AnimPropertyInterface.h"
#include "clips/VisualPropertyId.h"
#include "editing/U7CommandManager.h"
#include "properties/ClipPage.h"
#include "properties/PropertyBatchApply.h"
#include "properties/pages/AudioPropety.h"
#include "properties/parts/PropertySliders.h"
#include "session/U7ProjectManager.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QPointer>
#include <QPushButton>

using enum PropertyPageId;

namespace {

class AudioPages : public test::VideoPanel {
protected:
    // The file is made on the first call and shared by later ones. It lasts 4 s, which is where
    // the 4000 ms in the speed tests comes from.
    static QString Sound()
    {
        static const QString file = test::MakeSound("sound.wav", 4);
        return file;
    }

    // Needs a current page that is a PropertyContentWidgetBase; the cast result is used unchecked.
    PropertyPageId PageId() const { return qobject_cast<PropertyContentWidgetBase*>(panel.CurrentPage())->PageId(); }
    /// The text of a box that its page fills.
    QString BoxText(const QString& box) { return Find<QWidget>(box)->findChild<QLineEdit*>()->text(); }
    // One call is one click on the box's up or down button, thus one step of its value.
    void Arrow(const QString& box, bool up)
    {
        QTest::mouseClick(Find<QWidget>(box)->findChild<QWidget*>(up ? "upBtn" : "downBtn"), Qt::LeftButton);
    }
    /// From the middle to that share of the slider's width.
    void DragSlider(const QString& name, double to = 0.2)
    {
        // The drag starts at the middle of the widget wherever the value stands. On a slider 300
        // px wide, the default share of 0.2 ends at 60 px.
        auto* slider = Find<QSlider>(name);
        const int y = slider->height() / 2;
        test::DragBetween(slider, {slider->width() / 2, y}, {static_cast<int>(slider->width() * to), y});
        Settle();
    }
    /// The shown volume as the clip's own numbers are written.
    QString ShownVolume() { return QString::number(BoxText("volumeBox").toDouble()); }
    // Sets up a volume without going through the page. Callers clear the command history
    // afterwards, so this doesn't count as a step of the gesture under test.
    void SetVolume(U7TrackClip* clip, const char* volume)
    {
        PropertyBatchApply::ApplyAnim({clip}, U7AudioClip::kVolumeId, volume, true);
    }
    // The volume can be keyed, so it has to be read at a frame; frame 0 is the default.
    static std::string Volume(U7TrackClip* clip, int frame = 0)
    {
        return Animated(clip, U7AudioClip::kVolumeId, frame);
    }
    // The cast is unchecked, so this is for clips made from Sound(), not for videos.
    static float Speed(U7TrackClip* clip) { return static_cast<U7AudioClip*>(clip)->GetPlaySpeed(); }
    static void SetSpeed(U7TrackClip* clip, float speed) { PropertyBatchApply::ApplyPlaySpeed({clip}, speed); }
    // Counting is destructive: the loop undoes until nothing is left, and the draft ends where the
    // history was last cleared.
    static int UndoSteps()
    {
        int steps = 0;
        while (U7CommandManager::Instance()->CanUndo()) {
            U7CommandManager::Instance()->Undo();
            ++steps;
        }
        return steps;
    }
};

TEST_F(AudioPages, OneClipsVolumeIsKeyedByItsOwnSliderAsOneStepWithKeyButtons)
{
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    ASSERT_EQ(PageId(), Audio_Base);
    EXPECT_TRUE(Find<QWidget>("anim_volume")->isVisible());
    // The slider holds the clip while one is selected; with several selected it holds none, as a
    // later test checks.
    EXPECT_EQ(Find<U7IntAnimPropertySlider>("volumeSlider")->GetClip(), sound);

    // A key at another time, which the drag leaves and its undo keeps.
    draft->Preview(test::Frame(60));
    Q_EMIT draft->updateTime(test::Frame(60));
    // Makes a key at frame 60. The arrow click after it writes 1.0 + 0.1 at that same frame.
    QTest::mouseClick(Find<QWidget>("anim_volume")->findChild<QPushButton*>("label_key"), Qt::LeftButton);
    Arrow("volumeBox", true);
    EXPECT_EQ(Volume(sound, 60), "1.1");
    draft->Preview(test::Frame(0));
    Q_EMIT draft->updateTime(test::Frame(0));
    // Taken with the play head back at frame 0 and the key at frame 60 in place, so the undo of
    // the drag has to keep that key.
    const std::string before = draft.Saved();
    U7CommandManager::Instance()->ClearAllCommands();

    DragSlider("volumeSlider");
    // The drag must give frame 0 a value of its own while frame 60 keeps its 1.1.
    EXPECT_NE(Volume(sound), "1.1");
    EXPECT_EQ(Volume(sound, 60), "1.1");
    // The box pads its number, as in "2.0", while the clip stores "2". ShownVolume() goes through
    // a double to bring both to one form.
    EXPECT_EQ(ShownVolume().toStdString(), Volume(sound));
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AudioPages, AKeyedVolumeFollowsThePlayHeadAndShowingItWritesNothing)
{
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    auto* key = Find<QWidget>("anim_volume")->findChild<QPushButton*>("label_key");
    // The first key is made at frame 0, with the volume still at 1.
    QTest::mouseClick(key, Qt::LeftButton);
    draft->Preview(test::Frame(60));
    Q_EMIT draft->updateTime(test::Frame(60));
    // Ten clicks of 0.1 raise the volume from 1 to 2 at frame 60, which gives a ramp between two
    // keys.
    for (int step = 0; step < 10; ++step)
        Arrow("volumeBox", true);
    ASSERT_EQ(Volume(sound, 60), "2");
    const std::string before = draft.Saved();
    U7CommandManager::Instance()->ClearAllCommands();

    // Frame 30 lies halfway between the keys, so it must show 1 + (2 - 1) * 30 / 60 = 1.5.
    const std::pair<int, const char*> ticks[] = {{0, "1.0"}, {30, "1.5"}, {60, "2.0"}};
    for (const auto& [frame, shown] : ticks) {
        draft->Preview(test::Frame(frame));
        Q_EMIT draft->updateTime(test::Frame(frame));
        EXPECT_EQ(BoxText("volumeBox"), shown) << frame;
        // The key button is checked on the two frames that hold a key and not on the frame between
        // them.
        EXPECT_EQ(key->isChecked(), frame != 30) << frame;
    }
    EXPECT_EQ(draft.Saved(), before);
    // Filling the box and the slider from the play head must not come back as an edit, or playback
    // would add undo steps.
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

TEST_F(AudioPages, ADragOverSeveralClipsIsOneStepThatUndoesEachClipsOwnKeys)
{
    U7TrackClip* keyed = draft.Add(Sound());
    U7TrackClip* quiet = draft.Add(Sound());
    U7TrackClip* loud = draft.Add(Sound());
    draft->SelectTrackClip({keyed});
    draft->Preview(test::Frame(60));
    // Gives the first clip a key at frame 60, while the other two get plain volumes. The undo must
    // restore these different states from one step.
    QTest::mouseClick(Find<QWidget>("anim_volume")->findChild<QPushButton*>("label_key"), Qt::LeftButton);
    draft->Preview(test::Frame(0));
    SetVolume(quiet, "0.3");
    SetVolume(loud, "4");
    const std::string before = draft.Saved();
    U7CommandManager::Instance()->ClearAllCommands();

    // Selected after the history is cleared: the count of one step below also shows that selecting
    // adds none.
    draft->SelectTrackClip({keyed, quiet, loud});
    EXPECT_TRUE(Find<QWidget>("anim_volume")->isHidden());
    EXPECT_EQ(Find<U7IntAnimPropertySlider>("volumeSlider")->GetClip(), nullptr);
    EXPECT_EQ(BoxText("volumeBox"), "多个值");
    DragSlider("volumeSlider");
    const std::string dragged = Volume(keyed);
    // The drag writes one absolute value to the whole selection; it doesn't shift each clip by the
    // same amount.
    EXPECT_EQ(Volume(quiet), dragged);
    EXPECT_EQ(Volume(loud), dragged);
    EXPECT_EQ(ShownVolume().toStdString(), dragged);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AudioPages, AFadeDragOverSeveralClipsIsOneStepBackToEachClipsOwnLength)
{
    for (const char* fade : {"fadeIn", "fadeOut"}) {
        // The widgets are named "fadeIn" and "fadeOut", while the clip's parameters are "fade_in"
        // and "fade_out".
        const std::string key = QString(fade) == "fadeIn" ? "fade_in" : "fade_out";
        std::vector<U7TrackClip*> clips;
        for (const char* seconds : {"0.5", "2", "0"}) {
            clips.push_back(draft.Add(Sound()));
            draft.Set(clips.back(), {{key, seconds}});
        }
        const std::string before = draft.Saved();
        // Cleared after the clips are added and set, so that undoing everything stops at before
        // and doesn't remove the clips.
        U7CommandManager::Instance()->ClearAllCommands();
        draft->SelectTrackClip(clips);
        EXPECT_TRUE(IsMixed(fade));
        DragSlider(QString(fade) + "Slider", 0.6);
        const std::string dragged = Stored(clips.front(), key);
        // Makes sure that the drag moved the first clip away from its 0.5 s; otherwise equal
        // values could come from copying that clip.
        EXPECT_NE(dragged, "0.500000") << fade;
        for (U7TrackClip* clip : clips)
            EXPECT_EQ(Stored(clip, key), dragged) << fade;
        EXPECT_EQ(UndoSteps(), 1) << fade;
        EXPECT_EQ(draft.Saved(), before) << fade;
    }
}

TEST_F(AudioPages, TheVolumeArrowsStepByATenthWithinTheirBoundsAndFromOneWhenMixed)
{
    struct Case {
        std::vector<const char*> volumes;
        bool up;
        const char* shownBefore;
        const char* written;
    };
    // The bounds are 0.1 and 5: an arrow pressed against them leaves the value alone. 1 and 1.04
    // are close enough to show as 1.0, and both become 1.1. 0.5 and 2 are mixed, so the step
    // starts from 1 and gives 1.1 upwards or 0.9 downwards.
    const Case cases[] = {
        {{"0.7"}, true, "0.7", "0.8"},         {{"5"}, true, "5.0", "5"},
        {{"0.1"}, false, "0.1", "0.1"},        {{"1", "1.04"}, true, "1.0", "1.1"},
        {{"0.5", "2"}, true, "多个值", "1.1"}, {{"0.5", "2"}, false, "多个值", "0.9"},
    };
    for (const Case& c : cases) {
        std::vector<U7TrackClip*> clips;
        for (const char* volume : c.volumes) {
            clips.push_back(draft.Add(Sound()));
            SetVolume(clips.back(), volume);
        }
        draft->SelectTrackClip(clips);
        EXPECT_EQ(BoxText("volumeBox"), c.shownBefore) << c.volumes.front();
        // The volume slider counts plain tenths, so 0.7 stands at position 7.
        if (QString(c.shownBefore) == "0.7")
            EXPECT_EQ(Find<QSlider>("volumeSlider")->value(), 7);
        U7CommandManager::Instance()->ClearAllCommands();
        Arrow("volumeBox", c.up);
        for (U7TrackClip* clip : clips)
            EXPECT_EQ(Volume(clip), c.written) << c.volumes.front();
        // At a bound nothing changes, and no step is left.
        EXPECT_EQ(U7CommandManager::Instance()->CanUndo(), Volume(clips.front()) != c.volumes.front());
    }
}

TEST_F(AudioPages, FadesAreRoundedToATenthWithinTenSeconds)
{
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    // 2.25 rounds up to 2.3, 12 is cut to 10, and 0 is kept as a valid length. The 10 s limit
    // applies even though the sound itself lasts 4 s.
    const std::pair<const char*, const char*> typed[] = {{"2.25", "2.300000"}, {"12", "10.000000"}, {"0", "0.000000"}};
    for (const auto& [text, stored] : typed) {
        Type("fadeOut", text);
        EXPECT_EQ(Stored(sound, "fade_out"), stored) << text;
    }
    ASSERT_TRUE(Find<QSlider>("fadeInSlider"));
    ASSERT_TRUE(Find<QWidget>("fadeInBox"));

    // Several clips show one length while they are within 0.05 s of the first.
    const std::pair<const char*, const char*> pairs[] = {{"1.04", "1.0"}, {"1.1", "多个值"}};
    // 1 and 1.04 are 0.04 s apart and show as 1.0; 1 and 1.1 are 0.1 s apart and show as mixed.
    for (const auto& [other, shown] : pairs) {
        U7TrackClip* first = draft.Add(Sound());
        U7TrackClip* second = draft.Add(Sound());
        draft.Set(first, {{"fade_in", "1"}});
        draft.Set(second, {{"fade_in", other}});
        draft->SelectTrackClip({first, second});
        EXPECT_EQ(Shown("fadeIn"), shown) << other;
    }
}

TEST_F(AudioPages, TheSoundOfAVideoIsEditedByTheSamePageOnItsOwnProperty)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft->SelectTrackClip({first});
    ASSERT_TRUE(panel.changeToPage(Video_Audio_Base, first));
    EXPECT_EQ(PageId(), Video_Audio_Base);
    Arrow("volumeBox", false);
    // A video keeps its volume under VisualPropertyId::Volume, not under the id used for sound
    // clips, so the page has to choose the property by the kind of clip.
    EXPECT_EQ(Animated(first, VisualPropertyId::Volume), "0.9");
    Type("fadeIn", "1.5");
    EXPECT_EQ(Stored(first, "fade_in"), "1.500000");

    // The tab stays on show for several videos, with the base page alone.
    draft->SelectTrackClip({first, second});
    ASSERT_EQ(PageId(), Video_Audio_Base);
    // The first video now has volume 0.9 and a fade of 1.5 s, while the second was never edited,
    // so both boxes are mixed.
    EXPECT_EQ(BoxText("volumeBox"), "多个值");
    EXPECT_TRUE(IsMixed("fadeIn"));
}

TEST_F(AudioPages, SpeedArrowsAreOneStepForTheSelectionWithinTheirBounds)
{
    struct Case {
        std::vector<float> speeds;
        bool up;
        const char* shownBefore;
        float written;
    };
    // As a float, 9.95 lies just below its decimal value and shows as 9.9, while 0.15 lies just
    // above and shows as 0.2. A step then stops at 10 and at 0.1. Speeds of 1.0 and 1.1 already
    // count as mixed, and a mixed selection steps from 1.0, to 1.1 or 0.9.
    const Case cases[] = {
        {{9.95F}, true, "9.9", 10.0F},        {{0.15F}, false, "0.2", 0.1F},         {{1.0F, 1.04F}, true, "1.0", 1.1F},
        {{1.0F, 1.1F}, true, "多个值", 1.1F}, {{2.0F, 0.5F}, false, "多个值", 0.9F},
    };
    for (const Case& c : cases) {
        std::vector<U7TrackClip*> clips;
        for (const float speed : c.speeds) {
            clips.push_back(draft.Add(Sound()));
            SetSpeed(clips.back(), speed);
        }
        const std::string before = draft.Saved();
        U7CommandManager::Instance()->ClearAllCommands();
        draft->SelectTrackClip(clips);
        // The call gives false in this case, so the page id on the next line is what tells that
        // the speed page is on show.
        ASSERT_FALSE(panel.changeToPage(Audio_Speed, clips.front()));
        ASSERT_EQ(PageId(), Audio_Speed);
        EXPECT_EQ(BoxText("speedBox"), c.shownBefore) << c.speeds.front();
        Arrow("speedBox", c.up);
        for (U7TrackClip* clip : clips)
            EXPECT_FLOAT_EQ(Speed(clip), c.written) << c.speeds.front();
        // The 4 s sound has to last 4000 / speed ms: about 3636 ms at 1.1 and 40000 ms at 0.1.
        EXPECT_NEAR(clips.back()->GetDuration().toNormalTime(), 4000 / c.written, 40) << "the clip is re-timed";
        EXPECT_EQ(UndoSteps(), 1);
        EXPECT_EQ(draft.Saved(), before);
    }
}

TEST_F(AudioPages, ASpeedDragIsOneStepAndAGrowingClipLeavesItsSuccessorsPlace)
{
    U7TrackClip* first = draft.Add(Sound());
    // Placed right at the end of the first clip on the same track, so that any slowing of the
    // first would run into it.
    U7TrackClip* second = draft.Add(Sound(), first->GetEndPos(), 0);
    ASSERT_EQ(second->GetTrack(), first->GetTrack());
    U7TrackClip* other = draft.Add(Sound());
    // A different starting speed shows that the drag sets both clips to one speed, and that the
    // undo gives each its own back.
    SetSpeed(other, 2);
    const std::string before = draft.Saved();
    U7CommandManager::Instance()->ClearAllCommands();

    draft->SelectTrackClip({first, other});
    panel.changeToPage(Audio_Speed, first);
    // Ends close to the left edge, where the speed is below 1 and the clip grows longer.
    DragSlider("speedSlider", 0.02);
    EXPECT_LT(Speed(first), 1.0F);
    EXPECT_FLOAT_EQ(Speed(other), Speed(first));
    // Either outcome is accepted: the clips end up on different tracks, or the first ends no later
    // than the second begins. An overlap on one track is not.
    EXPECT_TRUE(first->GetTrack() != second->GetTrack() || first->GetEndPos() <= second->GetTrackPos());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AudioPages, ASpeedFromTheSliderIsTheTenthItsBoxShows)
{
    // These shares of the width need not fall on a tenth, so the speed has to be rounded before it
    // is written to the clip.
    for (const double to : {0.02, 0.37, 0.61}) {
        U7TrackClip* sound = draft.Add(Sound());
        draft->SelectTrackClip({sound});
        panel.changeToPage(Audio_Speed, sound);
        DragSlider("speedSlider", to);
        const float speed = Speed(sound);
        // Ten times the speed must be a whole number; the small tolerance covers the inexactness
        // of a float such as 0.7.
        EXPECT_NEAR(speed * 10, std::round(speed * 10), 1e-4) << to;
        EXPECT_EQ(BoxText("speedBox"), QString::number(speed, 'f', 1)) << to;
        EXPECT_NEAR(sound->GetDuration().toNormalTime(), 4000 / speed, 40) << to;
    }

    // The slider's keys step by a tenth, each one undo step.
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    panel.changeToPage(Audio_Speed, sound);
    U7CommandManager::Instance()->ClearAllCommands();
    // Each key click is a press with its own release, so the two must stay separate steps: 1.0 to
    // 1.1, then to 1.2.
    QTest::keyClick(Find<QSlider>("speedSlider"), Qt::Key_Up);
    QTest::keyClick(Find<QSlider>("speedSlider"), Qt::Key_Up);
    EXPECT_FLOAT_EQ(Speed(sound), 1.2F);
    EXPECT_EQ(BoxText("speedBox"), "1.2");
    EXPECT_EQ(UndoSteps(), 2);
    // UndoSteps() has just undone both keys, so the clip is back at its starting speed.
    EXPECT_FLOAT_EQ(Speed(sound), 1.0F);
}

TEST_F(AudioPages, BothPagesAreMadeWithTheHostAndTheSpeedIsBoundBeforeItIsOpened)
{
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    EXPECT_EQ(PageId(), Audio_Base);
    // Both pages exist before the speed page is opened, unlike the animation tabs, which make
    // their further pages when first shown.
    const auto pages = panel.CurrentHost()->findChildren<ClipPage*>();
    ASSERT_EQ(pages.size(), 2);
    // Searches by the result of PageId(), so the test doesn't depend on the order in which the
    // pages were made.
    const auto speed = std::ranges::find(pages, Audio_Speed, &ClipPage::PageId);
    ASSERT_NE(speed, pages.end());
    EXPECT_EQ((*speed)->GetBindClips(), std::vector{sound});
}

TEST_F(AudioPages, TheHostSwitchesToTheSpeedPageByItsIdAndToNoOther)
{
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({sound});
    auto* host = qobject_cast<AudioPropety*>(panel.CurrentHost());
    ASSERT_TRUE(host);
    EXPECT_EQ(PageId(), Audio_Base);
    // The host returns the page it switched to.
    QWidget* speed = host->SwitchToSubPage(Audio_Speed);
    ASSERT_TRUE(speed);
    EXPECT_EQ(panel.CurrentPage(), speed);
    // Asking for the base page returns null and leaves the speed page on show, which the next line
    // checks.
    EXPECT_EQ(host->SwitchToSubPage(Audio_Base), nullptr);
    EXPECT_EQ(PageId(), Audio_Speed);
}

TEST_F(AudioPages, RemovingUndoingOrClosingWithEitherPageShowingLeavesNoClipBound)
{
    // Closing the draft must stay last, because the other two steps need an open one. The undo
    // step counts on the clip's creation being the newest command, so selecting the clip and
    // changing pages must not leave steps of their own.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"remove", [this] { draft->RemoveClip(draft->GetSelectTrackClips(), {}); }},
        {"undo its creation", [this] { draft.Undo(); }},
        {"close the draft", [] { U7ProjectManager::Instance().CloseProject(); }},
    };
    int drafts = 0;
    for (const PropertyPageId page : {Audio_Base, Audio_Speed, Video_Audio_Base}) {
        for (const auto& [name, step] : steps) {
            U7TrackClip* clip = draft.Add(page == Video_Audio_Base ? Video() : Sound());
            draft->SelectTrackClip({clip});
            panel.changeToPage(page, clip);
            // A QPointer becomes null when its widget is deleted, so the check after the step
            // shows whether the page is still alive before it is used.
            QPointer<QWidget> shown = panel.CurrentPage();
            ASSERT_TRUE(shown) << name;
            step();
            Q_EMIT draft->updateTime(test::Frame(2));
            Settle();
            ASSERT_TRUE(shown) << name;
            EXPECT_TRUE(static_cast<ClipPage*>(shown.data())->GetBindClips().empty()) << name;
            // The sliders hold a clip of their own apart from the page's list, so they have to let
            // go of it too.
            for (auto* slider : shown->findChildren<U7IntAnimPropertySlider*>())
                EXPECT_EQ(slider->GetClip(), nullptr) << name;
            // Nothing is left to write to.
            const char* box = page == Audio_Speed ? "speedBox" : "volumeBox";
            // Pressed with no clip bound: the click has nothing to write to and must simply
            // return.
            QTest::mouseClick(shown->findChild<QWidget*>(box)->findChild<QWidget*>("upBtn"), Qt::LeftButton);
        }
        // The last step closed the project, so the next page needs a new one. The counter gives
        // each draft a different name.
        ASSERT_TRUE(U7ProjectManager::Instance().CreateProject(QString("草稿%1").arg(++drafts), "tester"));
    }
}

} // namespace
