/*
 * Checks text effects from the manifest to the numbers that are drawn: JSON is parsed into a
 * package, the package is evaluated at a moment, and the result is read as values or as the floats
 * for the shader. Gradient sampling and the cache of layer media are tested apart from that. The
 * cache is one instance that outlives a test and remembers failures, so a test needs file names
 * that have not failed before.
 */
#include "support/Media.h"
#include "support/Sandbox.h"
#include "text/TextFxPackage.h"
#include "text/TextGradientFill.h"
#include "text/U7TextFxMediaCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TextFxPackage Package(const char* manifest)
{
    TextFxPackage package;
    // A parse error leaves through here as an exception, which the layer test relies on.
    ParseTextFxPackage(nlohmann::json::parse(manifest), package);
    return package;
}

TEST(TextFx, CurvesAreSortedSmoothAndClampedWhereTheyMustBe)
{
    // The keys without a usable number are dropped and the rest sorted by time, which leaves 0, 1
    // and 4 at 0, 0.5 and 1.7.
    const TextFxPackage package = Package(R"({"text": {
        "scale": {"keys": [{"t": 1.7, "v": 4}, {"t": 0, "v": 0}, {"t": 0.5, "v": 1}, {"t": 0.7}, {"t": 0.8, "v": []}]},
        "color": {"keys": [{"t": 0, "v": [1, "x", 0.5]}]},
        "opacity": {"keys": [{"t": 0, "v": 3}]},
        "selector": {"mode": "range", "shape": "hard", "start": -1, "end": 0.75}}})");
    EXPECT_FLOAT_EQ(EvalTextFx(package, 0.5f).scale, 1);
    EXPECT_FLOAT_EQ(EvalTextFx(package, 2).scale, 4);

    std::vector<std::uint8_t> bytes;
    AppendTextFxShaderParams(bytes, EvalTextFx(package, 0.25f));
    std::vector<float> block(bytes.size() / sizeof(float));
    std::memcpy(block.data(), bytes.data(), bytes.size());
    // 0.3125 is a Catmull-Rom curve halfway between the keys 0 and 1, with the first key repeated:
    // (9 * 0 + 9 * 1 - 0 - 4) / 16. The manifest's 3 and -1 do not reach the block, where no
    // number leaves the range 0 to 1.
    EXPECT_THAT(block, testing::ElementsAre(0.3125f, 1, 0, 0.5f, 0.5f, 1, 1, 0, 0, 0, 0.75f, 1));
}

TEST(TextFx, LayersKeepTheirOrderOnTheirSideOfTheText)
{
    // The entry with an empty source and the bare 5 take no index, so a is layer 0 and b is layer
    // 1. Case counts in the role: Background with a capital lands in the foreground.
    const TextFxPackage package = Package(R"({"layers": [{"src": ""}, 5, {"src": "a", "role": "Background"},
        {"src": "b", "role": "background", "alpha": "split-horizontal", "play": {"from": 0.8, "to": 0.2}}]})");
    const TextFxEval eval = EvalTextFx(package, 1);
    EXPECT_THAT(eval.foregroundLayers, testing::ElementsAre(testing::FieldsAre(0, 1, 1, true)));
    EXPECT_THAT(eval.backgroundLayers,
                testing::ElementsAre(testing::FieldsAre(1, 1, testing::FloatNear(0.2f, 1e-6f), false)));

    float width = 0;
    float height = 0;
    // With split alpha, half the width is picture, so 200 x 100 counts as 100 x 100 and comes out
    // square.
    TextFxLayerDisplaySize(package.layers[1], 200, 100, 50, width, height);
    EXPECT_EQ(QSizeF(width, height), QSizeF(50, 50));
    EXPECT_THROW(Package(R"({"text": {"selector": {"mode": 1}}})"), nlohmann::json::type_error);
}

