// Pose watchers: told of every change to their object's transform, parent or layer, or to an
// ancestor's, and of nothing else; the counts below each object follow the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

struct CountingWatcher : PoseWatcher {
    ~CountingWatcher() {
        if (SceneObject* o = watched()) o->RemovePoseWatcher(*this);
    }
    void PoseChanged() override { ++calls; }
    int calls = 0;
};

// root > child > leaf, and another root.
struct Scene {
    TestEngine engine{0.02};
    SceneObject* root = engine->CreateObject("root");
    SceneObject* child = engine->CreateObject("child", root);
    SceneObject* leaf = engine->CreateObject("leaf", child);
    SceneObject* other = engine->CreateObject("other");
};

struct PoseWatcherTest : ::testing::Test, Scene {};

TEST(PoseWatcher, EveryChangeOnTheObjectOrAboveItIsTold) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        int calls;
    };
    const Case cases[] = {
        {"own local position", [](Scene& t) { t.leaf->SetLocalPosition({1, 0, 0}); }, 1},
        {"own rotation", [](Scene& t) { t.leaf->SetRotation(Quaternion::Euler(0, 30, 0)); }, 1},
        {"own scale", [](Scene& t) { t.leaf->SetLocalScale({2, 2, 2}); }, 1},
        {"own layer", [](Scene& t) { t.leaf->SetLayer(4); }, 1},
        {"parent moved", [](Scene& t) { t.child->SetPosition({0, 3, 0}); }, 1},
        {"root scaled", [](Scene& t) { t.root->SetLocalScale({1, 2, 1}); }, 1},
        {"reparented", [](Scene& t) { t.leaf->SetParent(t.other); }, 3},
        {"ancestor reparented", [](Scene& t) { t.child->SetParent(t.other, false); }, 1},
        {"unrelated object moved", [](Scene& t) { t.other->SetPosition({5, 0, 0}); }, 0},
        {"sibling order", [](Scene& t) { t.leaf->SetSiblingIndex(0); }, 0},
        {"invalid layer", [](Scene& t) { t.leaf->SetLayer(40); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene t;
        CountingWatcher w;
        t.leaf->AddPoseWatcher(w);
        c.change(t);
        // A reparenting with the world pose kept sets the position, the rotation and the parent.
        EXPECT_EQ(w.calls, c.calls);
    }
}

TEST_F(PoseWatcherTest, ReparentedWatchersFollowTheirNewAncestors) {
    CountingWatcher onLeaf, onChild;
    leaf->AddPoseWatcher(onLeaf);
    child->AddPoseWatcher(onChild);
    leaf->SetParent(other);
    onLeaf.calls = onChild.calls = 0;
    root->SetPosition({1, 0, 0});  // still above the child, no longer above the leaf
    EXPECT_EQ(onChild.calls, 1);
    EXPECT_EQ(onLeaf.calls, 0);
    other->SetPosition({0, 1, 0});
    EXPECT_EQ(onLeaf.calls, 1);
    // Back under the child, below a watched object: both are told of the root's moves.
    leaf->SetParent(child);
    onLeaf.calls = onChild.calls = 0;
    root->SetPosition({2, 0, 0});
    EXPECT_EQ(onLeaf.calls, 1);
    EXPECT_EQ(onChild.calls, 1);
    other->SetPosition({0, 2, 0});
    EXPECT_EQ(onLeaf.calls, 1);
}

TEST_F(PoseWatcherTest, RemovedOrMovedWatchersAreToldNoMore) {
    CountingWatcher a, b;
    leaf->AddPoseWatcher(a);
    leaf->AddPoseWatcher(b);
    leaf->RemovePoseWatcher(a);
    leaf->RemovePoseWatcher(a);  // a second removal is harmless
    root->SetPosition({1, 0, 0});
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
    // Added elsewhere, a watcher leaves its first object.
    other->AddPoseWatcher(b);
    EXPECT_EQ(b.watched(), other);
    root->SetPosition({2, 0, 0});
    leaf->SetPosition({0, 0, 1});
    EXPECT_EQ(b.calls, 1);
    other->SetLayer(3);
    EXPECT_EQ(b.calls, 2);
}

TEST_F(PoseWatcherTest, AWatcherOutlivingItsObjectIsLetGo) {
    CountingWatcher w;
    leaf->AddPoseWatcher(w);
    engine->DestroyImmediate(child);
    EXPECT_EQ(w.watched(), nullptr);
    root->SetPosition({1, 0, 0});
    EXPECT_EQ(w.calls, 0);
}

}  // namespace
