/*
 * Checks how a JSON text becomes a MissionsSystem::Config and how bad input is turned away. Setup
 * has three outcomes: it answers true with the fields filled, answers false for a text that is not
 * a JSON object, or throws MissionsError when a field has the wrong kind. Tables pair a text,
 * often built with Set, with a check or an expected message. The later tests cover a single reward
 * spread over the ranks in force, the scaling of its quantity, and the order of sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "missions/missions_config.h"
#include "missions/missions_error.h"

using missions::DateTime;
using missions::Json;
using missions::MissionsError;
using missions::MissionsSystem;
using missions::Version;
using Config = MissionsSystem::Config;

namespace {

// Reads a configuration text with no configuration in force.
Config Read(const std::string& text, const Config* inForce = nullptr) {
    Config c;
    // EXPECT rather than ASSERT, since ASSERT returns from the function without a value and does
    // not compile in one that returns Config.
    EXPECT_TRUE(c.Setup(text, inForce)) << text;
    return c;
}

// Builds a text with one set, s, holding one achievement, a. Extra fields are pasted in after an
// id, so they must start with a comma: setFields of ,"number-active":3 gives
// {"achSets":[{"id":"s","number-active":3,"achievements":[{"id":"a"}]}]}.
std::string Set(const std::string& achFields, const std::string& setFields = "") {
    return R"({"achSets":[{"id":"s")" + setFields + R"(,"achievements":[{"id":"a")" + achFields + "}]}]}";
}

}  // namespace

TEST(MissionsConfig, ReadsFieldsOfEverySnippet) {
    struct Case {
        const char* name;
        std::string text;
        // Returns void, so a check may use ASSERT and stop before it indexes a list that is too
        // short.
        std::function<void(const Config&)> check;
    };
    const Case cases[] = {
        {"empty object", "{}",
         [](const Config& c) {
             EXPECT_FALSE(c.usingRanks());
             EXPECT_FALSE(c.usingRewards());
             EXPECT_FALSE(c.usingRewardSets());
             EXPECT_TRUE(c.achSets_.empty());
             EXPECT_EQ(c.lastUpdated_, DateTime::MinValue());
             EXPECT_FALSE(c.minimumVersion);
         }},
        {"rank defaults and fields",
         R"({"ranks":[{"id":"r1"},{"id":"r2","title":"T","desc":null,"stat":"xp","value":100,"rewardId":"coins","qty":5,"image":"i","multiplier":2}]})",
         [](const Config& c) {
             ASSERT_EQ(c.ranks_.size(), 2u);
             EXPECT_EQ(c.ranks_[0].title_, "t9n:rank.r1.title");
             EXPECT_EQ(c.ranks_[0].desc_, "t9n:rank.r1.desc");
             EXPECT_EQ(c.ranks_[0].multiplier, 1.0);
             EXPECT_EQ(c.ranks_[1].title_, "T");
             // A null text counts as missing, so the default built from the id stands.
             EXPECT_EQ(c.ranks_[1].desc_, "t9n:rank.r2.desc");
             EXPECT_EQ(c.ranks_[1].stat_, "xp");
             EXPECT_EQ(c.ranks_[1].value_, 100);
             EXPECT_EQ(c.ranks_[1].qty_, 5);
             // An integer is accepted as multiplier and held as a real.
             EXPECT_EQ(c.ranks_[1].multiplier, 2.0);
             EXPECT_TRUE(c.usingRanks());
         }},
        {"rank multiplier of another kind is ignored", R"({"ranks":[{"id":"r","multiplier":"3"}]})",
         [](const Config& c) { EXPECT_EQ(c.ranks_[0].multiplier, 1.0); }},
        {"empty rewardSets turns reward sets on", R"({"rewardSets":[]})",
         [](const Config& c) {
             // The key's presence decides: an empty list turns the feature on, while the {} case
             // above leaves it off.
             EXPECT_TRUE(c.usingRewardSets());
             EXPECT_TRUE(c.rewardSets->empty());
         }},
        {"reward set", R"({"rewardSets":[{"id":"daily","rewards":[{"rewardId":"coins","qty":50},{}]}]})",
         [](const Config& c) {
             ASSERT_EQ(c.rewardSets->size(), 1u);
             const auto& s = (*c.rewardSets)[0];
             EXPECT_EQ(s.id, "daily");
             ASSERT_EQ(s.rewards.size(), 2u);
             EXPECT_EQ(s.rewards[0].rewardId_, "coins");
             EXPECT_EQ(s.rewards[0].qty_, 50);
             // The empty object is still a reward, with quantity 0.
             EXPECT_EQ(s.rewards[1].qty_, 0);
         }},
        {"catalogue", R"({"rewards":[{"id":"coins","title":"Coins"}]})",
         [](const Config& c) {
             EXPECT_TRUE(c.usingRewards());
             EXPECT_EQ(c.rewards_[0].ToDictionary().dump(), R"({"id":"coins","title":"Coins"})");
         }},
        {"achievement defaults", Set(""),
         [](const Config& c) {
             const auto& a = c.achSets_[0].achievements_[0];
             EXPECT_EQ(a.title_, "t9n:ach.a.title");
             EXPECT_EQ(a.desc_, "t9n:ach.a.desc");
             EXPECT_EQ(a.image_, "");
             EXPECT_FALSE(a.hasRewards());
             const auto& s = c.achSets_[0];
             EXPECT_EQ(s.starts_, DateTime::MinValue());
             // Without starts and ends the window spans the whole range of dates, so the set is
             // open at any time.
             EXPECT_EQ(s.ends_, DateTime::MaxValue());
             EXPECT_EQ(s.recurs_, MissionsSystem::Recurs::Never);
             EXPECT_FALSE(s.activeLimited());
         }},
        {"condition value list uses the first",
         Set(R"(,"conditions":[{"stat":"d","comparison":"GreaterEqual","value":[5,10,20]}])"),
         [](const Config& c) {
             const auto& k = c.achSets_[0].achievements_[0].conditions_[0];
             EXPECT_EQ(k.value_, 5);
             EXPECT_EQ(k.value__.size(), 3u);
             EXPECT_EQ(k.comparison_, MissionsSystem::Comparison::GreaterEqual);
             // Writing back gives the one value in use, so the 10 and 20 of the list do not
             // survive a round trip.
             EXPECT_EQ(k.ToDictionary().dump(), R"({"stat":"d","comparison":"GreaterEqual","value":5})");
         }},
        {"condition single value and default comparison", Set(R"(,"conditions":[{"stat":"d","value":-7}])"),
         [](const Config& c) {
             const auto& k = c.achSets_[0].achievements_[0].conditions_[0];
             EXPECT_EQ(k.value_, -7);
             // Without a comparison the stat must match the value exactly.
             EXPECT_EQ(k.comparison_, MissionsSystem::Comparison::Equal);
         }},
        {"condition without value targets 0", Set(R"(,"conditions":[{"stat":"d"}])"),
         [](const Config& c) {
             const auto& k = c.achSets_[0].achievements_[0].conditions_[0];
             // value_ reads 0 here, so hasValue is what tells that no value was given.
             EXPECT_FALSE(k.hasValue());
             EXPECT_EQ(k.value_, 0);
         }},
        {"number-active real is cut toward zero", Set("", R"(,"number-active":2.9)"),
         [](const Config& c) {
             EXPECT_EQ(c.achSets_[0].activeCount_, 2);
             EXPECT_TRUE(c.achSets_[0].activeLimited());
         }},
        {"number-active integer", Set("", R"(,"number-active":3)"),
         [](const Config& c) { EXPECT_EQ(c.achSets_[0].activeCount_, 3); }},
        {"number-active text is ignored", Set("", R"(,"number-active":"2")"),
         [](const Config& c) { EXPECT_FALSE(c.achSets_[0].activeLimited()); }},
        {"window and recurrence", Set("", R"(,"starts":"2024-01-01T00:00:00Z","ends":"2024-02-01T00:00:00.0000000Z","recurs":"Weekly")"),
         [](const Config& c) {
             const auto& s = c.achSets_[0];
             // The two dates differ in form, whole seconds and seven decimals, and both must
             // parse.
             EXPECT_EQ(s.starts_, DateTime::FromParts(2024, 1, 1));
             EXPECT_EQ(s.ends_, DateTime::FromParts(2024, 2, 1));
             EXPECT_EQ(s.recurs_, MissionsSystem::Recurs::Weekly);
         }},
        {"unreadable ends gives the minimum date", Set("", R"(,"ends":"next tuesday")"),
         [](const Config& c) { EXPECT_EQ(c.achSets_[0].ends_, DateTime::MinValue()); }},
        {"stats, stamp and versions",
         R"({"stats":["distance","coins"],"updated":"2025-06-01T10:00:00Z","minimum-version":"1.2","maximum-version":"2.0.1.7"})",
         [](const Config& c) {
             EXPECT_EQ(c.stats_, (std::vector<std::string>{"distance", "coins"}));
             EXPECT_EQ(c.lastUpdated_, DateTime::FromParts(2025, 6, 1, 10));
             // Parts that are not given hold -1, so 1.2 stays distinct from 1.2.0.0.
             EXPECT_EQ(c.minimumVersion, (Version{1, 2, -1, -1}));
             EXPECT_EQ(c.maximumVersion, (Version{2, 0, 1, 7}));
         }},
        {"explicit rewards win over reward",
         Set(R"(,"rewards":[{"rankId":"r1","rewardId":"gem","qty":1}],"reward":{"rewardId":"coins","qty":9})"),
         [](const Config& c) {
             const auto& r = c.achSets_[0].achievements_[0].rewards_;
             // No configuration is in force here, so the single reward would expand to nothing;
             // the list given explicitly is taken as it stands.
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].ToDictionary().dump(), R"({"rankId":"r1","rewardId":"gem","qty":1})");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Read(c.text));
    }
}

TEST(MissionsConfig, WrongKindsFailTheWholeRead) {
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;  // expected in the message
    };
    // The kind counts, not the number: 1.0 and 1e3 are whole but written as reals, and
    // 18446744073709551615 is 2^64 - 1, above the 64-bit signed maximum of 2^63 - 1. Nor is null
    // the same as missing for an integer: a rank without value reads, one with null fails.
    const Case cases[] = {
        {"real where an integer is read", R"({"ranks":[{"id":"r","value":1.0}]})", "value"},
        {"exponent where an integer is read", R"({"ranks":[{"id":"r","qty":1e3}]})", "qty"},
        {"text where an integer is read", R"({"rewardSets":[{"id":"s","rewards":[{"qty":"5"}]}]})", "qty"},
        {"integer beyond 64 bits", R"({"ranks":[{"id":"r","value":18446744073709551615}]})", "value"},
        {"null where an integer is read", R"({"ranks":[{"id":"r","value":null}]})", "value"},
        {"number where a text is read", R"({"ranks":[{"id":7}]})", "id"},
        {"unknown comparison", Set(R"(,"conditions":[{"stat":"d","comparison":"greater","value":1}])"), "greater"},
        {"unknown recurrence", Set("", R"(,"recurs":"Yearly")"), "Yearly"},
        {"numeric recurrence", Set("", R"(,"recurs":3)"), "recurs"},
        {"reward set without id", R"({"rewardSets":[{"rewards":[]}]})", "id"},
        {"reward set without rewards", R"({"rewardSets":[{"id":"s"}]})", "rewards"},
        {"reward set rewards not a list", R"({"rewardSets":[{"id":"s","rewards":{}}]})", "rewards"},
        {"achievements not a list", R"({"achSets":[{"id":"s","achievements":{}}]})", "achievements"},
        {"condition values not integers", Set(R"(,"conditions":[{"stat":"d","value":[1,2.5]}])"), "value"},
        {"bad minimum version", R"({"minimum-version":"1.x"})", "minimum-version"},
        {"one-part maximum version", R"({"maximum-version":"3"})", "maximum-version"},
        {"version as a number", R"({"minimum-version":1.2})", "minimum-version"},
        {"date as a number", Set("", R"(,"starts":20240101)"), "starts"},
        {"stats entry not a text", R"({"stats":["a",1]})", "stats"},
        {"ranks not a list", R"({"ranks":{"id":"r"}})", "ranks"},
        {"reward not an object", Set(R"(,"reward":5)"), "reward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config config;
        // Gives the configuration known content first, so a read that stored part of its fields
        // before failing would show.
        config.Setup(std::string(R"({"stats":["kept"]})"), nullptr);
        try {
            config.Setup(c.text, nullptr);
            // Reached when Setup returns instead of throwing, whatever it answers.
            ADD_FAILURE() << "read did not fail";
        } catch (const MissionsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // A failed read leaves the configuration as it was.
        EXPECT_EQ(config.stats_, std::vector<std::string>{"kept"});
        // The stored text must stay that of the last good read as well, or the failed text would
        // pass for the one in force.
        EXPECT_TRUE(config.JsonStringMatches(R"({"stats":["kept"]})"));
    }
}

TEST(MissionsConfig, TextThatIsNotAnObjectAnswersFalse) {
    // An empty text, other JSON kinds and a cut-off object are refused with an answer rather than
    // an exception.
    for (const char* text : {"", "[]", "42", "\"x\"", "{\"ranks\":", "null"}) {
        SCOPED_TRACE(text);
        Config c;
        EXPECT_FALSE(c.Setup(std::string(text), nullptr));
        EXPECT_FALSE(c.rawJson);
        // No text is kept after a refusal, so even the same text does not match.
        EXPECT_FALSE(c.JsonStringMatches(text));
    }
    Config c = Read(R"({"stats":[]})");
    EXPECT_TRUE(c.JsonStringMatches(R"({"stats":[]})"));
    // The comparison is by characters: one added space makes a different text though the JSON
    // means the same.
    EXPECT_FALSE(c.JsonStringMatches(R"({"stats": []})"));
}

TEST(MissionsConfig, SingleRewardExpandsOverTheRanksInForce) {
    const Config inForce = Read(R"({"ranks":[{"id":"bronze"},{"id":"silver","multiplier":2.5}]})");
    const std::string text = Set(R"(,"reward":{"rewardId":"coins","qty":3})");

    const Config c = Read(text, &inForce);
    const auto& rewards = c.achSets_[0].achievements_[0].rewards_;
    // One reward per rank, its quantity scaled by that rank's multiplier: bronze has the default 1
    // and gives 3, silver gives 3 * 2.5 = 7.5, cut to 7.
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0].ToDictionary().dump(), R"({"rankId":"bronze","rewardId":"coins","qty":3})");
    EXPECT_EQ(rewards[1].ToDictionary().dump(), R"({"rankId":"silver","rewardId":"coins","qty":7})");

    // No ranks in force: no rewards.
    EXPECT_TRUE(Read(text).achSets_[0].achievements_[0].rewards_.empty());

    // Read into the configuration in force itself (as at the engine's creation): its own ranks,
    // which it reads before its sets, are used, not those it had before.
    Config self = Read(R"({"ranks":[{"id":"old","multiplier":10}]})");
    // Had the former rank been used, the reward would carry the rank id old and a quantity of 30.
    ASSERT_TRUE(self.Setup(std::string(R"({"ranks":[{"id":"a","multiplier":-1.5}],"achSets":[{"id":"s","achievements":[{"id":"x","reward":{"qty":3}}]}]})"), &self));
    const auto& own = self.achSets_[0].achievements_[0].rewards_;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].rankId_, "a");
    EXPECT_EQ(own[0].rewardId_, "");
    // 3 * -1.5 is -4.5; rounding down would give -5.
    EXPECT_EQ(own[0].qty_, -4);  // cut toward zero
}

TEST(MissionsConfig, SingleRewardQuantitySaturates) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(missions::ScaleQuantity(3, 2.5), 7);
    EXPECT_EQ(missions::ScaleQuantity(-3, 2.5), -7);
    // As a double kMax rounds up to 2^63, one past the largest 64-bit value, so even a factor of 1
    // needs the limit before the result is converted back.
    EXPECT_EQ(missions::ScaleQuantity(kMax, 1.0), kMax);
    EXPECT_EQ(missions::ScaleQuantity(kMax / 2, 3.0), kMax);
    EXPECT_EQ(missions::ScaleQuantity(kMax / 2, -3.0), kMin);
    EXPECT_EQ(missions::ScaleQuantity(kMin, 1.0), kMin);
    EXPECT_EQ(missions::ScaleQuantity(5, 1e300), kMax);

    // Takes the same limit through a whole read: about 9.2e18 * 1e19 is far outside the range.
    const Config inForce = Read(R"({"ranks":[{"id":"r","multiplier":1e19}]})");
    const Config c = Read(Set(R"(,"reward":{"qty":9223372036854775807})"), &inForce);
    EXPECT_EQ(c.achSets_[0].achievements_[0].rewards_[0].qty_, kMax);
}

TEST(MissionsConfig, SetsAppendInOrder) {
    const Config c = Read(R"({"achSets":[{"id":"one"},{"id":"two","achievements":[{"id":"a"},{"id":"b"}]}]})");
    ASSERT_EQ(c.achSets_.size(), 2u);
    EXPECT_EQ(c.achSets_[0].id_, "one");
    // A set without achievements reads as an empty one, unlike a list of the wrong kind, which
    // fails the read.
    EXPECT_TRUE(c.achSets_[0].achievements_.empty());
    ASSERT_EQ(c.achSets_[1].achievements_.size(), 2u);
    EXPECT_EQ(c.achSets_[1].achievements_[1].id_, "b");
}
