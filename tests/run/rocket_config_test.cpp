#include <gtest/gtest.h>

#include <vector>

#include "platform/math/curve.h"
#include "run/rocket_config.h"

using platform::AnimationCurve;
using platform::Keyframe;
using Entry = RocketConfig::ConfigEntry;

namespace {

// What the entry must answer, worked out afresh.
float Expected(const Entry& e, float t) {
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
        for (float t : {0.5f, 0.7f, 1.5f}) {
            e.GetValue(t);  // remembered before the change
            c.apply(e);
            EXPECT_FLOAT_EQ(e.GetValue(t), Expected(e, t)) << c.what << " at " << t;
            EXPECT_FLOAT_EQ(e.GetValue(t), Expected(e, t)) << c.what << " at " << t << ", again";
        }
    }

    // A copy answers for its own curve.
    Entry copy = e;
    copy.progressionCurve = AnimationCurve::Constant(0, 1, 0.25f);
    EXPECT_FLOAT_EQ(copy.GetValue(0.7f), Expected(copy, 0.7f));
    EXPECT_FLOAT_EQ(e.GetValue(0.7f), Expected(e, 0.7f));
}
