/*
 * Runs the installation id service against temporary data folders and checks that an id survives a
 * restart, replaces a damaged file, and that tokens can be answered by the test. Building a new
 * TestEngine over the same folder plays the part of a restart, and a second folder that of another
 * device.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/sdk/installation_id.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using platform::sdk::InstallationId;
using platform::testing::TempFolder;
using platform::testing::TestEngine;

namespace {

// The engine ends with this call, so calling again with the same folder starts afresh from what is
// on disk.
std::string IdIn(const TempFolder& dir) {
    TestEngine t;
    t->Service<platform::AppInfo>().SetPersistentDataPath(dir.path());
    return InstallationId::DefaultInstance().GetIdAsync().Result();
}

}  // namespace

TEST(InstallationId, StableAcrossRestartsAndStoredInTheDataFolder) {
    TempFolder dir;
    std::string first = IdIn(dir);
    EXPECT_TRUE(InstallationId::IsValidId(first));
    EXPECT_EQ(IdIn(dir), first);
    TempFolder other;
    EXPECT_NE(IdIn(other), first);
}

TEST(InstallationId, UnreadableFileIsReplacedWithOneLogLine) {
    TempFolder dir;
    // The temporary stream is flushed and closed at the end of this statement, before any engine
    // reads the file.
    std::ofstream(dir.File("installation-id")) << std::string(100000, 'x');
    platform::LogCapture log;
    std::string id = IdIn(dir);
    EXPECT_TRUE(InstallationId::IsValidId(id));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(IdIn(dir), id);
}

TEST(InstallationId, TokenFaultsOfflineAndIsScriptable) {
    TempFolder dir;
    TestEngine t;
    t->Service<platform::AppInfo>().SetPersistentDataPath(dir.path());
    auto& ids = InstallationId::DefaultInstance();
    auto offline = ids.GetTokenAsync(true);
    EXPECT_TRUE(offline.IsCompleted());
    EXPECT_TRUE(offline.IsFaulted());

    std::vector<InstallationId::TokenRequest> pending;
    // Requests are parked, not answered, so the test chooses when each task completes.
    ids.SetTokenHandler([&](const InstallationId::TokenRequest& r) { pending.push_back(r); });
    auto token = ids.GetTokenAsync(true);
    auto cancelled = ids.GetTokenAsync(false);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(pending[0].forceRefresh);
    EXPECT_EQ(pending[0].installationId, ids.id());
    EXPECT_FALSE(token.IsCompleted());
    pending[0].task.SetResult("token-1");
    pending[1].task.SetCanceled();
    EXPECT_EQ(token.Result(), "token-1");
    EXPECT_TRUE(cancelled.IsCanceled());
}
