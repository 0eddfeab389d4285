// Pose watchers: marked by every change to their object's transform, parent or layer, or to an
// ancestor's, and by nothing else; the counts below each object follow the hierarchy.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/same_bits.h"
#include "platform/testing/test_engine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// root > child > leaf, and another root.
struct Scene {
    TestEngine engine{0.02};
    SceneObject* root = engine->CreateObject("root");
    SceneObject* child = engine->CreateObject("child", root);
    SceneObject* leaf = engine->CreateObject("leaf", child);
    SceneObject* other = engine->CreateObject("other");
};

struct PoseWatcherTest : ::testing::Test, Scene {};

// A watcher with its marks cleared, as its owner leaves it once it has taken a change in.
struct Watcher : PoseWatcher {
    Watcher() { ClearChanges(0xff); }
    bool marked() {
        const bool m = changes() == 0xff;
        ClearChanges(0xff);
        return m;
    }
};

TEST(PoseWatcher, EveryChangeOnTheObjectOrAboveItMarksIt) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        bool marked;
    };
    const Case cases[] = {
        {"own local position", [](Scene& t) { t.leaf->SetLocalPosition({1, 0, 0}); }, true},
        {"own rotation", [](Scene& t) { t.leaf->SetRotation(Quaternion::Euler(0, 30, 0)); }, true},
        {"own pose", [](Scene& t) { t.leaf->SetPose({1, 2, 3}, Quaternion::Euler(0, 30, 0)); }, true},
        {"own local pose", [](Scene& t) { t.leaf->SetLocalPose({1, 2, 3}, Quaternion::Euler(0, 30, 0)); }, true},
        {"parent's pose", [](Scene& t) { t.child->SetPose({1, 2, 3}, Quaternion::Euler(10, 0, 0)); }, true},
        {"own scale", [](Scene& t) { t.leaf->SetLocalScale({2, 2, 2}); }, true},
        {"own layer", [](Scene& t) { t.leaf->SetLayer(4); }, true},
        {"parent moved", [](Scene& t) { t.child->SetPosition({0, 3, 0}); }, true},
        {"root scaled", [](Scene& t) { t.root->SetLocalScale({1, 2, 1}); }, true},
        {"reparented", [](Scene& t) { t.leaf->SetParent(t.other); }, true},
        {"ancestor reparented", [](Scene& t) { t.child->SetParent(t.other, false); }, true},
        {"unrelated object moved", [](Scene& t) { t.other->SetPosition({5, 0, 0}); }, false},
        {"sibling order", [](Scene& t) { t.leaf->SetSiblingIndex(0); }, false},
        {"layer out of range", [](Scene& t) { t.leaf->SetLayer(40); }, false},
        {"read only", [](Scene& t) { (void)t.leaf->position(); (void)t.leaf->rotation(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene t;
        Watcher w;
        t.leaf->AddPoseWatcher(w);
        c.change(t);
        EXPECT_EQ(w.marked(), c.marked);
    }
}

// Setting both at once leaves the same local values, bit for bit, as the two calls one after the
// other, under a moved, turned and scaled parent as at a root.
TEST_F(PoseWatcherTest, APoseSetAtOnceEqualsPositionThenRotation) {
    root->SetPosition({4, -1, 2});
    root->SetRotation(Quaternion::Euler(20, 45, -10));
    child->SetLocalScale({2, 0.5f, 1.5f});
    child->SetLocalRotation(Quaternion::Euler(0, -30, 60));
    const Vector3 p{1.25f, -3.5f, 7.0f};
    const Quaternion q = Quaternion::Euler(33, -12, 81);
    for (SceneObject* o : {leaf, other}) {
        SCOPED_TRACE(o->name());
        SceneObject* twin = engine->CreateObject("twin", o->parent());
        twin->SetPosition(p);
        twin->SetRotation(q);
        o->SetPose(p, q);
        EXPECT_TRUE(SameBits(o->localPosition(), twin->localPosition()));
        EXPECT_TRUE(SameBits(o->localRotation(), twin->localRotation()));
        EXPECT_TRUE(SameBits(o->position(), twin->position()));
        EXPECT_TRUE(SameBits(o->rotation(), twin->rotation()));
        // A local pose set at once drops the inverse rotation kept from before.
        o->SetLocalRotation(Quaternion::identity());
        (void)o->InverseTransformPoint(p);
        o->SetLocalPose(twin->localPosition(), twin->localRotation());
        EXPECT_TRUE(SameBits(o->position(), twin->position()));
        EXPECT_TRUE(SameBits(o->InverseTransformPoint(p), twin->InverseTransformPoint(p)));
    }
}

TEST_F(PoseWatcherTest, ReparentedWatchersFollowTheirNewAncestors) {
    Watcher onLeaf, onChild;
    leaf->AddPoseWatcher(onLeaf);
    child->AddPoseWatcher(onChild);
    leaf->SetParent(other);
    onLeaf.marked();
    onChild.marked();
    root->SetPosition({1, 0, 0});  // still above the child, no longer above the leaf
    EXPECT_TRUE(onChild.marked());
    EXPECT_FALSE(onLeaf.marked());
    other->SetPosition({0, 1, 0});
    EXPECT_TRUE(onLeaf.marked());
    // Back under the watched child: both are marked by the root's moves, neither by the other's.
    leaf->SetParent(child);
    onLeaf.marked();
    onChild.marked();
    root->SetPosition({2, 0, 0});
    EXPECT_TRUE(onLeaf.marked());
    EXPECT_TRUE(onChild.marked());
    other->SetPosition({0, 2, 0});
    EXPECT_FALSE(onLeaf.marked());
    // Leaving the subtree with the child: the root no longer reaches either.
    child->SetParent(nullptr);
    onLeaf.marked();
    onChild.marked();
    root->SetPosition({3, 0, 0});
    EXPECT_FALSE(onLeaf.marked());
    EXPECT_FALSE(onChild.marked());
}

TEST_F(PoseWatcherTest, RemovedOrMovedWatchersAreMarkedNoMore) {
    Watcher a, b;
    leaf->AddPoseWatcher(a);
    leaf->AddPoseWatcher(b);
    leaf->RemovePoseWatcher(a);
    leaf->RemovePoseWatcher(a);  // a second removal is harmless
    root->SetPosition({1, 0, 0});
    EXPECT_FALSE(a.marked());
    EXPECT_TRUE(b.marked());
    // Added elsewhere, a watcher leaves its first object.
    other->AddPoseWatcher(b);
    EXPECT_EQ(b.watched(), other);
    root->SetPosition({2, 0, 0});
    leaf->SetPosition({0, 0, 1});
    EXPECT_FALSE(b.marked());
    other->SetLayer(3);
    EXPECT_TRUE(b.marked());
    // A watcher destroyed first leaves its object.
    {
        Watcher gone;
        leaf->AddPoseWatcher(gone);
    }
    leaf->SetPosition({0, 0, 2});
    EXPECT_FALSE(a.marked());
}

TEST_F(PoseWatcherTest, AWatcherOutlivingItsObjectIsLetGo) {
    Watcher w;
    leaf->AddPoseWatcher(w);
    engine->DestroyImmediate(child);
    EXPECT_EQ(w.watched(), nullptr);
    root->SetPosition({1, 0, 0});
    EXPECT_FALSE(w.marked());
}

// The watchers a list holds, as Take hands them over.
std::vector<PoseWatcher*> Taken(PoseMarkList& list) {
    std::vector<PoseWatcher*> out;
    list.Take([&](PoseWatcher& w) { out.push_back(&w); });
    return out;
}

TEST_F(PoseWatcherTest, MarkedWatchersJoinTheirListOnceUntilTaken) {
    PoseMarkList list;
    Watcher onLeaf, onChild, onOther, unlisted;
    leaf->AddPoseWatcher(onLeaf);
    child->AddPoseWatcher(onChild);
    other->AddPoseWatcher(onOther);
    leaf->AddPoseWatcher(unlisted);
    for (Watcher* w : {&onLeaf, &onChild, &onOther}) w->SetMarkList(&list);
    EXPECT_TRUE(list.empty());

    // An ancestor's change lists both below it, each once however often they are marked.
    root->SetPosition({1, 0, 0});
    child->SetLayer(2);
    leaf->SetLocalScale({2, 2, 2});
    std::vector<PoseWatcher*> taken = Taken(list);
    std::sort(taken.begin(), taken.end());
    std::vector<PoseWatcher*> expected{&onLeaf, &onChild};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(Taken(list).empty());

    // Taken, a watcher joins again at its next mark, also one made by hand.
    onOther.MarkChanges(1);
    other->SetPosition({0, 1, 0});
    EXPECT_EQ(Taken(list), std::vector<PoseWatcher*>{&onOther});
    // The marks themselves stay for the owner to clear.
    EXPECT_NE(onLeaf.changes(), 0);
}

TEST_F(PoseWatcherTest, WatchersLeaveTheirListWhenDestroyedOrLetGo) {
    PoseMarkList list;
    Watcher kept, dropped;
    for (Watcher* w : {&kept, &dropped}) {
        leaf->AddPoseWatcher(*w);
        w->SetMarkList(&list);
    }
    {
        Watcher gone;
        leaf->AddPoseWatcher(gone);
        gone.SetMarkList(&list);
        leaf->SetPosition({1, 0, 0});  // all three listed
    }
    dropped.SetMarkList(nullptr);
    EXPECT_EQ(Taken(list), std::vector<PoseWatcher*>{&kept});
    leaf->SetPosition({2, 0, 0});
    EXPECT_EQ(Taken(list), std::vector<PoseWatcher*>{&kept});
}

}  // namespace
