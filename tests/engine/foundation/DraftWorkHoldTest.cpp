/*
 * Checks that edits handed to WhenFree run immediately when nothing holds, and otherwise queue
 * until the last hold ends and the event loop turns. The lambdas append to a local list, so the
 * list shows both which edits ran and in what order. Optionals let the tests end each hold at a
 * chosen point.
 */
#include "foundation/DraftWorkHold.h"

#include "support/Wait.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace test;

TEST(DraftWorkHold, AnEditRunsAtOnceWhenNothingHolds)
{
    QObject context;
    bool ran = false;
    DraftWorkHold::WhenFree(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(DraftWorkHold::Active());
}

TEST(DraftWorkHold, HeldEditsRunInTheirOrderFromTheLoopOnceTheLastHoldEnds)
{
    QObject context;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    std::optional<DraftWorkHold> first(std::in_place);
    std::optional<DraftWorkHold> second(std::in_place);
    DraftWorkHold::WhenFree(&context, [&] { ran << "first"; });
    // Its context is destroyed while the edit is still queued, so this edit must be dropped
    // without disturbing the order of its neighbours.
    DraftWorkHold::WhenFree(gone.get(), [&] { ran << "of a context gone"; });
    DraftWorkHold::WhenFree(&context, [&] { ran << "second"; });
    gone.reset();
    first.reset();
    EXPECT_TRUE(DraftWorkHold::Active());
    second.reset();
    EXPECT_FALSE(DraftWorkHold::Active());
    // Not from within the work that ended the hold; and one asked for meanwhile waits behind those held.
    EXPECT_TRUE(ran.isEmpty());
    DraftWorkHold::WhenFree(&context, [&] { ran << "after"; });
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{"first", "second", "after"}));
}

TEST(DraftWorkHold, AnEditThatRaisesAHoldLeavesTheRestForItsEnd)
{
    QObject context;
    QStringList ran;
    std::optional<DraftWorkHold> exporting(std::in_place);
    std::optional<DraftWorkHold> again;
    DraftWorkHold::WhenFree(&context, [&] {
        ran << "exports again";
        // Raised from inside a running edit, while the next one is still queued; the queue has to
        // look for holds again between edits.
        again.emplace();
    });
    DraftWorkHold::WhenFree(&context, [&] { ran << "waits"; });
    exporting.reset();
    ASSERT_TRUE(WaitUntil([&] { return !ran.isEmpty(); }));
    // Keeps the loop turning after the first edit, so that a second one wrongly let through would
    // have time to run.
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(ran, QStringList{"exports again"});
    again.reset();
    ASSERT_TRUE(WaitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran.last(), "waits");
}
