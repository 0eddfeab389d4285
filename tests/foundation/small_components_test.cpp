/*
 * Checks small scene components along with two helpers, URL-safe Base64 and haptic taps. Each
 * component test runs on a TestEngine of its own and moves time on with Step, so the number of
 * steps between a change and its check is part of what is tested. The haptic test defines methods
 * on the shared JavaBridge, which outlives it, and so ends by putting a neutral focus method back.
 * The last test builds a component from a JSON template by its registered name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/small_components.h"
#include "platform/android/java_bridge.h"
#include "platform/core/engine.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"
#include "platform/math/quaternion.h"
#include "platform/testing/test_engine.h"

using platform::Quaternion;
using platform::SceneObject;
using platform::Vector3;
using platform::android::JavaBridge;
using platform::android::JavaHandle;
using platform::android::JavaValue;
using platform::testing::TestEngine;

namespace {
// Compares each axis with an absolute tolerance. Failures are reported at these lines, not at the
// caller's.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
}  // namespace

TEST(Base64Url, EncodesUnpaddedUrlSafe) {
    struct Case {
        std::vector<std::uint8_t> data;
        const char* expected;
    };
    // Ordinary Base64 of FB FF is "+/8="; here "+" becomes "-", "/" becomes "_" and the padding is
    // dropped. One leftover byte therefore gives two characters, and two give three.
    for (const Case& c : {Case{{}, ""}, Case{{0xFB, 0xFF}, "-_8"}, Case{{'f'}, "Zg"}, Case{{'f', 'o'}, "Zm8"},
                          Case{{'f', 'o', 'o'}, "Zm9v"}, Case{{0xFF, 0xFF, 0xFE}, "___-"}}) {
        EXPECT_EQ(Base64Url::Encode(c.data), c.expected);
    }
}

TEST(DontUnload, KeepsItsObjectAcrossSceneLoadsFromItsFirstFrame) {
    TestEngine t;
    SceneObject* kept = t->CreateObject("Kept");
    SceneObject* child = t->CreateObject("Child", kept);
    // The component sits on the child, yet the check below is on the root: keeping the child has
    // to keep its parent too.
    child->AddComponent<DontUnload>();
    SceneObject* dropped = t->CreateObject("Dropped");
    // These references turn false once their object is destroyed, which a raw pointer could not
    // show.
    platform::Ref<SceneObject> keptRef(kept), droppedRef(dropped);
    // The component takes effect in its first frame, so this step has to come before the unload.
    t.Step();
    t->UnloadScene(t->activeScene());
    t.Step();
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
}

TEST(CopyTransform, FollowsTheTargetPositionPlusOffsetAndItsRotation) {
    TestEngine t;
    SceneObject* target = t->CreateObject("Leader");
    SceneObject* follower = t->CreateObject("Follower");
    follower->SetLocalScale({2, 2, 2});
    auto* copy = follower->AddComponent<CopyTransform>();
    copy->target = target;
    copy->offset = {0, 1, 0};
    target->SetPosition({3, 4, 5});
    target->SetRotation(Quaternion::Euler(0, 90, 0));
    t.Step();
    // The offset is added to the target's position: 4 + 1 gives the height of 5.
    ExpectNear(follower->position(), {3, 5, 5});
    // A quaternion and its negative describe the same rotation, so only the size of the dot
    // product matters.
    EXPECT_GT(std::abs(Quaternion::Dot(follower->rotation(), target->rotation())), 0.9999f);
    // The follower keeps its own scale.
    ExpectNear(follower->localScale(), {2, 2, 2});
}

TEST(CopyTransform, RotationOnlyIgnoresTheOffset) {
    TestEngine t;
    SceneObject* target = t->CreateObject("Leader");
    target->SetPosition({9, 9, 9});
    target->SetRotation(Quaternion::Euler(30, 0, 0));
    SceneObject* follower = t->CreateObject("Follower");
    follower->SetPosition({1, 2, 3});
    auto* copy = follower->AddComponent<CopyTransform>();
    copy->target = target;
    copy->offset = {5, 5, 5};
    // Turns off the offset together with the position; otherwise the follower would end at 14 on
    // each axis.
    copy->copyPosition = false;
    t.Step();
    ExpectNear(follower->position(), {1, 2, 3});
    EXPECT_GT(std::abs(Quaternion::Dot(follower->rotation(), target->rotation())), 0.9999f);
}

TEST(CopyTransform, WithoutTargetOrNameDoesNothing) {
    TestEngine t;
    SceneObject* follower = t->CreateObject("Follower");
    follower->SetPosition({1, 2, 3});
    // With neither a target nor a name there is nothing to follow or search for, and the frames
    // must pass without moving the object.
    follower->AddComponent<CopyTransform>();
    t.Step(3);
    ExpectNear(follower->position(), {1, 2, 3});
}

TEST(CopyTransform, SearchesByNameAgainAfterItsTargetIsDestroyed) {
    TestEngine t;
    SceneObject* first = t->CreateObject("Leader");
    first->SetPosition({1, 0, 0});
    SceneObject* follower = t->CreateObject("Follower");
    auto* copy = follower->AddComponent<CopyTransform>();
    copy->targetName = "Leader";
    copy->copyRotation = false;
    t.Step();  // found before the first frame
    ExpectNear(follower->position(), {1, 0, 0});

    t->Destroy(first);
    // Lets the destruction finish before another object takes the same name, so the search can
    // only find the new one.
    t.Step();
    SceneObject* second = t->CreateObject("Leader");
    second->SetPosition({7, 0, 0});
    t.Step();  // finds the new leader; copies nothing this frame
    ExpectNear(follower->position(), {1, 0, 0});
    t.Step();
    ExpectNear(follower->position(), {7, 0, 0});
}

TEST(QuibixHaptic, TapsTheFocusedViewAndIsSilentWithoutOne) {
    TestEngine t;
    JavaBridge& bridge = JavaBridge::Instance();
    std::vector<int> taps;
    bridge.DefineClass("android.view.View");
    // Records the first argument of each call, so the test sees which feedback was asked for and
    // in what order.
    bridge.DefineMethod("android.view.View", "performHapticFeedback",
                        [&taps](const JavaHandle&, const std::vector<JavaValue>& args) -> JavaValue {
                            taps.push_back(std::get<std::int32_t>(args.at(0)));
                            return true;
                        });
    // Captured by reference below, so the test can take the focus away without defining the method
    // again.
    bool focused = true;
    bridge.DefineMethod("android.app.Activity", "getCurrentFocus",
                        [&](const JavaHandle&, const std::vector<JavaValue>&) -> JavaValue {
                            if (!focused) return {};
                            return bridge.New("android.view.View", {});
                        });
    QuibixHaptic::Short();
    QuibixHaptic::Long();
    // Short passes 1 and Long passes 0, in the order of the calls.
    EXPECT_EQ(taps, (std::vector<int>{1, 0}));

    focused = false;
    QuibixHaptic::Short();
    // Without a focused view the call adds no tap and raises no error.
    EXPECT_EQ(taps.size(), 2u);
    // Leave the desktop's activity without a focused view for later tests.
    bridge.DefineMethod("android.app.Activity", "getCurrentFocus",
                        [](const JavaHandle&, const std::vector<JavaValue>&) -> JavaValue { return {}; });
}

TEST(SmallFrameworkComponents, TemplatesCanNameThem) {
    // The names have to be registered before the template below can refer to them.
    RegisterSmallFrameworkComponents();
    for (const char* name : {"DontUnload", "CopyTransform", "GizmoDrawer", "TriggerZone", "DebuggerScreen",
                             "LoadingDebugger", "DebugGraph", "QualityDebugger"}) {
        EXPECT_TRUE(platform::ComponentRegistry::Contains(name)) << name;
    }
    TestEngine t;
    auto tmpl = platform::Template::Parse(
        R"({"name": "Follower", "components": [{"type": "CopyTransform", "targetName": "Leader",
            "offset": [0, 2, 0], "copyRotation": false}]})",
        "test", "Follower");
    // Stops here if parsing fails, as the template is dereferenced next.
    ASSERT_NE(tmpl, nullptr);
    SceneObject* follower = platform::Instantiate(t.engine(), *tmpl);
    ASSERT_NE(follower, nullptr);
    auto* copy = follower->GetComponent<CopyTransform>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->targetName, "Leader");
    EXPECT_EQ(copy->offset.y, 2);
    EXPECT_FALSE(copy->copyRotation);
    // The template does not mention xForm; the component has set it to its own object.
    EXPECT_EQ(copy->xForm, follower);
}
