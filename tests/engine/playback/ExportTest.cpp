#include "playback/U7Muxer.h"

#include "PlatformPaths.h"

#include "Audio/AudioStream.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/TransitionPainter.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/commands/U7CropClipCommand.h"
#include "editing/commands/U7SplitAudioFromVideoClipCommand.h"
#include "media/U7VideoContext.h"
#include "media/VideoProbe.h"
#include "playback/U7PlayThread.h"
#include "plugins/U7Transition.h"
#include "session/U7TemplateScene.h"
#include "support/ChildTest.h"
#include "support/Draft.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Sound.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using test::Frame;

namespace {

const U7ExportSetting kSmall{.resolution = ExportResolution::Res480P};
/// The size at which a canvas of 1920 x 1080 is exported at 720p, and so the size of a video that needs no compositor.
const U7ExportSetting k720{.resolution = ExportResolution::Res720P};
constexpr QSize kUntouched(1280, 720);

QJsonObject StreamOf(const QString& path, int index)
{
    return test::Probe(path)["streams"].toArray().at(index).toObject();
}

std::vector<int> FrameNumbers(const QString& path)
{
    std::vector<int> numbers;
    std::ranges::transform(test::DecodeFrames(path), std::back_inserter(numbers), test::NumberOf);
    return numbers;
}

/// The footage's coloured quarters, numbers and bars have sharp edges of colour, where filtering the chroma on its
/// way into RGB or back would change the samples along every edge. Each plane is compared whole. Only where a luma
/// sample and the chroma sample it shares with its neighbours make a colour outside RGB, which a drawn frame clips,
/// may the two differ by more than 2: along one row of the bars of each of the footage's `pictures` in the frame. None
/// by more than `worstAllowed`.
void ExpectSamplesAlike(const QByteArray& expected, const QByteArray& actual, QSize size, std::ptrdiff_t pictures = 1,
                        int worstAllowed = 8)
{
    struct Plane {
        const char* name;
        std::ptrdiff_t start;
        std::ptrdiff_t size;
    };
    const std::ptrdiff_t luma = std::ptrdiff_t{size.width()} * size.height();
    const std::ptrdiff_t frameBytes = luma * 3 / 2;
    const Plane planes[] = {{"Y", 0, luma}, {"U", luma, luma / 4}, {"V", luma * 5 / 4, luma / 4}};
    for (std::ptrdiff_t frame = 0; frame < expected.size() / frameBytes; ++frame) {
        for (const auto& [name, start, bytes] : planes) {
            std::ptrdiff_t beyond = 0;
            int worst = 0;
            for (std::ptrdiff_t at = frame * frameBytes + start; at < frame * frameBytes + start + bytes; ++at) {
                const int difference =
                    std::abs(int(uchar(expected[qsizetype(at)])) - int(uchar(actual[qsizetype(at)])));
                worst = std::max(worst, difference);
                beyond += difference > 2;
            }
            EXPECT_LT(beyond * 500, bytes * pictures) << "frame " << frame << ", " << name;
            EXPECT_LE(worst, worstAllowed) << "frame " << frame << ", " << name;
        }
    }
}

class Export : public testing::Test {
protected:
    Export() { draft->InitializeOutput(nullptr); }

    /// Every result, in order.
    std::vector<int> Run(const U7ExportSetting& settings = kSmall, const U7Image& cover = {})
    {
        U7Muxer muxer(*draft.Cutter(), film, settings, cover);
        std::vector<int> results;
        do
            results.push_back(muxer.StepMux(false));
        while (results.back() >= 0 && results.back() < 100);
        composed = muxer.FramesComposed();
        overPictures = muxer.FramesOverPictures();
        laid = muxer.LayersLaid();
        unreadMedia = muxer.UnreadMedia();
        return results;
    }

    QStringList FilesWritten() const { return QFileInfo(film).dir().entryList(QDir::Files | QDir::Hidden); }

    /// The last progress of an export during which `midway` happens, a few steps in.
    int RunBroken(const std::function<void()>& midway)
    {
        U7Muxer muxer(*draft.Cutter(), film, kSmall);
        int progress = 0;
        for (int step = 0; step < 4; ++step) {
            progress = muxer.StepMux(false);
            EXPECT_GT(progress, 0) << "before the break";
        }
        midway();
        for (int step = 0; step < 20 && progress >= 0 && progress < 100; ++step)
            progress = muxer.StepMux(false);
        unreadMedia = muxer.UnreadMedia();
        return progress;
    }

    test::Draft draft;
    QString film = test::ScratchPath("成片/film.mp4");
    /// How many frames of the last film the compositor drew.
    std::int64_t composed = -1;
    /// How many of those went over their lowest video as decoded.
    std::int64_t overPictures = -1;
    /// How many videos above those were scaled in their samples and laid over them instead of drawn.
    std::int64_t laid = -1;
    /// The media file that the last export could not read.
    QString unreadMedia;
};

/// Places a clip by its centre, in the canvas's pixels from the canvas's centre (y up), and scales it.
void Place(U7TrackClip* clip, QPoint centre, float scale)
{
    const ImageParam now = clip->GetImageParam(0);
    clip->SetImageParam({centre.x(), centre.y(), now.width, now.height, now.rotation, scale, scale}, 0);
}

struct Format {
    U7ExportSetting settings;
    QSize size;
    const char* codec;
    const char* rate;
    int frames;
};

class EveryFormat : public Export, public testing::WithParamInterface<Format> {};

using enum ExportResolution;
using enum ExportFrameRate;
constexpr auto kHevc = ExportEncode::HEVC;
constexpr auto kMov = ExportFormat::Mov;

INSTANTIATE_TEST_SUITE_P(
    Export, EveryFormat,
    testing::Values(
        Format{{.resolution = Res480P, .frameRate = Fps60}, {854, 480}, "h264", "60/1", 20},
        Format{{.resolution = Res480P, .encode = kHevc, .frameRate = Fps59_94}, {854, 480}, "hevc", "2997/50", 20},
        Format{{.resolution = Res720P, .encode = kHevc, .format = kMov}, {1280, 720}, "hevc", "30/1", 10},
        Format{{.format = kMov, .frameRate = Fps29_97}, {1920, 1080}, "h264", "2997/100", 10},
        Format{{.resolution = Res2K, .frameRate = Fps25}, {2560, 1440}, "h264", "25/1", 9},
        Format{{.resolution = Res4K, .frameRate = Fps24}, {3840, 2160}, "h264", "24/1", 8}));

} // namespace

TEST_P(EveryFormat, GivesThatFormatAndNoFrameBeyondACut)
{
    const Format& format = GetParam();
    U7TrackClip* clip = draft.Add(test::MakeVideo("footage.mp4", {.sound = "sine=440"}));
    draft->CutClip(Frame(10), {clip}, U7Cutter::kCutRemoveAfter);
    ASSERT_EQ(Run(format.settings).back(), 100);

    const QJsonObject video = StreamOf(film, 0);
    EXPECT_EQ(QSize(video["width"].toInt(), video["height"].toInt()), format.size);
    EXPECT_EQ(video["codec_name"], format.codec);
    EXPECT_EQ(video["r_frame_rate"].toString(), format.rate);
    EXPECT_EQ(video["has_b_frames"], 0);
    EXPECT_EQ(test::Probe(film).value("format")["tags"]["major_brand"],
              format.settings.format == kMov ? "qt  " : "isom");
    const std::vector<int> numbers = FrameNumbers(film);
    ASSERT_EQ(std::ssize(numbers), format.frames);
    EXPECT_TRUE(std::ranges::is_sorted(numbers));
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_EQ(numbers.back(), 9);

    const QJsonObject sound = StreamOf(film, 1);
    EXPECT_EQ(sound["codec_name"], "aac");
    EXPECT_NEAR(sound["duration"].toString().toDouble(), 1 / 3.0, 0.002);
}

TEST(ExportFormat, SizeAndBitrateFollowTheCanvas)
{
    const auto of = [](U7ExportSetting settings, QSize canvas) {
        const auto format = U7Muxer::GetResolution(settings, canvas);
        return std::pair{format.size, format.bitrate};
    };
    EXPECT_EQ(of({}, {1080, 1920}), std::pair(QSize(1080, 1920), 10'000'000L));
    EXPECT_EQ(of({.resolution = Res720P}, {1000, 1000}), std::pair(QSize(720, 720), 3'375'000L));
    EXPECT_EQ(of({Res4K, ExportBitRate::Customized, 1000}, {1920, 1080}), std::pair(QSize(3840, 2160), 6'000'000L));
}

TEST_F(Export, PixelsAreBt709InLimitedRange)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 3}));
    ASSERT_EQ(Run().back(), 100);

    EXPECT_EQ(StreamOf(film, 0)["color_space"], "bt709");
    EXPECT_EQ(StreamOf(film, 0)["color_range"], "tv");
    const QByteArray yuv =
        test::Ffmpeg({"-i", film, "-frames:v", "1", "-vf", "crop=2:2:200:150", "-f", "rawvideo", "-"});
    // (200, 40, 40) by the BT.709 formulas; BT.601 would give 91, 104, 198.
    EXPECT_NEAR(uchar(yuv[0]), 80, 2);
    EXPECT_NEAR(uchar(yuv[4]), 112, 2);
    EXPECT_NEAR(uchar(yuv[5]), 198, 2);
}

TEST_F(Export, WhereDirect3DCannotStartTheFilmIsDrawnOnOpenGlAndAnOpenGlStartTriesNoDirect3D)
{
    for (const QByteArray backend : {"", "opengl"}) {
        qputenv("U7_RENDER_BACKEND", backend);
        const test::LogCapture log;
        draft->InitializeOutput(nullptr);
        qunsetenv("U7_RENDER_BACKEND");
        draft->Reset();
        draft.Add(test::MakeVideo("footage.mp4", {.frames = 6}));
        draft.Add(test::MakePicture("logo.png"));
        ASSERT_EQ(Run().back(), 100) << backend.data();
        EXPECT_GT(composed, 0);
        EXPECT_EQ(StreamOf(film, 0)["codec_name"], "h264");
        EXPECT_FALSE(test::DecodeFrames(film).empty());

        const bool fellBack = log.Lines().contains("U7Cutter: D3D11 init failed, falling back to OpenGL");
        EXPECT_EQ(fellBack, backend.isEmpty()) << backend.data();
        if (!backend.isEmpty())
            EXPECT_TRUE(log.Lines().filter("D3D11").isEmpty()) << qPrintable(log.Lines().filter("D3D11").join('\n'));
    }
}

