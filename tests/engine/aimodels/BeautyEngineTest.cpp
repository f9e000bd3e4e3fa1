/*
 * Runs the beauty engine on photographs and plain pictures and compares the pixels before and
 * after. Most tests build a state with StateWith, retouch a copy in place through ApplyRgba and
 * measure the difference with Changed. The engine is a single shared instance that keeps its
 * models and its load count, so the loading tests need a process in which nothing was installed or
 * loaded before. Tests that depend on the real detectors are skipped where those files are not at
 * hand.
 */
#include "beauty/U7BeautyRetouchEngine.h"
#include "support/EngineFaces.h"
#include "support/EngineStage.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Engine = U7BeautyRetouchEngine;
using enum BeautyParam;

// BeautyParam values double as row numbers: the tests cast them to index this table as well as the
// values of a state.
const char* KeyOf(std::size_t row)
{
    return kBeautyParams[row].key;
}

// Puts a generated model under the file name that the engine looks for. It loads like any other,
// which is all that the loading tests need.
void InstallStandIn(const char* modelName)
{
    test::InstallModel(modelName, test::MakeStandInModel(modelName));
}

/// The real face detector, landmark model and person detector, and stand-ins of the face parser and the body pose
/// (no real file of them is had here); empty, or why the test is skipped.
QString InstallBeautyModels()
{
    // Stops at the first model that is not at hand, so after a non-empty answer only some of the
    // models are installed and the test must not go on.
    if (QString reason = test::InstallFaceModels(); !reason.isEmpty())
        return reason;
    for (const char* model : {Engine::kLandmarkerFile, Engine::kPersonDetectorFile}) {
        const QString real = test::SharedModelAs(model);
        if (real.isEmpty())
            return QString("the real %1 is not in the shared models folder beside the source tree").arg(model);
        test::InstallModel(model, real);
    }
    for (const char* model : {Engine::kParserFile, Engine::kPoseFile})
        InstallStandIn(model);
    return {};
}

// A macro because GTEST_SKIP returns from the function it is written in: in a helper it would
// leave just the helper, and the test would carry on without its models. The do-while makes it a
// single statement that takes a semicolon.
#define VELDRA_INSTALL_BEAUTY_MODELS()                                                                                 \
    do {                                                                                                               \
        if (const QString reason = InstallBeautyModels(); !reason.isEmpty())                                           \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)

// Both stages are switched on but just one slider is set, so any change in the picture is the work
// of that row.
U7BeautyRetouchState StateWith(std::size_t row, int value)
{
    U7BeautyRetouchState state;
    state.faceEnabled = true;
    state.bodyEnabled = true;
    state.values[row] = value;
    return state;
}

/// The bounding box of the pixels that differ by more than `tolerance` in a channel between two RGBA pictures of one
/// size; empty when none does.
QRect Changed(const QImage& before, const QImage& after, int* count = nullptr, int tolerance = 0)
{
    // Starts as a null rectangle, and uniting that with the first differing pixel gives exactly
    // that pixel.
    QRect box;
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        const auto* a = before.constScanLine(y);
        const auto* b = after.constScanLine(y);
        for (int x = 0; x < before.width(); ++x) {
            // The bytes are promoted to int before the subtraction, so 10 - 20 gives -10 and not a
            // wrapped value. With a tolerance of 8, a difference of 8 still counts as equal.
            const auto differs = [&](int c) { return std::abs(a[4 * x + c] - b[4 * x + c]) > tolerance; };
            if (differs(0) || differs(1) || differs(2) || differs(3)) {
                box |= QRect(x, y, 1, 1);
                ++changed;
            }
        }
    }
    if (count != nullptr)
        *count = changed;
    return box;
}

