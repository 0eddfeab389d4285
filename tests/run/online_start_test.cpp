// The game's creation hook against the game's own online world on a loopback server: what a first
// start asks for and what it decides.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/global.h"
#include "foundation/translation.h"
#include "platform/http/http_client.h"
#include "platform/settings/settings.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "run/game_manager.h"
#include "run/tumbo_rocket_global.h"
#include "services/ad_configuration.h"
#include "services/cloud_config.h"
#include "services/quibix_http.h"
#include "services/quibix_messages.h"
#include "support/game_server.h"

using test_support::GameServer;

namespace {

// These states are static and outlive a test, so they are reset both before and after each one.
void ResetOnlineState() {
    Global::ResetStaticsForTests();
    CloudConfig::ResetForTests();
    Translation::ResetForTests();
    QuibixMessages::ResetForTests();
    QuibixHttp::ResetForTests();
    AdConfiguration::ResetForTests();
    GameManager::gameVersionLocked = false;
}

struct OnlineStartTest : ::testing::Test {
    platform::testing::TestEngine t;
    GameServer server;
    std::string savedHost;

    void SetUp() override {
        ResetOnlineState();
        auto& settings = platform::Settings::Global();
        // The settings are global too; the old host is kept so that TearDown can put it back.
        savedHost = settings.Find("config_host").value_or("");
        settings.Set("config_host", server.host());
    }
    void TearDown() override {
        // Requests in flight must finish before the server stops and the statics are reset under
        // them.
        Settle();
        server.Stop();
        ResetOnlineState();
        platform::Settings::Global().Set("config_host", savedHost);
    }
    static void Settle() {
        // A network wait of more than ten seconds fails the test; the worker threads are waited
        // for afterwards.
        EXPECT_TRUE(platform::http::Client::Shared().WaitForIdle(std::chrono::seconds(10)));
        platform::WorkerPool::Shared().WaitForIdle();
    }
    // Frames, each after the work in flight, until `done` holds or the frames run out.
    bool PumpUntil(const std::function<bool()>& done, int frames = 60) {
        // The condition is tested before each frame, so nothing runs if it already holds. It is
        // tested once more on return, because the last step may have met it.
        for (int i = 0; i < frames && !done(); ++i) {
            Settle();
            t.Step();
        }
        return done();
    }
    int Hits(const char* path) { return server.server().Hits(path); }
};

}  // namespace

TEST_F(OnlineStartTest, AFirstStartAsksOnceForTheMasterAndTheVersionAndPostsTheUpdateNotice) {
    server.SetVersionDocument("[\"0.9.0\"]");  // this version (1.0.0) is not listed
    server.SetPatchTable("{\"updatenag.desc\": \"A patched description\"}");
    server.Start();
    bool patched = false;
    // The wait below needs both this flag and the notice, so it doesn't matter which arrives
    // first.
    Translation::onUpdateTranslationTable.Add([&] { patched = true; });

    TumboRocketGlobal::Create();
    ASSERT_TRUE(PumpUntil([&] { return QuibixMessages::GetNotification("UPDATE_REQUIRED") && patched; }));
    EXPECT_EQ(Hits(GameServer::kMasterPath), 1) << "the localisation joins the version check's request";
    EXPECT_EQ(Hits(GameServer::kVersionPath), 1);
    EXPECT_EQ(Hits(GameServer::kPatchListPath), 1);
    EXPECT_EQ(Hits("/quibix-config/tumbo-rocket/translations/en.json"), 1);
    EXPECT_EQ(Translation::Get("updatenag.desc"), "A patched description");
    // A version that is merely unlisted brings the notice but doesn't lock the game.
    EXPECT_FALSE(GameManager::gameVersionLocked);
    const auto master = server.server().Received(GameServer::kMasterPath).at(0);
    EXPECT_EQ(master.Header("Accept-Language"), "en");
    EXPECT_EQ(master.Header("User-Agent"), QuibixHttp::userAgent());
}

TEST_F(OnlineStartTest, ABlacklistedVersionLocksTheGameAndAListedOneChangesNothing) {
    // The object form separates current from blacklisted versions, where the plain array only
    // lists current ones. Version 1.0.0 is missing from current as well, yet the blacklist wins:
    // the game locks and no update notice is posted.
    server.SetVersionDocument("{\"current\": [\"2.0.0\"], \"blacklisted\": [\"1.0.0\"]}");
    server.Start();
    TumboRocketGlobal::Create();
    ASSERT_TRUE(PumpUntil([&] { return GameManager::gameVersionLocked; }));
    EXPECT_EQ(QuibixMessages::GetNotification("UPDATE_REQUIRED"), nullptr);

    // A second start with the version listed as current: the cached master (fresh for ten
    // minutes) and a new version document.
    Settle();
    // Narrower than ResetOnlineState on purpose: the cached master must survive for the
    // conditional request checked below.
    Global::ResetStaticsForTests();
    CloudConfig::ResetForTests();
    GameManager::gameVersionLocked = false;
    server.SetVersionDocument("[\"1.0.0\"]");
    // Ten minutes are 600 seconds, so 601 makes the cached master just stale. The clock has to
    // move before the second start.
    t.AdvanceUtc(601);
    TumboRocketGlobal::Create();
    // Hits add up over both starts, so 2 means the second start has asked for the version
    // document.
    ASSERT_TRUE(PumpUntil([&] { return Hits(GameServer::kVersionPath) == 2; }));
    // The condition never holds, so this runs exactly three frames, giving the answer time to take
    // effect before the checks that nothing changed.
    PumpUntil([] { return false; }, 3);
    EXPECT_FALSE(GameManager::gameVersionLocked);
    EXPECT_EQ(QuibixMessages::GetNotification("UPDATE_REQUIRED"), nullptr);
    EXPECT_EQ(Hits(GameServer::kMasterPath), 2);
    // Index 1 is the second start's request, which must carry the tag the server gave for the
    // first.
    EXPECT_EQ(server.server().Received(GameServer::kMasterPath)[1].Header("If-None-Match"), server.ETagOf(GameServer::kMasterPath))
        << "the stale master is revalidated";
}
