/*
 * Checks that values remembered by a config entry never outlive a change to it, and how long a
 * loaded config is reused. The entry test edits one entry in many ways and compares each answer
 * with a fresh calculation. The config test rewrites a JSON file in a temporary resource folder
 * between loads, so the number that comes back tells whether the file was read again. It clears
 * the cache and resets the root at the end, because both are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/math/curve.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "run/rocket_config.h"

using platform::AnimationCurve;
using platform::Keyframe;
using Entry = RocketConfig::ConfigEntry;

namespace {

// What the entry must answer, worked out afresh.
float Expected(const Entry& e, float t) {
    // The curve is held to 0..1, so an overshoot cannot leave the range: between 10 and 20, a
    // curve value of 1.2 gives 20.
    const float c = e.progressionCurve.Evaluate(t);
    return e.lowestRankValue + (e.highestRankValue - e.lowestRankValue) * (c < 0 ? 0 : c > 1 ? 1 : c);
}

}  // namespace

TEST(RocketConfigEntry, AValueAskedAgainFollowsEveryChangeOfTheEntry) {
    Entry e{10, 20, AnimationCurve::Linear(0, 0, 1, 1)};
    EXPECT_FLOAT_EQ(e.GetValue(0.5f), 15);
    EXPECT_FLOAT_EQ(e.GetValue(0.5f), 15);

    struct Change {
        const char* what;
        void (*apply)(Entry&);
    };
    // The changes build on each other and must keep this order. Moving key 4 in the last one, for
    // example, needs the six-key curve set just before it.
    const Change changes[] = {
        {"curve reassigned", [](Entry& x) { x.progressionCurve = AnimationCurve::Linear(0, 1, 1, 0); }},
        {"key moved in place", [](Entry& x) { x.progressionCurve.MoveKey(1, Keyframe(1, 0.2f)); }},
        {"key added", [](Entry& x) { x.progressionCurve.AddKey(0.5f, 1); }},
        {"key removed", [](Entry& x) { x.progressionCurve.RemoveKey(0); }},
        {"lowest changed", [](Entry& x) { x.lowestRankValue = 0; }},
        {"highest changed", [](Entry& x) { x.highestRankValue = 50; }},
        {"wrap changed", [](Entry& x) { x.progressionCurve.postWrapMode = platform::WrapMode::Loop; }},
        {"long curve", [](Entry& x) {
             x.progressionCurve = AnimationCurve({{0, 0}, {0.2f, 0.9f}, {0.4f, 0.1f}, {0.6f, 0.8f}, {0.8f, 0.3f}, {1, 1}});
         }},
        {"long curve key moved", [](Entry& x) { x.progressionCurve.MoveKey(4, Keyframe(0.8f, 0.6f)); }},
    };
    for (const Change& c : changes) {
        // Time 1.5 lies beyond the last key of the curves set here, where the wrap mode decides
        // the answer.
        for (float t : {0.5f, 0.7f, 1.5f}) {
            e.GetValue(t);  // remembered before the change
            c.apply(e);
            EXPECT_FLOAT_EQ(e.GetValue(t), Expected(e, t)) << c.what << " at " << t;
            EXPECT_FLOAT_EQ(e.GetValue(t), Expected(e, t)) << c.what << " at " << t << ", again";
        }
    }

    // A copy answers for its own curve.
    Entry copy = e;
    // By now the entry runs from 0 to 50, so the copy answers 12.5 while the original keeps its
    // own curve.
    copy.progressionCurve = AnimationCurve::Constant(0, 1, 0.25f);
    EXPECT_FLOAT_EQ(copy.GetValue(0.7f), Expected(copy, 0.7f));
    EXPECT_FLOAT_EQ(e.GetValue(0.7f), Expected(e, 0.7f));
}

TEST(RocketConfigKept, AKeptConfigLastsAsLongAsTheResourceCache) {
    platform::testing::TempFolder folder;
    auto write = [&](const std::string& text) { std::ofstream(folder.File("RocketConfig.json"), std::ios::binary) << text; };
    platform::Resources::SetRoot(folder.path());
    write(R"({"boostZoneThrustMultiplier": 3})");
    ASSERT_TRUE(RocketConfig::LoadKept("RocketConfig"));
    EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 3);

    write(R"({"boostZoneThrustMultiplier": 4})");
    EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 3);  // kept
    EXPECT_EQ(RocketConfig::Load("RocketConfig")->boostZoneThrustMultiplier, 4);      // a plain load reads
    platform::Resources::ClearCache();
    EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 4);

    // A faulty asset is not kept: it is read and logged each time, and a fix shows at once.
    platform::Resources::ClearCache();
    // Text where a number belongs makes the multiplier come out as 2, with one log line for each
    // of the two loads.
    write(R"({"boostZoneThrustMultiplier": "fast"})");
    {
        platform::LogCapture log;
        EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 2);
        EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 2);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    write(R"({"boostZoneThrustMultiplier": 5})");
    EXPECT_EQ(RocketConfig::LoadKept("RocketConfig")->boostZoneThrustMultiplier, 5);
    // Both the file and the cached asset have to go before the load can come back empty.
    std::filesystem::remove(folder.File("RocketConfig.json"));
    platform::Resources::ClearCache();
    platform::LogCapture quiet;
    EXPECT_FALSE(RocketConfig::LoadKept("RocketConfig"));

    platform::Resources::ClearCache();
    platform::Resources::SetRoot({});
}
