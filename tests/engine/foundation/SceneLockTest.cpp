#include "foundation/SceneLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SceneLock, KnowsWhichThreadHoldsItAndHowManyTimes)
{
    SceneLock scene;
    const auto seenElsewhere = [&] {
        bool held = true;
        bool any = true;
        std::thread([&] {
            held = scene.HeldByThisThread();
            any = SceneLock::AnyHeldByThisThread();
        }).join();
        return held || any;
    };
    EXPECT_FALSE(scene.HeldByThisThread());
    EXPECT_FALSE(SceneLock::AnyHeldByThisThread());
    {
        const std::scoped_lock outer(scene);
        const std::scoped_lock inner(scene);
        EXPECT_EQ(scene.HoldsOfThisThread(), 2);
        EXPECT_TRUE(SceneLock::AnyHeldByThisThread());
        EXPECT_FALSE(seenElsewhere());
    }
    EXPECT_EQ(scene.HoldsOfThisThread(), 0);
    EXPECT_FALSE(SceneLock::AnyHeldByThisThread());

    bool taken = true;
    const std::scoped_lock held(scene);
    std::thread([&] { taken = scene.try_lock(); }).join();
    EXPECT_FALSE(taken);
}

TEST(SceneLock, AThreadThatHoldsNoSceneMayWait)
{
    EXPECT_TRUE(scene_waits::MayWait(scene_waits::kPlayThread, "a test"));
}

} // namespace