TEST_F(Export, WhereTheDriverCannotMakeADirect3DDeviceTheFilmIsMadeOnOpenGlWithItsSound)
{
    // The driver takes its version override once a process, so a copy of this program plays the older driver, on
    // which Direct3D 11 cannot be made.
    constexpr char kVersionOverride[] = "MESA_GL_VERSION_OVERRIDE";
    if (test::ChildTest::PlaysChild(kVersionOverride)) {
        qunsetenv("U7_RENDER_BACKEND");
        const test::LogCapture log;
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        draft.Add(test::MakeVideo("footage.mp4", {.frames = 6}));
        draft.Add(test::MakeSound("music.wav", 0.2, test::ClickAt({0.05})));
        draft.Add(test::MakeSound("voice.wav", 0.2, test::ClickAt({0.15})));
        const int progress = Run().back();
        const bool fellBack = log.Lines().contains("U7Cutter: D3D11 init failed, falling back to OpenGL");
        const bool cpuMix = log.Lines().contains("U7SoundCompositorD3D11GPU: initialize failed");
        const test::Samples sound = test::DecodeSound(film);
        const auto peakAt = [&](double seconds) {
            return std::ranges::max(std::span(sound).subspan(int(seconds * 44100) - 9, 18));
        };
        test::ChildTest::Say("result " + QByteArray::number(progress) + " fellback " + QByteArray::number(fellBack) +
                             " frames " + QByteArray::number(test::DecodeFrames(film).size()) + " mixer " +
                             QByteArray::number(cpuMix) + " clicks " +
                             QByteArray::number(std::min(peakAt(0.05), peakAt(0.15))));
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    test::ChildTest olderDriver(kVersionOverride, "3.3COMPAT");
    const std::optional<QByteArray> said = olderDriver.LineAfter("result ");
    ASSERT_TRUE(said);
    const QList<QByteArray> words = said->split(' ');
    ASSERT_EQ(words.size(), 9);
    EXPECT_EQ(words[0], "100");
    EXPECT_EQ(words[2], "1") << "the fall-back line";
    EXPECT_EQ(words[4], "6");
    EXPECT_EQ(words[6], "1") << "the compute mixer gave up";
    EXPECT_GT(words[8].toInt(), 8000) << "both clicks, mixed on the processor";
    olderDriver.Finish();
}

TEST_F(Export, ThroughDirect3DTheFilmHasTheFramesOfOpenGl)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 6}));
    U7TrackClip* inset = draft.Add(test::MakePicture("logo.png", {160, 90}, 42));
    ImageParam placement = inset->GetImageParam(U7Time());
    placement.scaleX = placement.scaleY = 0.5f;
    inset->SetImageParam(placement, U7Time());

    std::vector<std::vector<QImage>> films;
    for (const char* backend : {"opengl", "d3d11"}) {
        qputenv("U7_RENDER_BACKEND", backend);
        const test::LogCapture log;
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        qunsetenv("U7_RENDER_BACKEND");
        ASSERT_EQ(Run().back(), 100) << backend;
        EXPECT_GT(composed, 0) << backend;
        EXPECT_EQ(StreamOf(film, 0)["codec_name"], "h264");
        EXPECT_EQ(StreamOf(film, 0)["width"], 854);
        films.push_back(test::DecodeFrames(film));
        if (std::string_view(backend) == "d3d11")
            EXPECT_TRUE(log.Lines().contains("U7D3D11VideoOutput: D3D11 compose backend active"));
    }
    ASSERT_FALSE(films[0].empty());
    ASSERT_EQ(films[1].size(), films[0].size());
    for (std::size_t frame = 0; frame < films[0].size(); frame += 5) {
        EXPECT_EQ(test::NumberOf(films[1][frame]), test::NumberOf(films[0][frame]));
        int worst = 0;
        for (int y = 0; y < films[0][frame].height(); y += 7) {
            for (int x = 0; x < films[0][frame].width(); x += 7) {
                const QRgb a = films[0][frame].pixel(x, y);
                const QRgb b = films[1][frame].pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 5) << "frame " << frame;
    }
}

TEST_F(Export, TheCoverIsAttached)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 3}));
    ASSERT_EQ(Run(kSmall, U7Image::FromQImage(test::NumberedPicture({641, 361}, 77))).back(), 100);

    EXPECT_EQ(StreamOf(film, 2).value("disposition")["attached_pic"], 1);
    const auto cover = QImage::fromData(test::Ffmpeg({"-i", film, "-map", "0:2", "-c", "copy", "-f", "mjpeg", "-"}));
    EXPECT_EQ(test::NumberOf(cover), 77);
    EXPECT_EQ(Run({.resolution = Res480P, .format = kMov}, U7Image::FromQImage(cover)).back(), 100);
}

TEST_F(Export, EveryFrameOfAFastClipAndTheNextComesInItsPlace)
{
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 60, .options = {"-g", "10"}});
    U7TrackClip* fast = draft.Add(footage);
    draft.Set(fast, {{"play_speed", "2"}});
    draft.Add(footage, draft->GetTimeLength(), 0);
    ASSERT_EQ(Run().back(), 100);

    std::vector<int> expected;
    for (int frame = 0; frame < 30; ++frame)
        expected.push_back(2 * frame);
    for (int frame = 0; frame < 60; ++frame)
        expected.push_back(frame);
    EXPECT_EQ(FrameNumbers(film), expected);
}

TEST_F(Export, FlashAndClickStayTogetherThroughManyCuts)
{
    // The click is heard 10 ms into frame 7.
    const QString footage =
        test::MakeVideo("footage.mp4", {.frames = 17, .sound = test::ClickAt({7 / 30.0 + 0.01}, 48000)});
    draft.Add(footage);
    for (int cut = 1; cut < 70; ++cut) {
        U7TrackClip* clip = draft.Add(footage, draft->GetTimeLength(), 0);
        draft->SetClipDuration(clip, clip->GetTrackPos() + Frame(cut % 4), clip->GetEndPos(), true, true);
    }
    const std::vector<int> progress = Run();
    ASSERT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::ranges::is_sorted(progress));

    const std::vector<int> numbers = FrameNumbers(film);
    const test::Samples sound = test::DecodeSound(film);
    ASSERT_EQ(std::ssize(numbers), draft->GetTimeLength().frameNum());
    ASSERT_EQ(std::ranges::count(numbers, 7), 70);
    for (std::size_t frame = 0; frame < numbers.size(); ++frame) {
        if (numbers[frame] == 7) {
            EXPECT_NEAR(test::LoudestAt(std::span(sound).subspan((frame - 3) * 1470, 6 * 1470)), 3 * 1470 + 441, 45)
                << frame;
        }
    }
}

TEST_F(Export, TracksAreMixedAlsoWhenHiddenAndAMutedOneIsLeftOut)
{
    for (const char* backend : {"d3d11", "opengl"}) {
        qputenv("U7_RENDER_BACKEND", backend);
        draft->Reset();
        draft.Add(test::MakeVideo("footage.mp4", {.frames = 30, .sound = test::ClickAt({0.1})}))
            ->GetTrack()
            ->SetEnableVideo(false);
        draft.Add(test::MakeSound("music.wav", 0.71, test::ClickAt({0.4})));
        draft.Add(test::MakeSound("muted.wav", 1, test::ClickAt({0.7})))->GetTrack()->SetEnableAudio(false);
        ASSERT_EQ(Run(), (std::vector{4, 5, 34, 64, 94, 96, 100}));

        const test::Samples sound = test::DecodeSound(film);
        const auto peakAt = [&](double seconds) {
            return std::ranges::max(std::span(sound).subspan(int(seconds * 44100) - 9, 18));
        };
        EXPECT_GT(peakAt(0.1), 8000) << backend;
        EXPECT_GT(peakAt(0.4), 8000) << backend;
        EXPECT_LT(peakAt(0.7), 500) << backend;
    }
}

TEST_F(Export, AFilmLooksTheSameAtAnySizeAndTheDraftIsKept)
{
    const auto place = [](U7TrackClip* clip, QPoint position, float scale) {
        const ImageParam now = clip->GetImageParam(0);
        clip->SetImageParam({position.x(), position.y(), now.width, now.height, 0, scale, scale}, 0);
        return clip;
    };
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 2});
    U7TrackClip* moving = place(draft.Add(footage), {}, 0.3f);
    auto& position = dynamic_cast<U7Vector2AnimProperty&>(*moving->GetAnimProperty(U7TrackClip::kPositionId));
    position.AddKey(0, 0, QPoint(0, 0));
    position.AddKey(1, 33, QPoint(-601, 353));
    draft.Set(place(draft.Add(footage), {0, 353}, 0.3f), {{"mask_type", "3"}, {"mask_x", "150"}});
    draft.Run(new U7CropClipCommand(draft.Cutter(), place(draft.Add(footage), {650, 353}, 0.3f),
                                    {true, 320, 180, 20, 0, 120, 160}));
    place(draft.Add(test::MakePicture("sticker.png", {300, 200})), {-601, -53}, 1);
    draft.Set(place(draft.AddText("标题"), {500, -53}, 1), {{"enable_outline", "1"}, {"enable_shadow", "1"}});
    place(draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", "人名条")), {0, -353}, 1);
    const std::string before = draft.Saved();

    const auto secondFrame = [&](ExportResolution resolution) {
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = resolution});
        while (muxer.StepClipMux(Frame(1), Frame(2), false) % 100 > 0) {
        }
        EXPECT_EQ(draft.Saved(), before);
        return test::DecodeFrames(film, {96, 54}).at(0);
    };
    const QImage onItsCanvas = secondFrame(Res1080P);
    EXPECT_NEAR(qRed(onItsCanvas.pixel(10, 6)), qRed(test::kTopLeft), 30) << "where the keys put the picture";
    for (const ExportResolution resolution : {Res480P, Res2K}) {
        const QImage frame = secondFrame(resolution);
        int worst = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                worst = std::max(worst, std::abs(qGray(frame.pixel(x, y)) - qGray(onItsCanvas.pixel(x, y))));
        }
        EXPECT_LT(worst, 24) << U7ExportSetting::GetResolutionStr(resolution);
    }
}

TEST_F(Export, AFrameWithAnythingThatChangesItsPixelsIsComposedAndAnUntouchedOneIsNot)
{
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 10});
    struct Case {
        const char* change;
        std::function<void(U7TrackClip&)> apply;
        QString source = {};
        /// Whether the change also has a video that is only scaled over an untouched one drawn, not laid over it: a
        /// uniform opacity or a blend mode alone is laid.
        bool inset = false;
    };
    const auto scaled = [](U7TrackClip& clip) {
        ImageParam placement = clip.GetImageParam(0);
        placement.scaleX = placement.scaleY = 0.9f;
        clip.SetImageParam(placement, 0);
    };
    const auto turned = [](U7TrackClip& clip) {
        ImageParam placement = clip.GetImageParam(0);
        placement.rotation = 90;
        clip.SetImageParam(placement, 0);
    };
    const auto set = [&](ParamMap parameters) {
        return [=, this](U7TrackClip& clip) { draft.Set(&clip, parameters); };
    };
    const auto add = [&](U7Material material) { return [=, this](U7TrackClip&) { draft.Add(material); }; };
    const ParamMap screen{{"blend_enabled", "1"}, {"blend_mode", "2"}};
    const ParamMap multiplyAtHalf{{"blend_enabled", "1"}, {"blend_mode", "10"}, {"blend_transparent", "50"}};
    const ParamMap cropped{
        {"crop_enabled", "1"}, {"crop_image_w", "1280"}, {"crop_image_h", "720"}, {"crop_w", "640"}, {"crop_h", "360"}};
    // A scene of the footage alone, to be nested over it.
    const QString nestedScene = test::ScratchPath("nested.tpl");
    draft.Add(footage);
    U7TemplateScene saving(nestedScene);
    for (int progress = 0; progress != U7TemplateScene::kFinished;) {
        progress = saving.StepSaveTemplate(false);
        ASSERT_NE(progress, U7TemplateScene::kFailed);
    }
    draft->Reset();
    const Case cases[] = {
        {"placement", scaled},
        {"rotation", turned, {}, true},
        {"mirror", set({{"is_morror", "1"}}), {}, true},
        {"crop", set(cropped), {}, true},
        {"colour", set({{"saturation", "30"}}), {}, true},
        {"mask", set({{"mask_type", "3"}}), {}, true},
        {"colour key", set({{"filter_color_green", "255"}, {"filter_color_alpha", "255"}}), {}, true},
        {"animation", set({{"enter_anim", "fade_in"}, {"enter_anim_duration", "1.000000"}}), {}, true},
        {"fill", set({{"bg_fill_enabled", "1"}}), {}, true},
        {"shadow", set({{"drop_shadow_enabled", "1"}}), {}, true},
        {"opacity", set({{"blend_enabled", "1"}, {"blend_transparent", "60"}})},
        // Which the compositor does not apply with blending off: that is left to it.
        {"opacity with blending off", set({{"blend_transparent", "60"}}), {}, true},
        {"a blend mode", set(screen)},
        {"a blend mode at half opacity", set(multiplyAtHalf)},
        {"a blend mode with colour work",
         set({{"blend_enabled", "1"}, {"blend_mode", "2"}, {"saturation", "30"}}),
         {},
         true},
        {"a blend mode with a mask", set({{"blend_enabled", "1"}, {"blend_mode", "2"}, {"mask_type", "3"}}), {}, true},
        {"a sticker in a blend mode", set(screen), test::MakePicture("sticker.png", kUntouched, 5), true},
        {"filter", add(U7Material(ResourceType::Filter, "黑白", "黑白")), {}, true},
        {"effect", add(U7Material(ResourceType::Effect, "effect", "effect", ResourceSubType::LocalPlugin)), {}, true},
        {"text", [&](U7TrackClip&) { draft.AddText("标题"); }},
        {"nested scene", [&](U7TrackClip&) { ASSERT_TRUE(U7TemplateScene::ImportTemplate(nestedScene)); }},
        {"another size", {}, test::MakeVideo("small.mp4", {.size = {640, 360}, .frames = 10})},
        {"another rate", {}, test::MakeVideo("slow.mp4", {.size = kUntouched, .frames = 10, .rate = "25"})},
    };
    draft.Add(footage);
    ASSERT_EQ(Run(k720).back(), 100);
    EXPECT_EQ(composed, 0) << "untouched";
    std::vector<int> everyFrame(10);
    std::iota(everyFrame.begin(), everyFrame.end(), 0);
    EXPECT_EQ(FrameNumbers(film), everyFrame);

    for (const auto& [change, apply, source, inset] : cases) {
        draft->Reset();
        U7TrackClip* clip = draft.Add(source.isEmpty() ? footage : source);
        if (apply)
            apply(*clip);
        ASSERT_EQ(Run(k720).back(), 100) << change;
        EXPECT_EQ(composed, draft->GetTimeLength().frameNum()) << change;
    }

    // A video that is only scaled and placed over an untouched one is laid over its samples, at any opacity and in any
    // blend mode; with any of the other changes, or as a sticker, it is drawn.
    const auto overUntouched = [&](const std::function<void(U7TrackClip&)>& apply, const QString& source = {}) {
        draft->Reset();
        draft.Add(footage);
        U7TrackClip* inset = draft.Add(source.isEmpty() ? footage : source);
        Place(inset, {200, 100}, 0.5f);
        if (apply)
            apply(*inset);
        return Run(k720).back();
    };
    const std::pair<const char*, ParamMap> laidBlends[] = {
        {"only scaled", {}},
        {"at an opacity of 60", {{"blend_enabled", "1"}, {"blend_transparent", "60"}}},
        {"in the screen mode", screen},
        {"in the multiply mode at half opacity", multiplyAtHalf},
    };
    for (const auto& [blend, parameters] : laidBlends) {
        ASSERT_EQ(overUntouched(set(parameters)), 100) << blend;
        EXPECT_EQ(laid, 10) << blend;
        EXPECT_EQ(composed, 0) << "nothing left to draw, " << blend;
    }
    // A draft may hold a mode that is none of them, which the compositor blends as the normal one.
    for (const char* mode : {"11", "-1"}) {
        ASSERT_EQ(overUntouched([&](U7TrackClip& clip) {
                      draft.Set(&clip, {{"blend_enabled", "1"}, {"blend_transparent", "60"}});
                      dynamic_cast<U7VideoPropertyInterface&>(clip).SetAdjustParameters({{"blend_mode", mode}});
                  }),
                  100)
            << "in the stored mode " << mode;
        EXPECT_EQ(laid, 10) << "in the stored mode " << mode;
    }
    for (const auto& [change, apply, source, inset] : cases) {
        if (!inset)
            continue;
        ASSERT_EQ(overUntouched(apply, source), 100) << change;
        EXPECT_EQ(laid, 0) << change;
        EXPECT_EQ(composed, draft->GetTimeLength().frameNum()) << change;
    }
}

