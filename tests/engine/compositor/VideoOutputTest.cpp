// The output as its callers use it: decoded video, caches, threads, the window and its coordinates.
#include "Scenes.h"

#include "clipmodel/U7Track.h"
#include "clips/U7BackgroundFill.h"
#include "clips/U7VideoClip.h"
#include "compositor/BuiltinTextures.h"
#include "compositor/U7VideoOutputFactory.h"
#include "render/U7GlDevice.h"
#include "render/U7RenderDeviceFactory.h"
#include "support/Sandbox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gmock/gmock.h>

#include <future>
#include <random>

using namespace scenes;
using test::FlatPicture;
using test::QuarteredPicture;
using test::Stage;

namespace {

// Expected in the parts of the window that the fitted frame leaves free; it differs from black, so
// a bar cannot be mistaken for an empty canvas.
constexpr QRgb kLetterbox = qRgb(30, 30, 30);

// The native handle is 0, so nothing appears on screen; the object carries a size alone, which is
// what the geometry works from.
platform::WindowHandle OffScreenWindow(QSize size)
{
    return std::make_shared<platform::NativeWindow>(0, size);
}

// The cast to a reference throws std::bad_cast when the device is not the OpenGL one, so call this
// just for stages that run on that backend.
std::size_t TextureCount(Stage& stage)
{
    return dynamic_cast<U7GlDevice&>(stage.Output().Device()).TextureCount();
}

TEST(VideoOutput, TheWordsOverALostClipKeepTheirOwnSizeInItsMiddle)
{
    const QSize canvas(640, 360);
    Stage stage(canvas);
    // The path leads to no picture, so the clip takes its size from these two parameters, here the
    // whole canvas.
    stage.Add({ResourceType::Decal, "/nowhere.png", "lost"}, {{"image_width", "640"}, {"image_height", "360"}});
    const QImage frame = stage.Render().convertToFormat(QImage::Format_RGB32);
    // Grows to the bounding box of all pixels brighter than 200. Uniting a null QRect with another
    // gives the other, so the first bright pixel starts the box.
    QRect ink;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qGray(frame.pixel(x, y)) > 200)
                ink |= QRect(x, y, 1, 1);
    // Must stop the test here: a frame without words would have an empty box and pass both size
    // limits below.
    ASSERT_FALSE(ink.isEmpty());
    // A clip 360 high writes its words 45 pixels high.
    const QSize words = BuiltinTextures::MaterialLostTextSize(45);
    // An upper limit and not an equality, as the letters need not reach the edges of the size they
    // are laid out in.
    EXPECT_LE(ink.width(), words.width()) << ink.width();
    EXPECT_LE(ink.height(), words.height()) << ink.height();
    EXPECT_NEAR(ink.center().x(), canvas.width() / 2, 3);
    EXPECT_NEAR(ink.center().y(), canvas.height() / 2, 3);
}

TEST(VideoOutput, UntouchedPictureComesOutUnchanged)
{
    // Both sides are odd, so the middle of the picture falls on half a pixel, and noise shows a
    // shift or blend that a flat picture would hide.
    QImage noise({161, 91}, QImage::Format_RGB32);
    // Left with its default seed, so each run draws the same noise and a failure can be repeated.
    std::mt19937 random;
    for (int pixel = 0; pixel < noise.width() * noise.height(); ++pixel)
        noise.setPixel(pixel % noise.width(), pixel / noise.width(), 0xFF000000 | random());
    Stage stage(noise.size());
    // The curve and HSL adjustments are switched on without any values of their own. The result
    // must still match bit for bit, so running through them may not cost even a rounding step.
    stage.Add(noise, {{"adjust_curve_enable", "1"}, {"adjust_hsl_enable", "1"}, {"sharpen", "1"}});
    EXPECT_TRUE(stage.Render().convertToFormat(QImage::Format_RGB32) == noise);
}

