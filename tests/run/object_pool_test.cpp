/*
 * Exercises an object pool that makes copies of named templates, hands them out and parks them
 * again under the object that holds the pool. A probe component in the templates counts creations
 * by object name, which tells a reused copy from a new one. The tests follow a copy through its
 * cycle: created or found idle, handed out without a parent, released, deactivated and parked.
 * They also cover failed lookups, foreign objects and parked copies destroyed from outside.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"
#include "run/object_pool.h"

namespace {

// Counts creations per object name.
class PoolProbe : public platform::Component {
public:
    // Shared by all probes and keyed by name, so it has to be cleared before each test.
    static inline std::map<std::string, int> created;
    void OnCreate() override { created[sceneObject().name()]++; }
};

ObjectPool::TemplateRef MakeTemplate(const std::string& json, const std::string& name) {
    // Registered on each call, so a test that builds a template needs no set-up of its own.
    platform::ComponentRegistry::Register<PoolProbe>("PoolProbe");
    return platform::Template::Parse(json, name, name);
}

// The child carries no probe, so one copy adds exactly one creation, under the template's name.
ObjectPool::TemplateRef Simple(const std::string& name, bool active = true) {
    return MakeTemplate(std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
                            R"(, "components": [{"type": "PoolProbe"}], "children": [{"name": "Child"}]})",
                        name);
}

struct ObjectPoolTest : ::testing::Test {
    platform::testing::TestEngine t;
    platform::SceneObject* holder = nullptr;
    ObjectPool* pool = nullptr;
    void SetUp() override {
        PoolProbe::created.clear();
        // The pool's own object doubles as the parent of parked copies, which is why tests look at
        // its children.
        holder = t->CreateObject("Pools");
        pool = holder->AddComponent<ObjectPool>();
    }
};

}  // namespace

TEST_F(ObjectPoolTest, FirstCopyIsNamedLikeItsTemplateAndIsReused) {
    pool->Init({Simple("Bird"), Simple("Plane")}, false);
    platform::SceneObject* bird = pool->GetObject("Bird");
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(bird->name(), "Bird");
    // Copies are handed out inactive by default; the caller activates them.
    EXPECT_FALSE(bird->activeSelf());
    EXPECT_EQ(bird->parent(), nullptr);
    EXPECT_EQ(PoolProbe::created["Bird"], 1);  // its creation ran before it was handed out
    EXPECT_TRUE(pool->HasCheckouts());
    // Index 0 is the first template passed to Init, here the bird.
    EXPECT_EQ(pool->CheckoutCount(0), 1);

    bird->SetActive(true);
    pool->ReleaseObject(bird);
    EXPECT_FALSE(bird->activeSelf());
    EXPECT_EQ(bird->parent(), holder);
    EXPECT_FALSE(pool->HasCheckouts());
    EXPECT_EQ(pool->GetObject("Bird"), bird);
    EXPECT_EQ(PoolProbe::created["Bird"], 1);
    // The pool size counts copies that are handed out as well as idle ones: the single bird is out
    // at this point.
    EXPECT_EQ(pool->GetPoolSize(), 1);
}

TEST_F(ObjectPoolTest, PrewarmMakesOneOfEachAndParksIt) {
    pool->Init({Simple("Bird"), Simple("Plane"), Simple("Hidden", false)}, true);
    EXPECT_EQ(pool->GetPoolSize(), 3);
    EXPECT_FALSE(pool->HasCheckouts());
    EXPECT_EQ(holder->childCount(), 3u);
    // An inactive template's creation runs too, since the copy is activated once.
    EXPECT_EQ(PoolProbe::created, (std::map<std::string, int>{{"Bird", 1}, {"Plane", 1}, {"Hidden", 1}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool->IdleCount(i), 1);
}

TEST_F(ObjectPoolTest, OneStackPerNameThatNeverShrinks) {
    pool->Init({Simple("Bird"), Simple("Plane")}, false);
    auto* a = pool->GetObject("Bird");
    auto* b = pool->GetObject("Bird");
    auto* p = pool->GetObject("Plane");
    EXPECT_NE(a, b);
    // Two birds and a plane, all of them handed out.
    EXPECT_EQ(pool->GetPoolSize(), 3);
    pool->ReleaseObject(a);
    pool->ReleaseObject(b);
    pool->ReleaseObject(p);
    EXPECT_EQ(pool->IdleCount(0), 2);
    EXPECT_EQ(pool->IdleCount(1), 1);
    // Both birds wait for reuse: asking twice more makes no new copy, and a plane never comes
    // from the birds' stack.
    auto* c = pool->GetObject("Bird");
    auto* d = pool->GetObject("Bird");
    // Either order is accepted, so the test doesn't depend on which idle copy comes back first.
    EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
    EXPECT_EQ(pool->GetObject("Plane"), p);
    EXPECT_EQ(PoolProbe::created["Bird"], 2);
    EXPECT_EQ(pool->GetPoolSize(), 3);
    // Both birds are out again and the stack is empty, so a third has to be made.
    auto* e = pool->GetObject("Bird");
    EXPECT_EQ(PoolProbe::created["Bird"], 3);
    pool->ReleaseObject(c);
    pool->ReleaseObject(d);
    pool->ReleaseObject(e);
    // Three birds plus the plane, which is still out; releasing copies never lowers the total.
    EXPECT_EQ(pool->GetPoolSize(), 4);
    EXPECT_EQ(pool->IdleCount(0), 3);
}

TEST_F(ObjectPoolTest, UnknownNamesAndIndices) {
    pool->Init({Simple("Bird")}, false);
    platform::LogCapture log;
    EXPECT_EQ(pool->GetObjectIndex("Bird"), 0);
    // A name that differs only in case is not found.
    EXPECT_EQ(pool->GetObjectIndex("bird"), -1);  // ordinal comparison
    EXPECT_EQ(pool->GetObjectIndex(""), -1);
    EXPECT_EQ(pool->GetObject("Nope"), nullptr);
    EXPECT_EQ(pool->GetObject(5), nullptr);
    EXPECT_EQ(pool->GetObject(-1), nullptr);
    EXPECT_EQ(pool->GetTemplate("Nope"), nullptr);
    EXPECT_EQ(pool->GetTemplate(0)->name(), "Bird");
    // Failed requests must leave no checkout behind.
    EXPECT_FALSE(pool->HasCheckouts());

    // A stranger is parked, deactivated, but not taken in.
    auto* stranger = t->CreateObject("Stranger");
    pool->ReleaseObject(stranger);
    EXPECT_FALSE(stranger->activeSelf());
    EXPECT_EQ(stranger->parent(), holder);
    EXPECT_EQ(pool->GetPoolSize(), 0);
    EXPECT_EQ(pool->IdleCount(0), 0);
}

TEST_F(ObjectPoolTest, ParkingKeepsLocalValuesAndHandingOutKeepsWorldValues) {
    pool->Init({Simple("Bird")}, false);
    // With the holder away from the origin, local and world positions differ after parking. The
    // bird's local (1, 2, 3) is kept, so its world x becomes 10 + 1 = 11, and handing it out keeps
    // that 11. A reused copy therefore doesn't return to its old place; callers must position it
    // themselves.
    holder->SetPosition({10, 0, 0});
    auto* bird = pool->GetObject("Bird");
    bird->SetPosition({1, 2, 3});
    pool->ReleaseObject(bird);
    EXPECT_EQ(bird->localPosition(), (platform::Vector3{1, 2, 3}));
    EXPECT_EQ(bird->position(), (platform::Vector3{11, 2, 3}));
    ASSERT_EQ(pool->GetObject("Bird"), bird);
    EXPECT_EQ(bird->parent(), nullptr);
    EXPECT_EQ(bird->position(), (platform::Vector3{11, 2, 3}));
}

TEST_F(ObjectPoolTest, CopiesStayActiveWhenAskedAndTemplatesOnTheObjectSetUpAtCreation) {
    auto* other = t->CreateObject("Other");
    // Inactive, so creation waits until the templates and the flag have been set on the component.
    other->SetActive(false);
    auto* p = other->AddComponent<ObjectPool>();
    p->objects = {Simple("Bird")};
    p->disableOnInstantiate = false;
    EXPECT_FALSE(p->initialised());
    other->SetActive(true);  // the first activation runs its creation
    ASSERT_TRUE(p->initialised());
    auto* bird = p->GetObject("Bird");
    ASSERT_NE(bird, nullptr);
    EXPECT_TRUE(bird->activeSelf());
}

TEST_F(ObjectPoolTest, ArraysJoinInOrderAndRepeatedNamesFindTheFirst) {
    platform::LogCapture log;
    auto first = Simple("Bird");
    pool->Init(std::vector<std::vector<ObjectPool::TemplateRef>>{{Simple("Plane")}, {first, Simple("Bird")}}, false);
    EXPECT_EQ(pool->objects.size(), 3u);
    EXPECT_EQ(pool->GetObjectIndex("Plane"), 0);
    // The joined list is Plane, Bird, Bird; a lookup by name stops at index 1 and logs the
    // repeated name.
    EXPECT_EQ(pool->GetObjectIndex("Bird"), 1);
    EXPECT_EQ(pool->GetTemplate("Bird"), first);
    EXPECT_TRUE(log.Contains("two templates are named 'Bird'"));
}

TEST_F(ObjectPoolTest, AParkedInstanceDestroyedElsewhereIsNotHandedOut) {
    pool->Init({Simple("Bird")}, true);
    auto* parked = holder->GetChild(0);
    // Destroyed at once rather than at the end of the frame, so the pool meets the loss on its
    // very next call.
    t.engine().DestroyImmediate(parked);
    EXPECT_EQ(pool->GetPoolSize(), 0);
    auto* fresh = pool->GetObject("Bird");
    ASSERT_NE(fresh, nullptr);
    // One from the prewarm and one made to replace it.
    EXPECT_EQ(PoolProbe::created["Bird"], 2);
}
