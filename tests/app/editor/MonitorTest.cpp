/*
 * Drives the editor window with keys, clicks and menus, then compares the picture on the monitor,
 * the current frame and the labels with expected frame numbers. The fixture gives its tests an
 * editor holding one video; the proxy test sets up its own, since transcoding has to be on before
 * the clip is added. The ruler tests need no editor: they call the interval functions directly or
 * paint a ruler into an image and measure its labels.
 */
#include "Audio/U7MarkableClip.h"
#include "compositor/PreviewReferenceLine.h"
#include "convert/U7VideoProxyManager.h"
#include "editor/MonitorWidget.h"
#include "editor/PreviewWidget.h"
#include "editor/RulerWidget.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace test;

namespace {

class Monitor : public testing::Test {
protected:
    // The expectations below rest on this clip having 60 frames, numbered 0 to 59, at 30 frames a
    // second.
    Monitor()
    {
        editor.Add(MakeVideo("film.mp4"));
        editor->ClearSelection();
        editor->Preview({});
    }

    // The name must be the object name of a label in the window; findChild returns null otherwise.
    QLabel* Label(const char* name) const { return editor.window.findChild<QLabel*>(name); }

    // Needs a popup that is already open. The search covers nested children too and triggers the
    // first entry whose text matches exactly. A failure here ends only this helper, so the calling
    // test carries on.
    static void ChooseFromPopup(const QString& text)
    {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_TRUE(menu);
        // Closed before the entry is triggered, so that the action runs with no popup open and a
        // later activePopupWidget() does not find this one.
        menu->hide();
        for (QAction* entry : menu->findChildren<QAction*>()) {
            if (entry->text() == text)
                return entry->trigger();
        }
        FAIL() << qPrintable(text);
    }

