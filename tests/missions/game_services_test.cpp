/*
 * Runs the achievement, leaderboard and social services against JSON files that the tests write
 * into a temporary resource folder. The services keep their state in statics, so the fixture
 * clears them before and after each test. The tests cover how the maps are read and looked up,
 * when a failed or missing read is tried again, how the managers come to exist, and what the calls
 * do without a real store behind them.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/global.h"
#include "missions/game_services.h"
#include "missions/missions_error.h"
#include "missions/store_platforms.h"
#include "platform/core/scene_object.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using namespace missions;

// A resource folder of the test's own with a resource root "Game".
class GameServices : public ::testing::Test {
protected:
    // The folder and the engine are members, so both exist before this body runs. ResourceRoot.txt
    // names "Game" as a resource root, and it is written before SetRoot points the resources at
    // the folder.
    GameServices() {
        std::filesystem::create_directories(root() / "Game");
        Write("ResourceRoot.txt", "Game");
        platform::Resources::SetRoot(root());
        Reset();
    }
    // Members are destroyed after this body, so the statics are cleared while the engine and the
    // folder still exist.
    ~GameServices() override {
        Reset();
        platform::Resources::SetRoot({});
    }
    static void Reset() {
        GameCenter_GPGSConfig::ResetForTests();
        GameCenter_GPGSManager::ResetForTests();
        AchsLeaderboardsDataSet::ResetForTests();
        Steam_EpicManager::ResetForTests();
        Steam_EpicSocial::ResetForTests();
        Achievements::Reset();
        Global::ResetStaticsForTests();
    }
    std::filesystem::path root() const { return std::filesystem::path(folder_.path()); }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the test reads it. Writing the same name again replaces the old text. The folder part of
    // name must already exist.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root() / name) << text;
    }

    // Declared before the engine, so the folder outlives it.
    platform::testing::TempFolder folder_;
    platform::testing::TestEngine engine_;
};

// Ids follow the order of the text, not of the names: "b" is listed first and gets 0, "a" gets 1.
// Leaderboards start again from 0.
TEST_F(GameServices, IdMapsCountEachKindFromZeroInFileOrder) {
    Write("Game/config.json", R"({"achievements":{"b":{"gcID":"gc.b","gpgsID":"gp.b"},"a":{"gcID":"gc.a","gpgsID":7}},
                                  "leaderboards":{"x":{"gcID":"gc.x","gpgsID":"gp.x"}}})");
    const auto& config = GameCenter_GPGSConfig::instance();
    ASSERT_EQ(config.achievements.size(), 2u);
    EXPECT_EQ(config.achievements[0].first, "b");
    EXPECT_EQ(config.FindAchievement("b")->id, 0);
    EXPECT_EQ(config.FindAchievement("a")->id, 1);
    EXPECT_EQ(config.FindAchievement("a")->gpgsID, std::nullopt);  // not a text
    EXPECT_EQ(config.FindLeaderboard("x")->id, 0);
    // These compare pointers: a lookup by store id must lead to the very entry that the lookup by
    // name finds.
    EXPECT_EQ(Achievements::GetAchievementFromGPGSID("gp.b"), config.FindAchievement("b"));
    EXPECT_EQ(Achievements::GetAchievementFromGCID("gc.a"), config.FindAchievement("a"));
    EXPECT_EQ(Achievements::GetAchievementFromGCID("nope"), nullptr);
}

TEST_F(GameServices, MissingResourceGivesEmptyMaps) {
    const auto& config = GameCenter_GPGSConfig::instance();
    EXPECT_TRUE(config.achievements.empty());
    EXPECT_TRUE(config.leaderboards.empty());
}

TEST_F(GameServices, MalformedMapFailsAndIsReadAgainOnNextUse) {
    // In turn: a list at the top, broken JSON, a list in place of a map, an entry that is no
    // object, and a leaderboard without gpgsID. A number as an achievement's gpgsID, by contrast,
    // was read as no id in the test above.
    const char* bad[] = {
        "[]",
        "{oops",
        R"({"achievements":[1]})",
        R"({"achievements":{"a":5}})",
        R"({"leaderboards":{"x":{"gcID":"g"}}})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Write("Game/config.json", text);
        GameCenter_GPGSConfig::ResetForTests();
        EXPECT_THROW(GameCenter_GPGSConfig::instance(), MissionsError);
        EXPECT_THROW(GameCenter_GPGSConfig::instance(), MissionsError);  // tried again, not kept
    }
    // A null map counts as an empty one. No reset is needed before this read, since the failed
    // ones left nothing behind.
    Write("Game/config.json", R"({"achievements":null,"leaderboards":{"x":{"gcID":"g","gpgsID":"p"}}})");
    EXPECT_EQ(GameCenter_GPGSConfig::instance().leaderboards.size(), 1u);
}

TEST_F(GameServices, ManagersAreCreatedOnceOnTheApplicationObject) {
    GameCenter_GPGSManager::Create();  // no application object yet
    EXPECT_EQ(GameCenter_GPGSManager::instance, nullptr);
    auto* app = engine_->CreateObject("Global");
    app->AddComponent<Global>();
    GameCenter_GPGSManager::Create();
    auto* first = GameCenter_GPGSManager::instance;
    ASSERT_NE(first, nullptr);
    GameCenter_GPGSManager::Create();
    EXPECT_EQ(GameCenter_GPGSManager::instance, first);
    // The second Create must not add another component either, which the unchanged pointer alone
    // would not show.
    EXPECT_EQ(app->GetComponents<GameCenter_GPGSManager>().size(), 1u);

    EXPECT_FALSE(Steam_EpicSocial::Exists());
    Steam_EpicManager::Create();
    EXPECT_NE(Steam_EpicManager::instance, nullptr);
    EXPECT_TRUE(Steam_EpicSocial::Exists());  // made by the manager's creation
    EXPECT_TRUE(Steam_EpicSocial::current->friends.empty());
}

TEST_F(GameServices, SignInEventListenersFromManyThreads) {
    int heard = 0;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own slot and the vector never
    // reallocates under them.
    std::vector<AtomicEvent<bool>::Token> tokens(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { tokens[static_cast<std::size_t>(i)] = GameCenter_GPGSManager::SignedInEvent.Add([&](bool) { ++heard; }); });
    for (auto& t : threads) t.join();
    // Invoked after the joins, so all eight listeners are in, and the plain counter is not touched
    // while they are being added.
    GameCenter_GPGSManager::SignedInEvent.Invoke(true);
    EXPECT_EQ(heard, 8);
    GameCenter_GPGSManager::SignIn();  // does nothing on this platform
    EXPECT_FALSE(GameCenter_GPGSManager::UserSignedIn);
    for (auto t : tokens) GameCenter_GPGSManager::SignedInEvent.Remove(t);
    EXPECT_TRUE(GameCenter_GPGSManager::SignedInEvent.empty());
}

TEST_F(GameServices, StubsKeepNothingAndNeverCallBack) {
    Achievements::Reset();
    // The progress list is empty here, so index 3 has no slot and the call must not grow the list.
    Achievements::SetProgress(3, 0.5f);
    EXPECT_TRUE(Achievements::progress.empty());
    EXPECT_FALSE(Achievements::IdIsValid(3));
    EXPECT_EQ(Achievements::GetProgress("a"), 0.0f);
    // With slots present, both values are stored, but only a rise marks its slot dirty: 0.2 to 0.5
    // does, 0.9 to 0.5 does not.
    Achievements::progress = {0.2f, 0.9f};
    Achievements::dirty = {false, false};
    Achievements::SetProgress(0, 0.5f);
    Achievements::SetProgress(1, 0.5f);
    EXPECT_EQ(Achievements::dirty, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(Achievements::progress[1], 0.5f);

    int calls = 0;
    Leaderboards::ReportScore("b", 5, true, [&](bool) { ++calls; });
    Leaderboards::ReportTime("b", 1.5f, false, [&](bool) { ++calls; });
    Leaderboards::GetScores("b", true, GKLeaderboardTimeScope::Week, 0, 10, [&](const auto&) { ++calls; });
    Leaderboards::GetFriendsUnrankedScores("b", GKLeaderboardTimeScope::AllTime, 0, 10, [&](const auto&) { ++calls; });
    // Steps a few frames so that a callback put off to a later frame would be counted too.
    engine_.Step(3);
    EXPECT_EQ(calls, 0);

    auto& social = Steam_EpicSocial::instance();
    Steam_EpicSocial::current->friends["u1"].displayname = "Ann";
    EXPECT_EQ(social.GetFriends()->size(), 1u);
    EXPECT_EQ(social.GetFriend("u1").displayname, "Ann");
    EXPECT_THROW(social.GetFriend("u2"), MissionsError);
    // The update empties the list, so "u1" is gone.
    social.UpdateFriendsList();
    EXPECT_TRUE(social.GetFriends()->empty());
    Steam_EpicSocial::current.reset();
    // No current data gives no list at all, which differs from the empty list above.
    EXPECT_FALSE(social.GetFriends().has_value());
}

TEST_F(GameServices, DataSetLookupsLeadToTheLastListing) {
    EXPECT_EQ(AchsLeaderboardsDataSet::instance(), nullptr);  // missing: tried again later
    // aggregationType may be given as a name or as a number, and both forms appear here.
    Write("Game/AchsLeaderboardsDataSet.json", R"({
        "achievementData":[{"epicID":"e1","steamID":"s1","stats":[{"ID":"jumps","threshold":5,"aggregationType":"SUM"}]},
                           {"epicID":"e2","steamID":"s2","isHidden":true,"stats":[{"ID":"jumps","threshold":9,"aggregationType":2}]}],
        "leaderboardData":[{"epicID":"b1","steamID":"sb1","stat":{"ID":"height","threshold":0,"aggregationType":"MAX"}}]})");
    // Found without a reset, because the null result above was not kept.
    auto* set = AchsLeaderboardsDataSet::instance();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetAchievement("e2")->index, 1);
    // Both achievements list "jumps"; the later one, e2, wins.
    EXPECT_EQ(set->GetAchievementWithStat("jumps")->epicID, "e2");
    EXPECT_EQ(set->GetLeaderboard("b1")->stat.aggregationType, AchsLeaderboardsDataSet::AggregationType::MAX);
    EXPECT_EQ(set->GetAchievement("nope"), nullptr);
    // Once loaded, the set is kept, so the same pointer comes back.
    EXPECT_EQ(AchsLeaderboardsDataSet::instance(), set);
}
