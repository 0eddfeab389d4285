/*
 * Checks reward chests from countdown to consumption, and the section that stores them in a save.
 * Chests read the time from the test engine, so a test moves the clock itself and can compare
 * spans to the tick. The singleton manager holds the ordinary chests in a list and the daily chest
 * apart from it. Both it and the hooks are class-level, which is why the fixture resets the
 * manager before and after each test.
 */
#include "missions/missions_error.h"
#include "missions/reward_chest.h"
#include "platform/testing/test_engine.h"

#include <gtest/gtest.h>

using missions::BinaryReader;
using missions::BinaryWriter;
using missions::DateTime;
using missions::RewardChest;
using missions::RewardChestManager;

namespace {

constexpr std::int64_t kSecond = DateTime::TicksPerSecond;
constexpr std::int64_t kHour = 3600 * kSecond;

}  // namespace

class RewardChests : public ::testing::Test {
protected:
    RewardChests() : engine_(0.25, 1'767'225'600'000'000LL) {
        RewardChestManager::ResetForTests();
        // The wait is one hour per tier, so tier 2 takes 2 hours and tier 0 none.
        RewardChest::TierChestOpenTimeFunc = [](std::int32_t tier) { return tier * kHour; };
        RewardChest::DailyChestOpenTimeFunc = [] { return 24 * kHour; };
    }
    ~RewardChests() override { RewardChestManager::ResetForTests(); }
    static std::int64_t Now() { return DateTime::UtcNow().ticks; }

    platform::testing::TestEngine engine_;
};

TEST_F(RewardChests, TimeTextShowsTheSpansParts) {
    struct Case {
        std::int64_t ticks;
        const char* text;
    };
    // Parts are cut off and not rounded: 59.5 seconds show as 59, and 25 hours leave 1 after a
    // full day. In a negative span each non-zero part has its own sign, so -30 seconds give
    // "0:00.-30".
    const Case cases[] = {
        {1 * kHour + 5 * 60 * kSecond + 3 * kSecond, "1:05.03"},
        {25 * kHour, "1:00.00"},  // the hours part within a day
        {59 * kSecond + kSecond / 2, "0:00.59"},
        {-(1 * kHour + 5 * 60 * kSecond + 3 * kSecond), "-1:-05.-03"},
        {-30 * kSecond, "0:00.-30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RewardChest::FormatTimeToUnlock(c.ticks), c.text) << c.ticks;
        // An open date set back from the current time by the same span must give the same text as
        // the formatter.
        RewardChest chest(1, DateTime{Now() + c.ticks}, RewardChest::Status::CountingDown);
        EXPECT_EQ(chest.GetStringTimeToUnlock(), c.text);
    }
}

TEST_F(RewardChests, CountdownProgressAndConsumption) {
    auto& manager = RewardChestManager::instance();
    auto chest = std::make_shared<RewardChest>(2);
    EXPECT_EQ(chest->status, RewardChest::Status::New);
    EXPECT_EQ(chest->openDate, DateTime::MinValue());
    int saves = 0;
    RewardChest::SaveGameFunc = [&] { ++saves; };
    manager.AddChest(chest);
    chest->StartCountdown();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(chest->status, RewardChest::Status::CountingDown);
    EXPECT_EQ(chest->GetTimeToUnlock(), 2 * kHour);
    // The value is the share of the wait still left: 1 at the start and 0 at the open date.
    EXPECT_FLOAT_EQ(chest->GetProgressionNormalized(), 1.0f);
    EXPECT_FALSE(chest->isReady());
    // Moves the open date to exactly now, the boundary at which the chest is not ready yet.
    chest->DecrementHatchDate(2 * kHour);
    EXPECT_FLOAT_EQ(chest->GetProgressionNormalized(), 0.0f);
    EXPECT_FALSE(chest->isReady());  // ready only later than the open date
    engine_.AdvanceUtc(3600);
    // One hour past a 2-hour wait gives -0.5, so the value is not held at 0.
    EXPECT_LT(chest->GetProgressionNormalized(), 0.0f);
    EXPECT_TRUE(chest->isReady());

    // A tier with no wait is complete.
    RewardChest instant(0);
    EXPECT_FLOAT_EQ(instant.GetProgressionNormalized(), 1.0f);

    std::vector<std::string> events;
    RewardChestManager::onChestRemoved.Add([&](const auto& c) { events.push_back("removed:" + std::to_string(c->tier)); });
    RewardChest::onConsume = [&] { events.push_back("consumed"); };
    // The manager lets go of the chest here, while the local pointer keeps it alive. Listeners
    // hear of the removal before onConsume runs.
    chest->Consume();
    EXPECT_TRUE(manager.chests.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"removed:2", "consumed"}));

    // The daily chest is re-armed and keeps its status.
    auto& daily = *manager.dailyChest;
    EXPECT_TRUE(daily.isDaily());
    daily.StartCountdown();
    engine_.AdvanceUtc(25 * 3600);
    daily.Consume();
    EXPECT_EQ(daily.status, RewardChest::Status::CountingDown);
    // The new wait counts from the moment of consumption. Counted from the old open date, passed
    // an hour ago, only 23 hours would be left.
    EXPECT_EQ(daily.GetTimeToUnlock(), 24 * kHour);
    EXPECT_EQ(manager.chests.size(), 0u);
}

