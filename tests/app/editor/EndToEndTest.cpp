/*
 * Drives one draft from import to finished film with simulated mouse and key input, then decodes
 * the export. Each edit starts from the layout the previous one left, so their order is fixed.
 * Pictures carry numbers, which lets the final loop tell which source frame each exported frame
 * came from.
 */
#include "Audio/U7MarkableClip.h"
#include "TimelineHands.h"
#include "editor/dialogs/ExportSuccessDialog.h"

#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace test;

namespace {

/// Edits only as a person can: with the mouse on the timeline, and with keys.
class EndToEnd : public testing::Test {
protected:
    /// From a file manager, onto a new track at the top.
    U7TrackClip* Drop(const QString& file, int frame)
    {
        hands.DropFile(file, frame);
        return editor->GetClip(editor->GetTrackCount() - 1, 0);
    }

    AppEditor editor;
    // Built from editor's timeline, so it must stay declared after editor.
    TimelineHands hands{editor.window.timelineWidget()};
};

TEST_F(EndToEnd, AFilmIsCutPlayedAndExported)
{
    // Outside the source frames 0 to 49 that the trimmed film keeps, so the still cannot pass for
    // one of them.
    constexpr int kStill = 99;
    hands.TrimTo(Drop(MakeVideo("film.mp4"), 0), 50);
    ASSERT_EQ(editor.Layout(), "0-50");

    hands.Seek(20);
    hands.Click(editor->GetClip(0, 0));
    for (const auto key : {Qt::Key_Q, Qt::Key_W, Qt::Key_B})
        editor.Press(key, Qt::ControlModifier);
    ASSERT_EQ(editor.Layout(), "0-20 20-50");

    const QRect second = hands.BlockOf(editor->GetClip(0, 1));
    // Ten frames right and up past its own height: 20-50 lands on a new track as 30-60, leaving 20
    // to 29 empty.
    hands.DragBy(second.center(), hands.Travel(10, -second.height() - 10));
    ASSERT_EQ(editor.Layout(), "0-20 | 30-60");

    U7TrackClip* first = editor->GetClip(0, 0);
    hands.Seek(5);
    hands.Click(first);
    editor.Press(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(dynamic_cast<U7MarkableClip*>(first)->GetMarks().size(), 1);
    editor.Press(Qt::Key_C, Qt::ControlModifier);
    hands.Seek(60);
    editor.Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->GetTimeLength(), Frame(80));

    // Equal clip spans would not prove that redo restored everything else, so the whole saved
    // draft is compared.
    const std::string pasted = editor.Saved();
    editor.Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Layout(), "0-20 | 30-60");
    editor.Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.Saved(), pasted);

    hands.TrimTo(Drop(MakePicture("still.png", {1920, 1080}, kStill), 80), 10);
    Drop(MakeSound("tone.wav", 1), 0);
    ASSERT_EQ(editor->GetTimeLength(), Frame(90)) << editor.Layout();

    hands.Seek(35);
    // The moved clip still starts at source frame 20, so 35 shows 35 - 10 = 25.
    EXPECT_TRUE(editor.MonitorShows(25));
    editor.Press(Qt::Key_Space);
    EXPECT_TRUE(editor.MonitorShows(kStill));

    const QString file = ScratchPath("成片.mp4");
    editor.Export(file);
    EXPECT_TRUE(editor.window.findChild<ExportSuccessDialog*>());
    EXPECT_EQ(editor.prompts.texts, QStringList());
    const QJsonObject video = Probe(file)["streams"].toArray().first().toObject();
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["height"].toInt(), 480);

    const auto frames = DecodeFrames(file);
    ASSERT_EQ(frames.size(), 90);
    for (int n = 0; n < 90; ++n) {
        // The gap is dark; elsewhere 30 reads 20, 60 restarts the pasted copy at 0, and 80 onwards
        // is the still.
        if (n >= 20 && n < 30)
            EXPECT_LT(qGray(frames[n].pixel(240, 135)), 20) << n;
        else
            EXPECT_EQ(NumberOf(frames[n]), n < 20 ? n : n < 60 ? n - 10 : n < 80 ? n - 60 : kStill) << n;
    }
    const auto sound = DecodeSound(file);
    // A tone crosses zero, so one sample alone could look silent.
    const auto peakAt = [&](int sample) { return *std::max_element(&sound.at(sample), &sound.at(sample + 1000)); };
    EXPECT_GT(peakAt(22050), 1000);
    EXPECT_LT(peakAt(88200), 100);
}

} // namespace