/// How many frames of the film a clip draws a transition in.
int FramesOfTransitions(const std::vector<U7TrackClip*>& clips, std::int64_t frames)
{
    int drawing = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const std::int64_t ms = Frame(frame).toNormalTime();
        drawing += std::ranges::any_of(clips, [&](const U7TrackClip* clip) { return CanDrawTransition(ms, *clip); });
    }
    return drawing;
}

TEST_F(Export, OnlyTheFramesOfATitleOrATransitionAreComposedAndTheFilmKeepsItsOrder)
{
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 30});
    U7TrackClip* first = draft.Add(footage);
    U7TrackClip* second = draft.Add(footage, draft->GetTimeLength(), 0);
    // A wipe, which the samples do not follow.
    ASSERT_NE(draft.AddTransition(first, "垂直平移"), nullptr);
    U7TrackClip* title = draft.AddText("标题", Frame(48));
    draft->SetClipDuration(title, Frame(48), Frame(53), false, true);
    ASSERT_EQ(Run(k720).back(), 100);

    const std::vector<int> numbers = FrameNumbers(film);
    ASSERT_EQ(std::ssize(numbers), draft->GetTimeLength().frameNum());
    const int fading = FramesOfTransitions({first, second}, std::ssize(numbers));
    ASSERT_GT(fading, 0);
    ASSERT_LT(fading + 5, std::ssize(numbers));
    EXPECT_EQ(composed, fading + 5);
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_EQ(numbers.back(), 29);
    EXPECT_EQ(numbers[47], 47 - (std::ssize(numbers) - 30)) << "a frame passed on before the title";
    EXPECT_EQ(numbers[53], 53 - (std::ssize(numbers) - 30)) << "a frame passed on after the title";
}

TEST_F(Export, VideosUnderAVideoThatCoversTheFrameAreNotDecoded)
{
    // Negated, the bars tell another number.
    const QString below = test::MakeVideo("below.mp4", {.frames = 20, .options = {"-vf", "negate"}});
    for (int layer = 0; layer < 20; ++layer)
        draft.Add(below);
    U7TrackClip* top = draft.Add(test::MakeVideo("footage.mp4", {.frames = 20}));
    U7Muxer muxer(*draft.Cutter(), film, kSmall);
    int mostOpen = 0;
    for (int progress = 0; progress >= 0 && progress < 100;) {
        progress = muxer.StepMux(false);
        mostOpen = std::max(mostOpen, U7VideoContext::OpenDecoderCount());
    }
    std::vector<int> everyFrame(20);
    std::iota(everyFrame.begin(), everyFrame.end(), 0);
    EXPECT_EQ(FrameNumbers(film), everyFrame);
    EXPECT_LE(mostOpen, 2);

    // Once the top one leaves room around it, those below are seen again.
    ImageParam placement = top->GetImageParam(0);
    placement.scaleX = placement.scaleY = 0.5f;
    top->SetImageParam(placement, 0);
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(FrameNumbers(film).front(), test::NumberOf(test::DecodeFrames(below).front()));
}

TEST_F(Export, NothingUnderAnOpaquePictureIsDecodedAndATransparentOneShowsWhatIsBelow)
{
    const QString below = test::MakeVideo("below.mp4", {.frames = 20, .options = {"-vf", "negate"}});
    // Pictures that fill the canvas of 1920 x 1080 at their own size.
    const QString transparent = test::ScratchPath("clear.png");
    test::Ffmpeg({"-f", "lavfi", "-i", "color=black@0:s=1920x1080,format=rgba", "-frames:v", "1", transparent});
    const struct {
        QString picture;
        bool hides;
    } cases[] = {{transparent, false}, {test::MakePicture("still.png", {1920, 1080}, 7), true}};
    for (const auto& [picture, hides] : cases) {
        draft->Reset();
        for (int layer = 0; layer < 20; ++layer)
            draft.Add(below);
        draft->SetClipDuration(draft.Add(picture), {}, Frame(20), false, true);
        U7Muxer muxer(*draft.Cutter(), film, kSmall);
        int mostOpen = 0;
        for (int progress = 0; progress >= 0 && progress < 100;) {
            progress = muxer.StepMux(false);
            mostOpen = std::max(mostOpen, U7VideoContext::OpenDecoderCount());
        }
        const std::vector<int> numbers = FrameNumbers(film);
        ASSERT_EQ(numbers.size(), 20u) << hides;
        if (hides) {
            EXPECT_EQ(numbers, std::vector<int>(20, 7));
            // The footage was looked at when first added; nothing needs a decoder now.
            EXPECT_EQ(mostOpen, 0);
        } else {
            EXPECT_EQ(numbers.front(), test::NumberOf(test::DecodeFrames(below).front()));
        }
    }
}

TEST_F(Export, LetsGoOfTheStillPicturesThatItsFramesNoLongerShow)
{
    const QString first = test::MakePicture("first.png", {1920, 1080}, 1);
    const QString second = test::MakePicture("second.png", {1920, 1080}, 2);
    U7TrackClip* earlier = draft.Add(first);
    draft->SetClipDuration(earlier, {}, Frame(5), false, true);
    U7TrackClip* later = draft.Add(second, Frame(5), 0);
    draft->SetClipDuration(later, Frame(5), Frame(10), false, true);
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(FrameNumbers(film), (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));

    // Both files written again, with another size so that their stamps differ even within the same millisecond: the
    // picture that the last frames no longer showed is read anew, the one they showed is still held.
    test::MakePicture("first.png", {1920, 1000}, 3);
    test::MakePicture("second.png", {1920, 1000}, 4);
    const auto shown = [&](U7TrackClip* clip) {
        auto* sticker = dynamic_cast<U7DecalClip*>(clip);
        sticker->Play(clip->GetTrackPos().toNormalTime(), PlayContent::Video);
        return test::NumberOf(sticker->GetPlayFrame().ToQImage());
    };
    EXPECT_EQ(shown(earlier), 3);
    EXPECT_EQ(shown(later), 2);
}

TEST_F(Export, ACrossDissolveOfTwoUntouchedVideosIsMixedInTheirSamplesAsTheCompositorWouldDrawIt)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 20});
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    const struct {
        const char* name;
        bool above;
    } cases[] = {{"alone", false}, {"under an inset at half opacity and a title", true}};
    for (const auto& [name, above] : cases) {
        SCOPED_TRACE(name);
        draft->Reset();
        U7TrackClip* first = draft.Add(footage);
        U7TrackClip* second = draft.Add(footage, draft->GetTimeLength(), 0);
        ASSERT_NE(draft.AddFade(first), nullptr);
        const std::int64_t frames = draft->GetTimeLength().frameNum();
        if (above) {
            U7TrackClip* inset = draft.Add(footage);
            Place(inset, {301, -117}, 0.37f);
            draft.Set(inset, {{"blend_enabled", "1"}, {"blend_transparent", "50"}});
            draft->SetClipDuration(inset, {}, Frame(frames), false, true);
            draft->SetClipDuration(draft.AddText("标题标题"), {}, Frame(frames), false, true);
        }
        const int fading = FramesOfTransitions({first, second}, frames);
        ASSERT_GT(fading, 4);
        ASSERT_EQ(Run(fine).back(), 100);
        EXPECT_EQ(composed, above ? frames : 0);
        EXPECT_EQ(overPictures, above ? frames : 0);
        const QByteArray mixed = samples();
        // Blending switched on in the normal mode at full opacity has the outgoing video, and so the fade, drawn.
        draft.Set(first, {{"blend_enabled", "1"}});
        ASSERT_EQ(Run(fine).back(), 100);
        // Only the incoming video's own frames after the fade are left untouched.
        int incomingAlone = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const std::int64_t ms = Frame(frame).toNormalTime();
            incomingAlone += ms >= second->GetTrackPos().toNormalTime() && !CanDrawTransition(ms, *second);
        }
        ASSERT_EQ(overPictures, above ? incomingAlone : 0);
        const QByteArray drawn = samples();
        ASSERT_EQ(mixed.size(), drawn.size());
        // Each of the two pictures, and the inset, have their edges of colour.
        ExpectSamplesAlike(mixed, drawn, kUntouched, above ? 3 : 2, above ? 16 : 8);
    }
}

