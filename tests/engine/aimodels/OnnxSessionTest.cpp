#include "aimodels/U7ModelStore.h"
#include "onnx/U7OnnxSession.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using testing::ElementsAre;

/// The real upscaler as the enhancement store downloads it from the model server.
QString DownloadedUpscaler()
{
    // Needed only for the time of the download: the installed file stays after the server is gone.
    const test::ModelServer server;
    // Any text returned here means that the shared models cannot all be served. The empty path
    // then makes the caller skip its test.
    if (!test::ServeSharedModels(server).isEmpty())
        return {};
    bool ended = false;
    // The store outlives this function, and the handler writes to the local ended. Declared after
    // ended, the context is destroyed before it and cuts the connection in time.
    const QObject context;
    QObject::connect(&U7EnhanceModelStore::Instance(), &U7ModelStore::ready, &context,
                     [&](bool ok, const QString& message) {
                         EXPECT_TRUE(ok) << message.toStdString();
                         // Set on failure too, so the wait below ends at once and the message
                         // above tells the reason instead of a timeout.
                         ended = true;
                     });
    U7EnhanceModelStore::Instance().EnsureReady();
    EXPECT_TRUE(test::WaitUntil([&] { return ended; }));
    return U7EnhanceModelStore::ResolvedModelPath();
}

TEST(OnnxSession, TheRealUpscalerEnlargesATinyPictureFourTimes)
{
    const QString model = DownloadedUpscaler();
    if (model.isEmpty())
        GTEST_SKIP() << "the real models are not in the shared models folder beside the source tree";
    std::string version;
    ASSERT_TRUE(U7OnnxSession::RuntimeAvailable(&version)) << version;
    // The exact runtime version is part of the test, so moving to another one means changing this
    // line as well.
    EXPECT_EQ(version, "1.20.1");

    U7OnnxSession session;
    std::string error;
    ASSERT_TRUE(session.Load(model, {.intraOpThreads = 2}, &error)) << error;
    ASSERT_EQ(session.Inputs().size(), 1u);
    EXPECT_EQ(session.Inputs()[0].name, "input");
    EXPECT_EQ(session.Inputs()[0].type, U7OnnxType::Float);
    // One picture of three channels; -1 marks a side that the model leaves open, which is why 6 x
    // 10 pixels are accepted below.
    EXPECT_THAT(session.Inputs()[0].shape, ElementsAre(1, 3, -1, -1));
    ASSERT_EQ(session.Outputs().size(), 1u);
    EXPECT_EQ(session.Outputs()[0].name, "output");
    EXPECT_FALSE(session.UsesCuda());

    // Red, green and blue planes of 6 x 10 pixels: a dark red left half beside a light blue right half.
    constexpr int kRows = 6;
    constexpr int kColumns = 10;
    std::vector<float> planes(3 * kRows * kColumns);
    // Each channel is a whole plane of 60 values, row after row. For channel 2 and i = 7 the index
    // is 127 and the column is 7, in the right half, so the value is 0.9.
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < kRows * kColumns; ++i) {
            const bool left = i % kColumns < kColumns / 2;
            const float value = left ? (channel == 0 ? 0.6f : 0.1f) : (channel == 2 ? 0.9f : 0.7f);
            planes[channel * kRows * kColumns + i] = value;
        }
    }
    std::vector<U7OnnxOutput> outputs;
    ASSERT_TRUE(session.Run({U7OnnxInput::Float({1, 3, kRows, kColumns}, planes)}, outputs, &error)) << error;
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].type, U7OnnxType::Float);
    ASSERT_THAT(outputs[0].shape, ElementsAre(1, 3, 4 * kRows, 4 * kColumns));
    ASSERT_EQ(outputs[0].values.size(), outputs[0].ElementCount());
    // Each pixel of the enlarged picture keeps the colour of its half.
    const auto at = [&](int channel, int row, int column) {
        return outputs[0].values[(channel * 4 * kRows + row) * 4 * kColumns + column];
    };
    // Columns 4 and 36 come from columns 1 and 9 of the small picture, well away from the seam at
    // column 20, where the colours may blend.
    for (const int row : {2, 12, 21}) {
        EXPECT_NEAR(at(0, row, 4), 0.6f, 0.1f);
        EXPECT_NEAR(at(1, row, 4), 0.1f, 0.1f);
        EXPECT_NEAR(at(2, row, 36), 0.9f, 0.1f);
        EXPECT_NEAR(at(0, row, 36), 0.7f, 0.1f);
    }

    // A run that the model refuses says why and leaves the session usable.
    EXPECT_FALSE(session.Run({U7OnnxInput::Float({1, 3, kRows * kColumns}, planes)}, outputs, &error));
    EXPECT_THAT(error, testing::Not(testing::IsEmpty()));
    // The shape 1 x 3 x 60 holds the same 180 values, so only its number of dimensions is wrong.
    // The outputs still held the first picture, and a refused run has to clear them.
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(session.Run({U7OnnxInput::Float({1, 3, kRows, kColumns}, planes)}, outputs, &error)) << error;
}

