/*
 * Tests the folding sections of the text page: background, foreground, shadow, extrusion and glow.
 * A test selects clips with Show, opens a section by its fold button, edits a row or a combo box,
 * and then reads the stored value and which rows are visible. EverySectionNumber runs one edit,
 * drag and undo check over a table of rows, while the other tests cover switches, sources,
 * pictures, styles and the refresh of a folded section. Widgets and keys are found by names built
 * from the section's name, so those names have to agree with the page.
 */
#include "VideoPageFixture.h"
#include "support/Sandbox.h"

#include "properties/PropertyMixedUi.h"
#include "text/TextPropertyId.h"
#include "text/U7TextClip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace {

using namespace TextPropertyId;

class TextSections : public test::VideoPanel {
protected:
    U7TextClip* AddText() { return static_cast<U7TextClip*>(draft.AddText("abc", test::Frame(0))); }
    void Show(const std::vector<U7TrackClip*>& clips)
    {
        draft->SelectTrackClip(clips);
        Settle();
    }
    // Sets the index and then sends activated by hand, because Qt emits that signal only for a
    // user's choice.
    void Choose(const QString& combo, int index)
    {
        auto* box = Find<QComboBox>(combo);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // False for a missing widget as well as for a hidden one, and also for a row inside a folded
    // section.
    bool Visible(const QString& name)
    {
        QWidget* widget = Find<QWidget>(name);
        return widget && widget->isVisible();
    }
};

/// A keyframed row of a section, and a value to type that differs from the default.
struct SectionNumber {
    // Start of the fold button's name: "shadow" leads to "shadowFold".
    const char* section;
    const char* row;
    int id;
    // Compared with the stored text as it stands, so it must lie within the row's range and be
    // spelled as the store spells it.
    const char* typed;
    /// The style that the row needs, if any.
    ParamMap needs = {};
};

class EverySectionNumber : public TextSections, public testing::WithParamInterface<SectionNumber> {};

TEST_P(EverySectionNumber, WritesItsPropertyAndADragOfTwoClipsUndoesToEachOwnValue)
{
    const SectionNumber row = GetParam();
    U7TextClip* first = AddText();
    U7TextClip* second = AddText();
    // Set before the clips are shown, so a row that depends on a style is there when the section
    // opens.
    for (U7TextClip* text : {first, second})
        draft.Set(text, row.needs);
    Show({first});
    Press(QString(row.section) + "Fold");
    Type(row.row, row.typed);
    EXPECT_EQ(Animated(first, row.id), row.typed);
    const std::string own = Animated(first, row.id);

    Show({first, second});
    // The second clip still has the default, which is why the typed value has to differ from it.
    EXPECT_TRUE(IsMixed(row.row));
    const std::string before = draft.Saved();
    Drag(row.row);
    EXPECT_EQ(Animated(first, row.id), Animated(second, row.id));
    EXPECT_NE(draft.Saved(), before);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    // The undo of the drag must stop at the typed value and not go back to the default that was
    // there before.
    EXPECT_EQ(Animated(first, row.id), own);
}

// bloomAngleV is the one row here with a need: it shows only when the glow's style is 1.
INSTANTIATE_TEST_SUITE_P(
    TextSections, EverySectionNumber,
    testing::Values(SectionNumber{"background", "slider_background_alpha", BackgroundAlpha, "55"},
                    SectionNumber{"background", "slider_background_offset_y", BackgroundOffsetY, "-300"},
                    // Only the foreground may be smaller than the words.
                    SectionNumber{"frontground", "slider_frontground_width", FrontgroundWidth, "-90"},
                    SectionNumber{"frontground", "slider_frontground_radius", FrontgroundRadius, "7"},
                    SectionNumber{"shadow", "shadowAngle", ShadowAngle, "359"},
                    SectionNumber{"shadow", "shadowDistance", ShadowDistance, "5"},
                    SectionNumber{"extrude", "extrudeThickness", ExtrudeThickness, "40"},
                    SectionNumber{"bloom", "bloomBlur", BloomBlur, "55"},
                    SectionNumber{"bloom", "bloomAngleV", BloomAngleV, "-50", {{"bloom_style", "1"}}}));

TEST_F(TextSections, TickingASwitchWritesItAsOneStepAndOpensItsSection)
{
    U7TextClip* text = AddText();
    Show({text});
    // Each section comes with one of its rows, whose visibility tells whether the section is open.
    // The name also forms the key and the buttons: "bloom" gives enable_bloom, bloomSwitch and
    // bloomFold.
    const std::pair<const char*, const char*> sections[] = {{"background", "slider_background_alpha"},
                                                            {"frontground", "slider_frontground_alpha"},
                                                            {"shadow", "shadowAlpha"},
                                                            {"extrude", "extrudeThickness"},
                                                            {"bloom", "bloomBlur"}};
    for (const auto& [section, row] : sections) {
        SCOPED_TRACE(section);
        const std::string key = std::string("enable_") + section;
        const std::string before = draft.Saved();
        Click(QString(section) + "Switch");
        EXPECT_EQ(Stored(text, key), "1");
        EXPECT_TRUE(Visible(row));
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before);
        // Unticking leaves the section open.
        Click(QString(section) + "Switch");
        // The undo above left the switch off, so the first click ticks it and this one unticks it.
        Click(QString(section) + "Switch");
        EXPECT_EQ(Stored(text, key), "0");
        EXPECT_TRUE(Visible(row));
        // Folded again, a section opens when ticked, except the background, which then stays folded.
        Click(QString(section) + "Fold");
        Click(QString(section) + "Switch");
        EXPECT_EQ(Stored(text, key), "1");
        EXPECT_EQ(Visible(row), std::string(section) != "background");
    }
}