TEST(TextGradient, IsStretchedOverTheRectangleAtItsAngle)
{
    const auto redAt = [](float angle, float x, float y) {
        const TextLinearGradient gradient{angle,
                                          {{0.2f, QColor(0, 0, 0)}, {0.6f, QColor(200, 0, 0)}, {1, QColor(100, 0, 0)}}};
        float red = 0, green = 0, blue = 0;
        TextGradientFill::SampleRgb(gradient, {10, 20, 100, 50}, x, y, red, green, blue);
        return red;
    };
    // The rectangle starts at 10, 20 and is 100 x 50. At 0 degrees x = 20 is position 0.1, before
    // the first stop, and x = 50 is 0.4, halfway from 0 to 200. At 90 degrees y = 60 is 0.8,
    // halfway from 200 to 100.
    EXPECT_NEAR(redAt(0, 20, 70), 0, 0.01);
    EXPECT_NEAR(redAt(0, 50, 70), 100, 0.01);
    EXPECT_NEAR(redAt(90, 10, 60), 150, 0.01);
    EXPECT_NEAR(redAt(45, 110, 70), 100, 0.01);
}

TEST(TextFxMediaCache, GivesTheFrameThatItsIndexNamesInAnyOrderAndContainer)
{
    U7TextFxMediaCache& cache = U7TextFxMediaCache::Instance();
    for (const char* name : {"layer.MP4", "layer.mkv"}) {
        const QString video = test::MakeVideo(name, {.frames = 51, .rate = "25", .options = {"-g", "10"}});
        EXPECT_NEAR(cache.Duration(video), 2.04, 0.001);
        std::vector<std::pair<int, QImage>> kept;
        // Repeats, jumps and steps back: with key frames at most 10 frames apart, frame 3 after
        // frame 49 has to be decoded from an earlier key frame. Of 51 frames, progress 1 is frame
        // 50.
        for (const int wanted : {0, 1, 2, 2, 9, 37, 50, 49, 3, 0}) {
            QImage frame;
            int index = -1;
            ASSERT_TRUE(cache.Sample(video, wanted / 50.f, frame, index));
            EXPECT_EQ(index, wanted);
            EXPECT_EQ(cache.FrameIndex(video, wanted / 50.f), wanted);
            kept.emplace_back(wanted, frame);
        }
        // Looked at only after the last sample, so that a frame whose pixels a later decode
        // overwrote shows a wrong number.
        for (const auto& [wanted, frame] : kept)
            EXPECT_EQ(test::NumberOf(frame), wanted) << name;
    }
}

TEST(TextFxMediaCache, KeepsFewFilesOpenAndRemembersFailures)
{
    U7TextFxMediaCache& cache = U7TextFxMediaCache::Instance();
    const auto openFiles = [] { return QDir("/proc/self/fd").count(); };
    const QByteArray video = test::ReadFile(test::MakeVideo("a.mp4", {.frames = 2}));
    const qsizetype before = openFiles();
    QImage frame;
    int index = 0;
    // 40 names in 41 rounds: the last round asks for 0.mp4 again after 39 other files.
    for (int i = 0; i <= 40; ++i)
        ASSERT_TRUE(
            cache.Sample(test::WriteFile(test::ScratchPath(QString("%1.mp4").arg(i % 40)), video), 1, frame, index));
    EXPECT_LE(openFiles() - before, 16);
    EXPECT_EQ(test::NumberOf(frame), 1) << "a closed file opens again";

    EXPECT_FALSE(cache.Sample(test::ScratchPath("late.png"), 0, frame, index));
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(index, -1);
    QSize size;
    // The picture exists by now, but the failure under its name still counts.
    EXPECT_FALSE(cache.Probe(test::MakePicture("late.png"), size.rwidth(), size.rheight()));
    EXPECT_TRUE(cache.Probe(test::MakePicture("still.mp4.png"), size.rwidth(), size.rheight()));
    EXPECT_EQ(size, QSize(160, 90));
}

} // namespace
