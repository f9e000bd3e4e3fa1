/*
 * Drives the application's dialogs as a user would, with clicks, keys and drags, and checks the
 * draft, the guides or the dialog's own result afterwards. Where a call opens a dialog itself,
 * WhenDialogOpens is given a handler beforehand, and the handler must close the dialog so that the
 * test can go on. The draft tests compare saved states or material positions around Undo to show
 * that one dialog makes one undo step. The guide tests share a process-wide object, which their
 * fixture empties.
 */
#include "FilmStrip.h"
#include "clips/U7TemplateClip.h"
#include "compositor/PreviewReferenceLine.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "editing/commands/U7TemplateReplaceResourceCommand.h"
#include "editor/MonitorWidget.h"
#include "editor/dialogs/ReferenceLineDialogs.h"
#include "editor/dialogs/ShortCutDialog.h"
#include "resources/dialogs/TextFeatureConflictDialog.h"
#include "session/U7TemplateScene.h"
#include "shell/controls/ImageWidget.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "timeline/TimelineWidget.h"
#include "timeline/dialogs/TemplateImageSequenceWidget.h"
#include "timeline/dialogs/TemplateReplaceResourceDialog.h"
#include "timeline/dialogs/VideoSizeAdjustDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace test;

namespace {

// Looks the button up as a QAbstractButton, so push buttons and tool buttons are found alike. The
// name must exist below the parent.
void Click(QWidget& parent, const char* name)
{
    QTest::mouseClick(parent.findChild<QAbstractButton*>(name), Qt::LeftButton);
}

// Replaces the text of the first line edit found, then sends Return to the dialog rather than to
// the edit, so the dialog's own key handling decides whether the input is accepted.
void Enter(QWidget& dialog, const QString& text)
{
    dialog.findChild<QLineEdit*>()->setText(text);
    QTest::keyClick(&dialog, Qt::Key_Return);
}

TEST(CropDialog, ToolbarCropsAsOneUndoStepAndEscapeCancels)
{
    AppDraft editor;
    TimelineWidget timeline;
    ASSERT_TRUE(ShowActive(timeline));
    U7TrackClip* clip = editor.Add(MakeVideo("film.mp4"));
    // Taken after the clip is added, so the later Undo must lead back to a draft that still holds
    // the uncropped clip.
    const auto before = editor.Saved();
    editor->SelectTrackClip(std::vector{clip});
    // Registered before the click, because the crop is read straight after it and the dialog must
    // have been answered by then.
    WhenDialogOpens("VideoSizeAdjustDialog", [](QWidget& dialog) {
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);
        dialog.findChild<QSlider*>("horizontalSlider_rotation")->setValue(30);
        Click(dialog, "pushButton_ok");
    });
    Click(timeline, "toolButton_crop");
    const auto crop = dynamic_cast<U7ImageInterface*>(clip)->GetCrop();
    // The entry at index 1 gives a square; in a 320 x 180 picture the largest one has sides of
    // 180. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(crop.width, 180, 1);
    EXPECT_NEAR(crop.height, 180, 1);
    EXPECT_EQ(crop.rotation, 30);

    const auto cropped = editor.Saved();
    // The dialog must open with the stored ratio. Reset changes only what the dialog holds, so
    // Escape afterwards has to leave the saved draft as it was.
    WhenDialogOpens("VideoSizeAdjustDialog", [](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentIndex(), 1);
        Click(dialog, "pushButton_reset");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    CropClip(clip->GetIDString());
    EXPECT_EQ(editor.Saved(), cropped);
    // A single Undo reaches the first state only if ratio and rotation were stored in one step and
    // the cancelled dialog added none.
    editor.Undo();
    EXPECT_EQ(editor.Saved(), before);
}

TEST(CropDialog, PictureHasNoTimeStripAndALostFileIsRefused)
{
    AppDraft draft;
    const QString path = MakePicture("still.png");
    const U7TrackClip* clip = draft.Add(path);
    VideoSizeAdjustDialog dialog;
    ASSERT_TRUE(dialog.setClip(clip, {}));
    // The dialog is never shown here, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the slider would appear along with the dialog.
    EXPECT_FALSE(dialog.findChild<QSlider*>("horizontalSlider_time")->isVisibleTo(&dialog));
    // The clip stays in the draft; only its file goes, so the second setClip fails for the same
    // clip that the first one accepted.
    QFile::remove(path);
    EXPECT_FALSE(dialog.setClip(clip, {}));
}

TEST(ShortcutSheet, OpensFromTheTitleBar)
{
    AppEditor editor(Language::English);
    Click(editor.window, "pushButton_shortcut");
    // Looked up after the click, below the main window, so the sheet has to be a child of that
    // window.
    const auto* sheet = editor.window.findChild<ShortCutDialog*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isModal());
}

