/*
 * Steps an engine frame by frame and checks the order of component hooks, the number of physics
 * steps, scene tree queries, stage hooks and application events. Most hook tests attach Probe
 * components, which append "name.hook" strings to the shared g_log, and compare the whole log with
 * an expected list, so a missing, extra or misplaced call fails alike. The log outlives a test:
 * the HookOrder fixture empties it beforehand, and tests clear it again after setup to keep
 * creation entries out of the comparison. Tests reach the engine through TestEngine, whose arrow
 * operator gives the engine's calls and whose Step runs frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/testing/test_engine.h"

using platform::Component;
using platform::Ref;
using platform::SceneObject;
using platform::testing::TestEngine;

namespace {

// Shared by the components below and not reset by them. A test that compares it must use the
// HookOrder fixture or clear it first, or entries from an earlier test would leak in.
std::vector<std::string> g_log;

class Probe : public Component {
public:
    // A lower order runs earlier. Probes left at the default 0 tie, and the tests expect ties to
    // run in creation order.
    explicit Probe(std::string name, int order = 0) : name_(std::move(name)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    void OnCreate() override { g_log.push_back(name_ + ".create"); }
    void OnEnabled() override { g_log.push_back(name_ + ".enable"); }
    void OnDisabled() override { g_log.push_back(name_ + ".disable"); }
    void OnFirstFrame() override { g_log.push_back(name_ + ".first"); }
    void OnPhysicsStep() override { g_log.push_back(name_ + ".step"); }
    void OnFrame() override {
        g_log.push_back(name_ + ".frame");
        // Called after the entry is logged, so whatever the callback sets off appears in the log
        // behind this probe's own ".frame".
        if (onFrame) onFrame();
    }
    void OnLateFrame() override { g_log.push_back(name_ + ".late"); }
    void OnDestroyed() override { g_log.push_back(name_ + ".destroyed"); }

    std::function<void()> onFrame;

private:
    std::string name_;
    int order_;
};

// The engine member is built before SetUp runs, so the clear also drops anything logged during its
// construction. Frames are 1/60 s long, which the fixedDeltaTime chosen in each test is measured
// against.
class HookOrder : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    TestEngine t{1.0 / 60.0};
};

}  // namespace

TEST_F(HookOrder, CreateThenEnableRunInsideAddComponent) {
    auto* o = t->CreateObject("a");
    o->AddComponent<Probe>("p");
    // No Step has run, so both entries must come from within AddComponent itself. OnFirstFrame is
    // absent because it waits for a frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.create", "p.enable"}));
}

TEST_F(HookOrder, InactiveObjectDefersCreationToFirstActivation) {
    auto* o = t->CreateObject("a");
    o->SetActive(false);
    o->AddComponent<Probe>("p");
    EXPECT_TRUE(g_log.empty());
    // A whole frame passes with the object inactive, to show that creation waits for activation
    // and not merely for the next frame.
    t.Step();
    EXPECT_TRUE(g_log.empty());
    o->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.create", "p.enable"}));
}

TEST_F(HookOrder, FirstFrameOnceBeforeFirstStepThenExecutionOrderThenCreationOrder) {
    // With the step as long as the frame, each frame holds exactly one physics step, which makes
    // the expected log predictable.
    t->time().fixedDeltaTime = 1.0 / 60.0;
    auto* o = t->CreateObject("a");
    o->AddComponent<Probe>("late", 10);
    o->AddComponent<Probe>("b");
    o->AddComponent<Probe>("c");
    o->AddComponent<Probe>("early", -5);
    g_log.clear();
    t.Step(2);
    // OnFirstFrame comes directly before the same component's first step, not in a pass of its
    // own: "early.first", "early.step", then "b.first". The orders -5, 0, 0, 10 give early, b, c,
    // late, with b before c by creation. Steps, frames and late frames are three separate walks,
    // and the second frame repeats them without the ".first" entries.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "early.first", "early.step", "b.first", "b.step", "c.first", "c.step", "late.first",
                         "late.step", "early.frame", "b.frame", "c.frame", "late.frame", "early.late", "b.late",
                         "c.late", "late.late",
                         "early.step", "b.step", "c.step", "late.step", "early.frame", "b.frame", "c.frame",
                         "late.frame", "early.late", "b.late", "c.late", "late.late"}));
}

TEST_F(HookOrder, BatchedCreationRunsParentsBeforeChildren) {
    {
        // While the batch lives, creation hooks are held back; they run when it goes out of scope.
        // The inner braces end its life before the final check.
        platform::Engine::HookBatch batch(t.engine());
        auto* root = t->CreateObject("root");
        auto* child = t->CreateObject("child", root);
        root->AddComponent<Probe>("root");
        child->AddComponent<Probe>("child");
        EXPECT_TRUE(g_log.empty());
    }
    // Hooks are delivered component by component: root gets both create and enable before child
    // gets its create.
    EXPECT_EQ(g_log, (std::vector<std::string>{"root.create", "root.enable", "child.create", "child.enable"}));
}

TEST_F(HookOrder, DeactivationAndReactivationReachTheSubtree) {
    auto* root = t->CreateObject("root");
    auto* child = t->CreateObject("child", root);
    root->AddComponent<Probe>("r");
    child->AddComponent<Probe>("c");
    g_log.clear();
    root->SetActive(false);
    // activeSelf is the object's own flag and is untouched by the parent; activeInHierarchy also
    // needs the ancestors to be active.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // This frame must add nothing to the log, since both probes are out of action while the root
    // is inactive.
    t.Step();
    root->SetActive(true);
    // Coming back gives only enable: creation is not repeated, and no frame has run since to bring
    // OnFirstFrame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.disable", "c.disable", "r.enable", "c.enable"}));
    // An inactive child stays quiet when its parent comes back.
    g_log.clear();
    // The child is disabled by its own flag first, so switching the root off afterwards has
    // nothing left to disable on it and logs "r.disable" alone.
    child->SetActive(false);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.disable", "r.disable", "r.enable"}));
}

TEST_F(HookOrder, ComponentCreatedDuringAWalkIsCalledFromTheNextWalk) {
    t->time().fixedDeltaTime = 1.0;  // no physics steps at 1/60 s frames
    auto* o = t->CreateObject("a");
    auto* p = o->AddComponent<Probe>("p");
    p->onFrame = [&] {
        // Adds the second probe only while p is the sole one on the object, and the callback then
        // clears itself, so n is created exactly once.
        if (!o->GetComponent<Probe>() || o->GetComponents<Probe>().size() == 1) o->AddComponent<Probe>("n");
        p->onFrame = nullptr;
    };
    g_log.clear();
    t.Step();
    // n is created and enabled on the spot, in the middle of p's frame hook, yet gets no first,
    // frame or late call in this frame. Its first frame opens in the next one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.first", "p.frame", "n.create", "n.enable", "p.late"}));
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.frame", "n.first", "n.frame", "p.late", "n.late"}));
}

// Components on inactive objects wait outside the walks; activated during a walk, one that
// runs later in order is reached in that walk, one that runs earlier from the next.
TEST_F(HookOrder, ComponentsActivatedDuringAWalkKeepTheirPlaceInOrder) {
    t->time().fixedDeltaTime = 1.0;
    auto* a = t->CreateObject("a")->AddComponent<Probe>("a");
    SceneObject* later = t->CreateObject("later");
    SceneObject* earlier = t->CreateObject("earlier");
    later->SetActive(false);
    earlier->SetActive(false);
    later->AddComponent<Probe>("b", 1);
    earlier->AddComponent<Probe>("c", -1);
    // Run two frames with b and c waiting, so that they join walks that are already established.
    // Neither has been created yet, as their objects were inactive when they were added.
    t.Step(2);
    g_log.clear();
    a->onFrame = [&] {
        later->SetActive(true);
        earlier->SetActive(true);
        a->onFrame = nullptr;
    };
    t.Step();
    // The orders are c -1, a 0, b 1. When a activates both, the walk has passed c's place but not
    // b's, so b gets its first frame and frame now. c is created and enabled but has had no first
    // frame, so it is left out of the late walk too.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.frame", "b.create", "b.enable", "c.create", "c.enable", "b.first",
                                               "b.frame", "a.late", "b.late"}));
    g_log.clear();
    t.Step();
    // c now takes its place ahead of a, with its first frame a frame later than b's.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.first", "c.frame", "a.frame", "b.frame", "c.late", "a.late", "b.late"}));
    // Out again, destroyed while waiting, and back: nothing of it is left in the walks.
    later->SetActive(false);
    t.Step();
    // The component is destroyed between frames while its object is inactive. Activating the
    // object afterwards must not bring back a call to it.
    t->Destroy(later->GetComponent<Probe>());
    later->SetActive(true);
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.frame", "a.frame", "c.late", "a.late"}));
}

TEST_F(HookOrder, ComponentDestroyedDuringAWalkIsNotCalledAgainAndGoesAtFrameEnd) {
    t->time().fixedDeltaTime = 1.0;
    auto* o = t->CreateObject("a");
    auto* first = o->AddComponent<Probe>("first");
    auto* second = o->AddComponent<Probe>("second");
    // A weak reference taken before the destruction, to tell when the component is really gone.
    Ref<Component> ref(second);
    first->onFrame = [&] {
        t->Destroy(second);
        first->onFrame = nullptr;
    };
    g_log.clear();
    t.Step();
    // Destroying second from first's frame hook stops its calls at once: it was next in the walk,
    // yet gets neither first, frame nor late. Its disable and destroyed hooks follow after the
    // late walk, at the end of the frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"first.first", "first.frame", "first.late", "second.disable",
                                               "second.destroyed"}));
    EXPECT_FALSE(ref);
}

TEST_F(HookOrder, WeakReferenceToDestroyedObjectReadsEmpty) {
    auto* root = t->CreateObject("root");
    auto* child = t->CreateObject("child", root);
    child->AddComponent<Probe>("c");
    Ref<SceneObject> rootRef(root), childRef(child);
    Ref<Probe> probe(child->GetComponent<Probe>());
    // Outside a frame, Destroy takes effect before it returns and takes the subtree along, so
    // references to the child and to its component read empty without a Step.
    t->Destroy(root);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probe);
    EXPECT_EQ(t->objectCount(), 0u);
}

TEST_F(HookOrder, DestroyInsideAFrameWaitsForTheFrameEnd) {
    t->time().fixedDeltaTime = 1.0;
    auto* a = t->CreateObject("a");
    auto* p = a->AddComponent<Probe>("p");
    Ref<SceneObject> ref(a);
    // Destroy within a frame only marks the object: the reference still resolves and
    // isBeingDestroyed already reads true. The reference is checked again after Step, when the
    // object is gone.
    p->onFrame = [&] {
        t->Destroy(a);
        EXPECT_TRUE(ref);  // still there for the rest of the frame
        EXPECT_TRUE(a->isBeingDestroyed());
    };
    t.Step();
    EXPECT_FALSE(ref);
}

TEST_F(HookOrder, ObjectsKeptAcrossLoadsSurviveSceneUnload) {
    auto* kept = t->CreateObject("kept");
    auto* child = t->CreateObject("child", kept);
    auto* gone = t->CreateObject("gone");
    // Called on the child, but the root is what is checked below: keeping a part of a tree has to
    // keep the tree it hangs from.
    t->KeepAcrossLoads(child);  // marks the root
    Ref<SceneObject> keptRef(kept), goneRef(gone);
    t->UnloadScene(t->activeScene());
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
}

TEST(PhysicsSteps, StepsPerFrameFollowTheAccumulatedScaledTime) {
    // One run of frames of equal length: frame is the real frame time, step the fixed physics
    // step, scale the time scale, and expected holds the number of steps in each frame.
    struct Case {
        double frame, step, scale;
        int frames;
        std::vector<int> expected;
    };
    // Time that does not fill a step is carried over. With a frame of 0.025 and a step of 1/60,
    // the first frame runs one step and keeps about 0.0083; the second then has about 0.0333 and
    // runs two, giving 1, 2, 1, 2. Scale 0.5 adds half a step per frame, so every second frame
    // steps, and scale 0 adds nothing. In the last case 1/3 s holds three whole steps of 0.1.
    const std::vector<Case> cases = {
        {1.0 / 60, 1.0 / 60, 1, 4, {1, 1, 1, 1}},
        {1.0 / 30, 1.0 / 60, 1, 3, {2, 2, 2}},
        {1.0 / 60, 1.0 / 30, 1, 4, {0, 1, 0, 1}},
        {0.025, 1.0 / 60, 1, 4, {1, 2, 1, 2}},
        {1.0 / 60, 1.0 / 60, 0, 3, {0, 0, 0}},
        {1.0 / 60, 1.0 / 60, 0.5, 4, {0, 1, 0, 1}},
        {1.0, 0.1, 1, 1, {3}},  // capped by the maximum frame time of 1/3 s
    };
    for (const auto& c : cases) {
        // A new engine for each case, so that time left over from one case cannot add a step to
        // the next.
        TestEngine t(c.frame);
        t->time().fixedDeltaTime = c.step;
        t->time().timeScale = c.scale;
        int steps = 0;
        struct Counter : Component {
            int* n;
            explicit Counter(int* n) : n(n) {}
            void OnPhysicsStep() override { ++*n; }
        };
        t->CreateObject("c")->AddComponent<Counter>(&steps);
        std::vector<int> got;
        for (int i = 0; i < c.frames; ++i) {
            // The counter runs on over the whole case, so the steps of one frame are the
            // difference across Step.
            int before = steps;
            t.Step();
            got.push_back(steps - before);
        }
        EXPECT_EQ(got, c.expected) << "frame " << c.frame << " step " << c.step << " scale " << c.scale;
    }
}

TEST(PhysicsSteps, DeltaTimeReadsTheStepInsideAPhysicsStep) {
    TestEngine t(1.0 / 30);
    t->time().fixedDeltaTime = 1.0 / 60;
    struct Reader : Component {
        // Starting at -1, a value no delta time takes, makes the checks fail if a hook was never
        // called.
        double stepDt = -1, frameDt = -1;
        bool inStep = false;
        void OnPhysicsStep() override {
            // The same static call gives two answers in one frame: the fixed step of 1/60 here,
            // and the frame time of 1/30 in OnFrame.
            stepDt = platform::Time::deltaTime();
            inStep = platform::Time::inPhysicsStep();
        }
        void OnFrame() override { frameDt = platform::Time::deltaTime(); }
    };
    auto* r = t->CreateObject("r")->AddComponent<Reader>();
    t.Step();
    EXPECT_DOUBLE_EQ(r->stepDt, 1.0 / 60);
    EXPECT_TRUE(r->inStep);
    EXPECT_DOUBLE_EQ(r->frameDt, 1.0 / 30);
}

TEST(SceneTree, FindByPathAndReparentKeepsWorldPosition) {
    TestEngine t;
    auto* a = t->CreateObject("a");
    auto* b = t->CreateObject("b", a);
    auto* c = t->CreateObject("c", b);
    // The path starts below the object it is asked on, so a itself is not named in it. A missing
    // part gives null.
    EXPECT_EQ(a->Find("b/c"), c);
    EXPECT_EQ(a->Find("b/x"), nullptr);
    EXPECT_EQ(a->Find(""), a);
    a->SetLocalPosition({1, 2, 3});
    b->SetLocalPosition({1, 0, 0});
    // c has no offset of its own: 1 from a plus 1 from b gives x = 2.
    EXPECT_FLOAT_EQ(c->position().x, 2);
    // With no second argument, SetParent keeps the world position, so c stays at x 2 and y 2
    // although the parents that put it there are gone.
    c->SetParent(nullptr);
    EXPECT_FLOAT_EQ(c->position().x, 2);
    EXPECT_FLOAT_EQ(c->position().y, 2);
    b->SetParent(c);  // no cycle: c is no longer below b
    EXPECT_EQ(b->parent(), c);
    c->SetParent(b);  // would make a cycle: refused
    // A refused SetParent leaves the object where it was: c stays at the top level with b below
    // it.
    EXPECT_EQ(c->parent(), nullptr);
}

// A component without a per-frame hook still gets OnFirstFrame before its first step or frame,
// and OnLateFrame after it; walks keep the execution order across components with and without
// each hook, also when one is enabled late.
namespace {
// Overrides no step, frame or late hook, so its log entry shows that OnFirstFrame does not depend
// on having one of them.
class FirstOnly : public Component {
public:
    explicit FirstOnly(std::string name, int order = 0) : name_(std::move(name)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    void OnFirstFrame() override { g_log.push_back(name_ + ".first"); }

private:
    std::string name_;
    int order_;
};
// Logs a fixed text, as name_ is private to the base; tests can tell only one such component apart
// in the log.
class LateOnly : public FirstOnly {
public:
    using FirstOnly::FirstOnly;
    void OnLateFrame() override { g_log.push_back("late-only.late"); }
};
}  // namespace

TEST_F(HookOrder, ComponentsWithoutAHookKeepFirstFrameAndOrder) {
    t->time().fixedDeltaTime = 1.0 / 60.0;
    auto* o = t->CreateObject("a");
    o->AddComponent<Probe>("p", 1);
    o->AddComponent<FirstOnly>("f", 0);
    auto* late = o->AddComponent<LateOnly>("l", 2);
    // Disabled before any frame has run, so its first frame is still owed when it is enabled
    // later.
    late->SetEnabled(false);
    g_log.clear();
    t.Step(2);
    // f has no step hook but still gets its first frame in its place ahead of p. The disabled l
    // leaves no trace in either frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"f.first", "p.first", "p.step", "p.frame", "p.late",  //
                                               "p.step", "p.frame", "p.late"}));
    g_log.clear();
    late->SetEnabled(true);
    o->AddComponent<FirstOnly>("g", -1);
    t.Step(1);
    // "l.first" falls between "p.step" and "p.frame": the first frame is given in the physics
    // walk, in execution order (g -1, p 1, l 2), even to components without a step hook.
    EXPECT_EQ(g_log, (std::vector<std::string>{"g.first", "p.step", "l.first", "p.frame", "p.late", "late-only.late"}));
}

TEST(SceneTree, ActiveInHierarchyFollowsActivationAndMoves) {
    TestEngine t;
    SceneObject* o[5];
    for (int i = 0; i < 5; ++i) o[i] = t->CreateObject("o" + std::to_string(i));
    // The reference answer, worked out from scratch: an object is active in the hierarchy when it
    // and each of its ancestors have their own flag set.
    auto walked = [](const SceneObject* s) {
        for (; s; s = s->parent()) {
            if (!s->activeSelf()) return false;
        }
        return true;
    };
    // (object, parent or -1 for none, or -2 to toggle activeSelf instead)
    const int steps[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, -2}, {4, 3}, {2, -1}, {1, -2}, {2, 1},
                            {0, -2}, {3, 0}, {1, -2}, {3, -2}, {4, -1}, {4, 3}, {3, -2}};
    for (const auto& s : steps) {
        SceneObject* obj = o[s[0]];
        if (s[1] == -2) {
            obj->SetActive(!obj->activeSelf());
        } else {
            obj->SetParent(s[1] < 0 ? nullptr : o[s[1]]);
        }
        // All five are checked after each change, because a move or toggle also alters the answer
        // for everything below the object.
        for (auto* each : o) ASSERT_EQ(each->activeInHierarchy(), walked(each)) << each->name();
    }
}

TEST(SceneTree, PoseStampTracksTheObjectAndItsAncestors) {
    TestEngine t;
    auto* a = t->CreateObject("a");
    auto* b = t->CreateObject("b", a);
    auto* c = t->CreateObject("c");
    // sceneChanges is a running count for the whole engine and poseStamp is comparable with it: a
    // stamp above a remembered count means the object's pose changed since, a stamp at or below it
    // means it did not.
    std::uint64_t seen = t->sceneChanges();
    EXPECT_LE(b->poseStamp(), seen);
    a->SetLocalPosition({1, 0, 0});
    // Moving a raises the stamp of its child b, but not that of the unrelated c.
    EXPECT_GT(b->poseStamp(), seen);
    EXPECT_LE(c->poseStamp(), seen);
    seen = t->sceneChanges();
    c->SetLocalScale({2, 2, 2});
    EXPECT_LE(b->poseStamp(), seen);
    // Reparenting alone counts as a pose change for b.
    b->SetParent(c);
    EXPECT_GT(b->poseStamp(), seen);
}

// World positions, rotations and inverse points kept between queries answer exactly what
// working them out afresh answers, through moves, turns, scaling and reparenting anywhere above.
TEST(SceneTree, KeptWorldPoseMatchesAFreshOneThroughChanges) {
    using platform::Quaternion;
    using platform::Vector3;
    TestEngine t;
    std::vector<SceneObject*> o;
    // Start as a single chain of six, so a change near the top has to reach the kept values of
    // everything below.
    for (int i = 0; i < 6; ++i) o.push_back(t->CreateObject("o" + std::to_string(i), i > 0 ? o[i - 1] : nullptr));
    std::function<Quaternion(const SceneObject*)> freshRotation = [&](const SceneObject* s) {
        return s->parent() ? freshRotation(s->parent()) * s->localRotation() : s->localRotation();
    };
    // Undoes the transforms from the root downwards: the parent's inverse is applied first, then
    // this object's translation, rotation and scale are taken off in that order. Results are
    // compared bit for bit, so the order of operations matters here.
    std::function<Vector3(const SceneObject*, Vector3)> freshInverse = [&](const SceneObject* s, Vector3 w) {
        Vector3 p = s->parent() ? freshInverse(s->parent(), w) : w;
        p = Quaternion::Inverse(s->localRotation()) * (p - s->localPosition());
        // A zero scale on an axis gives 0 on that axis instead of an infinity or NaN.
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        return Vector3{div(p.x, s->localScale().x), div(p.y, s->localScale().y), div(p.z, s->localScale().z)};
    };
    // Compares the raw 32-bit patterns, which is stricter than float equality: a difference in the
    // last bit, or 0 against -0, fails. The value's size must be a multiple of 4 bytes.
    auto bits = [](const auto& v) {
        std::vector<std::uint32_t> out(sizeof(v) / 4);
        std::memcpy(out.data(), &v, sizeof(v));
        return out;
    };
    // A fixed seed makes each run perform the same operations, so a failing step number can be
    // reproduced.
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper half of the state, because the low bits of a generator of this kind
        // repeat after short periods.
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int step = 0; step < 300; ++step) {
        SceneObject* s = o[next(6)];
        // Ranges from -5.0 to 4.9 in tenths, which keeps the x scale set in case 2 between 0.5 and
        // 1.49 and so never zero.
        const float f = static_cast<float>(next(100)) / 10.0f - 5.0f;
        switch (next(7)) {
            case 0: s->SetLocalPosition({f, 1, -f}); break;
            case 1: s->SetLocalRotation(Quaternion::Euler(f * 9, 30, f)); break;
            case 2: s->SetLocalScale({1 + f * 0.1f, 2, 1}); break;
            case 3: s->SetPosition({f, f, 2}); break;
            case 4: s->SetRotation(Quaternion::Euler(10, f * 7, 0)); break;
            // The random parent may lie below s. That would make a cycle, which SetParent refuses,
            // and the tree then stays as it was for this step.
            case 5: s->SetParent(next(3) == 0 ? nullptr : o[next(6)], next(2) == 0); break;
            case 6: break;  // queries only
        }
        // Querying every object after each change also fills the kept values, so the next change
        // meets stored results that it has to invalidate.
        for (SceneObject* each : o) {
            const Vector3 position =
                each->parent() ? each->parent()->TransformPoint(each->localPosition()) : each->localPosition();
            ASSERT_EQ(bits(each->position()), bits(position)) << "step " << step << " " << each->name();
            ASSERT_EQ(bits(each->rotation()), bits(freshRotation(each))) << "step " << step << " " << each->name();
            const Vector3 w{1, 2, 3};
            ASSERT_EQ(bits(each->InverseTransformPoint(w)), bits(freshInverse(each, w))) << "step " << step;
        }
    }
}

TEST(StageHooks, RemovedWhileTheStageRunsAndAddedForTheNextRun) {
    TestEngine t;
    std::vector<std::string> log;
    // Declared ahead of the first hook, which captures it by reference. The real id is assigned
    // below, before Step runs the hook.
    platform::Engine::HookId second = 0;
    platform::Engine::HookId first = t->AddStageHook(platform::Stage::AfterFrame, [&] {
        log.push_back("first");
        // The hook removes itself while running, then one that has not had its turn yet, then adds
        // a third to the stage being run.
        t->RemoveStageHook(first);
        t->RemoveStageHook(second);
        t->AddStageHook(platform::Stage::AfterFrame, [&] { log.push_back("added"); });
    });
    second = t->AddStageHook(platform::Stage::AfterFrame, [&] { log.push_back("second"); });
    t.Step(2);
    // The first frame logs only "first": second was removed before its turn and the new hook has
    // to wait. The second frame logs only "added".
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}


// A running hook that adds many more (and removes others) still reads its own captures after.
TEST(StageHooks, ARunningHookKeepsItsCapturesWhileManyAreAddedAndRemoved) {
    TestEngine t;
    std::vector<std::string> log;
    std::vector<platform::Engine::HookId> added;
    // Captured by value below, so the text lives on the heap and is owned by the hook's closure.
    // If adding hooks destroyed or relocated the running closure, reading it afterwards would go
    // wrong.
    const std::string name = "a name long enough to live outside the string itself";
    bool once = false;
    t->AddStageHook(platform::Stage::AfterFrame, [&log, &added, &once, &t, name] {
        if (!once) {
            once = true;
            // A hundred additions make it likely that the engine's storage for hooks has to grow
            // while this one is still running.
            for (int i = 0; i < 100; ++i) {
                added.push_back(t->AddStageHook(platform::Stage::AfterFrame, [&log, i] {
                    // Only 0, 25, 50 and 75 would log, which keeps the expected list short.
                    if (i % 25 == 0) log.push_back(std::to_string(i));
                }));
                // Added and removed within the run, in this stage or in one that is not running.
                t->RemoveStageHook(t->AddStageHook(platform::Stage::AfterFrame, [&log] { log.push_back("gone"); }));
                t->RemoveStageHook(t->AddStageHook(platform::Stage::EndOfFrame, [&log] { log.push_back("gone"); }));
            }
        }
        log.push_back(name);
    });
    t.Step(1);
    // None of the hooks added during the run is called in that same run.
    EXPECT_EQ(log, std::vector<std::string>{name});
    // Removes the even positions, among them 0 and 50. That leaves 25 and 75 to log in the next
    // frame, after the older hook.
    for (std::size_t i = 0; i < added.size(); i += 2) t->RemoveStageHook(added[i]);
    log.clear();
    t.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{name, "25", "75"}));
}
namespace {
// Not a Component, so finding it from a component pointer needs a cast across the class hierarchy.
struct Labelled {
    virtual ~Labelled() = default;
    virtual std::string label() const = 0;
};
class Plain : public Component {};
// Labelled is the second base here, so a Labelled pointer to the object differs from its Component
// pointer and a lookup has to adjust the address.
class Mixed : public Plain, public Labelled {
public:
    std::string label() const override { return "mixed"; }
};
// A virtual base sits at a different distance in each derived type.
class Shared : public Component, public virtual Labelled {
public:
    std::string label() const override { return "shared"; }
};
// The extra member changes the layout, so an address offset learnt for Shared must not be reused
// for this type.
class MoreShared : public Shared {
public:
    double padding[3] = {};
};
// Never added to an object, to check that a lookup without a match gives null.
class Unused : public Component {};
}  // namespace

TEST(SceneTree, TypeLookupsAnswerAsDynamicCastDoes) {
    TestEngine t(1.0 / 60.0);
    SceneObject* o = t->CreateObject("o");
    auto* plain = o->AddComponent<Plain>();
    auto* mixed = o->AddComponent<Mixed>();
    auto* shared = o->AddComponent<Shared>();
    auto* more = o->AddComponent<MoreShared>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learnt
        SCOPED_TRACE(round);
        EXPECT_EQ(o->GetComponents<Labelled>(),
                  (std::vector<Labelled*>{static_cast<Labelled*>(mixed), static_cast<Labelled*>(shared),
                                          static_cast<Labelled*>(more)}));
        // A lookup by type also returns derived types, in the order they were added: Mixed derives
        // from Plain.
        EXPECT_EQ(o->GetComponents<Plain>(), (std::vector<Plain*>{plain, mixed}));
        EXPECT_EQ(o->GetComponents<Shared>(), (std::vector<Shared*>{shared, more}));
        EXPECT_EQ(o->GetComponent<MoreShared>(), more);
        EXPECT_EQ(o->GetComponent<Unused>(), nullptr);
        for (const auto& c : o->components()) {
            EXPECT_EQ(platform::ComponentCast<Labelled>(c.get()), dynamic_cast<Labelled*>(c.get()));
        }
    }
    // Calls a virtual function through the found pointer, which works only if the address was
    // adjusted correctly. Index 2 is the MoreShared component, which inherits its label from
    // Shared.
    EXPECT_EQ(o->GetComponents<Labelled>()[2]->label(), "shared");
}

TEST(SceneTree, ForEachComponentSkipsThoseDestroyedDuringTheWalk) {
    // Objects with few components and with more than the walk keeps on the stack.
    for (int count : {3, 8, 12}) {
        SCOPED_TRACE(count);
        TestEngine t(1.0 / 60.0);
        SceneObject* o = t->CreateObject("o");
        std::vector<Plain*> plains;
        for (int i = 0; i < count; ++i) plains.push_back(o->AddComponent<Plain>());
        std::vector<Component*> seen;
        o->ForEachComponent([&](Component& c) {
            seen.push_back(&c);
            // The last component is destroyed while the first is being visited, well before the
            // walk would reach it.
            if (&c == plains[0]) t->Destroy(plains.back());
            if (&c == plains[1]) o->AddComponent<Plain>();  // added during the walk: not visited
        });
        // For a count of 3, the walk must see components 0 and 1 only: 2 was destroyed, and the
        // one added on the way is left out.
        std::vector<Component*> expected(plains.begin(), plains.end() - 1);
        EXPECT_EQ(seen, expected);
    }
}

TEST(SceneTree, ComponentsInChildrenIntoAListReuseIt) {
    TestEngine t(1.0 / 60.0);
    SceneObject* root = t->CreateObject("root");
    SceneObject* child = t->CreateObject("child");
    child->SetParent(root);
    auto* a = root->AddComponent<Plain>();
    auto* b = child->AddComponent<Plain>();
    // Starts with three null entries, so the result shows that the call replaces the old contents
    // and does not append to them.
    std::vector<Plain*> out{nullptr, nullptr, nullptr};
    root->GetComponentsInChildren(out, false);
    EXPECT_EQ(out, (std::vector<Plain*>{a, b}));
    child->SetActive(false);
    // The flag decides whether components on inactive objects are included. With false the child's
    // component drops out; with true it is back, matching the overload that returns a list.
    root->GetComponentsInChildren(out, false);
    EXPECT_EQ(out, (std::vector<Plain*>{a}));
    root->GetComponentsInChildren(out, true);
    EXPECT_EQ(out, root->GetComponentsInChildren<Plain>(true));
}

// Disabled components wait outside the walks like those on inactive objects: enabled again
// during a walk, one that runs later in order is reached in that walk, one that ran already
// from the next; nothing is called while the object stays inactive.
TEST_F(HookOrder, ComponentsEnabledDuringAWalkKeepTheirPlaceInOrder) {
    t->time().fixedDeltaTime = 1.0;
    auto* a = t->CreateObject("a")->AddComponent<Probe>("a");
    auto* later = t->CreateObject("later")->AddComponent<Probe>("b", 1);
    auto* earlier = t->CreateObject("earlier")->AddComponent<Probe>("c", -1);
    // Gets the first frames over with, so no ".first" entries appear in the logs below.
    t.Step(1);
    later->SetEnabled(false);
    earlier->SetEnabled(false);
    t.Step(2);
    g_log.clear();
    a->onFrame = [&] {
        later->SetEnabled(true);
        earlier->SetEnabled(true);
        a->onFrame = nullptr;
    };
    t.Step();
    // c was enabled after its place in the frame walk had passed, so it misses the frame call but
    // still gets its late call. A component that has not had its first frame would miss both.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.frame", "b.enable", "c.enable", "b.frame", "c.late", "a.late",
                                               "b.late"}));
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.frame", "a.frame", "b.frame",
                                               "c.late", "a.late", "b.late"}));

    // Disabled on an inactive object, then enabled while it stays inactive: left out; back
    // with its object in its place.
    later->SetEnabled(false);
    later->sceneObject().SetActive(false);
    t.Step();
    // Sets the component's own flag while its object is inactive. That is not enough to call it,
    // and it joins the walks again only once the object is active.
    later->SetEnabled(true);
    EXPECT_FALSE(later->isActiveAndEnabled());
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.frame", "a.frame", "c.late", "a.late"}));
    later->sceneObject().SetActive(true);
    EXPECT_TRUE(later->isActiveAndEnabled());
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.frame", "a.frame", "b.frame",
                                               "c.late", "a.late", "b.late"}));

    // Disabled, destroyed while waiting: nothing of it is left in the walks.
    earlier->SetEnabled(false);
    t.Step();
    t->Destroy(earlier);
    g_log.clear();
    t.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.frame", "b.frame", "a.late", "b.late"}));
}

// isActiveAndEnabled follows the object through activation of an ancestor and moves under an
// inactive parent, and reads false before the component is on an object.
TEST(SceneTree, ActiveAndEnabledFollowsTheHierarchy) {
    TestEngine t;
    SceneObject* parent = t->CreateObject("parent");
    SceneObject* child = t->CreateObject("child", parent);
    SceneObject* other = t->CreateObject("other");
    // Built on the stack and never added to an object, so there is no hierarchy to ask.
    Probe loose("loose");
    EXPECT_FALSE(loose.isActiveAndEnabled());
    auto* p = child->AddComponent<Probe>("p");
    EXPECT_TRUE(p->isActiveAndEnabled());
    parent->SetActive(false);
    EXPECT_FALSE(p->isActiveAndEnabled());
    // Moving from an inactive parent to an active one is enough to change the answer, with no call
    // to SetActive on the child or to SetEnabled. The move back under the inactive parent shows
    // the reverse.
    child->SetParent(other);
    EXPECT_TRUE(p->isActiveAndEnabled());
    other->SetActive(false);
    child->SetParent(parent);
    EXPECT_FALSE(p->isActiveAndEnabled());
    parent->SetActive(true);
    EXPECT_TRUE(p->isActiveAndEnabled());
    p->SetEnabled(false);
    EXPECT_FALSE(p->isActiveAndEnabled());
    p->SetEnabled(true);
    EXPECT_TRUE(p->isActiveAndEnabled());
}

// Pause and quit reach every created, enabled component on an active object, wherever it sits
// in the tree, by (execution order, creation order); a component destroyed in the delivery is
// passed over.
TEST(AppEvents, PauseAndQuitFollowExecutionThenCreationOrderOverTheWholeTree) {
    // Static, because member functions of a local class cannot use the automatic variables of the
    // enclosing function.
    static std::vector<std::string> log;
    log.clear();
    struct Listener : Component {
        Listener(std::string n, int o) : name(std::move(n)), order(o) {}
        int ExecutionOrder() const override { return order; }
        void OnAppPause(bool paused) override {
            log.push_back(name + (paused ? ".pause" : ".resume"));
            // Runs in the middle of the delivery, so the engine must cope with a listener
            // disappearing from the ones it has still to call.
            if (victim) engine().Destroy(victim);
        }
        void OnAppQuit() override { log.push_back(name + ".quit"); }
        std::string name;
        int order;
        Component* victim = nullptr;
    };
    TestEngine t{0.1};
    SceneObject* root = t->CreateObject("root");
    SceneObject* child = t->CreateObject("child", root);
    SceneObject* grandchild = t->CreateObject("grandchild", child);
    SceneObject* other = t->CreateObject("other");
    SceneObject* asleep = t->CreateObject("asleep");
    grandchild->AddComponent<Listener>("g", 0);
    root->AddComponent<Listener>("late", 5);
    auto* early = other->AddComponent<Listener>("early", -3);
    child->AddComponent<Listener>("c", 0);
    asleep->AddComponent<Listener>("inactive", 0);
    // Switched off after its component was added, so the component has been created and is skipped
    // for being inactive, not for never having been created.
    asleep->SetActive(false);
    root->AddComponent<Listener>("off", 0)->SetEnabled(false);
    auto* doomed = other->AddComponent<Listener>("doomed", 0);
    early->victim = doomed;  // the first called destroys one further on

    t->SetAppPaused(true);
    // early comes first by its order of -3 and destroys doomed before its turn. g precedes c,
    // although it sits deeper in the tree, because it was created earlier; late is last by its
    // order of 5, although it sits on the root.
    EXPECT_EQ(log, (std::vector<std::string>{"early.pause", "g.pause", "c.pause", "late.pause"}));
    log.clear();
    t->Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"early.quit", "g.quit", "c.quit", "late.quit"}));
}
