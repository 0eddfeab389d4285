// The game's executable against its online world on a loopback HTTPS server (a test certificate
// authority, trusted through the CA file setting): what a first start fetches and decides, and a
// second start that meets a server vanishing mid-answer. The game runs its frames paced in real
// time; the run has a wall-clock limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "support/game_server.h"
#include "support/game_spawn.h"


using test_support::Document;
using test_support::GameServer;

namespace {

struct GameRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string output;
    bool Printed(const std::string& line) const { return output.find(line) != std::string::npos; }
};

// Runs the game with the environment's settings overridden, collecting its standard output.
GameRun RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                std::chrono::seconds limit) {
    int pipeFds[2];
    GameRun run;
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    const pid_t pid = test_support::SpawnProgram(TR_GAME_EXECUTABLE, args, env, pipeFds[1], false);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the game closed its output: it has ended
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace

TEST(OnlineGame, AFirstStartFetchesAndDecidesThenASecondSurvivesAVanishingServer) {
    platform::testing::TempFolder folder;
    test_support::TestCa ca(folder.path());
    GameServer server(test_support::TlsOptions{ca.Issue(test_support::TestCa::LoopbackNames()), 0});
    // Documents go stale after three seconds: the second start (a run lasts longer) revalidates.
    server.SetMaster(server.DefaultMaster(), "max-age=3");
    server.Serve(GameServer::kVersionPath, {"[\"0.9.0\"]", "application/json", "max-age=3"});
    server.Serve(GameServer::kPatchListPath,
                 {"{\"Tables\": [\"" + server.url(GameServer::kPatchTablesPath) + "\"]}", "application/json", "max-age=3"});
    server.SetPatchTable("{\"updatenag.desc\": \"A patched description\"}");
    server.Start();

    const std::map<std::string, std::string> env = {
        {"TR_CONFIG_HOST", server.host()},
        {"TR_NETWORK_ENABLED", "false"},  // loopback only: nothing leaves the machine
        {"TR_HTTP_CA_FILE", ca.caFile()},
        {"TR_NETWORK_REACHABILITY", "lan"},
        {"XDG_DATA_HOME", folder.File("data")},
        {"XDG_CACHE_HOME", folder.File("cache")},
        {"TR_LANGUAGE", "en"},  // the patch fetched is the English one, whatever the machine's locale
    };
    const std::vector<std::string> args = {"--frames", "240", "--realtime"};

    const GameRun first = RunGame(args, env, std::chrono::seconds(90));
    ASSERT_FALSE(first.timedOut) << first.output;
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(first.Printed("notification UPDATE_REQUIRED: ")) << first.output;
    EXPECT_TRUE(first.Printed("translations updated from the remote patch")) << first.output;
    EXPECT_FALSE(first.Printed("this version of the game is locked")) << first.output;
    EXPECT_EQ(server.server().Hits(GameServer::kMasterPath), 1);
    EXPECT_EQ(server.server().Hits(GameServer::kVersionPath), 1);
    EXPECT_EQ(server.server().Hits(GameServer::kPatchListPath), 1);
    EXPECT_EQ(server.server().Hits(std::string(GameServer::kPatchTablesPath) + "/en.json"), 1);
    EXPECT_GE(server.server().Hits(GameServer::kTestFilePath), 1) << "the start-up analytics test the connection";
    const std::string cacheFolder = folder.File("data") + "/TumboRocket/config/";
    EXPECT_TRUE(std::filesystem::exists(cacheFolder + "master.data"));
    EXPECT_TRUE(std::filesystem::exists(cacheFolder + "update.info"));

    // The second start: a new master is cut off mid-answer, so the cached one stands; the version
    // document now blacklists this version; the unchanged patch list answers 304.
    Document cut{GameServer::SignWithDevelopmentKey("{\"updateRequired\": \"true\"}"), "application/json", "max-age=3"};
    cut.vanishAfter = 40;
    server.Serve(GameServer::kMasterPath, cut);
    server.Serve(GameServer::kVersionPath,
                 {"{\"current\": [\"2.0.0\"], \"blacklisted\": [\"1.0.0\"]}", "application/json", "max-age=3"});
    const GameRun second = RunGame(args, env, std::chrono::seconds(90));
    ASSERT_FALSE(second.timedOut) << second.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(second.Printed("this version of the game is locked")) << second.output;
    const auto masters = server.server().Received(GameServer::kMasterPath);
    ASSERT_EQ(masters.size(), 2u);
    EXPECT_NE(masters[1].Header("If-None-Match"), "<none>") << "the stale master is revalidated";
    EXPECT_EQ(server.server().Hits(GameServer::kVersionPath), 2);
    const auto lists = server.server().Received(GameServer::kPatchListPath);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1].Header("If-None-Match"), server.ETagOf(GameServer::kPatchListPath)) << "answered with 304";
}
