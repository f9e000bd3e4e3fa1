#include "playback/sound/U7SoundCompositorD3D11GPU.h"
#include "playback/sound/U7SoundCompositorOpenGLGPU.h"

#include <gmock/gmock.h>

namespace {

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

    for (U7SoundCompositor* mixer :
         std::initializer_list<U7SoundCompositor*>{&cpu, &gpu, &withoutContext, &compute, &withoutDevice}) {
        mixer->AddSoundData(5, Block({32767, -32768}));
        mixer->AddSoundData(5, Block({-5, 7, 1, 2}));
        mixer->AddSoundData(9, Block({32767, -1, -10, 20}));
        mixer->AddSoundData(1000, Block({0, 0, 100, -200}));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(32767, -32768, 85, -173));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(1, 2));
        EXPECT_THAT(Mixed(*mixer), testing::IsEmpty());
    }
}

TEST(Mixer, TheComputeMixerKeepsUpWhenBlocksGrowAndShrink)
{
    U7SoundCompositorD3D11GPU compute;
    compute.Initialize();
    ASSERT_TRUE(compute.UsesGpu());
    for (const int frames : {100, 1470, 7}) {
        std::vector<std::int16_t> first(std::size_t(frames) * 2);
        std::vector<std::int16_t> second(first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            first[i] = static_cast<std::int16_t>(i * 37 % 60000 - 30000);
            second[i] = static_cast<std::int16_t>(30000 - i * 91 % 60000);
        }
        U7SoundCompositorCPU cpu;
        for (U7SoundCompositor* mixer : std::initializer_list<U7SoundCompositor*>{&cpu, &compute}) {
            mixer->AddSoundData(1, Block(first));
            mixer->AddSoundData(2, Block(second));
        }
        EXPECT_EQ(Mixed(compute), Mixed(cpu)) << frames;
    }
}