TEST(BeautyEngine, LoadsEachPairOnceItsFilesArriveAndRetriesABrokenPairOnlyWhenAFileChanges)
{
    Engine& engine = Engine::Instance();
    std::string error;
    EXPECT_FALSE(engine.EnsureLoaded(&error));
    EXPECT_EQ(error, "Beauty face models: model not found: face_landmarker_478.onnx");
    // The generation counts loads that brought in a pair: 0 here, 1 once the face pair is in, 2
    // after the body pair. The failed attempts in between do not raise it.
    EXPECT_EQ(engine.LoadGeneration(), 0u);

    InstallStandIn(Engine::kLandmarkerFile);
    InstallStandIn(Engine::kParserFile);
    error.clear();
    // One complete pair is enough for true; the error is filled all the same and names what the
    // other pair lacks.
    EXPECT_TRUE(engine.EnsureLoaded(&error));
    EXPECT_TRUE(engine.HasFaceModels());
    EXPECT_FALSE(engine.HasBodyModels());
    EXPECT_EQ(error, "Beauty body models: model not found: yolox_tiny_person.onnx");
    EXPECT_EQ(engine.LoadGeneration(), 1u);

    InstallStandIn(Engine::kPersonDetectorFile);
    // A file that exists under the right name but holds no model. The first attempt really tries
    // it and gives the loader's own reason; the next finds the files unchanged and only recalls
    // the failure.
    const QString pose = test::WriteFile(test::ScratchPath("broken/rtmpose_t_256x192.onnx"), QByteArray(2048, 'x'));
    test::InstallModel(Engine::kPoseFile, pose);
    error.clear();
    EXPECT_TRUE(engine.EnsureLoaded(&error));
    EXPECT_THAT(error, testing::StartsWith("Beauty body models: "));
    EXPECT_THAT(error, testing::Not(testing::HasSubstr("previously")));
    engine.EnsureLoaded(&error);
    EXPECT_EQ(error, "Beauty body models: model failed to load previously; files unchanged");
    EXPECT_FALSE(engine.HasBodyModels());

    // Replacing the broken file is what makes the engine try the pair again; the calls above show
    // that asking again is not enough.
    InstallStandIn(Engine::kPoseFile);
    EXPECT_TRUE(engine.EnsureLoaded());
    EXPECT_TRUE(engine.HasBodyModels());
    EXPECT_EQ(engine.LoadGeneration(), 2u);
}

TEST(BeautyEngine, SaysWhichStageAskedForCannotRunAndWhyUntilItsModelsArrive)
{
    Engine& engine = Engine::Instance();
    // The face landmarks without the face parser, and no body model.
    InstallStandIn(Engine::kLandmarkerFile);
    const U7BeautyRetouchState face = StateWith(static_cast<std::size_t>(Whiten), 60);
    const U7BeautyRetouchState body = StateWith(static_cast<std::size_t>(BodySlim), 60);
    // Asks for both stages by setting one slider of each, so the shortfall has to name two
    // reasons.
    U7BeautyRetouchState both = face;
    both.values[static_cast<std::size_t>(BodySlim)] = 60;
    const std::string noParser = "Beauty face models: model not found: face_parsing_resnet18.onnx";
    const std::string noBody = "Beauty body models: model not found: yolox_tiny_person.onnx";
    EXPECT_EQ(engine.Shortfall(face), noParser);
    EXPECT_EQ(engine.Shortfall(body), noBody);
    // The reasons are joined with "; ", the face stage first.
    EXPECT_EQ(engine.Shortfall(both), noParser + "; " + noBody);
    // A slider at 0 asks for nothing, so no model is reported although the parser and both body
    // models are absent.
    EXPECT_EQ(engine.Shortfall(StateWith(static_cast<std::size_t>(Whiten), 0)), "");

    InstallStandIn(Engine::kParserFile);
    // Nothing calls EnsureLoaded in this test: Shortfall itself has to notice that the file has
    // arrived.
    EXPECT_EQ(engine.Shortfall(face), "");
    EXPECT_EQ(engine.Shortfall(both), noBody);
}

