// The game's executable as a player runs it: killed at any moment, started twice on one data
// folder, on a folder that refuses its saves, and on an asset folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/persist.h"
#include "platform/app/application.h"
#include "platform/app/folder_lock.h"
#include "platform/settings/settings.h"
#include "platform/testing/temp_folder.h"
#include "run/game_data.h"
#include "support/game_spawn.h"


namespace fs = std::filesystem;

// The game's executable: the build names it, else it stands beside the tests in the build tree.
#ifndef TR_GAME_EXECUTABLE
#define TR_GAME_EXECUTABLE TR_TEST_BINARY_DIR "/../app/tumbo_rocket"
#endif
using platform::testing::TempFolder;

namespace {

// One start of the game with its own data and cache folders; its output goes to a file.
class GameProcess {
public:
    GameProcess(const std::string& home, std::vector<std::string> args, const std::string& output) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        pid_ = test_support::SpawnProgram(TR_GAME_EXECUTABLE, args,
                                          {{"XDG_DATA_HOME", home + "/data"}, {"XDG_CACHE_HOME", home + "/cache"}},
                                          fd, true, {"TR_ASSETS"});
        ::close(fd);
    }
    ~GameProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool started() const { return pid_ > 0; }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The wait status.
    int Wait() {
        if (reaped_) return status_;
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The data folder of the game under `home`, as the executable names it.
std::string DataFolder(const std::string& home, const std::string& product = {}) {
    const std::string name = product.empty() ? platform::Settings::Global().GetString("product_name") : product;
    return platform::AppInfo::XdgFolder(home + "/data", "", "", name);
}

// The runs counter of the save the next start would load (current, temporary, then backup file,
// as the game tries them, without moving any), or -1 without a readable one.
int SavedRuns(const std::string& folder) {
    for (const char* ext : {".dat", ".tmp", ".old"}) {
        int runs = -1;
        Persist::LoadDataFromPath(folder + "/savegame" + ext, [&](std::istream& in) {
            GameData record;
            if (!record.LoadData(in)) return false;
            runs = record.runsCompleted;
            return true;
        }, true, GameData::MAX_FILE_BYTES);
        if (runs >= 0) return runs;
    }
    return -1;
}

// The game writes "best height B m, runs completed N, coins C" at the end of its runs.
int RunsReported(const std::string& output) {
    const auto at = output.find("runs completed ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 15);
}

}  // namespace

// SIGKILL at random moments, a restart at once: the progress on disk never goes back, and every
// start gets the data folder. TR_KILL_TEST_COUNT sets the number of kills (50 by default).
TEST(GameProcess, KilledAtRandomMomentsItNeverLosesACompletedSave) {
    TempFolder home;
    const char* countText = std::getenv("TR_KILL_TEST_COUNT");
    const int kills = countText ? std::max(1, std::atoi(countText)) : 50;
    const std::string folder = DataFolder(home.path());
    const std::string output = home.File("out.txt");
    std::mt19937 random(22);
    // Most kills come early (start-up, first saves); every fifth start lives long enough to
    // complete runs, so that later kills find saves in flight.
    std::uniform_int_distribution<int> delayMs(20, 400);
    std::uniform_int_distribution<int> longDelayMs(1500, 3000);
    int saved = -1;
    for (int i = 0; i < kills; ++i) {
        GameProcess game(home.path(), {"--runs", "100000", "--seed", std::to_string(i + 1)}, output);
        ASSERT_TRUE(game.started());
        const int delay = i % 5 == 4 ? longDelayMs(random) : delayMs(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));  // the moment of the kill
        game.Kill();
        const int status = game.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "start " << i << " ended by itself (exit " << ExitCode(status) << "):\n" << ReadText(output);
        EXPECT_TRUE(platform::FolderLock::Acquire(folder)) << "the system released the dead game's lock";
        const int now = SavedRuns(folder);
        ASSERT_GE(now, saved) << "kill " << i << " lost completed runs";
        saved = now;
    }
    // A clean session goes on from the last save.
    GameProcess last(home.path(), {"--runs", "1"}, output);
    ASSERT_EQ(ExitCode(last.Wait()), 0) << ReadText(output);
    const int before = std::max(saved, 0);  // -1: no start lived long enough to complete a run
    EXPECT_EQ(RunsReported(ReadText(output)), before + 1);
    EXPECT_EQ(SavedRuns(folder), before + 1);
}

TEST(GameProcess, ASecondGameOnTheSameDataFolderExitsWith4) {
    TempFolder home;
    const std::string folder = DataFolder(home.path());
    auto held = platform::FolderLock::Acquire(folder);
    ASSERT_TRUE(held);
    GameProcess second(home.path(), {"--frames", "5"}, home.File("out.txt"));
    EXPECT_EQ(ExitCode(second.Wait()), 4);
    EXPECT_NE(ReadText(home.File("out.txt")).find("already running on the data folder '" + folder + "'"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/savegame.dat")) << "it touched nothing";
    EXPECT_FALSE(fs::exists(folder + "/prefs.json"));
    held.reset();
    GameProcess after(home.path(), {"--frames", "5"}, home.File("out.txt"));
    EXPECT_EQ(ExitCode(after.Wait()), 0);
}

TEST(GameProcess, ProgressThatCannotBeSavedIsReportedWithExit3) {
    TempFolder home;
    const std::string folder = DataFolder(home.path());
    fs::create_directories(folder + "/savegame.tmp");  // the save's temporary file cannot be made
    GameProcess game(home.path(), {"--runs", "1"}, home.File("out.txt"));
    EXPECT_EQ(ExitCode(game.Wait()), 3);
    const std::string out = ReadText(home.File("out.txt"));
    const auto best = out.find("best height ");
    const auto notSaved = out.find("the progress was not saved: ");
    ASSERT_NE(best, std::string::npos) << out;
    ASSERT_NE(notSaved, std::string::npos) << out;
    EXPECT_GT(notSaved, best);
    EXPECT_NE(out.find(folder + "/savegame.tmp", notSaved), std::string::npos) << "it names the file and the cause";
}

TEST(GameProcess, SettingsComeFromTheAssetFolderInUse) {
    TempFolder home;
    const std::string assets = home.File("assets");
    fs::copy(TR_ASSET_DIR, assets, fs::copy_options::recursive);
    auto settings = nlohmann::ordered_json::parse(ReadText(assets + "/Settings.json"));
    settings["product_name"] = "Tumbo Elsewhere";
    std::ofstream(assets + "/Settings.json") << settings.dump(2);
    GameProcess game(home.path(), {"--frames", "5", "--assets", assets}, home.File("out.txt"));
    ASSERT_EQ(ExitCode(game.Wait()), 0) << ReadText(home.File("out.txt"));
    EXPECT_TRUE(fs::exists(DataFolder(home.path(), "Tumbo Elsewhere") + "/game.lock"));
    EXPECT_FALSE(fs::exists(DataFolder(home.path())));
}