TEST_F(Export, ACrossDissolveMixedInItsSamplesFollowsTheDrawnOneAtEveryRateLengthAndTrim)
{
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    const struct {
        const char* name;
        QString rate = "30";
        ExportFrameRate filmRate = Fps30;
        /// None keeps the length the fade is given.
        std::int64_t fadeMs = 0;
        /// Frames trimmed off the start of the incoming video.
        int trimmed = 0;
        /// Under a video of its length on a hidden track.
        bool hiddenAbove = false;
    } cases[] = {
        {"at 25 frames a second", "25", Fps25},
        {"at 29.97 frames a second, over an odd number of frames", "30000/1001", Fps29_97, 7 * 1001 / 30},
        {"over an odd number of frames", "30", Fps30, 7 * 1000 / 30},
        {"shorter than two frames", "30", Fps30, 50},
        {"into a video trimmed at its start", "30", Fps30, 0, 4},
        {"under a hidden video", "30", Fps30, 0, 0, true},
    };
    for (const auto& [name, rate, filmRate, fadeMs, trimmed, hiddenAbove] : cases) {
        SCOPED_TRACE(name);
        draft->Reset();
        const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 20, .rate = rate});
        // The outgoing video is the longer by what the incoming one loses, so that the two still meet.
        U7TrackClip* first =
            draft.Add(test::MakeVideo("outgoing.mp4", {.size = kUntouched, .frames = 20 + trimmed, .rate = rate}));
        draft->SetClipDuration(first, {}, Frame(20), false, true);
        U7TrackClip* second = draft.Add(footage, first->GetEndPos(), 0);
        if (trimmed > 0) {
            draft->SetClipDuration(second, second->GetTrackPos() + Frame(trimmed), second->GetEndPos(), true, true);
            draft->SetClipDuration(first, {}, Frame(20 + trimmed), false, true);
        }
        ASSERT_EQ(second->GetTrackPos(), first->GetEndPos());
        U7Transition* fade = draft.AddFade(first);
        ASSERT_NE(fade, nullptr);
        if (fadeMs > 0)
            fade->SetTimeLen(fadeMs);
        if (hiddenAbove) {
            U7TrackClip* hidden = draft.Add(test::MakeVideo("hidden.mp4", {.size = kUntouched, .frames = 40}));
            hidden->GetTrack()->SetEnableVideo(false);
        }
        ASSERT_GT(FramesOfTransitions({first, second}, draft->GetTimeLength().frameNum()), 0);
        const U7ExportSetting fine{.resolution = ExportResolution::Res720P,
                                   .bitRate = ExportBitRate::Customized,
                                   .customizedBitRate = 100'000,
                                   .frameRate = filmRate};
        ASSERT_EQ(Run(fine).back(), 100);
        EXPECT_EQ(composed, 0);
        const QByteArray mixed = samples();
        // Blending switched on in the normal mode at full opacity has the outgoing video, and so the fade, drawn.
        draft.Set(first, {{"blend_enabled", "1"}});
        ASSERT_EQ(Run(fine).back(), 100);
        ASSERT_GT(composed, 0);
        const QByteArray drawn = samples();
        ASSERT_EQ(mixed.size(), drawn.size());
        ExpectSamplesAlike(mixed, drawn, kUntouched, 2);
    }
}

// The fade into a clip as long as the clip, the longest that the clips allow, reaches over the whole clip, past where
// the clip begins to mix into the next.
TEST_F(Export, AShortClipMixesIntoTheNextOverItsHalfOfTheFadeOutAsItDoesWithoutAFadeIn)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 20});
    // Negated, the last video differs from the others everywhere.
    const QString last = test::MakeVideo("last.mp4", {.size = kUntouched, .frames = 20, .options = {"-vf", "negate"}});
    const std::ptrdiff_t frameBytes = std::ptrdiff_t{kUntouched.width()} * kUntouched.height() * 3 / 2;
    // The samples of the film from its first frame after the fade in, at 1000 ms.
    const auto tailOf = [&](bool fadeIn, bool drawn) {
        draft->Reset();
        U7TrackClip* first = draft.Add(footage);
        U7TrackClip* middle = draft.Add(footage, first->GetEndPos(), 0);
        draft.Add(last, middle->GetEndPos(), 0);
        if (fadeIn) {
            U7Transition* in = draft.AddFade(first);
            EXPECT_NE(in, nullptr);
            if (in)
                in->SetTimeLen(in->GetLongestTimeLen());
        }
        EXPECT_NE(draft.AddFade(middle), nullptr);
        // Blending switched on in the normal mode at full opacity has the outgoing video, and so the fade, drawn.
        if (drawn)
            draft.Set(middle, {{"blend_enabled", "1"}});
        EXPECT_EQ(Run(fine).back(), 100);
        return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}).mid(30 * frameBytes);
    };
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "mixed in the samples");
        const QByteArray withoutFadeIn = tailOf(false, drawn);
        const QByteArray faded = tailOf(true, drawn);
        if (!drawn)
            EXPECT_EQ(composed, 0);
        ASSERT_EQ(faded.size(), 30 * frameBytes);
        ASSERT_EQ(withoutFadeIn.size(), faded.size());
        ExpectSamplesAlike(withoutFadeIn, faded, kUntouched, 2);
    }
}

TEST_F(Export, ATransitionThatTheSamplesDoNotFollowIsDrawnWhole)
{
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 20});
    struct Case {
        const char* name;
        QString transition = "渐变";
        QString incoming = {};
        std::function<void(U7TrackClip& first, U7TrackClip& second)> apply = {};
        /// Over a video on a track below.
        bool over = false;
    };
    const Case cases[] = {
        {"a wipe", "垂直平移"},
        {"a circle", "圆形内"},
        {"a fade into a video of another size", "渐变",
         test::MakeVideo("small.mp4", {.size = {640, 360}, .frames = 20})},
        {"a fade into a still", "渐变", test::MakePicture("still.png")},
        {"a fade out of a video in colour",
         "渐变",
         {},
         [&](U7TrackClip& first, U7TrackClip&) {
             draft.Set(&first, {{"saturation", "30"}});
         }},
        {"a fade into a video at an opacity",
         "渐变",
         {},
         [&](U7TrackClip&, U7TrackClip& second) {
             draft.Set(&second, {{"blend_enabled", "1"}, {"blend_transparent", "60"}});
         }},
        {"a fade into a scaled video",
         "渐变",
         {},
         [&](U7TrackClip&, U7TrackClip& second) {
             Place(&second, {0, 0}, 0.9f);
         }},
        {"a fade over another video", "渐变", {}, {}, true},
    };
    const QString longer = test::MakeVideo("longer.mp4", {.size = kUntouched, .frames = 45});
    for (const auto& [name, transition, incoming, apply, over] : cases) {
        SCOPED_TRACE(name);
        draft->Reset();
        if (over)
            draft.Add(longer);
        U7TrackClip* first = draft.Add(footage);
        U7TrackClip* second = draft.Add(incoming.isEmpty() ? footage : incoming, first->GetEndPos(), over ? 1 : 0);
        ASSERT_EQ(second->GetTrack(), first->GetTrack());
        ASSERT_NE(draft.AddTransition(first, transition), nullptr);
        if (apply)
            apply(*first, *second);
        const std::int64_t frames = draft->GetTimeLength().frameNum();
        const int fading = FramesOfTransitions({first, second}, frames);
        ASSERT_GT(fading, 4);
        ASSERT_EQ(Run(k720).back(), 100);
        EXPECT_GE(composed, fading);
        EXPECT_EQ(overPictures, 0);
    }
}

TEST_F(Export, APlugInTransitionOnAnUpperTrackLeavesTheVideoBelowAsItIs)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 30});
    draft.Add(footage);
    const auto lumaOfFilm = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "gray", "-"}); };
    ASSERT_EQ(Run(fine).back(), 100);
    const QByteArray alone = lumaOfFilm();

    // Two pictures a quarter of the frame in its middle, joined by a mosaic over the whole film.
    const QRect area(320, 180, 640, 360);
    U7TrackClip* first = draft.Add(test::MakeFlatPng("out.png", area.size(), qRgb(200, 60, 40)));
    ASSERT_NE(first, nullptr);
    draft->SetClipDuration(first, {}, Frame(15), false, true);
    U7TrackClip* second = draft.Add(test::MakeFlatPng("in.png", area.size(), qRgb(40, 90, 200)), Frame(15), 1);
    ASSERT_NE(second, nullptr);
    draft->SetClipDuration(second, Frame(15), Frame(30), false, true);
    ASSERT_EQ(second->GetTrack(), first->GetTrack());
    for (U7TrackClip* clip : {first, second})
        Place(clip, {0, 0}, static_cast<float>(area.width()) / static_cast<float>(clip->GetImageParam(0).width));
    const U7Material mosaic(ResourceType::Transition, "Mosaic", "Mosaic", ResourceSubType::LocalPlugin);
    ASSERT_TRUE(draft->AddTransition(&mosaic, first));
    first->GetTransition(false)->SetTimeLen(900);
    ASSERT_EQ(Run(fine).back(), 100);
    EXPECT_GT(composed, 20);
    const QByteArray joined = lumaOfFilm();
    ASSERT_EQ(joined.size(), alone.size());

    // Beyond the pictures, and a block of the encoder's away from them, the film is that of the video alone.
    const QRect near = area.adjusted(-16, -16, 16, 16);
    const std::ptrdiff_t frameBytes = std::ptrdiff_t{kUntouched.width()} * kUntouched.height();
    int worst = 0;
    for (std::ptrdiff_t at = 0; at < alone.size(); ++at) {
        const int x = int(at % kUntouched.width());
        const int y = int(at % frameBytes / kUntouched.width());
        if (!near.contains(x, y))
            worst = std::max(worst, std::abs(int(uchar(alone[qsizetype(at)])) - int(uchar(joined[qsizetype(at)]))));
    }
    EXPECT_LE(worst, 3);
}

TEST_F(Export, AnUntouchedFrameComesOutAsTheCompositorDrawsIt)
{
    // Near the encoder's finest steps, what was handed to it shows through.
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    U7TrackClip* clip = draft.Add(test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3}));
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(composed, 0);
    const QByteArray untouched = samples();
    // Blending switched on in the normal mode at full opacity changes nothing but the road.
    draft.Set(clip, {{"blend_enabled", "1"}});
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(composed, 3);
    const QByteArray drawn = samples();
    ASSERT_EQ(untouched.size(), drawn.size());

    ExpectSamplesAlike(untouched, drawn, kUntouched);
}

TEST_F(Export, WhatIsDrawnOverAnUntouchedVideoGoesOverItsSamplesAsTheCompositorWouldDrawItAll)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    U7TrackClip* video = draft.Add(footage);
    U7TrackClip* inset = draft.Add(footage);
    const ImageParam whole = inset->GetImageParam(0);
    inset->SetImageParam({300, 100, whole.width, whole.height, 0, 0.5f, 0.5f}, 0);
    U7TrackClip* title = draft.AddText("标题标题");
    draft->SetClipDuration(title, {}, Frame(3), false, true);
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(composed, 3);
    EXPECT_EQ(overPictures, 3);
    const QByteArray over = samples();
    // Blending switched on in the normal mode at full opacity has the video drawn with the rest.
    draft.Set(video, {{"blend_enabled", "1"}});
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(composed, 3);
    ASSERT_EQ(overPictures, 0);
    const QByteArray drawn = samples();
    ASSERT_EQ(over.size(), drawn.size());
    ExpectSamplesAlike(over, drawn, kUntouched);

    // What mixes with the whole frame below, or with a video laid in its samples, needs the video drawn.
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"a blend mode over a laid video",
         [&] {
             U7TrackClip* over = draft.Add(footage);
             over->SetImageParam({300, 100, whole.width, whole.height, 0, 0.25f, 0.25f}, 0);
             draft.Set(over, {{"blend_enabled", "1"}, {"blend_mode", "2"}});
         }},
        {"a filter",
         [&] {
             U7TrackClip* filter = draft.Add(U7Material(ResourceType::Filter, "黑白", "黑白"));
             draft->SetClipDuration(filter, {}, Frame(3), false, true);
         }},
    };
    draft.Set(video, {{"blend_enabled", "0"}});
    for (const auto& [change, apply] : cases) {
        apply();
        ASSERT_EQ(Run(fine).back(), 100) << change;
        EXPECT_EQ(composed, 3) << change;
        EXPECT_EQ(overPictures, 0) << change;
        draft.Set(inset, {{"blend_enabled", "0"}});
    }
}