TEST(OnnxSession, ADamagedOrMissingModelIsAnErrorAndLoadsNothing)
{
    const QString real = test::SharedModelAs("realesr-general-x4v3.onnx");
    // Without the real model, 4096 filler bytes take its place, so the first case still has a file
    // to cut, then 1365 bytes long.
    const QByteArray realBytes = real.isEmpty() ? QByteArray(4096, 'x') : test::ReadFile(real);
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"cut short", test::WriteFile(test::ScratchPath("cut.onnx"), realBytes.left(realBytes.size() / 3))},
        {"overwritten", test::WriteFile(test::ScratchPath("noise.onnx"), QByteArray(300'000, '\x5a'))},
        {"empty", test::WriteFile(test::ScratchPath("empty.onnx"), {})},
        {"missing", test::ScratchPath("absent.onnx")},
        {"a folder", test::ScratchPath("folder.onnx/")},
        {"no path", QString()},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        U7OnnxSession session;
        std::string error;
        EXPECT_FALSE(session.Load(path, {}, &error));
        EXPECT_THAT(error, testing::Not(testing::IsEmpty()));
        EXPECT_FALSE(session.IsLoaded());
        EXPECT_TRUE(session.Inputs().empty());
        std::vector<U7OnnxOutput> outputs;
        // The text must now be this fixed one and not the message left by the failed load, so an
        // unloaded session is reported as such.
        EXPECT_FALSE(session.Run({}, outputs, &error));
        EXPECT_EQ(error, "no model is loaded");
    }
}

TEST(OnnxSession, WithoutCudaTheCudaRoadFailsCleanlyAndTheCpuRoadTakesOver)
{
    const QString model = test::MakeStandInModel("transnetv2.onnx");
    ASSERT_FALSE(model.isEmpty());
    U7OnnxSession session;
    std::string error;
    // Load with useCuda does not fall back by itself, so this expects a machine or runtime without
    // CUDA.
    EXPECT_FALSE(session.Load(model, {.useCuda = true}, &error));
    EXPECT_THAT(error, testing::Not(testing::IsEmpty()));
    EXPECT_FALSE(session.IsLoaded());

    // Uses the session whose load has just failed, so a failure must leave it fit for another
    // load. Here the missing CUDA is no error, and UsesCuda tells which way was taken.
    ASSERT_TRUE(session.LoadPreferringCuda(model, {.intraOpThreads = 2}, &error)) << error;
    EXPECT_FALSE(session.UsesCuda());
    EXPECT_EQ(session.Inputs()[0].type, U7OnnxType::UInt8);
    EXPECT_THAT(session.Inputs()[0].shape, ElementsAre(1, 100, 27, 48, 3));
    ASSERT_EQ(session.Outputs().size(), 2u);
    EXPECT_EQ(session.Outputs()[1].name, "single_frame_pred");
}

TEST(OnnxSession, ByteInputsRunAndOutputsComeInTheOrderAskedFor)
{
    const QString model = test::MakeStandInModel("transnetv2.onnx");
    ASSERT_FALSE(model.isEmpty());
    U7OnnxSession session;
    std::string error;
    ASSERT_TRUE(session.Load(model, {}, &error)) << error;

    // Black frames, then white ones from frame 40 on: one hard cut.
    constexpr std::size_t kFrameBytes = 27 * 48 * 3;
    // A frame has 27 * 48 * 3 = 3888 bytes and the window 388800; white starts at byte 155520, the
    // first of frame 40.
    std::vector<std::uint8_t> frames(100 * kFrameBytes, 0);
    std::fill(frames.begin() + 40 * kFrameBytes, frames.end(), 255);
    std::vector<U7OnnxOutput> outputs;
    // The last argument picks outputs by index and sets their order: 1 before 0 puts
    // single_frame_pred, the model's second output, first.
    ASSERT_TRUE(session.Run({U7OnnxInput::UInt8({1, 100, 27, 48, 3}, frames)}, outputs, &error, {1, 0})) << error;
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].name, "single_frame_pred");
    ASSERT_THAT(outputs[0].shape, ElementsAre(1, 100, 1));
    const std::vector<float>& scores = outputs[0].values;
    EXPECT_FLOAT_EQ(scores[39], 1.0f) << "the last frame before the cut";
    // The score at frame 39 is already 1, so a sum of 1 means that the other 99 frames add
    // nothing.
    EXPECT_FLOAT_EQ(std::accumulate(scores.begin(), scores.end(), 0.0f), 1.0f);
    // Frame 39 counted from the other end of 100 frames is 99 - 39 = 60.
    EXPECT_FLOAT_EQ(outputs[1].values[60], 1.0f) << "the other output, reversed in time";

    const std::vector<float> twoFloats{1, 2};
    // Calls that do not fit the model's declaration, in values, type, number of inputs, output
    // index or input name. Index 2 is just past the end, as the model has outputs 0 and 1.
    const struct {
        const char* name;
        std::vector<U7OnnxInput> inputs;
        std::vector<std::size_t> outputIndices;
    } refused[] = {
        {"too few values", {U7OnnxInput::UInt8({1, 100, 27, 48, 3}, std::span(frames).first(100))}, {}},
        {"no values", {U7OnnxInput::UInt8({1, 100, 27, 48, 3}, {})}, {}},
        {"floats where bytes are declared", {U7OnnxInput::Float({1, 2}, twoFloats)}, {}},
        {"two inputs for one", {U7OnnxInput::UInt8({3}, frames), U7OnnxInput::UInt8({3}, frames)}, {}},
        {"an output it has not", {U7OnnxInput::UInt8({1, 100, 27, 48, 3}, frames)}, {2}},
        {"an input name it has not", {U7OnnxInput::UInt8({1, 100, 27, 48, 3}, frames, "pictures")}, {}},
    };
    for (const auto& [name, inputs, outputIndices] : refused) {
        SCOPED_TRACE(name);
        // Emptied so that a message from the round before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(session.Run(inputs, outputs, &error, outputIndices));
        EXPECT_THAT(error, testing::Not(testing::IsEmpty()));
        EXPECT_TRUE(outputs.empty());
    }
}

} // namespace