/// What a row of the sheet shows in its column beside its action, from left to right: texts as they stand, and
/// "picture" for a picture.
QStringList KeysBeside(const QLabel& action)
{
    const QWidget& sheet = *action.parentWidget();
    const QRect row = action.geometry();
    std::vector<const QLabel*> beside;
    // A label counts if its vertical centre lies within the action's row and it starts to the
    // right of the action. Its right edge must also stay within half a sheet's width of the
    // action's left edge, which keeps the neighbouring column out: on a sheet 800 wide, an action
    // at x = 40 takes labels ending before 440. The sheet must be on show, or isVisible() rejects
    // them all.
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        const QRect at = label->geometry();
        if (label->isVisible() && at.center().y() > row.top() && at.center().y() < row.bottom() &&
            at.left() > row.right() && at.right() < row.left() + sheet.width() / 2)
            beside.push_back(label);
    }
    // findChildren follows the object tree, not the layout, so the labels are sorted by x to read
    // from left to right.
    std::ranges::sort(beside, {}, [](const QLabel* label) { return label->x(); });
    QStringList keys;
    for (const QLabel* label : beside)
        keys << (label->pixmap().isNull() ? label->text() : "picture");
    return keys;
}

TEST(ShortcutSheet, ShowsItsKeysAsPlainTextsAndPicturesUnderItsWindowsOwnTitle)
{
    for (const auto& [language, title, split, batch] : {std::tuple{Language::Chinese, "窗体", "分割", "批量分割"},
                                                        {Language::English, "Form", "Split", "Batch Split"}}) {
        // The session is created before the sheet in each round, so the language is set when the
        // sheet builds its texts.
        AppSession session(language);
        ShortCutDialog sheet;
        ASSERT_TRUE(ShowActive(sheet));
        EXPECT_EQ(sheet.windowTitle().toStdString(), title);
        const auto* splitLabel = sheet.findChild<QLabel*>("label_split");
        EXPECT_EQ(splitLabel->text().toStdString(), split);
        EXPECT_EQ(KeysBeside(*splitLabel), QStringList{"Ctrl B"});
        const auto* batchLabel = sheet.findChild<QLabel*>("label_batch_split");
        EXPECT_EQ(batchLabel->text().toStdString(), batch);
        // The parentheses round the list keep the macro from splitting its arguments at the comma
        // between the braces.
        EXPECT_EQ(KeysBeside(*batchLabel), (QStringList{"picture", "Ctrl B"}));
        EXPECT_EQ(KeysBeside(*sheet.findChild<QLabel*>("label_enlarge_track")), (QStringList{"Ctrl", "picture"}));
        EXPECT_EQ(KeysBeside(*sheet.findChild<QLabel*>("label_attach")), QStringList{"N"});
    }
}

/// The preview's guides belong to the process: each test leaves them as it found them.
class GuideDialogs : public testing::Test {
protected:
    // Runs after the test body even when an ASSERT has ended it early, and clears lines and
    // templates separately because both are kept in the one instance.
    ~GuideDialogs() override
    {
        PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
        guides.Clear();
        guides.SetTemplates({});
    }
};

TEST_F(GuideDialogs, PositionMustLieInsideThePictureInItsDirection)
{
    AppSession session;
    CreateReferenceLineDialog dialog;
    dialog.setSceneSize(1080, 1920);
    ASSERT_TRUE(ShowActive(dialog));
    // 1081 would fit the height of 1920, so its refusal shows that the initial direction is
    // measured against the width of 1080. A refused entry leaves the dialog open for the next one.
    for (const char* refused : {"", "1081"}) {
        Enter(dialog, refused);
        EXPECT_TRUE(dialog.isVisible()) << refused;
    }
    // The last radio button switches to horizontal, which is measured against the height; 1920
    // itself is still accepted, so the upper limit is inclusive.
    dialog.findChildren<QRadioButton*>().last()->click();
    Enter(dialog, "1920");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.direction(), ReferenceLineDirection::Horizontal);
    EXPECT_EQ(dialog.position(), 1920);
}