TEST_F(Export, AClipThatBlendsWithTheVideoBelowIsDrawnOverThatVideoWhereItLiesAndTheRestIsLaid)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    U7TrackClip* video = draft.Add(footage);
    U7TrackClip* inset = draft.Add(footage);
    const ImageParam whole = inset->GetImageParam(0);
    // At an odd place, so that its edges cross chroma blocks.
    inset->SetImageParam({301, 99, whole.width, whole.height, 0, 0.5f, 0.5f}, 0);
    U7TrackClip* title = draft.AddText("标题标题");
    draft->SetClipDuration(title, {}, Frame(3), false, true);
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    // With its colours worked, which only the compositor does, the inset stays in the drawing.
    const std::pair<const char*, ParamMap> blends[] = {
        {"the screen mode",
         {{"blend_enabled", "1"}, {"blend_mode", "2"}, {"blend_transparent", "100"}, {"saturation", "30"}}},
        {"lighten at 60 % opacity",
         {{"blend_enabled", "1"}, {"blend_mode", "1"}, {"blend_transparent", "60"}, {"saturation", "30"}}},
    };
    for (const auto& [blend, parameters] : blends) {
        draft.Set(inset, parameters);
        draft.Set(video, {{"blend_enabled", "0"}});
        ASSERT_EQ(Run(fine).back(), 100) << blend;
        EXPECT_EQ(composed, 3) << blend;
        EXPECT_EQ(overPictures, 3) << blend;
        EXPECT_EQ(laid, 0) << blend;
        const QByteArray over = samples();
        // Blending switched on in the normal mode at full opacity has the video drawn whole with the rest.
        draft.Set(video, {{"blend_enabled", "1"}});
        ASSERT_EQ(Run(fine).back(), 100) << blend;
        ASSERT_EQ(overPictures, 0) << blend;
        const QByteArray drawn = samples();
        ASSERT_EQ(over.size(), drawn.size()) << blend;
        ExpectSamplesAlike(over, drawn, kUntouched);
    }
}

TEST_F(Export, OnDirect3D11AVideoLaidBesideABlendedOneStaysInTheFilm)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    qputenv("U7_RENDER_BACKEND", "d3d11");
    draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    qunsetenv("U7_RENDER_BACKEND");
    U7TrackClip* video = draft.Add(footage);
    Place(draft.Add(footage), {-400, -200}, 0.25f);
    U7TrackClip* blended = draft.Add(footage);
    Place(blended, {400, 200}, 0.25f);
    // With its colours worked, it is drawn.
    draft.Set(blended, {{"blend_enabled", "1"}, {"blend_mode", "2"}, {"saturation", "30"}});
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    ASSERT_EQ(Run(fine).back(), 100);
    const QByteArray over = samples();
    draft.Set(video, {{"blend_enabled", "1"}});
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(overPictures, 0);
    const QByteArray drawn = samples();
    ASSERT_EQ(over.size(), drawn.size());
    ExpectSamplesAlike(over, drawn, kUntouched, 3);
}

TEST_F(Export, OnDirect3D11AClipInABlendModeOverTheVideoGivesTheSamplesOfOpenGlsFrameDrawnWhole)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    U7TrackClip* video = draft.Add(footage);
    U7TrackClip* inset = draft.Add(footage);
    const ImageParam whole = inset->GetImageParam(0);
    // Above the middle and at an odd place, so that rows counted from the wrong end or a block split show; with its
    // colours worked, so that it is drawn.
    inset->SetImageParam({301, 199, whole.width, whole.height, 0, 0.4f, 0.4f}, 0);
    draft.Set(inset, {{"blend_enabled", "1"}, {"blend_mode", "2"}, {"blend_transparent", "100"}, {"saturation", "30"}});
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    // Blending switched on in the normal mode at full opacity has the video drawn whole with the rest.
    draft.Set(video, {{"blend_enabled", "1"}});
    ASSERT_EQ(Run(fine).back(), 100);
    ASSERT_EQ(overPictures, 0);
    const QByteArray drawn = samples();

    draft.Set(video, {{"blend_enabled", "0"}});
    qputenv("U7_RENDER_BACKEND", "d3d11");
    const test::LogCapture log;
    draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    qunsetenv("U7_RENDER_BACKEND");
    ASSERT_TRUE(log.Lines().contains("U7D3D11VideoOutput: D3D11 compose backend active"));
    ASSERT_EQ(Run(fine).back(), 100);
    EXPECT_EQ(overPictures, 3);
    const QByteArray over = samples();
    ASSERT_EQ(over.size(), drawn.size());
    ExpectSamplesAlike(drawn, over, kUntouched);
}

TEST_F(Export, AVideoOnlyScaledOverAnUntouchedOneIsLaidInItsSamplesAsTheCompositorWouldDrawIt)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    // Odd in both axes, so that its chroma planes have a column and a row that stand for one pixel.
    const QString odd = test::MakeVideo(
        "odd.mkv", {.size = {321, 179}, .frames = 3, .options = {"-c:v", "ffv1", "-colorspace", "bt709"}});
    struct Inset {
        QString source;
        QPoint centre;
        float scale;
        /// In per cent, blended in the normal mode below 100.
        int opacity = 100;
        /// A blend mode other than the normal one, as the clip stores it: blended at `opacity`.
        int mode = 0;
    };
    enum class Title { None, Below, Above };
    struct Case {
        const char* name;
        std::vector<Inset> insets;
        /// Laid in their samples, one for each frame.
        int laidEach;
        Title title = Title::None;
    };
    // The canvas of 1920 x 1080 goes to 1280 x 720: two output pixels for three of the canvas.
    const Case cases[] = {
        {"edges within pixels", {{footage, {301, -117}, 0.37f}}, 1},
        // From column 201 up to 1079: each edge splits a chroma sample.
        {"edges on odd columns", {{footage, {0, 0}, 0.6859375f}}, 1},
        {"partly beyond the top and the right", {{footage, {700, 350}, 0.6f}}, 1},
        {"partly beyond the bottom and the left", {{footage, {-700, -350}, 0.6f}}, 1},
        // Either covers no pixel's centre, and leaves the frame as it is.
        {"beside the canvas, level with it", {{footage, {1500, 0}, 0.3f}}, 1},
        {"thinner than a pixel", {{footage, {11, 13}, 0.0007f}}, 1},
        // About 1.9 x 1.1 pixels: one row, and one or two columns, each a part of a chroma sample.
        {"a pixel or two", {{footage, {2, 2}, 0.0015f}}, 1},
        {"an odd size under another inset and a title",
         {{odd, {-200, 100}, 0.3f}, {footage, {-50, 20}, 0.25f}},
         2,
         Title::Above},
        {"over a title", {{footage, {100, 50}, 0.5f}}, 0, Title::Below},
        // Mixed in by a share: at half, and in odd steps, one over another and under a title.
        {"at half opacity, edges within pixels", {{footage, {301, -117}, 0.37f, 50}}, 1},
        {"at half opacity, at half size in the middle, under a title", {{footage, {0, 0}, 0.5f, 50}}, 1, Title::Above},
        {"at 30 % under an opaque one and at 85 % over it",
         {{odd, {-200, 100}, 0.3f, 30}, {footage, {-50, 20}, 0.25f}, {footage, {-120, 60}, 0.4f, 85}},
         3},
        {"at no opacity at all", {{footage, {100, 50}, 0.5f, 0}}, 1},
        // Blended in a mode, in RGB with what lies below: over a laid inset and under another, and under a title.
        {"in the screen mode over an inset and under another",
         {{odd, {-200, 100}, 0.3f}, {footage, {-50, 20}, 0.25f, 100, 2}, {footage, {-120, 60}, 0.2f, 70}},
         3},
        {"in the multiply mode at 40 %, at an odd place under a title",
         {{footage, {301, 199}, 0.4f, 40, 10}},
         1,
         Title::Above},
    };
    std::vector<Case> everyMode(std::begin(cases), std::end(cases));
    // Each mode over the footage's hard edges, with its own edges within pixels, opaque and at 60 %.
    const std::pair<int, const char*> modes[] = {
        {1, "lighten"},    {2, "screen"},      {3, "darken"},      {4, "overlay"},      {5, "hard light"},
        {6, "soft light"}, {7, "colour burn"}, {8, "linear burn"}, {9, "colour dodge"}, {10, "multiply"}};
    std::vector<std::string> names;
    names.reserve(std::size(modes) * 2);
    for (const auto& [mode, name] : modes) {
        for (const int opacity : {100, 60}) {
            names.push_back(std::string("in the ") + name + " mode at " + std::to_string(opacity) + " %");
            everyMode.push_back({names.back().c_str(), {{footage, {301, -117}, 0.37f, opacity, mode}}, 1});
        }
    }
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    const auto addTitle = [&] { draft->SetClipDuration(draft.AddText("标题标题"), {}, Frame(3), false, true); };
    for (const auto& [name, insets, laidEach, title] : everyMode) {
        draft->Reset();
        U7TrackClip* video = draft.Add(footage);
        if (title == Title::Below)
            addTitle();
        for (const auto& [source, centre, scale, opacity, mode] : insets) {
            U7TrackClip* inset = draft.Add(source);
            Place(inset, centre, scale);
            if (opacity < 100 || mode != 0)
                draft.Set(inset, {{"blend_enabled", "1"},
                                  {"blend_transparent", std::to_string(opacity)},
                                  {"blend_mode", std::to_string(mode)}});
        }
        if (title == Title::Above)
            addTitle();
        ASSERT_EQ(Run(fine).back(), 100) << name;
        // Where nothing is left to draw, the frames need no compositor.
        const int drawnFrames = title == Title::None ? 0 : 3;
        ASSERT_EQ(composed, drawnFrames) << name;
        EXPECT_EQ(overPictures, drawnFrames) << name;
        EXPECT_EQ(laid, 3 * laidEach) << name;
        const QByteArray over = samples();
        // Blending switched on in the normal mode at full opacity has every layer drawn.
        draft.Set(video, {{"blend_enabled", "1"}});
        ASSERT_EQ(Run(fine).back(), 100) << name;
        ASSERT_EQ(laid, 0) << name;
        const QByteArray drawn = samples();
        ASSERT_EQ(over.size(), drawn.size()) << name;
        SCOPED_TRACE(name);
        // A title drawn over laid insets goes over their 4:2:0 samples, where the drawn road blends it with each
        // pixel's own colour: where an edge of a letter crosses one of the footage's edges of colour, a few chroma
        // samples come out further apart.
        ExpectSamplesAlike(over, drawn, kUntouched, 1 + std::ssize(insets), title == Title::Above ? 16 : 8);
    }
}

TEST_F(Export, ATranslucentVideoThatCannotBeLaidInTheSamplesIsMixedWithTheVideoBelowIt)
{
    const U7ExportSetting fine{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};
    const QString footage = test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 3});
    // Samples in the full range, which the film's limited range does not take as they are.
    const QString fullRange =
        test::MakeVideo("full.mp4", {.size = {640, 360}, .frames = 3, .options = {"-pix_fmt", "yuvj420p"}});
    const auto samples = [&] { return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}); };
    for (const int opacity : {50, 100}) {
        draft->Reset();
        U7TrackClip* video = draft.Add(footage);
        U7TrackClip* inset = draft.Add(fullRange);
        Place(inset, {100, 50}, 0.5f);
        draft.Set(inset, {{"blend_enabled", "1"}, {"blend_transparent", std::to_string(opacity)}});
        ASSERT_EQ(Run(fine).back(), 100) << opacity;
        EXPECT_EQ(laid, 0) << opacity;
        const QByteArray over = samples();
        draft.Set(video, {{"blend_enabled", "1"}});
        ASSERT_EQ(Run(fine).back(), 100) << opacity;
        ASSERT_EQ(overPictures, 0) << opacity;
        const QByteArray drawn = samples();
        ASSERT_EQ(over.size(), drawn.size()) << opacity;
        SCOPED_TRACE(opacity);
        ExpectSamplesAlike(over, drawn, kUntouched, 2);
    }
}

