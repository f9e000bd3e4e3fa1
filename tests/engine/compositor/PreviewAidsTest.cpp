// What the preview draws over a frame, and the guide lines' model.
#include "Scenes.h"

#include "compositor/PreviewReferenceLine.h"
#include "compositor/U7VideoOutputBase.h"
#include "render/U7RenderDeviceFactory.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <QJsonDocument>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace scenes;
using test::FlatPicture;

namespace {

// The window shows the canvas at half its size, between bars of 50 pixels.
constexpr QSize kWideCanvas(800, 400);
// The 800 by 400 canvas fits this width at 400 by 200, which leaves a bar of 50 above and below.
// Canvas (x, y) therefore lies at window (x / 2, 50 + y / 2), and the probes below are worked out
// that way.
constexpr QSize kWindow(400, 300);
constexpr QRgb kClip = qRgb(0, 100, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

// A stage with a fixed canvas and window whose selection is whatever a test puts into `selected`.
// An empty list selects nothing, one clip gets its own frame, and several share a merged one.
class Monitor : public test::Stage {
public:
    explicit Monitor(WId window = 0, U7RenderBackend backend = U7RenderBackend::OpenGL)
        : Stage(kWideCanvas, std::make_shared<platform::NativeWindow>(window, kWindow), backend)
    {
    }

    std::vector<U7TrackClip*> GetSelectImageClipsOnCurTime() const override { return selected; }

    /// 100 by 50 pixels in the window.
    U7TrackClip* AddBox(int x, int y)
    {
        // The origin counts from the canvas centre with y upwards: (-200, 60) puts the middle of
        // the box at (200, 140) on the canvas, which is (100, 120) in the window.
        return Add(FlatPicture({200, 100}, kClip),
                   {{"image_origin_x", std::to_string(x)}, {"image_origin_y", std::to_string(y)}});
    }

    QImage Preview()
    {
        // The preview background is on for this one composition and its output, then off again, so
        // that a later Render() is not drawn in preview mode.
        Output().SetPreviewBackgroundActive(true);
        Compose();
        Output().UpdateOutput(0);
        Output().SetPreviewBackgroundActive(false);
        return WindowPicture();
    }

    std::vector<U7TrackClip*> selected;
};

class PreviewAids : public testing::Test {
protected:
    // The guides are one object for the whole process, so what a test changed is put back here, or
    // it would show in the next one. The last used colour is not reset: a test that depends on it
    // has to set it.
    ~PreviewAids() override
    {
        guides.Clear();
        guides.SetTemplates({});
        guides.SetHidden(false);
        guides.SetCrosshairEnabled(false);
    }

    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
};

TEST_F(PreviewAids, OnScreenTheyShowButAnExportHasNone)
{
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(kWindow);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Monitor monitor(window.winId());
    monitor.selected = {monitor.AddBox(-200, 60)};
    // Taken before the aids are switched on, to be compared at the end with a second export made
    // while they are on.
    const QImage exported = monitor.Render();

    U7VideoOutputBase& output = monitor.Output();
    output.SetShowSafetyZone(true);
    output.SetShowTransparentGrid(true);
    output.SetCanvasAlignSnap({.showHorizontalGuide = true});
    // The order is left, right, top, bottom: canvas (500, 300) to (600, 340), which is (250, 200)
    // to (300, 220) in the window.
    output.SetRect(500, 600, 300, 340, 0, 0);
    guides.AddLine(true, 660, kRed);
    // An invalid colour is drawn in the default blue, (0, 102, 255). Canvas row 60 is window row
    // 80.
    guides.AddLine(false, 60, QColor());
    monitor.Preview();

    const auto grab = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    // The screen can show the frame later than the call returns, so the clip's centre is polled
    // before anything else is probed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab().pixel(100, 120) == kClip; }));
    constexpr QRgb kEvenCell = qRgb(33, 36, 41);
    constexpr QRgb kOddCell = qRgb(48, 53, 59);
    // The lines probed run at 5 % and 10 % of the frame's width, columns 20 and 40, and both
    // probes lie on even cells. Red, for one, is 33 + 0.85 * (255 - 33), about 222.
    const QRgb safetyLine = Mix(kEvenCell, kWhite, 0.85);
    ExpectPixels(grab(), {{4, 54, kEvenCell},
                          {12, 54, kOddCell},
                          {20, 54, kEvenCell},
                          {28, 54, kOddCell},
                          {4, 62, kOddCell},
                          {20, 180, safetyLine},
                          {40, 188, safetyLine},
                          {330, 52, kRed},
                          {330, 48, qRgb(30, 30, 30)},
                          {5, 80, qRgb(0, 102, 255)},
                          {5, 150, qRgb(46, 230, 214)},
                          {270, 200, qRgb(255, 255, 0)},
                          {100, 95, kWhite}});
    EXPECT_TRUE(monitor.Render() == exported);
}

TEST_F(PreviewAids, HidingTakesLinesAndCrosshairOnly)
{
    Monitor monitor;
    guides.AddLine(true, 100, kRed);
    guides.SetCrosshairEnabled(true);
    // The crosshair is drawn in the last used colour. Setting it after the red line was added
    // keeps the two apart in the probes.
    guides.SetLastUsedColor(kClip);
    monitor.Output().SetRect(500, 600, 300, 340, 0, 0);
    // An empty project has no dragged rectangle either.
    ExpectPixels(monitor.Preview(), {{50, 100, kRed}, {200, 60, kClip}, {5, 150, kClip}, {270, 200, kBlack}});

    // Hiding leaves the snap guides alone: the vertical one now shows at column 200, where the
    // crosshair was, in its own colour.
    guides.SetHidden(true);
    monitor.Output().SetCanvasAlignSnap({.showVerticalGuide = true});
    ExpectPixels(monitor.Preview(), {{50, 100, kBlack}, {200, 60, qRgb(46, 230, 214)}, {5, 150, kBlack}});
}

class OnEachBackend : public testing::TestWithParam<U7RenderBackend> {};

INSTANTIATE_TEST_SUITE_P(Backends, OnEachBackend, testing::Values(U7RenderBackend::OpenGL, U7RenderBackend::D3D11),
                         [](const auto& info) { return std::string(U7RenderDeviceFactory::BackendName(info.param)); });

// The box that the eraser's user drags out shows in yellow on the frame, whichever backend draws.
TEST_P(OnEachBackend, TheEraserBoxShows)
{
    Monitor monitor(0, GetParam());
    // Makes sure that the stage really runs the backend the test is named after; with another one
    // the pixels would prove nothing about it.
    ASSERT_EQ(monitor.Output().GetRenderBackend(), GetParam());
    // In an empty project the rectangle is not shown, so there has to be a clip, here well away
    // from the probed area.
    monitor.AddBox(-200, 60);
    monitor.Output().SetRect(500, 600, 300, 340, 0, 0);
    // From (250, 200) to (300, 220) in the window: its edges, whose width each backend draws its own way, and the
    // frame inside them.
    const QImage shot = monitor.Preview();
    // Walks seven pixels across an edge, three on either side: columns 247 to 253 for the left
    // edge at 250. One yellowish pixel is enough, which allows for blended edges and different
    // line widths.
    const auto crossesYellow = [&](QPoint from, QPoint step) {
        for (int i = 0; i < 7; ++i) {
            const QRgb pixel = shot.pixel(from + i * step);
            if (qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) < 100)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(crossesYellow({247, 210}, {1, 0}));
    EXPECT_TRUE(crossesYellow({297, 210}, {1, 0}));
    EXPECT_TRUE(crossesYellow({275, 197}, {0, 1}));
    EXPECT_TRUE(crossesYellow({275, 217}, {0, 1}));
    ExpectPixels(shot, {{275, 210, kBlack}, {240, 210, kBlack}});
}

// Behind a clip smaller than the canvas, cells of 16 canvas pixels (8 in the window) alternate over the whole frame.
TEST_P(OnEachBackend, TheTransparentGridCoversTheFrame)
{
    Monitor monitor(0, GetParam());
    monitor.AddBox(-200, 60);
    monitor.Output().SetShowTransparentGrid(true);
    const QImage shot = monitor.Preview();
    constexpr QRgb kCells[] = {qRgb(33, 36, 41), qRgb(48, 53, 59)};
    constexpr QRect kBox(50, 95, 100, 50);
    std::vector<Probe> cellCentres;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 50; ++column) {
            // Cells are 8 window pixels wide, so 4 more leads to the centre. Row 1, column 0 is
            // probed at (4, 62) and, as the sum is odd, in the second colour.
            const QPoint centre(8 * column + 4, 50 + 8 * row + 4);
            // Leaves out the centres on the clip or within 4 pixels of it: rows 5 to 11 of columns
            // 6 to 18.
            if (!kBox.adjusted(-4, -4, 4, 4).contains(centre))
                cellCentres.push_back({centre.x(), centre.y(), kCells[(row ^ column) & 1]});
        }
    }
    ExpectPixels(shot, cellCentres);
    ExpectPixels(shot, {{100, 120, kClip}, {200, 25, qRgb(30, 30, 30)}});
}

// Sizes that are no multiple of the cell, one after the other: the cells start at the top left and the last ones are
// cut.
TEST_P(OnEachBackend, TheTransparentGridFitsEachSizeTheFrameTakes)
{
    test::Stage stage({48, 32}, {}, GetParam());
    U7VideoOutputBase& output = stage.Output();
    output.SetShowTransparentGrid(true);
    output.SetPreviewBackgroundActive(true);
    constexpr QRgb kCells[] = {qRgb(33, 36, 41), qRgb(48, 53, 59)};
    for (const QSize size : {QSize(41, 23), QSize(17, 40), QSize(1, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        output.SetResolution(size.width(), size.height());
        stage.Compose();
        const std::uint8_t* rgba = output.MapFrameData();
        ASSERT_NE(rgba, nullptr);
        // This wraps the mapped bytes without copying them and takes rows of 4 * width bytes, so
        // the picture has to be read before the next round composes again.
        const QImage frame(rgba, size.width(), size.height(), QImage::Format_RGBA8888);
        int wrong = 0;
        QPoint first;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The count goes up on a mismatch alone, and `first` is set while it was still 0.
                // Pixel (16, 0) gives 1 ^ 0, the odd colour; (16, 16) gives 1 ^ 1, the even one.
                if (frame.pixel(x, y) != kCells[((x / 16) ^ (y / 16)) & 1] && wrong++ == 0)
                    first = {x, y};
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << first.x() << ", " << first.y();
    }
}

TEST(SelectionOverlay, OneClipHasAFrameWithHandlesThatTurnWithIt)
{
    Monitor monitor;
    monitor.selected = {monitor.AddBox(-200, 60)};
    // From (50, 95) to (150, 145); the rotation handle is 25 below.
    ExpectPixels(monitor.Preview(), {{100, 95, kWhite},
                                     {50, 120, kWhite},
                                     {100, 100, kClip},
                                     {47, 93, kWhite},
                                     {45, 90, kBlack},
                                     {152, 147, kWhite},
                                     {100, 179, kWhite},
                                     {100, 183, kBlack}});

    // A turn of 90 degrees about (100, 120) makes the box reach from (75, 70) to (125, 170) and
    // takes the rotation handle from below to the right, to (150, 120). So column 159 is white and
    // (100, 179) is empty again.
    ImageParam turned = monitor.selected[0]->GetImageParam(0);
    turned.rotation = 90;
    monitor.selected[0]->SetImageParam(turned, 0);
    ExpectPixels(monitor.Preview(), {{100, 70, kWhite}, {159, 120, kWhite}, {100, 179, kBlack}});

    monitor.Output().SetShowSelectionRect(false);
    ExpectPixels(monitor.Preview(), {{100, 70, kClip}, {159, 120, kBlack}});
}

TEST(SelectionOverlay, SeveralClipsShareAFrameThatFollowsADrag)
{
    Monitor monitor;
    monitor.selected = {monitor.AddBox(-200, 60), monitor.AddBox(100, -60)};
    U7VideoOutputBase& output = monitor.Output();
    // No drag has begun yet, so this angle must change nothing: the probes at rest still hold.
    output.UpdateMergedSelectRotationOverlay(90);
    // From (50, 95) to (300, 205).
    const std::vector<Probe> atRest = {{250, 95, kWhite}, {100, 204, kWhite}, {175, 264, kWhite}};
    const QImage frame = monitor.Preview();
    ExpectPixels(frame, atRest);
    // Each clip also keeps a dashed frame of its own. Along the top of the second box, row 155, a
    // dash, a gap and a dash follow 5 pixels apart.
    ExpectPixels(frame, {{213, 155, kWhite}, {218, 155, kClip}, {223, 155, kWhite}});

    // The corners clockwise from the top left, then the rotation handle, in window pixels.
    const QPoint points[] = {{50, 95}, {300, 95}, {300, 205}, {50, 205}, {175, 255}};
    output.BeginMergedSelectRotationOverlay(points, {175, 150});
    // Ninety degrees about (175, 150) take the handle from (175, 255) to (280, 150) and the corner
    // (50, 95) to (120, 275). The probes hit the handles there, and the old top edge is gone.
    output.UpdateMergedSelectRotationOverlay(90);
    ExpectPixels(monitor.Preview(), {{250, 95, kBlack}, {289, 150, kWhite}, {122, 277, kWhite}});

    output.SetRect(1, 2, 3, 4, 0, 0);
    // A preview with nothing selected clears the rectangle, whose x2 was 2, and ends the drag.
    // Selecting the same clips again must show the frame at rest and not still turned.
    const auto selection = std::exchange(monitor.selected, {});
    monitor.Preview();
    EXPECT_EQ(output.GetSelectionRect().x2, 0);
    monitor.selected = selection;
    ExpectPixels(monitor.Preview(), atRest);
}

TEST(SelectionOverlay, TextIsFramedTightlyAndShowsItsPath)
{
    U7FontDatabase::GetInstance()->AddSystemFont();
    Monitor monitor;
    // Two dots with a space between them fill little of the text image, so the corner of the
    // glyphs and that of the image are clearly different points.
    auto& text = dynamic_cast<U7TextClip&>(*monitor.Add({ResourceType::Text, {}, "text"}, {{"text", "· ·"}}));
    monitor.selected = {&text};
    text.Style().EnableShadow(true);
    text.Style().SetShadowColor(Qt::black);
    const QImage frame = monitor.Preview();
    QRect glyphs;
    ASSERT_TRUE(text.TryGetTextSelectImageRect(0, glyphs));
    const QPoint corner = monitor.Output().ClipImageToWindow(text.GetImageParam(0), glyphs.topLeft());
    const QPoint imageCorner = monitor.Output().ClipImageToWindow(text.GetImageParam(0), {});
    ExpectPixels(frame, {{corner.x(), corner.y(), kWhite}, {imageCorner.x(), imageCorner.y(), kBlack}});

    text.EnablePathText(true);
    // Path points count from the canvas centre with y upwards, so these lie at (50, 100) and (350,
    // 100) in the window. The selected one, index 1, has a white handle, the other a grey one.
    text.SetPathPoints({{-300, 100}, {300, 100}});
    text.SetPathSelectedIndex(1);
    ExpectPixels(
        monitor.Preview(),
        {{300, 100, qRgb(59, 161, 232)}, {46, 96, qRgb(217, 217, 217)}, {357, 107, kWhite}, {360, 100, kBlack}});
}

TEST_F(PreviewAids, TemplatesKeepAndRestoreTheGuides)
{
    // With neither a line nor the crosshair there is nothing to save, so even a good name is
    // refused. Overwriting below fails for the same reason.
    EXPECT_FALSE(guides.SaveCurrentLinesAsTemplate("nothing to keep"));
    guides.SetCrosshairEnabled(true);
    EXPECT_FALSE(guides.SaveCurrentLinesAsTemplate("  "));
    ASSERT_TRUE(guides.SaveCurrentLinesAsTemplate(" A "));
    guides.SetCrosshairEnabled(false);
    EXPECT_FALSE(guides.OverwriteTemplateAt(0));
    guides.AddLine(false, 7, kRed);
    ASSERT_TRUE(guides.SaveCurrentLinesAsTemplate("B"));
    EXPECT_EQ(guides.FindTemplateIndexByName(" A "), 0);
    EXPECT_EQ(guides.FindTemplateIndexByName("a"), -1);
    EXPECT_EQ(guides.NextCustomTemplateName(), "自定义 3");

    ASSERT_TRUE(guides.ApplyTemplateAt(0));
    EXPECT_TRUE(guides.Lines().empty() && guides.IsCrosshairEnabled());
    // Removing the first template moves "B" down to index 0, which leaves index 1 past the end for
    // the three calls that follow.
    ASSERT_TRUE(guides.RemoveTemplateAt(0));
    EXPECT_FALSE(guides.ApplyTemplateAt(1) || guides.RemoveTemplateAt(1) || guides.OverwriteTemplateAt(1));
    ASSERT_TRUE(guides.ApplyTemplateAt(0));
    EXPECT_EQ(guides.Lines(), (std::vector<ReferenceLineGuide>{{false, 7, kRed}}));
    EXPECT_EQ(guides.LastUsedColor(), QColor(kRed));
}

// Entries that are not objects, the 3 and the "x", are dropped, and absent members get their
// defaults. Colours are stored with alpha first, so #80ff0000 is a half transparent red.
TEST(GuideTemplates, StoredFormFillsInWhatIsMissing)
{
    const auto parsed = [](const char* json) { return QJsonDocument::fromJson(json).array(); };
    const auto templates = ReferenceLineTemplatesFromJson(
        parsed(R"([3, {"lines": [{"position": 300}, "x", {"vertical": false, "color": "#80ff0000"}]}])"));
    EXPECT_EQ(ReferenceLineTemplatesToJson(templates), parsed(R"([{"name": "", "crosshairEnabled": false, "lines": [
        {"vertical": true, "position": 300, "color": "#ff0066ff"},
        {"vertical": false, "position": 0, "color": "#80ff0000"}]}])"));
}

} // namespace