TEST_F(GuideDialogs, MonitorMenuAddsALine)
{
    AppEditor editor;
    auto* monitor = editor.window.findChild<MonitorWidget*>();
    monitor->setRulerEnabled(true);
    QContextMenuEvent event(QContextMenuEvent::Mouse, monitor->rect().center(),
                            monitor->mapToGlobal(monitor->rect().center()));
    QApplication::sendEvent(monitor, &event);
    // The menu is a popup that leaves sendEvent free to return, so it can be fetched here and
    // searched by the entry's text, which means "add reference line".
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    const auto entries = menu->findChildren<QAction*>();
    const auto add = std::find_if(entries.begin(), entries.end(),
                                  [](const QAction* entry) { return entry->text() == "添加参考线"; });
    ASSERT_NE(add, entries.end());
    // The handler is set before the action is triggered, and the menu is closed first so that no
    // popup is open when the dialog appears.
    WhenDialogOpens("CreateReferenceLineDialog", [](QWidget& dialog) { Enter(dialog, "300"); });
    menu->close();
    (*add)->trigger();
    // Only the position is given, so direction and colour must equal the defaults of
    // ReferenceLineGuide.
    EXPECT_EQ(PreviewReferenceLine::Instance().Lines(), (std::vector{ReferenceLineGuide{.position = 300}}));
}

TEST_F(GuideDialogs, TemplatesAreOverwrittenAfterAskingAndDeleted)
{
    AppSession session;
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    guides.AddLine(true, 10, Qt::red);
    guides.SaveCurrentLinesAsTemplate("first");
    guides.SaveCurrentLinesAsTemplate("second");
    // Both templates hold one line so far. This second line makes the overwritten template
    // distinguishable from the untouched one.
    guides.AddLine(false, 20, Qt::red);
    WhenDialogOpens("SaveReferenceLineTemplateDialog", [](QWidget& dialog) {
        // Blanks alone are no name, so the dialog stays open.
        Enter(dialog, "  ");
        EXPECT_TRUE(dialog.isVisible());
        // Nested inside the first handler, because the question only comes up once the name of an
        // existing template is entered. The blanks round " second " must be trimmed for the name
        // to match.
        WhenDialogOpens("OverwriteReferenceLineTemplateDialog",
                        [](QWidget& question) { QTest::keyClick(&question, Qt::Key_Return); });
        Enter(dialog, " second ");
    });
    SaveGuidesAsTemplate(nullptr);

    ManageReferenceLineTemplateDialog manager;
    ASSERT_TRUE(ShowActive(manager));
    Click(manager, "removeButton");
    // One template left means that overwriting added no third; its two lines show that "first" was
    // removed and that "second" took the new content.
    ASSERT_EQ(guides.Templates().size(), 1u);
    EXPECT_EQ(guides.Templates()[0].lines.size(), 2u);
}

// The segment dialog shown for a 45-frame video clip.
struct SegmentDialogOfAClip {
    AppDraft draft;
    TemplateReplaceResourceDialog dialog;
    TemplateImageSequenceWidget* strip = nullptr;

    // Returns a bool because ASSERT macros need a void function; callers assert the result. The
    // video has 60 frames and the clip is cut to 45, which leaves 15 frames of material to slide
    // through.
    bool Show()
    {
        U7TrackClip* clip = draft.Add(MakeVideo("film.mp4"));
        clip->SetDuration(Frame(45), true);
        dialog.SetClip(*clip);
        if (!ShowActive(dialog))
            return false;
        strip = dialog.findChild<TemplateImageSequenceWidget*>();
        return strip != nullptr;
    }
};

TEST(SegmentDialog, SlidingStopsAtBothEndsOfTheMaterial)
{
    SegmentDialogOfAClip shown;
    ASSERT_TRUE(shown.Show());
    TemplateReplaceResourceDialog& dialog = shown.dialog;
    TemplateImageSequenceWidget* strip = shown.strip;
    // The drag goes 289 pixels left, far more than the 77.7 pixels that the spare 15 frames take
    // up, so the start stops at frame 15. The drag back overshoots in the same way and stops at 0.
    DragBetween(strip, {290, 20}, {1, 20});
    EXPECT_EQ(dialog.Start(), Frame(15));
    EXPECT_EQ(NumberOf(dialog.findChild<ImageWidget*>()->Image()), 15);
    DragBetween(strip, {60, 20}, {349, 20});
    EXPECT_EQ(dialog.Start(), Frame(0));
}

