/*
 * Drives the editor window with synthetic face videos to check that covering a face darkens it in
 * the monitor and that the list of found faces scrolls and expands. Both tests select a clip,
 * switch face privacy on and wait until the shared analyzer holds a result under the clip's ID,
 * since everything they check afterwards depends on it. The first also compares pictures from
 * before and after and reopens the draft. Each ends by shutting the analyzer down.
 */
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "playback/U7PlayThread.h"
#include "session/U7ProjectManager.h"
#include "support/AppEditor.h"
#include "support/EngineFaces.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"

#include <QDirIterator>

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace test;

namespace {

// Used both for the preview and for looking up the boxes, because the face moves and grows: a box
// from another moment would miss it.
constexpr std::int64_t kAt = 1000;

/// The mean brightness of a part of a picture given in fractions of it.
double Brightness(const QImage& picture, const U7FaceBox& box)
{
    // At least one pixel each way, so the division below never meets an empty area: a width of
    // 0.01 on a 64 pixel picture truncates to 0 and becomes 1.
    const QRect area(int(box.x * picture.width()), int(box.y * picture.height()),
                     std::max(1, int(box.width * picture.width())), std::max(1, int(box.height * picture.height())));
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(picture.pixel(x, y));
    }
    return sum / (area.width() * area.height());
}

TEST(FacePrivacyWindow, TheMonitorShowsTheFaceCoveredAndTheRestAsItWas)
{
    AppEditor editor;
    VELDRA_INSTALL_FACE_MODELS();
    U7TrackClip* clip = editor.Add(MakeFaceVideo("moving.mp4", {{"30+100*t", "40+10*t", "220+60*t"}}, 2));
    editor->SelectTrackClip({clip});
    editor->Preview(U7Time(kAt));
    ASSERT_TRUE(WaitUntil([&] { return editor.window.findChild<QCheckBox*>("facePrivacySwitch"); }));
    // Asking for a frame does not wait for the one being drawn, nor for itself.
    editor->GetPlayThread()->WaitForRequests();
    // Has to be taken before the switch is clicked, as it is the uncovered reference for both
    // comparisons below.
    const QImage before = editor.Monitor();

    auto* facePrivacy = editor.window.findChild<QCheckBox*>("facePrivacySwitch");
    QTest::mouseClick(facePrivacy, Qt::LeftButton, {}, QPoint(8, facePrivacy->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); },
                          std::chrono::minutes(2)));
    editor.window.findChild<QComboBox*>("facePrivacyStyle")->setCurrentIndex(2);

    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(clip->GetIDString());
    const auto boxes = U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, kAt, {}, false);
    ASSERT_EQ(boxes.size(), 1u);
    // The middle third each way, clear of the box's edges: a box from 0.2 to 0.5 is measured from
    // 0.3 to 0.4.
    const U7FaceBox middle{boxes[0].x + boxes[0].width / 3, boxes[0].y + boxes[0].height / 3, boxes[0].width / 3,
                           boxes[0].height / 3};
    const U7FaceBox apart{0.01f, 0.6f, 0.1f, 0.3f};
    EXPECT_TRUE(WaitUntil([&] { return Brightness(editor.Monitor(), middle) < 20; }));
    const QImage after = editor.Monitor();
    // Shows that the face was bright to begin with, so the darkness measured above comes from the
    // cover.
    EXPECT_GT(Brightness(before, middle), 80);
    EXPECT_NEAR(Brightness(after, apart), Brightness(before, apart), 2);

    // Closing saves the analysis with the draft, and the draft opens with it: no new analysis, the face as it was.
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    // Kept as a string because the result is looked up again after the window has closed and
    // reopened the draft, when the old clip pointer is no longer used.
    const QString id = clip->GetIDString();
    editor.window.close();
    QByteArray stored;
    for (QDirIterator walk(folder, {"*.json"}, QDir::Files); walk.hasNext();)
        stored += ReadFile(walk.next());
    EXPECT_TRUE(stored.contains(U7FacePrivacyParams::kAnalysis));
    // Listens before the draft opens, so that an analysis begun during the opening is counted too.
    SignalLog analyses(U7FacePrivacyAnalyzer::Instance());
    ASSERT_TRUE(editor.window.openProject(folder));
    editor.window.showWhenPreviewReady();
    EXPECT_TRUE(U7FacePrivacyAnalyzer::Instance()->HasReadyResult(id));
    editor->Preview(U7Time(kAt));
    EXPECT_TRUE(WaitUntil([&] { return Brightness(editor.Monitor(), middle) < 20; }));
    // Leaves a late analysis time to announce itself; a count read at once could be zero too
    // early.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(analyses.Count(), 0);
    U7FacePrivacyAnalyzer::Instance()->Shutdown();
}

// More faces than a row holds: the list shows its first row whole and scrolls to the next, and once expanded it shows
// them all, inside the page's own scroll range.
TEST(FacePrivacyWindow, TheFacesBeyondTheFirstRowScrollAndShowWhenTheListIsExpanded)
{
    AppEditor editor;
    VELDRA_INSTALL_FACE_MODELS();
    std::vector<FaceOverlay> faces;
    // Four faces to a row of the picture, 300 apart: the fifth starts at 20, 360 and the seventh
    // at 620, 360, so all fit in 1280 x 720 without overlapping.
    for (int face = 0; face < 7; ++face)
        faces.push_back({QString::number(20 + face % 4 * 300), QString::number(20 + face / 4 * 340), "260"});
    U7TrackClip* clip = editor.Add(MakeFaceVideo("seven.mp4", faces, 2, {1280, 720}));
    editor->SelectTrackClip({clip});
    editor.Set(clip, {{U7FacePrivacyParams::kEnabled, "1"}});
    ASSERT_TRUE(WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); },
                          std::chrono::minutes(2)));
    ASSERT_EQ(U7FacePrivacyAnalyzer::Instance()->GetResult(clip->GetIDString())->tracks.size(), 7u);
    auto* list = editor.window.findChild<QScrollArea*>("facePrivacyFaces");
    ASSERT_TRUE(WaitUntil([&] { return list->findChild<QWidget*>("face7") != nullptr; }));
    RunEventsFor(std::chrono::milliseconds(300));

    // True only for a tile that lies wholly inside the viewport; one cut by its edge counts as out
    // of view.
    const auto inView = [&](const char* name) {
        const QWidget* tile = list->findChild<QWidget*>(name);
        const QRect shown(tile->mapTo(list->viewport(), QPoint(0, 0)), tile->size());
        return list->viewport()->rect().contains(shown);
    };
    EXPECT_TRUE(inView("face1") && inView("face5"));
    EXPECT_FALSE(inView("face6"));
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(inView("face6") && inView("face7"));

    QTest::mouseClick(editor.window.findChild<QWidget*>("facePrivacyExpand"), Qt::LeftButton);
    RunEventsFor(std::chrono::milliseconds(300));
    // The first and last tiles whole at the same time mean that nothing is left to scroll.
    EXPECT_TRUE(inView("face1") && inView("face7"));
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    // The page's own range reaches the end of the section.
    QWidget* again = editor.window.findChild<QWidget*>("facePrivacyReanalyze");
    // Climbs to the ancestor named "content", whose height the button's lower edge is then
    // measured against.
    QWidget* content = again;
    while (content->objectName() != "content")
        content = content->parentWidget();
    EXPECT_LE(again->mapTo(content, QPoint(0, again->height())).y(), content->height());
    EXPECT_GE(content->height(), content->sizeHint().height());
    U7FacePrivacyAnalyzer::Instance()->Shutdown();
}

} // namespace
