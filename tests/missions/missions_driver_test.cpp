/*
 * Drives the system through the engine's frames to check what one step does, how the main-thread
 * queue limits itself and when recurring sets start afresh. The tests put the static state into a
 * chosen condition, step the engine or call Process, and compare counters or completion dates
 * before and after. Because that state is shared, the rows of a table set it up again before they
 * measure.
 */
#include <thread>

#include "platform/core/time.h"
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

class MissionsDriver : public MissionsFixture {};

TEST_F(MissionsDriver, OneStepRunsPerFrameByClockState) {
    int asks = 0;
    // Answers at once with no configuration, so a check is counted and brings nothing to swap in.
    MissionsSystem::patchServices.getCurrentConfig = [&](MissionsSystem::MasterConfigCallback done) {
        ++asks;
        done(nullptr);
    };
    auto* host = Create("{}");
    int swaps = 0;
    MissionsSystem::onChangedMissionsConfig = [&] { ++swaps; };
    engine_.Step(20);  // "logged_in" applied
    ASSERT_TRUE(MissionsSystem::statMods_.empty());

    enum class Ran { Progressive, StatMods, Swap, Check, Nothing };
    struct Case {
        bool round, progressiveDue, modsQueued, modsDue, next, patchDue;
        Ran ran;
    };
    // Rows run from everything due down to nothing, which fixes the order: progressive stats,
    // queued stat changes, configuration swap, patch check. The third row shows that progressive
    // stats wait for a round, and the fourth that queued changes wait until they are due.
    const Case cases[] = {
        {true, true, true, true, true, true, Ran::Progressive},
        {true, false, true, true, true, true, Ran::StatMods},
        {false, true, true, true, true, true, Ran::StatMods},
        {false, false, true, false, true, true, Ran::Swap},
        {false, false, false, false, true, true, Ran::Swap},
        {false, false, true, false, false, true, Ran::Check},
        {false, false, false, false, false, false, Ran::Nothing},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        if (c.round != MissionsSystem::roundActive()) c.round ? MissionsSystem::StartRound() : MissionsSystem::EndRound();
        // Cleared after the round is switched, so a change queued by the switch can't pass for
        // this row's own.
        MissionsSystem::statMods_.clear();
        const double now = platform::Time::time();
        host->lastProgressiveStatUpdate = c.progressiveDue ? now - 10 : now + 10;
        if (c.modsQueued) MissionsSystem::AddStatMod("x", StatOp::Add, 1);
        const DateTime utc = DateTime::UtcNow();
        // Ten seconds back makes the pass due; a stamp of now does not.
        User().lastProcessed_ = c.modsDue ? DateTime{utc.ticks - 10 * DateTime::TicksPerSecond} : utc;
        MissionsSystem::nextConfig = c.next ? std::make_shared<MissionsSystem::Config>() : nullptr;
        MissionsSystem::patchContentExpires = DateTime{utc.ticks + (c.patchDue ? -1 : 1) * 3600 * DateTime::TicksPerSecond};
        const int cycles = host->progressiveCycles, swapped = swaps, asked = asks;

        engine_.Step(1);
        const bool modsApplied = c.modsQueued && MissionsSystem::statMods_.empty();
        EXPECT_EQ(host->progressiveCycles - cycles, c.ran == Ran::Progressive ? 1 : 0);
        EXPECT_EQ(modsApplied, c.ran == Ran::StatMods);
        EXPECT_EQ(swaps - swapped, c.ran == Ran::Swap ? 1 : 0);
        EXPECT_EQ(asks - asked, c.ran == Ran::Check ? 1 : 0);
    }
}

TEST_F(MissionsDriver, QueueRefusesActionsPastItsSignalLimit) {
    Create("{}");
    int ran = 0;
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(MissionsSystem::QueueOnMainThread([&] { ++ran; }));
    bool refused = false;
    // If the refused action ever ran, ran would jump by 100. The join comes before refused is
    // read, so the two threads don't race on it.
    std::thread worker([&] { refused = !MissionsSystem::QueueOnMainThread([&] { ran += 100; }); });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(MissionsSystem::UpdateOnMainThreadActions.size(), 32u);
    engine_.Step(1);
    EXPECT_EQ(ran, 1);  // one action per frame
    EXPECT_TRUE(MissionsSystem::QueueOnMainThread([&] { ++ran; }));
    // 31 actions are left of the first 32 and one was added, so 32 frames are enough and ran
    // reaches 33.
    engine_.Step(40);
    EXPECT_EQ(ran, 33);
    EXPECT_EQ(MissionsSystem::semRequest.CurrentCount(), 0);
}

TEST_F(MissionsDriver, RecurringSetsExpireWithTheirPeriod) {
    struct Case {
        const char* recurs;
        DateTime first, second;
        bool restarts;
    };
    const auto at = [](int y, int m, int d) { return DateTime::FromParts(y, m, d, 12).value(); };
    const Case cases[] = {
        {"Daily", at(2026, 3, 4), at(2026, 3, 4), false},
        {"Daily", at(2026, 3, 4), at(2026, 3, 5), true},
        {"Weekly", at(2026, 3, 2), at(2026, 3, 7), false},  // Monday to Saturday
        {"Weekly", at(2026, 3, 7), at(2026, 3, 8), true},   // a week begins on Sunday
        {"Monthly", at(2026, 3, 1), at(2026, 3, 31), false},
        {"Monthly", at(2026, 3, 31), at(2026, 4, 1), true},
        {"Never", at(2026, 3, 1), at(2027, 3, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.recurs) + " " + c.second.ToString());
        // Achievement b has no conditions and completes in the pass that finds it open, so after a
        // restart its date is that of the later pass. Achievement a stays open, as x is not
        // changed in these cases.
        Install(std::string(R"({"achSets":[{"id":"s","recurs":")") + c.recurs +
                R"(","achievements":[{"id":"a","conditions":[{"stat":"x","value":99}]},{"id":"b","conditions":[]}]}]})");
        SetUtc(c.first);
        MissionsSystem::Process();
        ASSERT_TRUE(User().achs_.at("s").completedAchs_.contains("b"));
        const DateTime completed = User().achs_.at("s").completedAchs_.at("b").date_;
        SetUtc(c.second);
        MissionsSystem::Process();
        const DateTime now = User().achs_.at("s").completedAchs_.at("b").date_;
        EXPECT_EQ(now != completed, c.restarts);
    }

    // A set that recurs on completion restarts once every achievement is done, not before.
    Install(R"({"achSets":[{"id":"s","recurs":"OnCompletion","achievements":[{"id":"a","conditions":[{"stat":"x","value":99}]},{"id":"b","conditions":[]}]}]})");
    MissionsSystem::Process();
    // Writes the base by hand so that the Set to 99 below gives 99 - 0, the exact value asked for.
    User().achs_.at("s").inProgressAchs_["a"].statBases_["x"] = 0;
    MissionsSystem::Process();
    EXPECT_TRUE(User().achs_.at("s").inProgressAchs_.contains("a"));
    Apply("x", StatOp::Set, 99);
    MissionsSystem::Process();
    ASSERT_TRUE(User().achs_.at("s").completedAchs_.contains("a"));
    MissionsSystem::Process();  // both done: the record starts again
    // The new record counts x from 99, so a is open again.
    EXPECT_FALSE(User().achs_.at("s").completedAchs_.contains("a"));
}
