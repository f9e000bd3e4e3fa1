#include "clips/FrameDecodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

/// A clip of sorts whose picture needs work that reads nothing of it: it asks for the work while a frame is gathered
/// and finds the result in a slot that it shares with the work.
struct Asker {
    std::shared_ptr<std::optional<int>> slot = std::make_shared<std::optional<int>>();
    int wanted = 0;

    std::optional<int> Gather(std::mutex& scene)
    {
        FrameDecodes* frame = FrameDecodes::Collecting();
        if (*slot)
            return *slot;
        ++wanted;
        if (!frame) {
            *slot = 7;
            return *slot;
        }
        frame->WantWork([slot = slot, &scene] {
            // Done without the scene's lock, which another thread could take meanwhile.
            EXPECT_TRUE(scene.try_lock());
            scene.unlock();
            *slot = 7;
        });
        return std::nullopt;
    }
};

} // namespace

TEST(FrameWork, WorkAFrameWantsIsDoneOffTheLockAndTheFrameIsUsedWhenItsResultIsThere)
{
    std::mutex scene;
    Asker asker;
    FrameDecodes decodes;
    int gatherings = 0;
    const std::optional<int> used = GatherDecoded(
        scene, decodes,
        [&] {
            ++gatherings;
            return asker.Gather(scene);
        },
        [](std::optional<int> value) { return value; });
    EXPECT_EQ(used, 7);
    EXPECT_EQ(gatherings, 2);
    EXPECT_EQ(asker.wanted, 1);
}

// Work that a later gathering no longer wants, as its clip went meanwhile, is not done.
TEST(FrameWork, WorkThatTheLatestGatheringDoesNotWantIsLeftUndone)
{
    std::mutex scene;
    std::atomic<int> done = 0;
    FrameDecodes decodes;
    int gatherings = 0;
    GatherDecoded(
        scene, decodes,
        [&] {
            if (++gatherings == 1) {
                FrameDecodes::Collecting()->WantWork([&] { ++done; });
                // A decode that the frame wants keeps it unsettled until the next gathering.
            }
            return gatherings;
        },
        [](int) { return 0; });
    EXPECT_EQ(done, 1) << "the first gathering's work runs before the second gathering";
    EXPECT_EQ(gatherings, 2);

    FrameDecodes again;
    int seen = 0;
    {
        const FrameDecodes::Collect first(again);
        again.WantWork([&] { ++seen; });
    }
    {
        const FrameDecodes::Collect second(again);
    }
    EXPECT_TRUE(again.Settled());
    again.Run();
    EXPECT_EQ(seen, 0);
}
