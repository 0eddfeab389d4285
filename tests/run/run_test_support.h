// Shared fixture of the save game, catalogue and upgrade tests: a test engine with fresh data
// folders, an application object, a worker pool of the test's own for background writes, and
// the static state of the game reset before and after.
// RunAssets: a temporary asset folder (resource root "Game") whose signed texts are signed with
// the development key, the key the game is built with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "foundation/persist.h"
#include "foundation/translation.h"
#include "foundation/waiters.h"
#include "platform/crypto/crypto.h"
#include "platform/resources/resources.h"
#include "platform/sdk/remote_config.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/upgrade_system.h"
#include "services/analytics.h"

namespace run_test {

inline std::string ReadRepoFile(const std::string& relative) {
    std::ifstream in(std::string(TR_ASSET_DIR) + "/../" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `body` with the signature header of the development key.
inline std::string SignedText(const std::string& body) {
    static const std::string pem = ReadRepoFile("tools/dev-keys/dev_private.pem");
    auto signature = platform::crypto::RsaSha256Sign(pem, platform::crypto::AsBytes(body));
    EXPECT_TRUE(signature.has_value()) << "the development private key is unreadable";
    return "//sig-0:" + platform::crypto::Base64Encode(signature.value_or(platform::crypto::Bytes{})) + "\n" + body;
}

class RunAssets {
public:
    RunAssets() {
        Write("ResourceRoot.txt", "Game");
        platform::Resources::SetRoot(folder_.path());
        Global::ResetStaticsForTests();
    }
    ~RunAssets() {
        platform::Resources::SetRoot({});
        Global::ResetStaticsForTests();
    }
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = folder_.File(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteSigned(const std::string& name, const std::string& body) { Write("Game/" + name + ".txt", SignedText(body)); }

private:
    platform::testing::TempFolder folder_;
};

inline void ResetGameStatics() {
    GameData::ResetForTests();
    CostumeDatabase::ResetForTests();
    UpgradeSystem::ResetForTests();
    CloudSettings::ResetForTests();
    Analytics::ResetForTests();
    Global::ResetStaticsForTests();
    Translation::ResetForTests();
    // No remote translation patch: look-ups use the packaged tables.
    Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); },
                                         [](const std::string&, std::function<void(std::optional<std::string>)> done) {
                                             done(std::nullopt);
                                         });
    platform::sdk::SdkLog::Clear();
}

struct RunFixture : ::testing::Test {
    platform::testing::TestEngine t;
    platform::WorkerPool pool{1};
    Waiters waiters;

    void SetUp() override {
        ResetGameStatics();
        Persist::UseWorkerPool(&pool);
        Persist::UseWaiters(&waiters);
    }
    void TearDown() override {
        Persist::FinishPendingWrites();
        pool.WaitForIdle();
        Persist::UseWorkerPool(nullptr);
        Persist::UseWaiters(nullptr);
        ResetGameStatics();
    }
    // Sets remote settings as the remote-configuration service would answer them.
    void SetRemote(platform::sdk::RemoteConfig::Values values) {
        platform::sdk::RemoteConfig::DefaultInstance().SetDefaults(std::move(values));
    }
    std::string SaveBase() { return GameData::GetSaveGamePath() + "/savegame"; }
};

}  // namespace run_test