TEST_F(TextSections, TheBackgroundShowsTheRowsOfTheSourceThatAllClipsShare)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText();
    Show({first});
    // Sections start folded, and a folded one would make each check for a visible row fail.
    Press("backgroundFold");
    // A fresh text: a black plate of colour, opaque.
    EXPECT_EQ(Find<QComboBox>("background_source_combo")->currentText(), "颜色");
    EXPECT_TRUE(Visible("background_color_btn"));
    EXPECT_EQ(Shown("slider_background_alpha"), "100");
    EXPECT_FALSE(Visible("background_texture_btn"));

    // For the background, the index in the box and the stored number are the same.
    Choose("background_source_combo", 1);
    EXPECT_EQ(Stored(first, "background_source"), "1");
    EXPECT_TRUE(Visible("background_texture_btn"));
    EXPECT_TRUE(Visible("checkBox_background_per_char"));
    EXPECT_TRUE(Visible("comboBox_background_align"));
    EXPECT_FALSE(Visible("background_color_btn"));
    EXPECT_FALSE(Visible("background_video_btn"));
    Choose("background_source_combo", 2);
    EXPECT_TRUE(Visible("background_video_btn"));
    EXPECT_TRUE(Visible("background_video_play_combo"));
    EXPECT_TRUE(Visible("checkbox_background_video_luma"));
    EXPECT_FALSE(Visible("background_texture_btn"));

    // The first clip has source 2 and the second still its default. They share no source, so the
    // rows that belong to one are hidden.
    Show({first, second});
    auto* source = Find<QComboBox>("background_source_combo");
    EXPECT_TRUE(PropertyMixedUi::IsComboMixedItem(source, source->currentIndex()));
    for (const char* row : {"background_color_btn", "background_texture_btn", "background_video_btn",
                            "comboBox_background_align", "checkBox_background_per_char"})
        EXPECT_FALSE(Visible(row)) << row;
    const std::string before = draft.Saved();
    // Index 1 still stores 1 while the mixed entry is in the box, so that entry doesn't shift the
    // real ones.
    Choose("background_source_combo", 1);
    EXPECT_EQ(Stored(first, "background_source"), "1");
    EXPECT_EQ(Stored(second, "background_source"), "1");
    // Three real sources remain: the mixed entry goes once the clips agree.
    EXPECT_EQ(source->count(), 3);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextSections, TheForegroundIsAPictureOrAVideoAndKeepsItsAlignmentRow)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText();
    Show({first});
    Press("frontgroundFold");
    auto* source = Find<QComboBox>("frontground_source_combo");
    EXPECT_EQ(source->currentText(), "贴图");
    // The foreground has no colour source, so index and stored number are one apart: index 0
    // stores 1 and index 1 stores 2.
    Choose("frontground_source_combo", 1);
    EXPECT_EQ(Stored(first, "frontground_source"), "2");
    EXPECT_TRUE(Visible("frontground_video_btn"));
    EXPECT_FALSE(Visible("frontground_texture_btn"));
    Choose("frontground_source_combo", 0);
    EXPECT_EQ(Stored(first, "frontground_source"), "1");
    // Back to the video, so the first clip differs from the second, which still has the picture.
    Choose("frontground_source_combo", 1);

    Show({first, second});
    EXPECT_TRUE(PropertyMixedUi::IsComboMixedItem(source, source->currentIndex()));
    for (const char* row : {"frontground_texture_btn", "frontground_video_btn", "frontground_video_play_combo",
                            "checkbox_frontground_video_luma"})
        EXPECT_FALSE(Visible(row)) << row;
    // Alignment applies to both sources, so its row stays when they are mixed.
    EXPECT_TRUE(Visible("comboBox_frontground_align"));
}

