/*
 * Mixes 16-bit stereo blocks on the CPU, through OpenGL and through Direct3D 11, and holds the
 * mixers to the same saturated sums. Blocks queue up under a source's integer key; Compositor()
 * adds up the stretch that the waiting sources share, and Consume() hands the result out. What a
 * longer source has left stays queued for the next round.
 */
#include "playback/sound/U7SoundCompositorD3D11GPU.h"
#include "playback/sound/U7SoundCompositorOpenGLGPU.h"
#include "support/LogCapture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <gmock/gmock.h>

#include <functional>

namespace {

// The values alternate between left and right, while Append() counts pairs, hence the division by
// two.
U7Audio Block(const std::vector<std::int16_t>& values)
{
    U7Audio block;
    block.Append(values.data(), static_cast<int>(values.size()) / 2);
    return block;
}

std::vector<std::int16_t> Mixed(U7SoundCompositor& mixer)
{
    mixer.Compositor();
    const U7Audio block = mixer.Consume(U7Audio::kSamplesPerStep);
    return {block.Values().begin(), block.Values().end()};
}

} // namespace

TEST(Mixer, EveryMixerSaturatesEachChannelAndKeepsWhatALongerSourceHasLeft)
{
    U7SoundCompositorCPU cpu;
    U7SoundCompositorOpenGLGPU gpu;
    U7SoundCompositorOpenGLGPU withoutContext;
    U7SoundCompositorD3D11GPU compute;
    U7SoundCompositorD3D11GPU withoutDevice;
    gpu.Initialize();
    ASSERT_TRUE(gpu.UsesGpu());
    compute.Initialize();
    ASSERT_TRUE(compute.UsesGpu());

    // Two of the mixers were never initialized; they have to give the same results without a GPU.
    for (U7SoundCompositor* mixer :
         std::initializer_list<U7SoundCompositor*>{&cpu, &gpu, &withoutContext, &compute, &withoutDevice}) {
        // Source 5 gets three pairs from two blocks, the others two each. The first pair stops at
        // 32767 and -32768; the second is -5 - 10 + 100 = 85 and 7 + 20 - 200 = -173. Only source
        // 5's (1, 2) is left for the second mix, and nothing for the third.
        mixer->AddSoundData(5, Block({32767, -32768}));
        mixer->AddSoundData(5, Block({-5, 7, 1, 2}));
        mixer->AddSoundData(9, Block({32767, -1, -10, 20}));
        mixer->AddSoundData(1000, Block({0, 0, 100, -200}));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(32767, -32768, 85, -173));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(1, 2));
        EXPECT_THAT(Mixed(*mixer), testing::IsEmpty());
    }
}

// Qt leaves an OpenGL context of its own current on the thread where it has turned a video frame into a picture, as
// the fission wizard's previews do on the interface's thread, where an export then mixes its sound.
TEST(Mixer, MixesOnTheGpuOnAThreadWhereQtLeftItsOwnContextCurrentOnScreen)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext qtContext;
    ASSERT_TRUE(qtContext.create());
    ASSERT_TRUE(qtContext.makeCurrent(&surface));

    // Captures from before the mixer is set up, so that a complaint from its start would show as
    // well.
    const test::LogCapture log;
    U7SoundCompositorOpenGLGPU gpu;
    gpu.Initialize();
    EXPECT_TRUE(gpu.UsesGpu());
    gpu.AddSoundData(1, Block({32767, -5}));
    gpu.AddSoundData(2, Block({1, 7}));
    EXPECT_THAT(Mixed(gpu), testing::ElementsAre(32767, 2));
    EXPECT_EQ(log.Lines().join('\n').toStdString(), "");

    // Qt takes its context up again where it needs it.
    ASSERT_TRUE(qtContext.makeCurrent(&surface));
    EXPECT_EQ(QOpenGLContext::currentContext(), &qtContext);
}

TEST(Mixer, TheComputeMixerKeepsUpWhenBlocksGrowAndShrink)
{
    U7SoundCompositorD3D11GPU compute;
    compute.Initialize();
    ASSERT_TRUE(compute.UsesGpu());
    // Saturating sums depend on their order, and four sources take the running sum through both of its buffers.
    const std::function<std::int16_t(std::size_t)> waves[] = {
        [](std::size_t i) { return static_cast<std::int16_t>(i * 37 % 60000 - 30000); },
        [](std::size_t i) { return static_cast<std::int16_t>(30000 - i * 91 % 60000); },
        [](std::size_t i) { return static_cast<std::int16_t>(i % 2 ? 32767 : -32768); },
        [](std::size_t i) { return static_cast<std::int16_t>(i * 13 % 2000 - 1000); },
    };
    for (const std::size_t sources : {2, 4}) {
        // One compute mixer goes through all six rounds, so its buffers meet larger and smaller
        // blocks than the round before; the CPU mixer is new each time.
        for (const int frames : {100, 1470, 7}) {
            U7SoundCompositorCPU cpu;
            // At value 0 the waves give -30000, 30000, -32768 and -1000. Added in key order they
            // end at -32768; with the third before the second they would end at -3768.
            for (std::size_t key = 0; key < sources; ++key) {
                std::vector<std::int16_t> values(std::size_t(frames) * 2);
                for (std::size_t i = 0; i < values.size(); ++i)
                    values[i] = waves[key](i);
                for (U7SoundCompositor* mixer : std::initializer_list<U7SoundCompositor*>{&cpu, &compute})
                    mixer->AddSoundData(static_cast<int>(key), Block(values));
            }
            EXPECT_EQ(Mixed(compute), Mixed(cpu)) << sources << " sources of " << frames << " frames";
        }
    }
}