// A frame being gathered asks whether its pictures are retouched while it holds its scene, and a retouch may be under
// way on another thread, as an export's: once the models that the answer needs are there, it waits for none.
TEST(BeautyEngine, AskingWhetherAFrameIsRetouchedWaitsForNoRetouchUnderWay)
{
    using namespace std::chrono_literals;
    VELDRA_INSTALL_BEAUTY_MODELS();
    const test::RgbaFrame frame = test::FaceFrame({640, 400}, {300, 40}, 300);
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    const U7BeautyRetouchState state = StateWith(static_cast<std::size_t>(Smooth), 80);

    // Set before the thread starts, so that the retouch is sure to last while the questions are
    // asked.
    Engine::SetTestDelay(10s);
    std::thread retoucher([&] {
        // The thread works on a copy of its own, as ApplyRgba writes into the pixels it is given.
        QImage retouched = frame.image.copy();
        engine.ApplyRgba(retouched.bits(), retouched.width(), retouched.height(),
                         static_cast<int>(retouched.bytesPerLine()), state, "clip");
    });
    // Without this wait the questions could be asked before the retouch has begun, and a quick
    // answer would prove nothing.
    const bool underWay = test::WaitUntil([] { return Engine::RetouchesUnderWay() > 0; });
    const auto asked = std::chrono::steady_clock::now();
    const bool would = engine.WouldRetouch(state);
    const std::string shortfall = engine.Shortfall(state);
    const auto answered = std::chrono::steady_clock::now() - asked;
    // The delay is cleared and the thread joined before any ASSERT. A failed one returns from the
    // test at once, which would leave the delay to later tests and destroy a joinable thread, and
    // that ends the process.
    Engine::SetTestDelay({});
    retoucher.join();

    ASSERT_TRUE(underWay);
    EXPECT_TRUE(would);
    EXPECT_EQ(shortfall, "");
    // An answer that waited for the delayed retouch would take about ten seconds, so a limit of
    // one second tells the two apart even on a slow machine.
    EXPECT_LT(answered, 1s) << "the answer waited for the retouch under way";
}

// Where one stage's models are not installed, a frame asking for both stages is asked about on every gathering: the
// look for the missing models must not wait for a retouch under way on another thread either.
TEST(BeautyEngine, AskingAboutAStageWithoutModelsWaitsForNoRetouchUnderWay)
{
    using namespace std::chrono_literals;
    InstallStandIn(Engine::kLandmarkerFile);
    InstallStandIn(Engine::kParserFile);
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    ASSERT_FALSE(engine.HasBodyModels());
    const U7BeautyRetouchState face = StateWith(static_cast<std::size_t>(Whiten), 60);
    U7BeautyRetouchState both = face;
    both.values[static_cast<std::size_t>(BodySlim)] = 60;

    Engine::SetTestDelay(10s);
    std::thread retoucher([&] {
        // A plain grey picture will do: the test needs a retouch under way, not its result.
        QImage picture(64, 48, QImage::Format_RGBA8888);
        picture.fill(Qt::gray);
        engine.ApplyRgba(picture.bits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine()),
                         face, "clip");
    });
    const bool underWay = test::WaitUntil([] { return Engine::RetouchesUnderWay() > 0; });
    const auto asked = std::chrono::steady_clock::now();
    const bool would = engine.WouldRetouch(both);
    const auto answered = std::chrono::steady_clock::now() - asked;
    Engine::SetTestDelay({});
    retoucher.join();

    ASSERT_TRUE(underWay);
    // One stage that can run is enough for a yes, even though the body stage asked for in the same
    // state has no models.
    EXPECT_TRUE(would) << "the face stage has its models";
    EXPECT_LT(answered, 1s) << "the answer waited for the retouch under way";
    // With no retouch under way, the missing models are looked for as before.
    InstallStandIn(Engine::kPersonDetectorFile);
    // With both files in place, WouldRetouch itself brings in the body pair, as HasBodyModels then
    // confirms.
    InstallStandIn(Engine::kPoseFile);
    EXPECT_TRUE(engine.WouldRetouch(StateWith(static_cast<std::size_t>(BodySlim), 60)));
    EXPECT_TRUE(engine.HasBodyModels());
}

