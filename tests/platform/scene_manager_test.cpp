/*
 * Checks how SceneManager swaps scenes inside a running TestEngine: direct loads, background loads
 * that can be held back, objects kept across loads, and failures that leave the old scene
 * standing. A scene name or index is looked up in the build list, leads to a file under Scenes/
 * and ends as objects that the tests find by name. The swap happens during a step, so a test
 * requests a load, steps the engine and then looks. The SceneTest fixture also writes the
 * scene-loaded event into the shared Events() list, which lets a test compare its place with the
 * component hooks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "resources_test_support.h"

using platform::LogCapture;
using platform::Ref;
using platform::SceneInfo;
using platform::SceneManager;
using platform::SceneObject;
using platform::testing::TestEngine;
using restest::Events;
using restest::TestProbe;

namespace {

// The order of members matters: assets sets the root before the engine is built, and scenes refers
// to a service of t, so t must come before it.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() : scenes(t->Service<SceneManager>()) {
        scenes.sceneLoaded.Add([this](const SceneInfo& s) {
            // Name and build index together, such as "Main#1".
            loaded.push_back(s.name + "#" + std::to_string(s.buildIndex));
            Events().push_back("loaded " + s.name);
        });
    }

    restest::TestAssets assets;
    TestEngine t;
    SceneManager& scenes;
    LogCapture log;
    std::vector<std::string> loaded;
};

}  // namespace

TEST_F(SceneTest, BuildListGivesEachSceneItsIndex) {
    // A scene's index is its position here, so "Splash" is 0 and "Main" is 1. "Broken" and
    // "Missing" are listed so that their loads get past the name check and fail later.
    EXPECT_EQ(scenes.BuildList(), (std::vector<std::string>{"Splash", "Main", "Broken", "Missing"}));
    EXPECT_EQ(scenes.BuildIndexOf("Main"), 1);
    EXPECT_EQ(scenes.BuildIndexOf("Nope"), -1);
    // Before any load the active scene has no place in the list, shown by the same -1 as an
    // unknown name.
    EXPECT_EQ(scenes.activeScene().buildIndex, -1);
    EXPECT_EQ(&SceneManager::Current(), &scenes);
}

TEST_F(SceneTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrameOldRootsFirst) {
    ASSERT_TRUE(scenes.LoadScene("Splash"));
    EXPECT_EQ(t->FindObject("SplashRoot"), nullptr);  // not before the end of the frame
    t.Step();
    ASSERT_NE(t->FindObject("SplashRoot"), nullptr);
    EXPECT_EQ(scenes.activeScene().name, "Splash");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Splash#0"}));

    // Forgets the first load, so the comparison below covers the second swap alone.
    Events().clear();
    ASSERT_TRUE(scenes.LoadScene(1));
    t.Step();
    // The old scene goes first, then the new one is built (roots in order, parents before
    // children), then the event.
    EXPECT_EQ(Events(), (std::vector<std::string>{"SplashRoot.disable", "SplashRoot.destroyed", "World.create",
                                                  "World.enable", "Ground.create", "Ground.enable",
                                                  "Camera.create", "Camera.enable", "loaded Main"}));
    EXPECT_EQ(t->FindObject("SplashRoot"), nullptr);
    SceneObject* world = t->FindObject("World");
    ASSERT_NE(world, nullptr);
    // Objects built from a scene carry its handle, which ties them to the active scene.
    EXPECT_EQ(world->sceneHandle(), scenes.activeScene().handle);
    EXPECT_EQ(scenes.activeScene().buildIndex, 1);
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveAndOthersAreDestroyed) {
    SceneObject* keptRoot = t->CreateObject("Global");
    SceneObject* keptChild = t->CreateObject("Child", keptRoot);
    t->KeepAcrossLoads(keptChild);  // keeps its root, and so the whole tree
    // A Ref turns false once its object is destroyed, so it can be tested after the swap, where a
    // raw pointer could dangle.
    Ref<SceneObject> kept = keptRoot;
    Ref<SceneObject> child = keptChild;
    Ref<SceneObject> temp = t->CreateObject("Temporary");
    Ref<SceneObject> tempChild = t->CreateObject("TempChild", temp.get());

    ASSERT_TRUE(scenes.LoadScene("Main"));
    t.Step();
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_FALSE(temp);
    EXPECT_FALSE(tempChild);
    Ref<SceneObject> world = t->FindObject("World");
    ASSERT_TRUE(world);

    // Loading again replaces the scene's objects with fresh ones of the same names.
    ASSERT_TRUE(scenes.LoadScene("Main"));
    t.Step();
    EXPECT_TRUE(kept);
    // This Ref stays with the object of the first load; a new object of the same name does not
    // revive it.
    EXPECT_FALSE(world);
    ASSERT_NE(t->FindObject("World"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Main#1", "Main#1"}));
}

TEST_F(SceneTest, AHeldBackgroundLoadActivatesOnlyWhenReleased) {
    Ref<SceneObject> old = t->CreateObject("Old");
    auto op = scenes.LoadSceneAsync("Main");
    ASSERT_NE(op, nullptr);
    // Must be set before the first step, because a load that is not held can finish within one.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);

    t.Step(5);
    EXPECT_FALSE(op->isDone());
    // A held load stops at 0.9 however many steps pass; the last tenth comes with activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_TRUE(old);
    EXPECT_EQ(t->FindObject("World"), nullptr);
    EXPECT_TRUE(loaded.empty());

    op->allowSceneActivation = true;
    // A single step after the release is enough to activate the scene and finish the operation.
    t.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(old);
    EXPECT_NE(t->FindObject("World"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Main#1"}));
}

TEST_F(SceneTest, AnUnheldBackgroundLoadIsDoneInALaterFrame) {
    t.Step();
    auto op = scenes.LoadSceneAsync(0);
    ASSERT_NE(op, nullptr);
    int completions = 0;
    // The size check runs inside the callback, at the moment of completion, when the event must
    // already have been recorded. The counter proves that the callback ran at all.
    op->OnCompleted([&] {
        completions++;
        EXPECT_EQ(loaded.size(), 1u) << "the scene-loaded event comes first";
    });
    EXPECT_FALSE(op->isDone());
    t.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scenes.activeScene().name, "Splash");
}

namespace {

// The splash's way of loading: hold the load, wait for a signal, then let it activate.
class Loader : public platform::Component {
public:
    // release is set by the test and read by the routine; finished goes the other way.
    bool release = false;
    bool finished = false;
};

// Checks once a frame, passing the component's release flag on to the operation until the load is
// done. LoadSceneAsync answers null for a name outside the build list, so this relies on "Main"
// being listed.
platform::Routine LoadHeld(Loader& self, SceneManager& scenes) {
    auto op = scenes.LoadSceneAsync("Main");
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        if (self.release) op->allowSceneActivation = true;
        co_await platform::NextFrame{};
    }
    self.finished = true;
}

}  // namespace

TEST_F(SceneTest, ARoutineKeptAcrossLoadsSeesItsHeldLoadThrough) {
    SceneObject* splash = t->CreateObject("Splash");
    // The swap destroys objects that are not kept, and the Loader on this one must outlast it for
    // the routine to set finished.
    t->KeepAcrossLoads(splash);
    auto* loader = splash->AddComponent<Loader>();
    platform::StartRoutine(*loader, LoadHeld(*loader, scenes));
    t.Step(3);
    EXPECT_EQ(t->FindObject("World"), nullptr);
    loader->release = true;
    // Leaves frames for the routine to notice the flag, for the scene to activate and for the
    // routine to wake again and see the operation done.
    t.Step(3);
    EXPECT_TRUE(loader->finished);
    EXPECT_NE(t->FindObject("World"), nullptr);
    EXPECT_EQ(t->FindObject("Splash"), splash);
}

TEST_F(SceneTest, UnknownOrUnreadableScenesLogOneLineAndKeepTheOldScene) {
    Ref<SceneObject> old = t->CreateObject("Old");
    EXPECT_FALSE(scenes.LoadScene("Nope"));
    EXPECT_EQ(scenes.LoadSceneAsync("Nope"), nullptr);
    // The list has four scenes, so 17 is past its end.
    EXPECT_FALSE(scenes.LoadScene(17));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "SceneManager: scene 'Nope' is not in the build list; not loaded.");

    log.Clear();
    // A direct load reads the scene during the call, so the broken file is reported without any
    // step.
    EXPECT_FALSE(scenes.LoadScene("Broken"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Template 'Scenes/Broken' at 'X': unknown component type 'NoSuchComponent'"));

    log.Clear();
    auto op = scenes.LoadSceneAsync("Missing");
    // The name is in the build list, so the request is accepted; that the file is absent shows
    // only on the operation, after stepping.
    ASSERT_NE(op, nullptr);
    t.Step(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "SceneManager: scene 'Missing' has no file 'Scenes/Missing'; not loaded.");
    EXPECT_TRUE(old);
    EXPECT_TRUE(loaded.empty());
}

// A scene read once is kept until the resource caches go; a scene that failed to read is not.
TEST(SceneCache, AReadSceneIsKeptUntilTheCachesAreDroppedAndAFailedOneIsReadAgain) {
    platform::testing::TempFolder dir;
    std::filesystem::create_directories(dir.File("Scenes"));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // scene is read.
    auto write = [&](const std::string& text) { std::ofstream(dir.File("Scenes/Room.json")) << text; };
    std::ofstream(dir.File("Scenes/BuildList.json")) << R"({"scenes": ["Room"]})";
    restest::TestAssets assets;
    // Comes after TestAssets, whose constructor sets the root to the shared test data and would
    // otherwise override this folder.
    platform::Resources::SetRoot(dir.path());
    TestEngine t;
    auto& scenes = t->Service<SceneManager>();
    // Steps even when the load was refused, and answers whether it was accepted.
    auto load = [&] {
        const bool ok = scenes.LoadScene("Room");
        t.Step();
        return ok;
    };

    LogCapture log;
    write(R"({"roots": [{"name": "A"}], trailing)");
    EXPECT_FALSE(load());
    EXPECT_EQ(log.lines().size(), 1u);
    write(R"({"roots": [{"name": "A"}]})");
    // Succeeds only if the failed read left nothing behind, so that the corrected file is opened.
    ASSERT_TRUE(load());
    EXPECT_NE(t->FindObject("A"), nullptr);

    write(R"({"roots": [{"name": "B"}]})");
    ASSERT_TRUE(load());
    // The load itself succeeds: a new "A" is built from the kept scene, and the changed file is
    // not looked at.
    EXPECT_NE(t->FindObject("A"), nullptr) << "the scene as first read";
    EXPECT_EQ(t->FindObject("B"), nullptr);

    platform::Resources::ClearCache();
    ASSERT_TRUE(load());
    EXPECT_EQ(t->FindObject("A"), nullptr);
    EXPECT_NE(t->FindObject("B"), nullptr);
}
