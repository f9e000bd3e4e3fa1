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
    gpu.Initialize();
    ASSERT_TRUE(gpu.UsesGpu());

    for (U7SoundCompositor* mixer : std::initializer_list<U7SoundCompositor*>{&cpu, &gpu, &withoutContext}) {
        mixer->AddSoundData(5, Block({32767, -32768}));
        mixer->AddSoundData(5, Block({-5, 7, 1, 2}));
        mixer->AddSoundData(9, Block({32767, -1, -10, 20}));
        mixer->AddSoundData(1000, Block({0, 0, 100, -200}));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(32767, -32768, 85, -173));
        EXPECT_THAT(Mixed(*mixer), testing::ElementsAre(1, 2));
        EXPECT_THAT(Mixed(*mixer), testing::IsEmpty());
    }
}