TEST(VideoOutput, PatternFillCoversTheCanvasUpright)
{
    const QImage pattern(U7BackgroundFillPatternPath("pattern_06"));
    // As wide as the pattern and half as high: covering the canvas then means full width with a
    // quarter of the pattern's height cut off at the top and at the bottom.
    Stage stage({pattern.width(), pattern.height() / 2});
    stage.Add(FlatPicture({2, 2}, kWhite),
              {{"bg_fill_enabled", "1"}, {"bg_fill_type", "2"}, {"bg_fill_pattern_id", "pattern_06"}});
    const QImage frame = stage.Render().convertToFormat(QImage::Format_RGB32);
    // Canvas row 0 is therefore pattern row height / 4. A corner is compared because the small
    // white picture sits in the middle; a pattern drawn upside down or squeezed to fit would
    // differ here.
    EXPECT_TRUE(frame.copy(0, 0, 100, 100) ==
                pattern.convertToFormat(QImage::Format_RGB32).copy(0, pattern.height() / 4, 100, 100));
}

// The name becomes the suffix of the test's name, so it must be unique and hold just letters,
// digits and underscores. The options are handed to ffmpeg.
struct Encoding {
    const char* name;
    QStringList options;
};

class DecodedVideo : public testing::TestWithParam<Encoding> {};

TEST_P(DecodedVideo, ShowsTheRightFrameInTheRightColours)
{
    // The parameter's options come last because ffmpeg takes the last of repeated options: the
    // Rgba case replaces ffv1 by png this way.
    const QStringList options = QStringList{"-c:v", "ffv1"} + GetParam().options;
    Stage stage({162, 90});
    // At 4:2:0 a frame of 162 x 90 has chroma planes of 81 x 45, so this also covers planes of odd
    // width and height.
    auto* clip = stage.AddVideo(test::MakeVideo("clip.mkv", {.size = {162, 90}, .frames = 8, .options = options}));
    EXPECT_EQ(test::NumberOf(stage.Render(0)), 0);
    const QImage frame = stage.Render(200);
    EXPECT_EQ(test::NumberOf(frame), 6);
    // Allows four levels per channel for the way through YUV and back. A wrong matrix or range is
    // meant to show as a larger error.
    ExpectPixels(frame, {{0, 30, kTL}, {161, 30, kTR}, {0, 89, kBL}, {161, 89, kBR}}, 4);
    // Planes are present when the clip hands over its frames as they were decoded, and absent when
    // they were converted first. Checking this keeps a format from slipping unnoticed onto the
    // other path, where its colours would still be right.
    const bool isUploadedAsDecoded = static_cast<bool>(dynamic_cast<U7VideoClip*>(clip)->GetFramePlanes());
    // One side has to be a std::string, since comparing two char pointers would compare addresses.
    EXPECT_EQ(isUploadedAsDecoded, GetParam().name != std::string("ConvertedByTheCpu"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodedVideo,
    testing::Values(Encoding{"Yuv420", {"-pix_fmt", "yuv420p"}}, Encoding{"Yuv422Deep10", {"-pix_fmt", "yuv422p10le"}},
                    Encoding{"Yuv444Deep12", {"-pix_fmt", "yuv444p12le"}},
                    Encoding{"Bt709", {"-vf", "scale=out_color_matrix=bt709", "-colorspace", "bt709"}},
                    Encoding{"FullRange", {"-vf", "scale=out_range=pc", "-color_range", "pc"}},
                    Encoding{"Rgba", {"-c:v", "png", "-pix_fmt", "rgba"}},
                    Encoding{"ConvertedByTheCpu", {"-pix_fmt", "yuv410p"}}),
    [](const auto& info) { return info.param.name; });

TEST(VideoOutput, AVideoThatFillsTheFramePixelForPixelKeepsEverySampleWhereItWas)
{
    // Grey that changes from each pixel to the next, across and down.
    const auto lumaAt = [](int x, int y) { return (x * 7 + y * 13) % 220 + 16; };
    // The geq expression below and lumaAt are the same formula and must be changed together. Luma
    // runs from 16 to 235, neutral chroma of 128 keeps it grey, and ffv1 stores the samples
    // without loss.
    const QString path = test::ScratchPath("ramp.mkv");
    test::Ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=48x30,format=yuv420p,geq=lum='mod(X*7+Y*13,220)+16':cb=128:cr=128",
                  "-frames:v", "1", "-c:v", "ffv1", path});
    for (const bool mirrored : {false, true}) {
        Stage stage({48, 30});
        stage.AddVideo(path, {{"is_morror", mirrored ? "1" : "0"}});
        const QImage frame = stage.Render();
        int worst = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 48; ++x) {
                const int luma = lumaAt(mirrored ? 47 - x : x, y);
                // Stretches video range to full range, 16 to 0 and 235 to 255. The pixel at x = 1,
                // y = 0 has luma 23, so (23 - 16) * 255 / 219 = 8.15 gives 8.
                const int expected = std::clamp(qRound((luma - 16) * 255 / 219.0), 0, 255);
                const QRgb pixel = frame.pixel(x, y);
                // Gathers the largest error of any channel, so that a bad frame gives one failure
                // and not thousands.
                worst = std::max({worst, std::abs(qRed(pixel) - expected), std::abs(qGreen(pixel) - expected),
                                  std::abs(qBlue(pixel) - expected)});
            }
        }
        // One level is left for rounding. Neighbours mostly differ by 7 across and 13 down, so
        // sampling half a pixel off would blend them to an error of about 4 or more.
        EXPECT_LE(worst, 1) << (mirrored ? "mirrored" : "as it is");
    }
}