TEST(SegmentDialog, TheStripLaysTheMaterialUnderItsWindowAndSlidesIt)
{
    SegmentDialogOfAClip shown;
    ASSERT_TRUE(shown.Show());
    TemplateReplaceResourceDialog& dialog = shown.dialog;
    TemplateImageSequenceWidget* strip = shown.strip;
    // Waits for each tile, as thumbnails may come in after the strip is painted. The bindings are
    // copied into the lambda under their own names.
    const auto shows = [strip](const std::vector<std::pair<int, int>>& tiles) {
        for (const auto& [x, frame] : tiles)
            EXPECT_TRUE(WaitUntil([&, x = x, frame = frame] { return TileNumber(strip, x, 71) == frame; })) << x;
    };
    // The 1500 ms of the clip across the 233 pixels of the window from x = 58, in thumbnails 71 wide.
    shows({{129, 13}, {200, 27}});
    // Now the material begins 500 ms, 77.7 pixels, left of the window.
    DragBetween(strip, {290, 20}, {1, 20});
    ASSERT_EQ(dialog.Start(), Frame(15));
    // The tiles now start at multiples of 71 from the strip's left edge. The material begins at 58
    // - 77.7 = -19.7, so x = 71 is 90.7 pixels or 584 ms into it, frame 17.
    shows({{71, 17}, {142, 31}, {213, 44}});

    // 116 pixels into the window are 747 ms.
    QMouseEvent hover(QEvent::MouseMove, QPointF(174, 20), strip->mapToGlobal(QPointF(174, 20)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(strip, &hover);
    // 747 ms is frame 22 of the window, counted from the start at frame 15. No button is held, so
    // the move previews a frame without sliding the material.
    EXPECT_EQ(NumberOf(dialog.findChild<ImageWidget*>()->Image()), 15 + 22);
    EXPECT_TRUE(MarkedAt(strip, 174));
}

TEST(SegmentDialog, MovesTheSlotOfATemplateAsOneUndoStep)
{
    AppDraft draft;
    const QString file = ScratchPath("template.tpl");
    draft.Add(MakeVideo("film.mp4"));
    U7TemplateScene saving(file);
    // Saving proceeds in steps until kFinished; the check inside the loop ends the test on a
    // failed step instead of looping on.
    for (int step = 0; step != U7TemplateScene::kFinished; step = saving.StepSaveTemplate(false))
        ASSERT_NE(step, U7TemplateScene::kFailed);
    // Takes the source video out again, so that the imported template is the clip at track 0,
    // index 0.
    draft.Undo();
    ASSERT_TRUE(draft.Run(new U7ImportTemplateCommand(draft.Cutter(), file)));
    auto* clip = dynamic_cast<U7TemplateClip*>(draft->GetClip(0, 0));
    // The slot was saved from 60 frames, or 2000 ms. A file of 90 frames lasts 3000 ms, which
    // leaves 1000 ms to slide; without the longer file the window could not move.
    ASSERT_TRUE(draft.Run(
        new U7TemplateReplaceResourceCommand(draft.Cutter(), clip, 0, 0, MakeVideo("longer.mp4", {.frames = 90}))));

    WhenDialogOpens("TemplateReplaceResourceDialog", [](QWidget& dialog) {
        DragBetween(dialog.findChild<TemplateImageSequenceWidget*>(), {290, 20}, {1, 20});
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    SelectVideoSegment(clip->GetIDString(), 0, 0);
    // The drag runs past the end, so the start lands on the full 1000 ms. Undo then takes back
    // only the move: the slot is still there, starting at 0.
    EXPECT_EQ(clip->GetTemplateClip(0, 0)->GetMaterialStartPos(), 1000);
    draft.Undo();
    EXPECT_EQ(clip->GetTemplateClip(0, 0)->GetMaterialStartPos(), 0);
}

TEST(ConflictDialog, EnterGoesOn)
{
    AppSession session;
    TextFeatureConflictDialog dialog("animation");
    ASSERT_TRUE(ShowActive(dialog));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AboutWindow, LinksToTheAgreementsOfTheDeployment)
{
    // Set before the editor exists, so the base address is in place whenever the window composes
    // its links.
    qputenv("U7_WEB_BASE", "https://example.org");
    AppEditor editor;
    QString texts;
    WhenDialogOpens("AboutWindow", [&texts](QWidget& dialog) {
        // The texts of all labels are joined, so the check does not depend on which label carries
        // the link.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts += label->text();
        dialog.close();
    });
    editor.ChooseFromMenu("action_about");
    EXPECT_TRUE(texts.contains("https://example.org/veldraai_user.html"));
}

} // namespace
