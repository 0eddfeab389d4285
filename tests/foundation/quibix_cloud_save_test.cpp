/*
 * Pins the behaviour of a cloud save component that registers handlers and listens for sign-in,
 * yet reports failure for each save, delete and resolve tried here. Its state is static, so the
 * test resets it before and after.
 */
#include "foundation/quibix_cloud_save.h"

#include <gtest/gtest.h>

#include "foundation/game_service_sign_in.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"

TEST(QuibixCloudSave, IsAPlaceholderThatClaimsNoSuccess) {
    QuibixCloudSave::ResetStaticsForTests();
    platform::testing::TestEngine t;
    auto* global = t->CreateObject("Global");
    EXPECT_FALSE(QuibixCloudSave::active());
    QuibixCloudSave* save = QuibixCloudSave::Create(*global);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->owner(), global);
    EXPECT_TRUE(QuibixCloudSave::active());
    // It listens to the game service's sign-in, once however often it is created.
    EXPECT_TRUE(QuibixCloudSave::listening());
    EXPECT_FALSE(GameServiceSignIn::SignedInEvent.empty());
    // A second Create on another object must not break the existing subscription; invoking the
    // event then runs whatever is attached.
    QuibixCloudSave::Create(*t->CreateObject("Other"));
    GameServiceSignIn::SignedInEvent.Invoke(true);

    EXPECT_TRUE(QuibixCloudSave::AddFileHandler("progress", [](const auto&) {}));
    EXPECT_FALSE(QuibixCloudSave::AddFileHandler("progress", [](const auto&) {})) << "one handler per name";
    EXPECT_EQ(QuibixCloudSave::fileLoaders().size(), 1u);

    // Nothing reaches a cloud store, so nothing reports success.
    EXPECT_FALSE(QuibixCloudSave::SaveFile("progress", {1, 2, 3}));
    EXPECT_FALSE(QuibixCloudSave::DeleteFile("progress"));
    EXPECT_FALSE(QuibixCloudSave::ResolveFile("progress", {1}));
    QuibixCloudSave::FetchFiles();
    QuibixCloudSave::OnSignin(true);
    // The sign-in event is static and outlives this engine, so the reset must also detach the
    // listener.
    QuibixCloudSave::ResetStaticsForTests();
    EXPECT_TRUE(GameServiceSignIn::SignedInEvent.empty());
}