TEST(VideoOutput, AVideoAtHalfItsSizeShowsEachChromaSampleOnItsOwnPixel)
{
    // Flat grey whose colour changes from each chroma sample to the next, across and down; and, pixel for pixel, the
    // same samples at full resolution.
    const QString chroma = "geq=lum=128:cb='mod(X*37,200)+28':cr='mod(Y*53,200)+28'";
    // In 4:2:0 a picture of 64 x 40 has chroma planes of 32 x 20, so at half size each chroma
    // sample belongs to exactly one output pixel.
    const QString path = test::ScratchPath("chroma.mkv");
    const QString fullChroma = test::ScratchPath("samples.mkv");
    test::Ffmpeg(
        {"-f", "lavfi", "-i", "nullsrc=s=64x40,format=yuv420p," + chroma, "-frames:v", "1", "-c:v", "ffv1", path});
    // Chroma planes at 4:4:4 are as large as the picture, so X and Y run over the same 32 x 20
    // values here as in the subsampled file.
    test::Ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=32x20,format=yuv444p," + chroma, "-frames:v", "1", "-c:v", "ffv1",
                  fullChroma});
    Stage whole({32, 20});
    whole.AddVideo(fullChroma);
    // The reference goes through the same renderer, so both sides share the colour conversion and
    // a difference comes from where chroma was sampled.
    const QImage samples = whole.Render();
    for (const bool mirrored : {false, true}) {
        Stage stage({64, 40});
        stage.AddVideo(path, {{"image_scale_x", "0.5"}, {"image_scale_y", "0.5"}, {"is_morror", mirrored ? "1" : "0"}});
        const QImage frame = stage.Render();
        int worst = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb expected = samples.pixel(mirrored ? 31 - x : x, y);
                // The halved picture is 32 x 20 in the middle of 64 x 40, so it starts at (16,
                // 10).
                const QRgb pixel = frame.pixel(16 + x, 10 + y);
                worst =
                    std::max({worst, std::abs(qRed(pixel) - qRed(expected)), std::abs(qGreen(pixel) - qGreen(expected)),
                              std::abs(qBlue(pixel) - qBlue(expected))});
            }
        }
        EXPECT_LE(worst, 1) << (mirrored ? "mirrored" : "as it is");
        // The pixel diagonally outside the picture's corner stays black: scaling may not bleed
        // over the edge.
        EXPECT_EQ(frame.pixel(15, 9), qRgb(0, 0, 0));
    }
}