// Where the export puts the play head back, the draft is still held: the sticker's frame there is decoded by the next
// frame drawn, not under the lock, and the film ends as done.
TEST_F(Export, AnAnimatedStickerEndsAsDoneAndTheMonitorShowsItsFrameAtThePlayHeadAgain)
{
    auto* sticker = dynamic_cast<U7DecalClip*>(draft.Add(
        test::MakeVideo("wave.gif", {.frames = 20, .rate = "10", .options = {"-c:v", "gif", "-pix_fmt", "rgb8"}})));
    ASSERT_TRUE(sticker);
    draft->Preview(Frame(3));

    EXPECT_EQ(Run().back(), 100);
    // A sticker is at least five seconds long, its animation looping.
    EXPECT_NEAR(test::ProbedSeconds(film), 5.0, 0.1);
    EXPECT_EQ(draft->GetCurTime(), Frame(3));
    draft->Preview(Frame(3));
    draft.Cutter()->GetPlayThread()->WaitForRequests();
    const int shown = sticker->GetFrameGeneration();
    draft->Preview(Frame(3));
    draft.Cutter()->GetPlayThread()->WaitForRequests();
    EXPECT_EQ(sticker->GetFrameGeneration(), shown) << "the picture at the play head is not the one shown";
}

TEST_F(Export, AFilmExportedRightAfterACutEndsAtTheCut)
{
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 30});
    draft.Add(footage);
    U7TrackClip* next = draft.Add(footage, draft->GetTimeLength(), 0);
    for (const int frames : {24, 13, 5}) {
        // The frame on show is one that the cut takes away.
        draft->Preview(next->GetEndPos() - Frame(1));
        // The start stays and the end moves. With the start flag set, the call would move the start to `pos`, where it
        // is already, and keep the end: nothing would be cut.
        const U7Time pos = next->GetTrackPos();
        ASSERT_TRUE(draft->SetClipDuration(next, pos, pos + Frame(frames), false, true));
        ASSERT_EQ(Run().back(), 100);

        std::vector<int> expected(30 + frames);
        std::iota(expected.begin(), expected.begin() + 30, 0);
        std::iota(expected.begin() + 30, expected.end(), 0);
        EXPECT_EQ(FrameNumbers(film), expected) << frames;
    }
}

TEST_F(Export, EveryFrameOfTwoLayersAndATitleIsUprightInItsOwnColours)
{
    const auto place = [](U7TrackClip* clip, QPoint position, float scale) {
        const ImageParam now = clip->GetImageParam(0);
        clip->SetImageParam({position.x(), position.y(), now.width, now.height, 0, scale, scale}, 0);
    };
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 3});
    draft.Add(footage);
    place(draft.Add(footage), {480, 270}, 0.25f);
    U7TrackClip* title = draft.AddText("标题标题");
    draft->SetClipDuration(title, {}, Frame(3), false, true);
    place(title, {-480, -270}, 1);
    ASSERT_EQ(Run().back(), 100);

    // At 320 x 180 the inset covers 200..280 x 22..67 and the title lies about 80, 135.
    struct Spot {
        QPoint at;
        QRgb colour;
    };
    constexpr Spot kSpots[] = {{{40, 60}, test::kTopLeft},     {{300, 80}, test::kTopRight},
                               {{10, 170}, test::kBottomLeft}, {{300, 160}, test::kBottomRight},
                               {{220, 36}, test::kTopLeft},    {{260, 36}, test::kTopRight},
                               {{220, 58}, test::kBottomLeft}, {{260, 58}, test::kBottomRight}};
    const std::vector<QImage> frames = test::DecodeFrames(film);
    ASSERT_EQ(frames.size(), 3u) << "the last frame neither lost nor doubled";
    for (int number = 0; number < 3; ++number) {
        const QImage& frame = frames[number];
        EXPECT_EQ(test::NumberOf(frame), number);
        for (const auto& [at, colour] : kSpots) {
            const QRgb pixel = frame.pixel(at);
            EXPECT_NEAR(qRed(pixel), qRed(colour), 30) << number << " at " << at.x() << "," << at.y();
            EXPECT_NEAR(qGreen(pixel), qGreen(colour), 30) << number << " at " << at.x() << "," << at.y();
            EXPECT_NEAR(qBlue(pixel), qBlue(colour), 30) << number << " at " << at.x() << "," << at.y();
        }
        int brightest = 0;
        for (int y = 100; y < 170; ++y) {
            for (int x = 20; x < 140; ++x)
                brightest = std::max(brightest, qGray(frame.pixel(x, y)));
        }
        EXPECT_GT(brightest, 200) << "the title in frame " << number;
    }
}

TEST_F(Export, AFilmOfOneTwoOrThreeFramesKeepsItsFirstAndLastFrameAlsoAtAnotherRate)
{
    // At 24 frames a second the film's end falls between two frames of the export.
    struct Case {
        int frames;
        ExportFrameRate rate;
        std::vector<int> numbers;
    };
    const std::vector<Case> cases = {{1, Fps30, {0}}, {2, Fps30, {0, 1}}, {3, Fps30, {0, 1, 2}},
                                     {1, Fps24, {0}}, {2, Fps24, {0, 1}}, {3, Fps24, {0, 1, 2}}};
    for (const auto& [frames, rate, numbers] : cases) {
        draft->Reset();
        draft.Add(test::MakeVideo("footage.mp4", {.frames = frames}));
        ASSERT_EQ(Run({.resolution = Res480P, .frameRate = rate}).back(), 100);
        EXPECT_EQ(FrameNumbers(film), numbers) << frames << " frames at " << U7ExportSetting::GetFrameRate(rate);
    }
}

TEST_F(Export, AThumbnailTakenBetweenTwoStepsShowsItsOwnTimeAndTheFilmKeepsEveryFrame)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 30}));
    // At the canvas's own size the play thread draws thumbnails while the film is being made.
    const U7ExportSetting settings{.resolution = Res1080P};
    ASSERT_EQ(
        U7Muxer::GetResolution(settings, {draft->GetPreviewSettings().width, draft->GetPreviewSettings().height}).size,
        QSize(draft->GetPreviewSettings().width, draft->GetPreviewSettings().height));
    {
        U7Muxer muxer(*draft.Cutter(), film, settings);
        std::vector<int> shown;
        for (int progress = 0; progress >= 0 && progress < 100;) {
            progress = muxer.StepMux(false);
            shown.push_back(test::NumberOf(draft->GetThumbnail(Frame(27))));
        }
        EXPECT_EQ(std::ranges::count(shown, 27), std::ssize(shown));
    }
    std::vector<int> expected(30);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(FrameNumbers(film), expected);
}

TEST_F(Export, AStretchOfTheTimelineExportsAlone)
{
    draft.Add(test::MakeVideo("footage.mp4"));
    U7Muxer muxer(*draft.Cutter(), film, kSmall);
    int progress = 0;
    while (progress >= 0 && progress < 100)
        progress = muxer.StepClipMux(Frame(20), Frame(22), false);
    EXPECT_EQ(FrameNumbers(film), (std::vector{20, 21}));
}

TEST_F(Export, ACancelAtAnyStepKeepsTheDraftAndAnOlderFilm)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 20}));
    draft->Preview(Frame(13));
    test::WriteFile(film, "older");
    const std::string before = draft.Saved();
    for (int steps = 5; steps >= 0; --steps) {
        U7Muxer muxer(*draft.Cutter(), film, kSmall);
        for (int step = 0; step < steps; ++step)
            muxer.StepMux(false);
        EXPECT_EQ(muxer.StepMux(true), steps == 0 ? 0 : 100);
        EXPECT_EQ(FilesWritten(), QStringList{"film.mp4"});
        EXPECT_EQ(test::ReadFile(film), "older");
        EXPECT_EQ(draft.Saved(), before);
        EXPECT_EQ(draft->GetCurTime(), Frame(13));
    }
    // Nothing that the given-up films drew comes into the next one.
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(FrameNumbers(film), (std::vector{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(Export, ADriverDestroyedHalfWayLeavesTheDraftAsItWasAndTheNextFilmWhole)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 40}));
    draft->Preview(Frame(13));
    const std::string before = draft.Saved();
    for (const int steps : {3, 4}) {
        {
            U7Muxer muxer(*draft.Cutter(), film, kSmall);
            for (int step = 0; step < steps; ++step)
                ASSERT_GT(muxer.StepMux(false), 0);
        }
        EXPECT_EQ(draft.Saved(), before);
        EXPECT_EQ(draft->GetCurTime(), Frame(13));
    }
    ASSERT_EQ(Run().back(), 100);
    std::vector<int> expected(40);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(FrameNumbers(film), expected);
}

TEST_F(Export, AFailureIsReportedAndLeavesNothing)
{
    EXPECT_EQ(Run(), std::vector{100}) << "an empty timeline";
    draft.Add(test::MakeVideo("footage.mp4", {.sound = "sine=440"}));
    const std::string before = draft.Saved();
    ASSERT_EQ(Run().back(), 100);
    const qint64 wholeSize = QFileInfo(film).size();
    QFile::remove(film);

    for (const qint64 room : {qint64{10}, wholeSize / 2, wholeSize - 1000}) {
        const test::FullDisk disk(room);
        EXPECT_EQ(Run().back(), -1) << room;
        EXPECT_TRUE(FilesWritten().isEmpty());
        EXPECT_EQ(unreadMedia, "") << "the media were read";
    }
    const QString good = std::exchange(film, "/proc/film.mp4");
    EXPECT_EQ(Run(), std::vector{-1}) << "an unwritable folder";
    EXPECT_EQ(draft.Saved(), before);

    film = good;
    draft->UninitializeOutput();
    EXPECT_EQ(Run().back(), -1) << "no play thread";
    EXPECT_TRUE(FilesWritten().isEmpty());
}

TEST_F(Export, ASourceCutShortDuringTheExportFailsItAndKeepsTheOlderFilm)
{
    // Noise keeps the file larger than what the reader takes in at once, and its index comes first, as that of a
    // camera's file may: cut short, it still opens and states its whole length.
    const QString footage = test::MakeVideo(
        "footage.mp4", {.frames = 90, .options = {"-vf", "noise=alls=40:allf=t", "-movflags", "+faststart"}});
    draft.Add(footage);
    test::WriteFile(film, "older");
    EXPECT_EQ(RunBroken([&] { ASSERT_TRUE(QFile::resize(footage, QFileInfo(footage).size() / 2)); }), -1);
    EXPECT_EQ(FilesWritten(), QStringList{"film.mp4"});
    EXPECT_EQ(test::ReadFile(film), "older");
    EXPECT_EQ(unreadMedia, footage);
}

// Describing a file replaced since its clip took it opens it, which may take long (a large file, a slow drive): an edit
// that needs the clip's media meanwhile, as separating its sound does, does not wait for that, and the film still fails
// on the shorter file.
TEST_F(Export, AnEditDuringTheLookAtAFileReplacedByAShorterOneReturnsAndTheFilmFails)
{
    using namespace std::chrono_literals;
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 90, .sound = "sine=440"});
    auto* video = dynamic_cast<U7VideoClip*>(draft.Add(footage));
    ASSERT_TRUE(video);
    const QString shorter = test::MakeVideo("shorter.mp4", {.frames = 30, .sound = "sine=440"});
    ASSERT_TRUE(QFile::remove(footage));
    ASSERT_TRUE(QFile::rename(shorter, footage));

    VideoProbe::SetTestDelay(10s);
    int progress = 0;
    std::thread exporter([&] { progress = Run().back(); });
    const bool looking = test::WaitUntil([] { return VideoProbe::InTestDelay(); });
    const auto began = std::chrono::steady_clock::now();
    const bool separated = looking && draft.Run(new U7SplitAudioFromVideoClipCommand(draft.Cutter(), {video}));
    const auto waited = std::chrono::steady_clock::now() - began;
    VideoProbe::SetTestDelay({});
    exporter.join();
    ASSERT_TRUE(looking) << "the export never looked at the replaced file";
    EXPECT_TRUE(separated);
    EXPECT_LT(waited, 3s) << "the edit waited for the description of the replaced file";
    EXPECT_EQ(progress, U7Muxer::kFailed);
    EXPECT_EQ(unreadMedia, footage);
}

// A file replaced meanwhile that something goes on touching, as a program still writing beside it may, changes during
// every look at it. The export does not wait for it to hold still for ever: a shorter file still fails the film, and a
// longer one does not.
struct Replacement {
    int frames;
    int progress;
};