TEST_F(TextSections, AChosenPictureIsKeptByItsPathAndShownUntilItIsDeleted)
{
    U7TextClip* text = AddText();
    draft.Set(text, {{"background_source", "1"}});
    Show({text});
    Press("backgroundFold");
    auto* button = Find<QPushButton>("background_texture_btn");
    // The icon without a picture, kept as an image because later checks compare pixels.
    const QImage empty = button->icon().pixmap(20).toImage();

    // A cancelled dialog writes nothing.
    const std::string before = draft.Saved();
    // No file is queued, which the scripted dialog treats as a cancel.
    Click("background_texture_btn");
    EXPECT_EQ(draft.Saved(), before);

    // A space and a Chinese character in the name show that the path reaches the store unharmed.
    const QString picture = test::MakePicture("plate 图.png", {64, 32}, 3);
    draft.prompts.files = {{picture}};
    Click("background_texture_btn");
    EXPECT_EQ(Stored(text, "background_texture"), picture.toStdString());
    EXPECT_NE(button->icon().pixmap(20).toImage(), empty);

    const QString notAPicture = test::ScratchPath("words.txt");
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    draft.prompts.files = {{notAPicture}};
    Click("background_texture_btn");
    // The file can't be read as an image, so the button falls back to its empty icon. The choice
    // is still a step, which the undo below takes back.
    EXPECT_EQ(button->icon().pixmap(20).toImage(), empty);

    draft.Undo();
    EXPECT_EQ(Stored(text, "background_texture"), picture.toStdString());
    Click("background_texture_delete");
    EXPECT_EQ(Stored(text, "background_texture"), "");
    EXPECT_EQ(button->icon().pixmap(20).toImage(), empty);
}

TEST_F(TextSections, TheGlowsAnglesShowForTheEmittingStyleOnly)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText();
    // Only the second clip gets the emitting style, so the box starts out mixed and the angle rows
    // are hidden.
    draft.Set(second, {{"bloom_style", "1"}});
    Show({first, second});
    Press("bloomFold");
    auto* style = Find<QComboBox>("bloomStyle");
    EXPECT_TRUE(PropertyMixedUi::IsComboMixedItem(style, style->currentIndex()));
    EXPECT_FALSE(Visible("bloomAngleH"));
    const std::string before = draft.Saved();
    Choose("bloomStyle", 1);
    EXPECT_EQ(Stored(first, "bloom_style"), "1");
    EXPECT_TRUE(Visible("bloomAngleH"));
    EXPECT_TRUE(Visible("bloomAngleV"));
    // Just the two real styles are left, without the mixed entry.
    EXPECT_EQ(style->count(), 2);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextSections, AFoldedSectionShowsNewValuesWhenItOpensNotAtEachTick)
{
    U7TextClip* text = AddText();
    Show({text});
    Press("shadowFold");
    Type("shadowDistance", "5");
    Press("shadowFold");
    // Written straight to the property, without a step, so the tick below is the page's only
    // chance to hear of it.
    text->GetAnimProperty(ShadowDistance)->SetValue(0, 0, "9");
    Q_EMIT draft->updateTime(test::Frame(1));
    // Still the old 5: a folded section skips the tick and doesn't refresh rows that nobody sees.
    EXPECT_EQ(Find("shadowDistance")->findChild<QLineEdit*>()->text(), "5");
    // Opening is what brings the rows up to date, so the 9 appears without another tick.
    Press("shadowFold");
    EXPECT_EQ(Shown("shadowDistance"), "9");
}

} // namespace