TEST(VideoOutput, TurnedVideoStandsUprightAlsoMirroredOrCropped)
{
    const QString source = test::MakeVideo("flat.mp4", {.frames = 2});
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const QString path = test::ScratchPath(QString("turned%1.mp4").arg(degrees));
        // Copies the stream as it is and changes the rotation tag alone, so the turn has to come
        // from reading that tag.
        test::Ffmpeg({"-i", source, "-c", "copy", "-metadata:s:v", QString("rotate=%1").arg(degrees), path});
        const QImage upright = test::DecodeFrames(path, {80, 60}).front();
        const auto expectShown = [&](ParamMap parameters, const QImage& shown) {
            parameters.insert({{"image_width", "80"}, {"image_height", "60"}});
            Stage stage;
            stage.AddVideo(path, parameters);
            // A picture of 80 x 60 on the 160 x 90 canvas starts at (40, 15). These two probes lie
            // just left of it and just above it, and fail if it is shown with its sides swapped.
            std::vector<Probe> probes = {{39, 45, kBlack}, {80, 14, kBlack}};
            // One point in each quarter, far from the edges, tells a turned or mirrored picture
            // from an upright one.
            for (const QPoint at : {QPoint(15, 15), QPoint(65, 15), QPoint(15, 45), QPoint(65, 45)})
                probes.push_back({40 + at.x(), 15 + at.y(), shown.pixel(at)});
            ExpectPixels(stage.Render(), probes, 6);
        };
        expectShown({}, upright);
        expectShown({{"is_morror", "1"}}, upright.mirrored(true, false));
        // The crop covers the whole picture, so it must change nothing; its sizes are those of the
        // picture after turning, 80 x 60.
        expectShown(
            {{"crop_enabled", "1"}, {"crop_image_w", "80"}, {"crop_image_h", "60"}, {"crop_w", "80"}, {"crop_h", "60"}},
            upright);
    }
}

TEST(VideoOutput, CoveringClipsLeaveNothingOfTheLastFrame)
{
    Stage stage;
    U7TrackClip* clip = stage.Add(FlatPicture(kCanvas, kWhite));
    ExpectPixels(stage.Render(), {{0, 0, kWhite}});
    // Shifts the white picture one pixel to the right, which bares column 0. White there would be
    // left over from the frame before.
    clip->SetParameters({{"image_origin_x", "1"}, {"image_origin_y", "0"}});
    ExpectPixels(stage.Render(), {{0, 0, kBlack}, {1, 0, kWhite}});
    // A positive y moves the picture up, so now the bottom row is bared.
    clip->SetParameters({{"image_origin_x", "0"}, {"image_origin_y", "1"}});
    ExpectPixels(stage.Render(), {{0, 89, kBlack}, {0, 88, kWhite}});
    // With no clip left to draw, the frame must still be cleared.
    clip->GetTrack()->SetEnableVideo(false);
    ExpectPixels(stage.Render(), {{80, 45, kBlack}});
}

/// Frames composed over transparent black and each set aside to be read while the next is drawn, as an export of
/// layers over a video does: the two targets take turns.
class FramesByTurns : public testing::TestWithParam<U7RenderBackend> {
protected:
    // Runs one export step: bring the clips to the time, draw them over transparent black, set the
    // frame aside, read it back. Backends differ in the order of their rows, so the image is
    // flipped unless OutputBlitFlipY holds, and tests can count from the top.
    QImage Frame(std::int64_t timeMs)
    {
        const U7Time time(timeMs, true);
        stage.PreviewClip(time);
        U7VideoOutputBase& output = stage.Output();
        output.DrawClipsOnCanvas(kCanvas, timeMs, stage.GetClipPreview(time), true);
        output.SetFrameAside();
        QImage frame(kCanvas, QImage::Format_RGBA8888);
        EXPECT_TRUE(output.ReadFrameAside({frame.bits(), static_cast<std::size_t>(frame.sizeInBytes())}));
        return frame.mirrored(false, !output.OutputBlitFlipY());
    }