class ReplacedAndTouched : public Export, public testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedAndTouched, IsJudgedAllTheSame)
{
    using namespace std::chrono_literals;
    const auto [frames, expected] = GetParam();
    const QString footage = test::MakeVideo("footage.mp4", {.frames = 90});
    ASSERT_TRUE(draft.Add(footage));
    const QString replacement = test::MakeVideo("replacement.mp4", {.frames = frames});
    ASSERT_TRUE(QFile::remove(footage));
    ASSERT_TRUE(QFile::rename(replacement, footage));

    // Each description lasts long enough for the file to change under it.
    VideoProbe::SetTestDelay(40ms);
    std::atomic<bool> exported = false;
    std::thread toucher([&] {
        for (int touch = 0; !exported; ++touch) {
            QFile file(footage);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTime().addSecs(touch % 2 ? -60 : -120),
                                 QFileDevice::FileModificationTime);
            std::this_thread::sleep_for(2ms);
        }
    });
    const int progress = Run().back();
    exported = true;
    toucher.join();
    VideoProbe::SetTestDelay({});
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(unreadMedia, expected == U7Muxer::kFailed ? footage : QString());
}

INSTANTIATE_TEST_SUITE_P(Export, ReplacedAndTouched,
                         testing::Values(Replacement{30, U7Muxer::kFailed}, Replacement{120, U7Muxer::kFinished}),
                         [](const auto& info) { return info.param.frames < 90 ? "ByAShorterOne" : "ByALongerOne"; });

// An edit made while an export runs shows in its film from one frame on, in the picture and in the sound alike: the
// sound of a frame is read from the draft along with its picture, not ten frames later.
TEST_F(Export, AnEditMadeDuringTheExportShowsInThePictureAndTheSoundFromTheSameFrame)
{
    using namespace std::chrono_literals;
    auto* video = draft.Add(test::MakeVideo("footage.mp4", {.frames = 60, .sound = "sine=440"}));
    ASSERT_TRUE(video);
    // Mid-way through the frames that one step of the export writes.
    constexpr int kEditedAt = 5;
    std::mutex mutex;
    std::condition_variable changed;
    bool editDue = false;
    bool edited = false;
    int gathered = 0;
    U7Muxer::SetTestGathered([&] {
        if (++gathered != kEditedAt + 1)
            return;
        std::unique_lock lock(mutex);
        editDue = true;
        changed.notify_all();
        changed.wait_for(lock, 30s, [&] { return edited; });
    });
    int progress = 0;
    std::thread exporter([&] { progress = Run().back(); });
    const bool due = test::WaitUntil([&] {
        const std::scoped_lock lock(mutex);
        return editDue;
    });
    if (due)
        draft.Set(video, {{"is_morror", "1"}, {"volume", "0"}});
    {
        const std::scoped_lock lock(mutex);
        edited = true;
        changed.notify_all();
    }
    exporter.join();
    U7Muxer::SetTestGathered({});
    ASSERT_TRUE(due) << "no frame was gathered";
    ASSERT_EQ(progress, U7Muxer::kFinished);

    // Mirrored, the red quarter of the footage is on the right.
    const std::vector<QImage> frames = test::DecodeFrames(film);
    const auto mirrored = std::ranges::find_if(frames, [](const QImage& frame) {
        const QColor left = frame.pixelColor(frame.width() / 8, frame.height() * 3 / 8);
        return left.red() < left.green();
    });
    const test::Samples sound = test::DecodeSound(film);
    constexpr std::ptrdiff_t kFrameSamples = 44100 / U7Time::kFrameRate;
    std::ptrdiff_t silent = 0;
    while ((silent + 1) * kFrameSamples <= std::ssize(sound) &&
           test::LevelOf(std::span(sound).subspan(silent * kFrameSamples, kFrameSamples)) > 0.01)
        ++silent;
    const std::ptrdiff_t mirroredFrom = mirrored - frames.begin();
    EXPECT_GE(mirroredFrom, kEditedAt - 1) << "the picture changed before the edit";
    EXPECT_LE(mirroredFrom, kEditedAt + 1) << "the picture did not follow the edit";
    EXPECT_LE(std::abs(silent - mirroredFrom), 1)
        << "the sound fell silent at frame " << silent << ", the picture changed at frame " << mirroredFrom;
}

TEST_F(Export, ASoundCutShortDuringTheExportFailsItAndKeepsTheOlderFilm)
{
    // The index comes first, so the cut file still opens and states its whole length; noise keeps it large.
    const QString music =
        test::MakeSound("music.m4a", 3, "anoisesrc=a=0.5", {"-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart"});
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 90}));
    draft.Add(music);
    test::WriteFile(film, "older");
    EXPECT_EQ(RunBroken([&] { ASSERT_TRUE(QFile::resize(music, QFileInfo(music).size() / 2)); }), -1);
    EXPECT_EQ(FilesWritten(), QStringList{"film.mp4"});
    EXPECT_EQ(test::ReadFile(film), "older");
    EXPECT_EQ(unreadMedia, music);
}

TEST_F(Export, MediaWhoseSamplesHoldNothingFailTheExportAndAreNamed)
{
    // Each file opens and states its length, but its samples hold nothing: no picture and no sound to be had.
    const QString footage = test::EmptySamples(test::MakeVideo("footage.mp4", {.frames = 60, .sound = "sine=440"}));
    const QString music = test::EmptySamples(test::MakeSound("music.m4a", 2, "sine=440", {"-c:a", "aac"}));
    test::WriteFile(film, "older");
    for (const QString& media : {footage, music}) {
        U7TrackClip* clip = draft.Add(media);
        ASSERT_TRUE(clip) << qPrintable(media);
        EXPECT_EQ(Run().back(), -1) << qPrintable(media);
        EXPECT_EQ(unreadMedia, media);
        EXPECT_EQ(FilesWritten(), QStringList{"film.mp4"});
        EXPECT_EQ(test::ReadFile(film), "older");
        draft->RemoveClip({clip}, {});
    }
}

// A sticker's still is read from its file when it first shows, and again after the export let go of it: a file gone
// or damaged by then fails the export naming it, as a video cut short does, rather than leave the sticker out.
TEST_F(Export, AStillThatCannotBeReadWhenItShowsFailsTheExportAndIsNamed)
{
    struct Spoil {
        const char* name;
        std::function<void(const QString&)> spoil;
    };
    const Spoil spoils[] = {
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
        {"cut short", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 64)); }},
    };
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 30}));
    for (const auto& [name, spoil] : spoils) {
        SCOPED_TRACE(name);
        const QString path = test::ScratchPath(QString("sticker %1.png").arg(name));
        ASSERT_TRUE(test::NumberedPicture({640, 360}, 5).save(path));
        auto* sticker = dynamic_cast<U7DecalClip*>(draft.Add(path));
        ASSERT_TRUE(sticker);
        spoil(path);
        {
            const std::scoped_lock lock(draft->Mutex());
            sticker->LetGoOfStill();
        }
        test::WriteFile(film, "older");
        EXPECT_EQ(Run().back(), -1);
        EXPECT_EQ(unreadMedia, path);
        EXPECT_EQ(test::ReadFile(film), "older");
        draft->RemoveClip({sticker}, {});
    }
}

TEST_F(Export, AnOutputFolderRenamedDuringTheExportFailsItAndKeepsNothingThere)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 90}));
    const QString folder = QFileInfo(film).absolutePath();
    const QString moved = folder + "-moved";
    EXPECT_EQ(RunBroken([&] { ASSERT_TRUE(QDir().rename(folder, moved)); }), -1);
    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(film));
    EXPECT_FALSE(QFileInfo::exists(moved + "/film.mp4"));
}

TEST_F(Export, ASoundShorterThanItsClipEndsInSilence)
{
    // The pictures make the file, and so the clip, two seconds longer than its sound, which ends cleanly.
    const QString pictures = test::MakeVideo("pictures.mp4", {.frames = 90});
    const QString footage = test::ScratchPath("footage.mp4");
    test::Ffmpeg({"-i", pictures, "-f", "lavfi", "-t", "1", "-i", "sine=440", "-c:v", "copy", "-c:a", "aac", footage});
    ASSERT_EQ(draft.Add(footage)->GetDuration(), Frame(90));
    ASSERT_EQ(Run().back(), 100);
    const std::vector<std::int16_t> sound = test::DecodeSound(film);
    ASSERT_GE(std::ssize(sound), 44100 * 29 / 10);
    EXPECT_TRUE(std::ranges::any_of(sound.begin(), sound.begin() + 40000, [](auto value) { return value != 0; }));
    EXPECT_TRUE(
        std::ranges::all_of(sound.begin() + 50000, sound.begin() + 120000, [](auto value) { return value == 0; }));
}

TEST_F(Export, PicturesThatEndBeforeTheirClipHoldTheirLastFrame)
{
    // The sound makes the file, and so the clip, a second longer than its pictures.
    const QString pictures = test::MakeVideo("pictures.mkv", {.frames = 30});
    const QString footage = test::ScratchPath("footage.mkv");
    test::Ffmpeg({"-i", pictures, "-f", "lavfi", "-t", "2", "-i", "sine=440", "-c:v", "copy", footage});
    ASSERT_EQ(draft.Add(footage)->GetDuration(), Frame(60));
    ASSERT_EQ(Run().back(), 100);
    std::vector<int> expected(60, 29);
    std::iota(expected.begin(), expected.begin() + 30, 0);
    EXPECT_EQ(FrameNumbers(film), expected);
}

TEST_F(Export, AnOutputClosedHalfWayFailsTheExport)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 40}));
    U7Muxer muxer(*draft.Cutter(), film, kSmall);
    for (int step = 0; step < 3; ++step)
        ASSERT_GT(muxer.StepMux(false), 0);
    draft->UninitializeOutput();
    int progress = 0;
    for (int step = 0; step < 10 && progress >= 0 && progress < 100; ++step)
        progress = muxer.StepMux(false);
    EXPECT_EQ(progress, -1);
    EXPECT_TRUE(FilesWritten().isEmpty());
}

// The child's half of the tests below: a copy of this program that exports the film named in its environment, tells
// each step's progress and waits to be told before the next. Given no film, it only starts the engine and says so.
constexpr char kChildExportFilm[] = "VELDRA_CHILD_EXPORT_FILM";
/// When set, the child uses this home, and so the user data of the test that started it, instead of its own.
constexpr char kChildExportHome[] = "VELDRA_CHILD_EXPORT_HOME";

bool ExportedAsChild()
{
    const std::optional<QString> film = test::ChildTest::PlaysChild(kChildExportFilm);
    if (!film)
        return false;
    if (qEnvironmentVariableIsSet(kChildExportHome))
        qputenv("HOME", qgetenv(kChildExportHome));
    test::Draft draft;
    if (film->isEmpty()) {
        test::ChildTest::Say("started");
        return true;
    }
    draft->InitializeOutput(nullptr);
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 90, .sound = "sine=440"}));
    U7Muxer muxer(*draft.Cutter(), *film, kSmall);
    for (int progress = 0; progress >= 0 && progress < 100;) {
        progress = muxer.StepMux(false);
        test::ChildTest::Say("progress " + QByteArray::number(progress));
        // Goes on only when told, so that a kill or another export falls between two steps.
        if (progress >= 0 && progress < 100 && !test::ChildTest::GoOnWhenTold())
            break;
    }
    return true;
}

/// Another running program that exports a film of 90 frames, step by step when told.
class ChildExport : public test::ChildTest {
public:
    explicit ChildExport(const QString& film) : ChildTest(kChildExportFilm, film) {}

    /// Steps until the progress reaches `target` or the export ends; returns the progress reached.
    int RunUntil(int target)
    {
        const auto shortOfTarget = [&] { return m_progress >= 0 && m_progress < target; };
        // The first step needs no telling.
        if (std::exchange(m_started, true) && shortOfTarget())
            Tell();
        while (shortOfTarget()) {
            const std::optional<QByteArray> progress = LineAfter("progress ");
            if (!progress)
                break;
            m_progress = progress->toInt();
            if (shortOfTarget())
                Tell();
        }
        if (m_progress >= 100)
            Finish();
        return m_progress;
    }

private:
    int m_progress = 0;
    bool m_started = false;
};