    // sendEvent returns once the canvas has handled the request, so the menu has to be up by then
    // without blocking in a loop of its own.
    void ChooseFromContextMenu(const QString& text)
    {
        QContextMenuEvent request(QContextMenuEvent::Mouse, {20, 20}, editor.Canvas()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(editor.Canvas(), &request);
        ChooseFromPopup(text);
    }

    AppEditor editor;
};

TEST_F(Monitor, ShowsTheFrameUprightStepsAndPlays)
{
    EXPECT_TRUE(editor.MonitorShows(0));
    // Three steps forward and one back: 0 + 3 - 1 = 2.
    for (const auto key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left})
        editor.Press(key);
    EXPECT_TRUE(editor.MonitorShows(2));
    // The last field counts frames, not hundredths of a second: frame 2 reads .02.
    EXPECT_EQ(Label("label_CurrentTime")->text(), "00:00:00.02");
    EXPECT_EQ(Label("label_SumTime")->text(), "00:00:02.00");
    editor.Press(Qt::Key_Space);
    EXPECT_TRUE(editor.MonitorShows(59));
}

TEST_F(Monitor, StepsOnNoFurtherThanTheFilmsEnd)
{
    editor.Press(Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        editor.Press(Qt::Key_Right);
    // The time may stand at 60, one past the last picture, where the monitor keeps showing 59. End
    // lands on 59, the first Right reaches 60 and the other two change nothing.
    EXPECT_EQ(editor->GetCurTime().frameNum(), 60);
    EXPECT_TRUE(editor.MonitorShows(59));
    editor.Press(Qt::Key_Left);
    EXPECT_EQ(editor->GetCurTime().frameNum(), 59);
}

TEST_F(Monitor, DrawsAgainWhenItIsUncovered)
{
    ASSERT_TRUE(editor.MonitorShows(0));
    QWidget cover(nullptr, Qt::ToolTip);
    cover.setGeometry(editor.window.geometry());
    cover.show();
    // Without this wait the cover could be hidden before it was ever on screen, and nothing would
    // have been uncovered.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    EXPECT_TRUE(editor.MonitorShows(0));
}

TEST_F(Monitor, GoesToFullScreenFromTheCanvasAndComesBack)
{
    const QSize docked = editor.Canvas()->size();
    editor.Canvas()->setFocus();
    editor.Press(Qt::Key_F, Qt::ControlModifier);
    // The change of size need not be immediate, so it is polled; full screen means that the canvas
    // measures as much as the screen.
    ASSERT_TRUE(WaitUntil(
        [&] { return editor.Canvas()->size() == editor.window.screen()->size() && editor.Canvas()->hasFocus(); }));
    ChooseFromContextMenu("下一秒");
    EXPECT_TRUE(editor.MonitorShows(30));
    QTest::keyClick(editor.Canvas(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return editor.Canvas()->size() == docked; }));
    EXPECT_TRUE(editor.MonitorShows(30));
}

TEST_F(Monitor, TheMenuSeeksWithinTheDraft)
{
    editor->MarkClip(Frame(15), {dynamic_cast<U7MarkableClip*>(editor->GetClips()[0])});
    // Each row starts where the one before it ended. With the only mark at 15, a second search
    // forward stays there; a second back from 15 stops at 0, and a second on from 59 stays at 59.
    const std::pair<const char*, int> steps[] = {{"下一个标记点", 15}, {"下一个标记点", 15}, {"上一秒", 0},
                                                 {"项目结尾处", 59},   {"下一秒", 59},       {"上一个标记点", 15},
                                                 {"停止", 0}};
    for (const auto& [entry, frame] : steps) {
        ChooseFromContextMenu(entry);
        EXPECT_EQ(editor->GetCurTime().frameNum(), frame) << entry;
    }
}

TEST_F(Monitor, TheKeysThatItsMenuShowsDoWhatTheEntriesDo)
{
    editor.Press(Qt::Key_End);
    EXPECT_EQ(editor->GetCurTime().frameNum(), 59);
    // Shift makes the step a whole second: 59 - 30 = 29.
    editor.Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetCurTime().frameNum(), 29);
    editor.Press(Qt::Key_Left);
    EXPECT_EQ(editor->GetCurTime().frameNum(), 28);
    editor.Press(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(editor->GetCurTime().frameNum(), 0);

    const auto* monitor = editor.window.monitorWidget();
    editor.Press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(monitor->rulerEnabled());
    // The guides are a shared instance that outlives this test, so they are cleared again below.
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    guides.AddLine(true, 100, Qt::red);
    // This key switches a state in which Ctrl+Shift+P leaves the guides alone. The second press
    // switches it back, and the same shortcut then clears them.
    editor.Press(Qt::Key_Semicolon, Qt::ControlModifier);
    editor.Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(guides.HasAnyGuides());
    editor.Press(Qt::Key_Semicolon, Qt::ControlModifier);
    editor.Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(guides.HasAnyGuides());
    editor.Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(monitor->rulerEnabled());
}

TEST_F(Monitor, TheRatioIsAnUndoStepThatTheLabelFollows)
{
    QTest::mouseClick(Label("label_ratio"), Qt::LeftButton);
    ChooseFromPopup("1:1");
    EXPECT_EQ(editor->GetPreviewSettings().width, editor->GetPreviewSettings().height);
    EXPECT_EQ(Label("label_ratio")->text(), "1:1");
    // A single undo must bring back the text shown while no ratio is chosen.
    editor.Undo();
    EXPECT_EQ(Label("label_ratio")->text(), "比例");
}

// A video with its key frames far apart is seen through a proxy once one is made, and a flat picture needs few bits.
TEST(MonitorOfASparseVideo, ShowsItsProxyAsTheSourceLooks)
{
    AppEditor editor;
    U7VideoProxyManager& proxies = *U7VideoProxyManager::GetInstance();
    proxies.EnableTranscode(true);
    // A key frame interval of 300 exceeds the 90 frames, so the encoder need not place a second
    // key frame.
    editor.Add(MakeVideo("sparse.mp4", {.size = {640, 360}, .frames = 90, .options = {"-g", "300"}}));
    ASSERT_TRUE(WaitUntil([&] { return !proxies.IsBusy(); }, std::chrono::minutes(1)));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> steps[] = {
        {Qt::Key_End, {}}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Slash, Qt::ControlModifier}};
    // The expected picture is taken from the current time, so this checks that the two agree, not
    // where the keys lead.
    for (const auto& [key, modifiers] : steps) {
        editor.Press(key, modifiers);
        EXPECT_TRUE(editor.MonitorShows(editor->GetCurTime().frameNum())) << editor->GetCurTime().frameNum();
    }
}