    Stage stage{kCanvas, {}, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(VideoOutput, FramesByTurns, testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(U7RenderDeviceFactory::BackendName(info.param)); });

TEST_P(FramesByTurns, WhatATargetHeldTwoFramesAgoAndNoLongerShowsIsTransparent)
{
    // An opaque picture, then a smaller one in its middle; a half-transparent title at the top left until 2 s.
    U7TrackClip* large = stage.Add(FlatPicture({60, 40}, kWhite));
    // Placed after the large picture on its track, so it takes over at 2 s.
    stage.Add(FlatPicture({20, 20}, Qt::red), {}, large);
    stage.Add(FlatPicture({30, 10}, QColor(0, 255, 0, 128)), {{"image_origin_x", "-50"}, {"image_origin_y", "30"}});
    // The large picture covers x 50 to 109 and y 25 to 64, the small one x 70 to 89 and y 35 to
    // 54; (52, 27) thus lies in the large one alone. The corner is never drawn on.
    const QPoint title(20, 15), largeOnly(52, 27), middle(80, 45), corner(159, 89);
    const auto alpha = [](const QImage& frame, QPoint at) { return qAlpha(frame.pixel(at)); };

    // Two frames, so that both targets hold the title and the large picture before these end.
    for (const std::int64_t timeMs : {0, 1000}) {
        const QImage frame = Frame(timeMs);
        EXPECT_GT(alpha(frame, title), 0) << timeMs;
        EXPECT_EQ(frame.pixel(largeOnly), kWhite) << timeMs;
        EXPECT_EQ(frame.pixel(corner), 0u) << timeMs;
    }
    // Each target now holds what it held before but the title and the large picture.
    for (const std::int64_t timeMs : {2500, 3000, 3500}) {
        // Three frames for two targets: each is drawn again after the change, and the first of
        // them twice.
        const QImage frame = Frame(timeMs);
        EXPECT_EQ(frame.pixel(title), 0u) << timeMs;
        EXPECT_EQ(frame.pixel(largeOnly), 0u) << timeMs;
        EXPECT_EQ(frame.pixel(middle), qRgb(255, 0, 0)) << timeMs;
        EXPECT_EQ(frame.pixel(corner), 0u) << timeMs;
    }
}

TEST_P(FramesByTurns, OnlyWhatWasDrawnIsReadBackInWholeBlocksAndTheRestIsTransparent)
{
    // Odd in size and place, above the middle, so that rows counted from the bottom would miss it.
    stage.Add(FlatPicture({21, 11}, Qt::red), {{"image_origin_x", "-41"}, {"image_origin_y", "23"}});
    U7VideoOutputBase& output = stage.Output();
    // Kept apart from reading, since the same frame is read back twice below.
    const auto draw = [&](std::int64_t timeMs, bool transparent) {
        const U7Time time(timeMs, true);
        stage.PreviewClip(time);
        output.DrawClipsOnCanvas(kCanvas, timeMs, stage.GetClipPreview(time), transparent);
        output.SetFrameAside();
    };
    const auto read = [&](const std::optional<QRect>& within) {
        QImage frame(kCanvas, QImage::Format_RGBA8888);
        // A colour that the drawing does not produce, so that pixels the read leaves alone can be
        // recognised.
        frame.fill(QColor(1, 2, 3, 4));
        EXPECT_TRUE(output.ReadFrameAside({frame.bits(), static_cast<std::size_t>(frame.sizeInBytes())}, within));
        return frame.mirrored(false, !output.OutputBlitFlipY());
    };

    // Both targets, each drawn over transparent black.
    for (const std::int64_t timeMs : {0, 1000}) {
        draw(timeMs, true);
        const std::optional<QRect> drawn = output.FrameAsideDrawn();
        ASSERT_TRUE(drawn) << timeMs;
        // Even edges and sizes mean that the area is made of whole blocks of 2 x 2, although the
        // picture is 21 x 11.
        EXPECT_TRUE(drawn->left() % 2 == 0 && drawn->top() % 2 == 0 && drawn->width() % 2 == 0 &&
                    drawn->height() % 2 == 0)
            << timeMs;
        // An eighth of the canvas is 1800 pixels and the picture has 231; this leaves room for
        // rounding outwards but not for reading most of the frame.
        EXPECT_LT(drawn->width() * drawn->height(), kCanvas.width() * kCanvas.height() / 8) << timeMs;
        const QImage whole = read(std::nullopt);
        const QImage part = read(drawn);
        int red = 0, wrong = 0;
        for (int y = 0; y < kCanvas.height(); ++y)
            for (int x = 0; x < kCanvas.width(); ++x) {
                const bool inside = drawn->contains(x, y);
                red += whole.pixel(x, y) == qRgb(255, 0, 0);
                // Inside the area both reads must agree. Outside it the full read must be
                // transparent and the partial one must have kept the fill colour, which also
                // proves that the area is counted from the top.
                wrong += inside ? part.pixel(x, y) != whole.pixel(x, y)
                                : whole.pixel(x, y) != 0u || part.pixel(x, y) != qRgba(1, 2, 3, 4);
            }
        EXPECT_EQ(red, 21 * 11) << timeMs;
        EXPECT_EQ(wrong, 0) << timeMs;
    }
    // Over black the whole frame holds the picture.
    draw(2000, false);
    // An empty result stands for the whole frame, as the black backdrop has touched every pixel.
    EXPECT_FALSE(output.FrameAsideDrawn());
}

TEST(VideoOutput, GpuMemoryFollowsTheClipsOnScreen)
{
    Stage inner({40, 20});
    inner.Add(QuarteredPicture({40, 20}));
    Stage stage;
    const ParamMap crop = {
        {"crop_enabled", "1"}, {"crop_image_w", "8"}, {"crop_image_h", "8"}, {"crop_w", "4"}, {"crop_h", "4"}};
    U7TrackClip* last = nullptr;
    // Each clip follows the last on one track, so one of the five is on screen at a time, with a
    // texture for its picture and one for its crop.
    for (int index = 0; index < 5; ++index)
        last = stage.Add(QuarteredPicture({8, 8}), crop, last);
    stage.AddTemplate(inner);

    stage.Compose(0);
    // The frame; a picture and its crop; the template's frame and picture.
    EXPECT_EQ(TextureCount(stage), 5u);
    for (int index = 1; index < 5; ++index)
        stage.Compose(index * Stage::kClipMs);
    // The template has ended, which leaves the frame, one picture and its crop. If clips that had
    // left the screen kept their textures, the four later ones would have brought the count to 13.
    EXPECT_EQ(TextureCount(stage), 3u);
    stage.Output().PrepareOutputFramebuffer();
    EXPECT_EQ(TextureCount(stage), 1u);
}

TEST(VideoOutput, ChangedPictureAndCropAreShown)
{
    Stage stage;
    U7TrackClip* clip = stage.Add(FlatPicture(kCanvas, kWhite));
    // Draws the white picture first, so that its texture exists and the relinked one has to
    // replace it.
    stage.Compose();
    const QString other = test::ScratchPath("other.png");
    QuarteredPicture(kCanvas).save(other);
    clip->RelinkMaterial({ResourceType::Decal, other, "other"}, stage.GetPreviewSettings());
    ExpectPixels(stage.Render(), {{10, 10, kTL}});

    // The 20 x 20 window at x = 0 lies in the top left quarter and the one at x = 100 in the top
    // right, so the second pass fails if the first crop is kept.
    for (const auto& [x, color] : {std::pair{0, kTL}, {100, kTR}}) {
        dynamic_cast<U7ImageInterface*>(clip)->SetCrop({true, 160, 90, x, 0, 20, 20});
        ExpectPixels(stage.Render(), {{10, 10, color}});
    }
}

TEST(VideoOutput, CacheOfAClipIsClearedFromAnotherThreadBeforeTheNextFrame)
{
    Stage stage;
    U7TrackClip* clip = stage.AddVideo(test::MakeVideo("clip.mp4", {.frames = 10}));
    stage.Compose(0);
    // Moves the clip on to 200 ms, which is frame 6, while the output still holds what it drew for
    // frame 0.
    stage.PreviewClip(U7Time(200));
    const auto numberWhenReusing = [&] {
        stage.Output().DrawClips(200, {clip}, U7VideoOutputBase::DrawCacheFlag::Reuse);
        // The QImage wraps the mapped memory without copying it, so the number is read before
        // anything else is drawn.
        return test::NumberOf(QImage(stage.Output().MapFrameData(), 160, 90, QImage::Format_RGBA8888));
    };
    EXPECT_EQ(numberWhenReusing(), 0);
    // Waiting with get() puts the clearing before the next draw; the output is not drawn to
    // meanwhile.
    std::async(std::launch::async, [&] { stage.Output().ClearClipCache(clip); }).get();
    EXPECT_EQ(numberWhenReusing(), 6);
}

TEST(VideoOutput, IsHandedToThePlayThreadAndStartsAfreshWithItsPlugIns)
{
    Stage stage;
    stage.Add(FlatPicture(kCanvas, kWhite));
    stage.Add({ResourceType::Filter, "Silver", "Silver", ResourceSubType::LutFilter});
    stage.Add({ResourceType::Effect, "Vignette", "Vignette", ResourceSubType::LocalPlugin});
    // Start, drawing and shutdown all happen on the thread that runs this, because an OpenGL
    // context is current on one thread at a time.
    const auto renderOnAThread = [&] {
        EXPECT_TRUE(stage.Output().InitializeSharedContext());
        const QImage frame = stage.Render();
        stage.Output().Uninitialize();
        return frame;
    };
    const QImage first = std::async(std::launch::async, renderOnAThread).get();
    // A corner darker than the middle shows that the Vignette plug-in ran on that thread; the flat
    // white picture alone would be even.
    EXPECT_LT(qGray(first.pixel(0, 0)), qGray(first.pixel(80, 45)));
    EXPECT_EQ(stage.Output().MapFrameData(), nullptr);

    // After the shutdown the output is started again here and handed to a new thread, where it
    // must build up everything anew and give the identical picture.
    ASSERT_TRUE(stage.Output().Initialize(nullptr));
    EXPECT_TRUE(std::async(std::launch::async, renderOnAThread).get() == first);
}

TEST(VideoOutput, Direct3DIsPreferredAndWithoutAWindowFailsToStart)
{
    SceneBaseContainer scene;
    // The variable is read when the output is created, so it is set before Create and removed
    // again before the default is tested. Left in place it would also reach later tests of the
    // process.
    qputenv("U7_RENDER_BACKEND", "opengl");
    EXPECT_FALSE(U7VideoOutputFactory::Create(scene)->UsesD3D11Backend());
    qunsetenv("U7_RENDER_BACKEND");
    const auto output = U7VideoOutputFactory::Create(scene);
    EXPECT_TRUE(output->UsesD3D11Backend());
    EXPECT_FALSE(output->Initialize(nullptr));
    // After a failed start these calls must pass without effect, and there is no frame to map.
    output->DrawClips(0, {});
    output->UpdateOutput(0);
    EXPECT_EQ(output->MapFrameData(), nullptr);
}

TEST(VideoOutput, NewResolutionTakesEffectAtTheNextFrame)
{
    Stage stage;
    stage.Add(QuarteredPicture({40, 20}), {{"blend_enabled", "1"}, {"blend_mode", "1"}});
    stage.Compose();
    // The answer still gives the old width of 160. On the new 60 x 100 canvas the 40 x 20 picture
    // covers x 10 to 49 and y 40 to 59, which the probes below check at its edges.
    EXPECT_EQ(stage.Output().SetResolution(60, 100).width, 160);
    ExpectPixels(stage.Render(), {{10, 40, kTL}, {49, 59, kBR}, {9, 40, kBlack}, {59, 99, kBlack}});
}

TEST(VideoOutput, WindowShowsTheFrameWhereTheGeometrySaysAndColoursArePickedThere)
{
    Stage stage(kCanvas, OffScreenWindow({200, 200}));
    U7TrackClip* clip = stage.Add(QuarteredPicture(kCanvas), {{"filter_color_red", "200"},
                                                              {"filter_color_green", "40"},
                                                              {"filter_color_blue", "40"},
                                                              {"filter_color_alpha", "255"}});
    stage.Compose();
    stage.Output().DrawOutput();
    // The canvas of 160 x 90 is enlarged 1.25 times to 200 x 112.5, so the frame takes rows 43 to
    // 154 and bars fill the rest.
    ASSERT_EQ(stage.Output().GetOutputRect(), QRect(0, 43, 200, 112));
    ExpectPixels(stage.WindowPicture(),
                 {{199, 42, kLetterbox}, {199, 43, kTR}, {0, 43, kBlack}, {0, 154, kBL}, {0, 155, kLetterbox}});

    // The window shows black at this point because the filter colour removes that quarter, yet the
    // pick returns the picture's own colour. That lets a colour be picked again while it is being
    // filtered out.
    EXPECT_EQ(stage.Output().PickColor(0, clip, 0, 43), QColor(kTL));
    EXPECT_EQ(stage.Output().PickColor(0, clip, 199, 154), QColor(kBR));
    // Row 42 belongs to the bar above the frame, where there is no picture to pick from.
    EXPECT_FALSE(stage.Output().PickColor(0, clip, 100, 42).isValid());
}

TEST(VideoOutput, OnScreenWindowFollowsAResizeWithItsVeryNextFrame)
{
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(160, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto handle = std::make_shared<platform::NativeWindow>(window.winId(), window.size());
    Stage stage(kCanvas, handle);
    stage.Add(QuarteredPicture(kCanvas));

    for (const QSize size : {QSize(160, 120), QSize(320, 240)}) {
        const auto grab = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
        window.resize(size);
        // Resizing a real window takes effect later, so wait until the screen shows the new size
        // before passing it to the handle, from which the output learns it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grab().size() == size; }));
        handle->SetSize(size);
        stage.Compose();
        stage.Output().UpdateOutput(0);
        // A 16:9 frame in a 4:3 window leaves a bar of an eighth of the height above and below. At
        // 320 x 240 the frame covers rows 30 to 209, and this is its last pixel, (319, 209).
        const QPoint corner(size.width() - 1, size.height() * 7 / 8 - 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return grab().pixel(corner) == kBR; }));
        ExpectPixels(grab(), {{0, 0, kLetterbox}, {0, size.height() / 8, kTL}});
    }
}

