#include "foundation/SceneLock.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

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

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(SceneLock, TellsWhetherAnotherThreadWaitsForItAndNotWhenItsHolderTakesItAgain)
{
    SceneLock scene;
    scene.lock();
    scene.lock();
    EXPECT_FALSE(scene.OthersWait()) << "the holder taking it again counted as waiting";
    bool taken = true;
    std::thread([&] { taken = scene.try_lock(); }).join();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(scene.OthersWait()) << "a try that gave up counted as waiting";

    std::atomic<bool> got = false;
    std::thread waiter([&] {
        const std::scoped_lock lock(scene);
        got = true;
    });
    EXPECT_TRUE(Within(5s, [&] { return scene.OthersWait(); }));
    scene.unlock();
    EXPECT_TRUE(scene.OthersWait()) << "one hold is still left";
    scene.unlock();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_FALSE(scene.OthersWait());
}

// A frame gives way only where letting go of its hold lets the waiter in, and only when it may.
TEST(SceneLock, AFrameGivesWayToAWaiterUnderItsOneHoldWhenItMay)
{
    struct Case {
        const char* name;
        int timesGivenWay;
        int holds;
        bool waiter;
        bool stops;
    };
    const Case cases[] = {
        {"a waiter", 0, 1, true, true},
        {"no waiter", 0, 1, false, false},
        {"a frame that gave way enough, which pauses instead", FrameGivesWay::kMostTimes, 1, true, false},
        {"a hold within a hold", 0, 2, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SceneLock scene;
        for (int hold = 0; hold < test.holds; ++hold)
            scene.lock();
        std::thread waiter;
        if (test.waiter) {
            waiter = std::thread([&] { const std::scoped_lock lock(scene); });
            ASSERT_TRUE(Within(5s, [&] { return scene.OthersWait(); }));
        }
        {
            const FrameGivesWay frame(&scene, test.timesGivenWay);
            EXPECT_EQ(FrameGivesWay::ShouldStop(), test.stops);
            EXPECT_EQ(frame.Stopped(), test.stops);
            {
                // A frame inside that may not give way rules while it is open.
                const FrameGivesWay inner(nullptr, 0);
                EXPECT_FALSE(FrameGivesWay::ShouldStop());
            }
            EXPECT_EQ(FrameGivesWay::Stopping(), test.stops);
        }
        EXPECT_FALSE(FrameGivesWay::ShouldStop()) << "with no frame open";
        for (int hold = 0; hold < test.holds; ++hold)
            scene.unlock();
        if (waiter.joinable())
            waiter.join();
    }
}

// Let go of, the lock goes to the thread that waited for it before its holder takes it again.
TEST(SceneLock, LettingWaitersInHandsTheLockToThemFirst)
{
    SceneLock scene;
    std::vector<const char*> order;
    scene.lock();
    std::thread waiter([&] {
        const std::scoped_lock lock(scene);
        order.push_back("waiter");
        std::this_thread::sleep_for(20ms);
    });
    ASSERT_TRUE(Within(5s, [&] { return scene.OthersWait(); }));
    scene.unlock();
    scene.LetWaitersIn();
    {
        const std::scoped_lock lock(scene);
        order.push_back("holder");
    }
    waiter.join();
    EXPECT_EQ(order, (std::vector<const char*>{"waiter", "holder"}));
}

/// The processor time that the calling thread has used so far.
std::chrono::nanoseconds ThreadTime()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

// A frame that pauses lets in the holds that follow the waiter's closely, as the several holds of one trim, and sleeps
// while it waits for them: holds a millisecond apart keep it paused, for as long as a pause may last where the machine
// lets them come on time, and it spends little of that on the processor.
TEST(SceneLock, AFramePausedForHoldsThatFollowCloselyWaitsForThemAsleep)
{
    SceneLock scene;
    scene.lock();
    std::atomic<bool> editing = true;
    std::atomic<int> holds = 0;
    std::thread edit([&] {
        while (editing) {
            {
                const std::scoped_lock lock(scene);
                ++holds;
            }
            std::this_thread::sleep_for(1ms);
        }
    });

    // A busy machine may make a gap between two holds too long to wait for, which ends a pause early: the frame
    // pauses again until it has paused for a tenth of a second in all.
    constexpr auto kPausedInAll = 100ms;
    constexpr int kMostPauses = 100;
    std::chrono::nanoseconds paused{};
    std::chrono::nanoseconds spent{};
    int pauses = 0;
    bool allPaused = true;
    while (paused < kPausedInAll && pauses < kMostPauses) {
        ASSERT_TRUE(Within(5s, [&] { return scene.OthersWait(); }));
        const auto began = std::chrono::steady_clock::now();
        const std::chrono::nanoseconds spentBefore = ThreadTime();
        {
            const FrameGivesWay frame(&scene, FrameGivesWay::kMostTimes);
            allPaused = FrameGivesWay::Pause() && allPaused;
        }
        spent += ThreadTime() - spentBefore;
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_LT(took, 2s) << "a pause did not end";
        paused += took;
        ++pauses;
    }
    EXPECT_TRUE(scene.HeldByThisThread()) << "the frame did not take the lock again";
    const int letIn = holds;
    scene.unlock();
    editing = false;
    edit.join();

    RecordProperty("pauses", pauses);
    RecordProperty("paused_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(paused).count()));
    RecordProperty("processor_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()));
    EXPECT_TRUE(allPaused);
    EXPECT_GT(letIn, pauses) << "no pause let in a hold that followed its waiter's";
    EXPECT_LT(spent, paused / 4) << std::chrono::duration_cast<std::chrono::microseconds>(spent).count()
                                 << " us on the processor in pauses of "
                                 << std::chrono::duration_cast<std::chrono::microseconds>(paused).count() << " us";
}

// Let go of by a frame that stopped, the lock goes to its waiter, and one that no one waits for any more is not waited
// for.
TEST(SceneLock, LettingWaitersInReturnsOnceTheWaiterHasTheLockOrNoneWaits)
{
    SceneLock scene;
    scene.lock();
    std::atomic<bool> release = false;
    std::thread waiter([&] {
        const std::scoped_lock lock(scene);
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(Within(5s, [&] { return scene.OthersWait(); }));
    scene.unlock();
    const auto began = std::chrono::steady_clock::now();
    scene.LetWaitersIn(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "the waiter's taking was not seen";
    const bool taken = scene.try_lock();
    EXPECT_FALSE(taken) << "the waiter did not have the lock";
    if (taken)
        scene.unlock();
    release = true;
    waiter.join();

    const auto alone = std::chrono::steady_clock::now();
    scene.LetWaitersIn(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - alone, 5s) << "no one waited, and it waited all the same";
}

// As any lock, it may be ended by the thread that takes it last, once that lets go of it, as the owner of what it
// keeps may then be: the holder before it touches nothing of the lock once another thread can take it. The two threads
// share a processor, so that the taker, woken, often runs before the holder's letting go returns.
TEST(SceneLock, MayBeEndedByTheThreadThatTookItOnceItsHolderLetsGo)
{
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(before), &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(one), &one), 0);
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> restore(
        &before, [](cpu_set_t* set) { pthread_setaffinity_np(pthread_self(), sizeof(*set), set); });

    // What was the lock is at once put to other use, as freed memory is.
    alignas(SceneLock) std::array<std::byte, sizeof(SceneLock)> storage{};
    constexpr int kRounds = 500;
    int round = 0;
    for (; round < kRounds && !HasFailure(); ++round) {
        auto* scene = new (storage.data()) SceneLock;
        scene->lock();
        const std::jthread last([&] {
            scene->lock();
            scene->unlock();
            scene->~SceneLock();
            storage.fill(std::byte{0xff});
        });
        EXPECT_TRUE(Within(5s, [&] { return scene->OthersWait(); }));
        scene->unlock();
    }
    EXPECT_EQ(round, kRounds);
}

TEST(SceneLock, AThreadThatHoldsNoSceneMayWait)
{
    EXPECT_TRUE(scene_waits::MayWait(scene_waits::kPlayThread, "a test"));
    SceneLock scene;
    {
        const std::scoped_lock held(scene);
    }
    EXPECT_TRUE(scene_waits::MayWait(scene_waits::kPlayThread, "a test"));
    // Another thread's hold is none of this one's.
    const std::scoped_lock held(scene);
    bool mayWait = false;
    std::thread([&] { mayWait = scene_waits::MayWait(scene_waits::kSoundThreads, "a test"); }).join();
    EXPECT_TRUE(mayWait);
}

TEST(SceneLockDeathTest, AWaitHoldingASceneEndsTheProcessWhereWaitsAreChecked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(scene_waits::ChecksSceneWaits()) << "the tests run with the check on";
    SceneLock outer;
    SceneLock inner;
    EXPECT_DEATH(
        {
            const std::scoped_lock held(outer);
            scene_waits::MayWait(scene_waits::kExportThreads, "Stage::Wait");
        },
        "Stage::Wait waits for an export's threads while this thread holds a scene's lock");
    // However deep, and whichever scene.
    EXPECT_DEATH(
        {
            const std::scoped_lock held(outer, inner);
            const std::scoped_lock again(inner);
            scene_waits::MayWait(scene_waits::kPlayThread, "Frame::Wait");
        },
        "Frame::Wait waits for the play thread");
}

TEST(SceneLock, WithoutTheCheckAWaitHoldingASceneIsRefused)
{
    scene_waits::SetChecksSceneWaitsForTests(false);
    SceneLock scene;
    bool mayWait = true;
    {
        const std::scoped_lock held(scene);
        mayWait = scene_waits::MayWait(scene_waits::kPlayThread, "a test");
    }
    scene_waits::SetChecksSceneWaitsForTests(std::nullopt);
    EXPECT_FALSE(mayWait);
    EXPECT_TRUE(scene_waits::ChecksSceneWaits());
}

TEST(SceneLock, WorkPutOffUntilTheHoldsEndRunsAsTheLastEndsWithTheLockFree)
{
    SceneLock first;
    SceneLock second;
    std::vector<int> done;
    scene_waits::AfterHolds([&] { done.push_back(0); });
    EXPECT_EQ(done, std::vector<int>{0}) << "work of a thread that holds nothing waited";
    bool freeWhenRun = false;
    {
        const std::scoped_lock outer(first);
        {
            const std::scoped_lock inner(second, first);
            scene_waits::AfterHolds([&] {
                bool taken = false;
                std::thread([&] {
                    std::unique_lock one(first, std::try_to_lock);
                    std::unique_lock two(second, std::try_to_lock);
                    taken = one && two;
                }).join();
                freeWhenRun = taken && !SceneLock::AnyHeldByThisThread();
                done.push_back(1);
            });
            scene_waits::AfterHolds([&] {
                // Work that holds a scene itself puts off in turn.
                const std::scoped_lock again(first);
                scene_waits::AfterHolds([&] { done.push_back(3); });
                done.push_back(2);
            });
        }
        EXPECT_EQ(done.size(), 1U) << "the work ran before the last hold ended";
    }
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(freeWhenRun) << "the work ran while the locks were held";
}

} // namespace

namespace {

TEST(SceneLock, TheEndOfAThreadPutOffRunsBeforeWhatWasPutOffBeforeIt)
{
    // What else was put off may free what the thread still uses, such as the scene that it draws.
    SceneLock scene;
    std::vector<std::string> done;
    {
        const std::scoped_lock held(scene);
        scene_waits::AfterHolds([&] { done.emplace_back("freed"); });
        scene_waits::EndThreadAfterHolds([&] {
            done.emplace_back("ended");
            // Work that holds the scene puts off in turn, and an end put off then goes before the rest still waiting.
            const std::scoped_lock again(scene);
            scene_waits::AfterHolds([&] { done.emplace_back("freed later"); });
            scene_waits::EndThreadAfterHolds([&] { done.emplace_back("ended later"); });
        });
        scene_waits::AfterHolds([&] { done.emplace_back("freed too"); });
    }
    EXPECT_EQ(done, (std::vector<std::string>{"ended", "ended later", "freed", "freed too", "freed later"}));
}

TEST(SceneLock, WorkPutOffThatThrowsLeavesTheRestToRun)
{
    SceneLock scene;
    std::vector<int> done;
    {
        const std::scoped_lock held(scene);
        scene_waits::EndThreadAfterHolds([&] { done.push_back(0); });
        scene_waits::AfterHolds([] { throw std::runtime_error("a failing end"); });
        scene_waits::AfterHolds([&] { done.push_back(1); });
    }
    EXPECT_EQ(done, (std::vector<int>{0, 1}));
    // And the thread puts off again as before.
    {
        const std::scoped_lock held(scene);
        scene_waits::AfterHolds([&] { done.push_back(2); });
        EXPECT_EQ(done.size(), 2U);
    }
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
}

} // namespace