TEST(Ruler, TicksKeepTheirDistance)
{
    // Columns are maximum, length in pixels, major and minor interval. In the first row a unit
    // takes 960 / 1920 = 0.5 pixels, so 250 units span 125 pixels and 25 span 12.5. Minor is 0
    // where a tenth of the major interval would be less than one unit (third row) or only one
    // pixel wide (fourth).
    const std::array<int, 4> cases[] = {
        {1920, 960, 250, 25}, {1080, 400, 200, 20}, {5, 500, 1, 0}, {100000, 100, 10000, 0}};
    for (const auto& [maximum, length, major, minor] : cases) {
        EXPECT_EQ(RulerWidget::chooseMajorInterval(maximum, length), major);
        EXPECT_EQ(RulerWidget::chooseMinorInterval(major, maximum, length), minor);
    }
}

/// The stretches along a ruler where its labels have ink, from its start; gaps of up to four pixels between the
/// glyphs of one label do not split it.
QList<std::pair<int, int>> LabelRuns(RulerWidget& ruler, bool vertical)
{
    const QImage shot = ruler.grab().toImage();
    // The ticks fill the last five pixels across the ruler; the labels lie before them.
    const int across = (vertical ? shot.width() : shot.height()) - 5;
    const int along = vertical ? shot.height() : shot.width();
    QList<std::pair<int, int>> runs;
    // Far enough back that ink at position 0 still opens a run, as 0 + 10 > 5; runs.last() below
    // therefore never meets an empty list.
    int last = -10;
    for (int position = 0; position < along; ++position) {
        bool ink = false;
        for (int depth = 0; depth < across && !ink; ++depth)
            ink = qGray(vertical ? shot.pixel(depth, position) : shot.pixel(position, depth)) > 110;
        if (!ink)
            continue;
        // Ink at 10 and 15 has four blank pixels between and stays one run; ink at 10 and 16 makes
        // two.
        if (position - last > 5)
            runs.append({position, position});
        runs.last().second = position;
        last = position;
    }
    return runs;
}

TEST(Ruler, TheEndLabelStandsClearOfTheLabelBeforeIt)
{
    struct Case {
        bool vertical;
        int maximum;
        int length;
    };
    // Lengths at which the end label crowds a round one: over 300 pixels, 1000 would lie only
    // about 22 pixels before 1080.
    const Case cases[] = {{true, 1080, 300}, {true, 1080, 340}, {false, 1920, 384}, {false, 1080, 250}};
    for (const auto& [vertical, maximum, length] : cases) {
        RulerWidget ruler;
        ruler.setOrientation(vertical ? RulerWidget::Orientation::Vertical : RulerWidget::Orientation::Horizontal);
        ruler.resize(vertical ? QSize(22, length) : QSize(length, 15));
        ruler.updateMetrics(maximum, 0, length, true);
        QFont font = ruler.font();
        font.setPixelSize(vertical ? 8 : 9);
        // The maximum has the most digits, so a run wider than its text, give or take a pixel,
        // must be two labels merged.
        const int widest = QFontMetrics(font).horizontalAdvance(QString::number(maximum));
        const QList<std::pair<int, int>> runs = LabelRuns(ruler, vertical);
        // Fewer than two runs would leave no neighbour to compare, and runs.last() needs at least
        // one.
        ASSERT_GE(runs.size(), 2) << maximum << " over " << length;
        for (const auto& [from, to] : runs)
            EXPECT_LE(to - from + 1, widest + 1)
                << maximum << " over " << length << ": labels run together at " << from;
        // The end label itself has to remain, with ink in the last three pixels: at 297 or beyond
        // for a length of 300.
        EXPECT_GE(runs.last().second, length - 3) << "the end label of " << maximum << " over " << length;
    }
}

} // namespace