TEST(CanvasGeometry, FrameIsFittedOrZoomedInTheWindow)
{
    const auto window = OffScreenWindow({1000, 1000});
    Stage stage({1920, 1080}, window);
    U7VideoOutputBase& output = stage.Output();
    EXPECT_EQ(output.GetOutputRect(), QRect(0, 218, 1000, 562));
    // One window pixel is 1.92 canvas pixels: 500 * 1.92 = 960, and (499 - 218) * 1.92 = 539.5,
    // rounded to 540. Lengths are scaled likewise but without the offset.
    EXPECT_EQ(output.ConvertToClipPos({500, 499}), QPoint(960, 540));
    EXPECT_EQ(output.ConverToClipLength({-10, 10}), QSize(-19, 19));
    // The arguments are both x values, then both y values, counted from the frame's corner: 200 *
    // 1.92 = 384 and 281 * 1.92 = 539.5, rounded to 540.
    output.SetRectOnWindow(100, 200, 0, 281);
    EXPECT_EQ(output.GetSelectionRect().x2, 384);
    EXPECT_EQ(output.GetSelectionRect().y2, 540);

    output.SetPreviewZoomScale(2);
    // Zoomed, the frame is twice the canvas size whatever the window's, and stays centred: (1000 -
    // 3840) / 2 = -1420. A zoom of 0 goes back to fitting.
    EXPECT_EQ(output.GetOutputRect(), QRect(-1420, -580, 3840, 2160));
    output.SetPreviewZoomScale(0);
    output.SetResolution(1080, 1920);
    EXPECT_EQ(output.GetOutputRect(), QRect(218, 0, 562, 1000));

    // An empty window has no scale to convert with: the rectangle and the point come out null, and
    // the selection keeps its earlier values.
    window->SetSize({0, 0});
    EXPECT_TRUE(output.GetOutputRect().isNull());
    output.SetRectOnWindow(1, 2, 3, 4);
    EXPECT_EQ(output.GetSelectionRect().x2, 384);
    EXPECT_EQ(output.ConvertToClipPos({5, 5}), QPoint());
}

