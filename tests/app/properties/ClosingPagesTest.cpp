#include "VideoPageFixture.h"

#include "properties/ClipPage.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/pages/DefaultWidget.h"
#include "session/U7ProjectManager.h"
#include "support/Media.h"

namespace {

using enum PropertyPageId;

/// A page on show, and how it comes to be: the clip selected, the page of its host, the sections opened.
struct ShownPage {
    const char* name;
    enum class Clip { Video, Picture, Text, Sound, LowerThird } clip;
    /// Unknown: the page that the selection opens.
    PropertyPageId page = Unknown;
    std::vector<const char*> sections = {};
};

using Clip = ShownPage::Clip;

class EveryShownPage : public test::VideoPanel, public testing::WithParamInterface<ShownPage> {
protected:
    U7TrackClip* Make(Clip clip)
    {
        switch (clip) {
        case Clip::Video: return draft.Add(Video());
        case Clip::Picture: return draft.Add(Picture());
        case Clip::Text: return draft.AddText("abc");
        case Clip::Sound: return draft.Add(Sound());
        case Clip::LowerThird: return draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", ""));
        }
        return nullptr;
    }
    static QString Sound()
    {
        static const QString file = test::MakeSound("sound.wav", 4);
        return file;
    }
    /// Selects the clip as the user does, opens the page and its sections, and gives the page that shows.
    QWidget* Show(U7TrackClip* clip)
    {
        draft->SelectTrackClip({clip});
        Settle();
        if (GetParam().page != Unknown) {
            auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
            EXPECT_TRUE(host && host->SwitchToSubPage(GetParam().page));
            Settle();
        }
        for (const char* section : GetParam().sections)
            Press(QString(section) + "Fold");
        return panel.CurrentPage();
    }
    /// The panel holds no clip on any page, shown or hidden, and shows the draft's own page.
    void ExpectLetGo()
    {
        for (const ClipPage* page : panel.findChildren<ClipPage*>())
            EXPECT_TRUE(page->GetBindClips().empty()) << page->metaObject()->className();
        EXPECT_TRUE(qobject_cast<DefaultWidget*>(panel.CurrentPage()));
    }
};

TEST_P(EveryShownPage, LetsGoOfTheClipWhenItIsRemovedAndWhenTheDraftCloses)
{
    U7TrackClip* clip = Make(GetParam().clip);
    ASSERT_TRUE(clip);
    QWidget* page = Show(clip);
    ASSERT_TRUE(page);
    ASSERT_FALSE(qobject_cast<DefaultWidget*>(page));

    draft->RemoveClip({clip}, {});
    Q_EMIT draft->updateTime(test::Frame(2));
    Settle();
    ExpectLetGo();

    // The removal undone, the same page shows the clip again.
    draft.Undo();
    const std::vector<U7TrackClip*> back = draft->GetClips();
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(Show(back[0]), page);
    if (const auto* bound = qobject_cast<ClipPage*>(page))
        EXPECT_EQ(bound->GetBindClips(), back);

    U7ProjectManager::Instance().CloseProject();
    Q_EMIT draft->updateTime(test::Frame(3));
    Settle();
    EXPECT_TRUE(draft->GetClips().empty());
    ExpectLetGo();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EveryShownPage,
    testing::Values(
        ShownPage{"Video", Clip::Video, Unknown, {"dropShadow", "backgroundFill"}}, ShownPage{"Sticker", Clip::Picture},
        ShownPage{"ColourFilter", Clip::Video, Video_Base_ColorFilter}, ShownPage{"Mask", Clip::Video, Video_Base_Mask},
        ShownPage{"AdjustBase", Clip::Video, Video_Adjust_Base}, ShownPage{"AdjustHsl", Clip::Video, Video_Adjust_HSL},
        ShownPage{"AdjustCurve", Clip::Video, Video_Adjust_Curve},
        ShownPage{"AdjustWheel", Clip::Video, Video_Adjust_Wheel},
        ShownPage{"VideoSound", Clip::Video, Video_Audio_Base},
        ShownPage{"Text", Clip::Text, Unknown, {"outline", "background", "frontground", "shadow", "extrude", "bloom"}},
        ShownPage{"Sound", Clip::Sound}, ShownPage{"SoundSpeed", Clip::Sound, Audio_Speed},
        ShownPage{"TemplateBasic", Clip::LowerThird, Template_Basic},
        ShownPage{"TemplateText", Clip::LowerThird, Template_Text}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