TEST(BeautyEngine, EveryFaceSliderChangesTheFrameAroundTheFaceAndNowhereElse)
{
    VELDRA_INSTALL_BEAUTY_MODELS();
    // The photograph lies at (300, 40) and is 300 pixels wide, so it covers x from 300 to 599, and
    // the left part of the frame has to stay as it is.
    const test::RgbaFrame frame = test::FaceFrame({640, 400}, {300, 40}, 300);
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    // The face of the photograph, with room for the warps around it.
    const QRect aroundTheFace(250, 0, 390, 400);
    for (std::size_t row = 0; row < kBeautyParams.size(); ++row) {
        if (kBeautyParams[row].group == BeautyGroup::Body)
            continue;
        SCOPED_TRACE(KeyOf(row));
        // A fresh copy for each row, so the effects of the sliders do not add up.
        QImage retouched = frame.image.copy();
        // The key also serves as the clip's name. Each row thus has a clip of its own, and no
        // faces followed for the row before can affect it.
        ASSERT_TRUE(engine.ApplyRgba(retouched.bits(), retouched.width(), retouched.height(),
                                     static_cast<int>(retouched.bytesPerLine()), StateWith(row, 100), KeyOf(row)));
        int count = 0;
        const QRect changed = Changed(frame.image, retouched, &count);
        EXPECT_GT(count, 30);
        EXPECT_TRUE(aroundTheFace.contains(changed))
            << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    }
}

// The play thread and an export may retouch frames of one clip at once. Each follows the faces through its own frames:
// a frame of one is retouched as it would be had the other retouched nothing meanwhile.
TEST(BeautyEngine, FramesOfAClipAreRetouchedAsIfNoOtherThreadRetouchedThatClipMeanwhile)
{
    VELDRA_INSTALL_BEAUTY_MODELS();
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    const test::RgbaFrame first = test::FaceFrame({640, 400}, {300, 40}, 300);
    // The same face moved by 10 pixels both ways, as in a following frame. The third frame shows
    // it far to the left, where mixing it in would move the result visibly.
    const test::RgbaFrame second = test::FaceFrame({640, 400}, {290, 50}, 300);
    const test::RgbaFrame elsewhere = test::FaceFrame({640, 400}, {20, 60}, 260);
    U7BeautyRetouchState state = StateWith(static_cast<std::size_t>(EyeSize), 100);
    state.values[static_cast<std::size_t>(Smooth)] = 90;
    const auto retouched = [&](const test::RgbaFrame& frame, const char* clip) {
        QImage picture = frame.image.copy();
        EXPECT_TRUE(engine.ApplyRgba(picture.bits(), picture.width(), picture.height(),
                                     static_cast<int>(picture.bytesPerLine()), state, clip));
        return picture;
    };
    // The first frame is retouched for its effect on the second, since the engine follows a face
    // from frame to frame within a clip.
    retouched(first, "alone");
    const QImage alone = retouched(second, "alone");

    retouched(first, "shown and exported");
    // Joined at once, so the order is fixed and the outcome repeatable: the foreign frame falls
    // exactly between the two frames of this thread.
    std::thread([&] { retouched(elsewhere, "shown and exported"); }).join();
    const QImage meanwhile = retouched(second, "shown and exported");
    int count = 0;
    Changed(alone, meanwhile, &count);
    // No tolerance is allowed: the two pictures must agree in every channel of every pixel.
    EXPECT_EQ(count, 0) << "the other thread's frame moved this one's retouch";
}

TEST(BeautyEngine, EveryBodySliderChangesTheFrameAroundThePerson)
{
    VELDRA_INSTALL_BEAUTY_MODELS();
    // The photograph's person, from the helmet to the waist, on a wider frame.
    const QRect person(200, 100, 400, 400);
    const QImage frame = test::FaceFrame({900, 640}, person.topLeft(), person.width()).image;
    Engine& engine = Engine::Instance();
    ASSERT_TRUE(engine.EnsureLoaded());
    ASSERT_TRUE(engine.HasBodyModels());
    // Slimming has to stay within the photograph. Longer legs may move pixels below its lower edge
    // at y = 500, down to 579, and a smaller head changes only y from 80 to 219.
    const struct {
        BeautyParam param;
        QRect where; ///< Where the frame may change.
    } cases[] = {
        {BodySlim, person},
        {LongLeg, QRect(150, 280, 500, 300)},
        {SmallHead, QRect(200, 80, 400, 140)},
    };
    for (const auto& [param, where] : cases) {
        const auto row = static_cast<std::size_t>(param);
        SCOPED_TRACE(KeyOf(row));
        QImage retouched = frame.copy();
        // A stride of 0 is taken as rows without padding, which fits here: 900 pixels of four
        // bytes fill a line exactly.
        ASSERT_TRUE(engine.ApplyRgba(retouched.bits(), retouched.width(), retouched.height(), 0, StateWith(row, 100),
                                     KeyOf(row)));
        int count = 0;
        const QRect changed = Changed(frame, retouched, &count);
        EXPECT_GT(count, 100);
        EXPECT_TRUE(where.contains(changed))
            << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    }
}