TEST_F(Export, AKillAtAnyStepLeavesTheOlderFilmAndNothingThatPassesForAFilm)
{
    if (ExportedAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    // The children share this test's user data, as the editor's starts do.
    qputenv(kChildExportHome, qgetenv("HOME"));
    test::WriteFile(film, "older");
    for (const int killAt : {1, 5, 10, 50, 90, 95}) {
        ChildExport child(film);
        const int reached = child.RunUntil(killAt);
        ASSERT_GE(reached, killAt);
        ASSERT_LT(reached, 100) << "the export ended before it could be killed";
        child.Kill();
        EXPECT_EQ(test::ReadFile(film), "older") << killAt;
        for (const QString& name : FilesWritten())
            EXPECT_TRUE(name == "film.mp4" || name.startsWith('.')) << qPrintable(name);
    }
    ASSERT_NE(FilesWritten(), QStringList{"film.mp4"}) << "a killed export leaves its partial file";
    ASSERT_EQ(ChildExport(film).RunUntil(100), 100);
    EXPECT_EQ(std::ssize(FrameNumbers(film)), 90);
    EXPECT_EQ(FilesWritten().join(' '), "film.mp4") << "the next export removes what killed ones left";
}

TEST_F(Export, WhatAKilledExportLeftInAnyFolderGoesAtTheNextExportOrStartAndNothingElseDoes)
{
    if (ExportedAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    // The children share this test's user data, as the editor's starts do.
    qputenv(kChildExportHome, qgetenv("HOME"));
    const auto namesIn = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString();
    };
    const auto killedHalfWay = [](const QString& into) {
        ChildExport child(into);
        ASSERT_GE(child.RunUntil(50), 50);
        child.Kill();
    };
    const QString away = QFileInfo(test::ScratchPath("away/film.mp4")).path();
    const QString gone = QFileInfo(test::ScratchPath("gone/film.mp4")).path();
    // Each export clears what the ones killed before it left, also from a folder that is gone.
    killedHalfWay(gone + "/film.mp4");
    ASSERT_TRUE(QDir(gone).removeRecursively());
    killedHalfWay(away + "/film.mp4");
    ASSERT_EQ(QDir(away).entryList({".partial-*.mp4"}, QDir::Files | QDir::Hidden).size(), 1) << "its litter";
    // The user's own files, which look like what an export leaves, and which no export of ours made.
    const std::string lookalikes = ".partial-0123456789abcdef0123456789abcdef.mp4 "
                                   ".partial-0123456789abcdef0123456789abcdef.mp4.lock";
    for (const QString& name : QString::fromStdString(lookalikes).split(' '))
        test::WriteFile(test::ScratchPath("mine/" + name), "the user's");
    // An export under way elsewhere, by another program.
    ChildExport live(test::ScratchPath("busy/film.mp4"));
    ASSERT_GE(live.RunUntil(50), 50);
    const std::string busy = namesIn(test::ScratchPath("busy"));
    ASSERT_NE(busy, "");

    draft.Add(test::MakeVideo("footage.mp4", {.frames = 10}));
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(namesIn(away), "");
    EXPECT_EQ(namesIn(test::ScratchPath("mine")), lookalikes);
    EXPECT_EQ(namesIn(test::ScratchPath("busy")), busy) << "the live export keeps its file and its claim";

    // Killed after that export: the next start clears it.
    killedHalfWay(away + "/film.mp4");
    ASSERT_NE(namesIn(away), "");
    test::ChildTest start(kChildExportFilm, "");
    ASSERT_TRUE(start.LineAfter("started"));
    EXPECT_EQ(namesIn(away), "");
    EXPECT_EQ(namesIn(test::ScratchPath("mine")), lookalikes);
    EXPECT_EQ(namesIn(test::ScratchPath("busy")), busy);

    EXPECT_EQ(live.RunUntil(100), 100);
    EXPECT_EQ(std::ssize(FrameNumbers(test::ScratchPath("busy/film.mp4"))), 90);
    EXPECT_EQ(namesIn(test::ScratchPath("busy")), "film.mp4");
}

TEST_F(Export, TheUsersOwnFilesThatLookLikeAKilledExportsStayThroughAnExportIntoTheirFolder)
{
    const QStringList mine{".partial-0123456789abcdef0123456789abcdef.mp4",
                           ".partial-0123456789abcdef0123456789abcdef.mp4.lock"};
    for (const QString& name : mine)
        test::WriteFile(QFileInfo(film).dir().filePath(name), "the user's");
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 10}));
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(std::ssize(FrameNumbers(film)), 10);
    EXPECT_EQ(FilesWritten(), mine + QStringList{"film.mp4"});
    for (const QString& name : mine)
        EXPECT_EQ(test::ReadFile(QFileInfo(film).dir().filePath(name)), "the user's");
}

// The record of part files is a help for a later start, never a condition of the export.
TEST_F(Export, AnExportIsMadeWholeWhereItsPartFileCannotBeRecorded)
{
    const QString record = QDir(platform::DataFolder()).filePath("unfinished-files");
    // Where the record's folder should be, a file: nothing can be entered under it. The draft's own workers may be
    // entering their files meanwhile, and make the folder again, so it may take more than one try.
    ASSERT_TRUE(test::WaitUntil([&] {
        QDir(record).removeRecursively();
        QFile inTheWay(record);
        return inTheWay.open(QIODevice::WriteOnly | QIODevice::NewOnly) && inTheWay.write("in the way") == 10;
    }));
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 10}));
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(std::ssize(FrameNumbers(film)), 10);
    EXPECT_EQ(FilesWritten().join(' '), "film.mp4");
    EXPECT_EQ(test::ReadFile(record), "in the way");
}

TEST_F(Export, AnExportByAnotherRunningProgramIntoTheSameFolderIsLeftAlone)
{
    if (ExportedAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    ChildExport other(film);
    const int reached = other.RunUntil(50);
    ASSERT_TRUE(reached >= 50 && reached < 100) << "the other export is half-way";
    const QStringList othersFiles = FilesWritten();
    ASSERT_FALSE(othersFiles.isEmpty());
    // As after an hour of exporting: age alone does not make a writer gone.
    for (const QString& name : othersFiles) {
        QFile file(QFileInfo(film).dir().filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    draft.Add(test::MakeVideo("footage.mp4", {.frames = 20}));
    const QString others = std::exchange(film, QFileInfo(film).dir().filePath("mine.mp4"));
    ASSERT_EQ(Run().back(), 100);
    for (const QString& name : othersFiles)
        EXPECT_TRUE(FilesWritten().contains(name)) << qPrintable(name);

    EXPECT_EQ(other.RunUntil(100), 100);
    EXPECT_EQ(std::ssize(FrameNumbers(others)), 90);
    EXPECT_EQ(std::ssize(FrameNumbers(film)), 20);
    EXPECT_EQ(FilesWritten().join(' '), "film.mp4 mine.mp4");
}

// More sounding clips than stay open at once: each is heard where it is, and each file is opened about once for the
// film rather than once a step.
TEST_F(Export, MoreSoundsThanStayOpenAreEachHeardAndOpenedOnce)
{
    constexpr int kSounds = 40;
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 60}));
    std::vector<double> clicks;
    for (int sound = 0; sound < kSounds; ++sound) {
        clicks.push_back(0.05 + 0.045 * sound);
        draft.Add(test::MakeSound(QString("click%1.wav").arg(sound), 2, test::ClickAt({clicks.back()})));
    }
    const std::int64_t openedBefore = AudioStream::OpenedCount();
    ASSERT_EQ(Run().back(), 100);
    EXPECT_LE(AudioStream::OpenedCount() - openedBefore, 2 * kSounds);
    const std::vector<std::int16_t> sound = test::DecodeSound(film);
    constexpr int kAround = 800;
    for (const double click : clicks) {
        const auto at = static_cast<int>(click * 44100);
        ASSERT_LE(at + kAround, std::ssize(sound));
        const std::span<const std::int16_t> window(sound.data() + at - kAround, 2 * kAround);
        EXPECT_NEAR(test::LoudestAt(window), kAround, 40) << "the click at " << click << " s";
    }
}

// A muted track's sound is neither heard nor read.
TEST_F(Export, AMutedTrackOpensNoSound)
{
    draft.Add(test::MakeVideo("footage.mp4", {.frames = 30}));
    U7TrackClip* muted = draft.Add(test::MakeSound("tone.wav", 1, "sine=440"));
    ASSERT_TRUE(muted);
    muted->GetTrack()->SetEnableAudio(false);
    const std::int64_t openedBefore = AudioStream::OpenedCount();
    ASSERT_EQ(Run().back(), 100);
    EXPECT_EQ(AudioStream::OpenedCount() - openedBefore, 0);
    const std::vector<std::int16_t> sound = test::DecodeSound(film);
    EXPECT_TRUE(std::ranges::all_of(sound, [](auto value) { return value == 0; }));
}

/// A film whose first frames go to the encoder as decoded and whose later ones are drawn.
struct LaterDrawn {
    const char* name;
    std::function<void(test::Draft&)> make;
};

class OutputBoundOnTheFirstDrawnFrame : public Export, public testing::WithParamInterface<LaterDrawn> {
protected:
    /// The film's pictures and sound as decoded.
    QByteArray Samples() const
    {
        return test::Ffmpeg({"-i", film, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}) +
               test::Ffmpeg({"-i", film, "-vn", "-f", "s16le", "-"});
    }
};

TEST_P(OutputBoundOnTheFirstDrawnFrame, GivesTheFilmOfAnOutputBoundFromTheStartAndLeavesItAsTheEditorHasIt)
{
    GetParam().make(draft);
    ASSERT_EQ(Run(k720).back(), 100);
    const std::int64_t composedThen = composed;
    ASSERT_GT(composedThen, 0);
    ASSERT_LT(composedThen, draft->GetTimeLength().frameNum());
    const QByteArray bound = Samples();

    draft->InitializeOutputOnFirstDraw(nullptr);
    draft->SetPlayPos(Frame(7));
    for (const int film : {1, 2}) {
        ASSERT_EQ(Run(k720).back(), 100) << film;
        EXPECT_EQ(composed, composedThen) << film;
        EXPECT_TRUE(Samples() == bound) << film;
        ASSERT_NE(draft->GetPlayThread(), nullptr);
        EXPECT_FALSE(draft->GetPlayThread()->IsUserPreviewSuspended());
        EXPECT_EQ(draft->GetOutput()->GetOutputParam().width, draft->GetPreviewSettings().width);
        EXPECT_EQ(draft->GetOutput()->GetOutputParam().height, draft->GetPreviewSettings().height);
        EXPECT_EQ(draft->GetCurTime(), Frame(7));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Films, OutputBoundOnTheFirstDrawnFrame,
    testing::Values(LaterDrawn{"ATitle",
                               [](test::Draft& draft) {
                                   draft.Add(test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 30}));
                                   U7TrackClip* title = draft.AddText("标题", Frame(12));
                                   draft->SetClipDuration(title, Frame(12), Frame(17), false, true);
                               }},
                    LaterDrawn{"AWipe",
                               [](test::Draft& draft) {
                                   const QString footage =
                                       test::MakeVideo("footage.mp4", {.size = kUntouched, .frames = 20});
                                   U7TrackClip* first = draft.Add(footage);
                                   draft.Add(footage, draft->GetTimeLength(), 0);
                                   draft.AddTransition(first, "垂直平移");
                               }},
                    LaterDrawn{"AClipToScaleAndASecondSound",
                               [](test::Draft& draft) {
                                   draft.Add(test::MakeVideo("footage.mp4",
                                                             {.size = kUntouched, .frames = 12, .sound = "sine=440"}));
                                   draft.Add(test::MakeVideo("small.mp4", {.frames = 8}), draft->GetTimeLength(), 0);
                                   draft.Add(test::MakeSound("tone.wav", 0.5, "sine=660"));
                               }}),
    [](const testing::TestParamInfo<LaterDrawn>& info) { return info.param.name; });