TEST_F(RewardChests, UntimedCountAndSaveSectionRoundTrip) {
    auto& manager = RewardChestManager::instance();
    using S = RewardChest::Status;
    manager.AddChest(std::make_shared<RewardChest>(1, DateTime{5}, S::New));
    manager.AddChest(std::make_shared<RewardChest>(2, DateTime{6}, S::PreCountdown));
    manager.AddChest(std::make_shared<RewardChest>(3, DateTime::MaxValue(), S::CountingDown));
    manager.AddChest(std::make_shared<RewardChest>(-4, DateTime{8}, S::ReadyToOpen));
    // Counts the New and PreCountdown chests, and not the one counting down or the one ready to
    // open.
    EXPECT_EQ(manager.GetUntimedChestsCount(), 2);
    manager.dailyChest->openDate = DateTime{Now()};

    BinaryWriter writer;
    manager.Save(writer);
    const auto bytes = writer.Take();
    // Each chest takes 16 bytes: tier 4, ticks 8, status 4. The daily chest comes first, then the
    // 4-byte count, then the four others, 84 bytes in all.
    EXPECT_EQ(bytes.size(), 16u + 4u + 4 * 16u);
    // The daily chest record: tier 0, ticks, status 0.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[16], 4);  // the count, little-endian

    // Keeps the old daily chest alive, so it can be compared after Load has replaced it.
    const auto oldDaily = manager.dailyChest;
    int added = 0;
    RewardChestManager::onChestAdded.Add([&](const auto&) { ++added; });
    BinaryReader reader(bytes);
    manager.Load(reader, 1, 0);
    EXPECT_EQ(added, 4);
    ASSERT_EQ(manager.chests.size(), 4u);
    EXPECT_EQ(manager.chests[3]->tier, -4);
    EXPECT_EQ(manager.chests[2]->openDate, DateTime::MaxValue());
    EXPECT_EQ(manager.chests[1]->status, S::PreCountdown);
    EXPECT_EQ(manager.dailyChest->openDate, oldDaily->openDate);
    EXPECT_FALSE(oldDaily->isDaily());  // the loaded daily chest is a new object

    // A damaged section changes nothing: a count beyond the bytes, a date out of range, a cut.
    auto badCount = bytes;
    badCount[16] = 0xFF;
    badCount[19] = 0x7F;
    auto badDate = bytes;
    badDate[4 + 7] = 0xFF;  // the daily chest's ticks negative
    // Ends 10 bytes into the first listed chest, after the daily chest and the count were read.
    // Load must therefore read everything before it replaces anything.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 30);
    for (const auto& bad : {badCount, badDate, cut}) {
        BinaryReader r(bad);
        EXPECT_THROW(manager.Load(r, 1, 0), missions::MissionsError);
        EXPECT_EQ(manager.chests.size(), 4u);
    }
    // A count of 0 or below reads no chests.
    auto none = bytes;
    // Nothing follows the count, so trying to read even one chest would throw.
    none.resize(20);
    none[16] = 0xFF;
    none[17] = none[18] = none[19] = 0xFF;  // -1
    BinaryReader r(none);
    manager.Load(r, 1, 0);
    // The four chests held before are gone: a valid section without chests empties the list,
    // unlike a damaged one.
    EXPECT_TRUE(manager.chests.empty());
}