TEST(BeautyEngine, LeavesTheFrameWhenThereIsNothingToDoAndNeverTouchesAlpha)
{
    VELDRA_INSTALL_BEAUTY_MODELS();
    test::RgbaFrame frame = test::FaceFrame({640, 400}, {300, 40}, 300);
    for (int y = 0; y < frame.image.height(); ++y) {
        auto* line = frame.image.scanLine(y);
        // Gives neighbouring columns different alpha values, 0 to 250 and then again from 0, so
        // column 600 holds 98. A warp that moved alpha along with the colour would show up, which
        // a constant alpha would hide.
        for (int x = 0; x < frame.image.width(); ++x)
            line[4 * x + 3] = static_cast<std::uint8_t>(x % 251);
    }
    Engine& engine = Engine::Instance();
    QImage image = frame.image.copy();
    // The face stage is on with its sliders at their defaults, which counts as nothing to do:
    // false, and no pixel written.
    U7BeautyRetouchState neutral;
    neutral.faceEnabled = true;
    EXPECT_FALSE(engine.ApplyRgba(image.bits(), image.width(), image.height(), 0, neutral, "clip"));
    // Null pixels are refused with false, even though the slider asks for a retouch.
    EXPECT_FALSE(engine.ApplyRgba(nullptr, 640, 400, 0, StateWith(0, 100), "clip"));
    EXPECT_EQ(image, frame.image);

    // An empty clip name is accepted, and the frame is retouched all the same.
    ASSERT_TRUE(engine.ApplyRgba(image.bits(), image.width(), image.height(), 0, StateWith(0, 100), ""));
    EXPECT_NE(image, frame.image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.constScanLine(y)[4 * x + 3], x % 251);
    }
}

TEST(BeautyEngine, RetouchedVideosAndStickersAreDrawnRetouchedAsAnExportReadsThem)
{
    VELDRA_INSTALL_BEAUTY_MODELS();
    // Scaled to 300 x 300, the size at which the video below shows the face, so one allowed area
    // fits both kinds.
    const QImage face = QImage(test::Astronaut()).scaled(300, 300).convertToFormat(QImage::Format_RGBA8888);
    const QString video = test::MakeFaceVideo("beauty_face.mp4", {{"170", "50", "300"}}, 1);
    const ParamMap retouch = {{"beauty_enabled", "1"}, {"beauty_smooth", "90"}, {"beauty_eye_size", "100"}};
    const std::function<U7TrackClip*(test::Stage&, const ParamMap&)> kinds[] = {
        [&](test::Stage& stage, const ParamMap& parameters) { return stage.Add(face, parameters); },
        [&](test::Stage& stage, const ParamMap& parameters) { return stage.AddVideo(video, parameters); },
    };
    // A video frame to retouch is drawn from its decoded picture rather than its planes, a step apart in colour.
    const int tolerances[] = {0, 8};
    // The index picks the way of adding the picture and its tolerance together, so both arrays
    // must keep the same order.
    for (int kind = 0; kind < 2; ++kind) {
        const auto& add = kinds[kind];
        // Two stages with the same content, one without the parameters, so the retouch is the only
        // intended difference between the renders.
        test::Stage plain({640, 400});
        add(plain, {});
        const QImage before = plain.Render(200).convertToFormat(QImage::Format_RGBA8888);
        test::Stage retouched({640, 400});
        add(retouched, retouch);
        const QImage after = retouched.Render(200).convertToFormat(QImage::Format_RGBA8888);
        int count = 0;
        const QRect changed = Changed(before, after, &count, tolerances[kind]);
        // A picture of 300 x 300 centred in 640 x 400 starts at (170, 50). The allowed area begins
        // 10 pixels outside of that and leaves room for the warps.
        EXPECT_GT(count, 500);
        // The face of the picture, which both kinds show around the middle of the frame.
        EXPECT_TRUE(QRect(160, 40, 320, 340).contains(changed))
            << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    }
}

} // namespace