TEST(CanvasGeometry, ClipFrameTurnsWithThePictureAndMapsBack)
{
    Stage stage(kCanvas, OffScreenWindow({320, 400}));
    const U7VideoOutputBase& output = stage.Output();
    ImageParam placement{.x = 10, .y = 5, .width = 40, .height = 20, .rotation = 90, .scaleX = 2};
    // The centre is at (180, 190), and an output pixel is two of the window's.
    std::array<QPoint, 5> points;
    // Writes five points, so the array must have room for them: the four corners, then one that
    // lies 100 window pixels beyond the picture's bottom edge, which faces right after the turn.
    output.GetRectPoints(points.data(), placement);
    EXPECT_THAT(points, testing::ElementsAre(QPoint(160, 270), QPoint(160, 110), QPoint(200, 110), QPoint(200, 270),
                                             QPoint(300, 190)));
    // From the picture's middle (20, 10) the point is (-10, -5) away. Scaling makes that (-40,
    // -10) in the window, the turn makes it (-10, 40), and from the centre (180, 190) this reaches
    // (170, 230).
    EXPECT_EQ(output.ClipImageToWindow(placement, {10, 5}), QPoint(170, 230));
    EXPECT_EQ(output.WindowToClipImage(placement, {170, 230}), QPointF(10, 5));

    // A picture without height cannot be mapped back, as that would divide by zero; the result is
    // then a null point, and the fifth point falls on the centre.
    placement.scaleY = 0;
    output.GetRectPoints(points.data(), placement);
    EXPECT_EQ(points[4], QPoint(180, 190));
    EXPECT_EQ(output.WindowToClipImage(placement, {170, 230}), QPointF());
}

} // namespace
