// The replay's links to the engine: the default game clock and the engine-backed body.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/test_engine.h"
#include "replay/platform_replay_body.h"
#include "replay/ragdoll_recording_stream.h"
#include "replay/replay_hooks.h"

namespace replay {
namespace {

// A body that keeps its state in plain fields (the physics world is not needed here).
class PlainRigidbody : public platform::Rigidbody {
public:
    Vector3 position() const override { return pos; }
    Quaternion rotation() const override { return rot; }
    void SetPosition(const Vector3& p) override { pos = p; }
    void SetRotation(const Quaternion& q) override { rot = q; }
    Vector3 velocity() const override { return vel; }
    void SetVelocity(const Vector3& v) override { vel = v; }
    Vector3 angularVelocity() const override { return angVel; }
    void SetAngularVelocity(const Vector3& w) override { angVel = w; }
    // The local centre is turned by the rotation before it is added. With no rotation and a body
    // at (1, 2, 3) the result is (1, 2.5, 3).
    Vector3 worldCenterOfMass() const override { return pos + rot * com; }
    Vector3 centerOfMass() const override { return com; }
    bool isKinematic() const override { return kinematic; }
    void SetIsKinematic(bool k) override { kinematic = k; }
    // Gravity, collisions, mass, interpolation, forces and sleep play no part in these tests, so
    // the getters give fixed values and the setters do nothing.
    bool useGravity() const override { return true; }
    void SetUseGravity(bool) override {}
    bool detectCollisions() const override { return true; }
    void SetDetectCollisions(bool) override {}
    float mass() const override { return 1; }
    void SetMass(float) override {}
    platform::RigidbodyInterpolation interpolation() const override { return platform::RigidbodyInterpolation::None; }
    void SetInterpolation(platform::RigidbodyInterpolation) override {}
    void MovePosition(const Vector3& p) override { pos = p; }
    void MoveRotation(const Quaternion& q) override { rot = q; }
    void AddForce(const Vector3&, platform::ForceMode) override {}
    void AddTorque(const Vector3&, platform::ForceMode) override {}
    void AddRelativeTorque(const Vector3&, platform::ForceMode) override {}
    void Sleep() override {}
    void WakeUp() override {}

    // The centre of mass is off zero so that a value passed through the adapter can be told from a
    // default.
    Vector3 pos, vel, angVel, com{0, 0.5f, 0};
    Quaternion rot;
    bool kinematic = false;
};

class PlainCollider : public platform::Collider {};

TEST(ReplayPlatformLinks, DefaultClockFollowsTheEngine) {
    // Puts the default hooks back, as a clock set by another test would hide the engine's.
    // GameTime is then read before an engine exists, which must give 0 rather than fail.
    ReplayHooks::ResetAll();
    EXPECT_EQ(ReplayHooks::GameTime(), 0.0);  // no engine: time stands still
    platform::testing::TestEngine engine(0.05);
    engine.Step(4);
    EXPECT_DOUBLE_EQ(ReplayHooks::GameTime(), platform::Time::time());
    EXPECT_DOUBLE_EQ(ReplayHooks::FrameDuration(), platform::Time::deltaTime());
    EXPECT_GT(ReplayHooks::GameTime(), 0.0);
}

TEST(ReplayPlatformLinks, EngineBodyAdapterAndColliderHandBack) {
    ReplayHooks::ResetAll();
    platform::testing::TestEngine engine(0.05);
    // The arm and the hidden object are children of the root, so ReturnPhysics can find their
    // colliders from the root's body.
    auto* rootObject = engine->CreateObject("ragdoll");
    auto* limbObject = engine->CreateObject("arm", rootObject);
    auto* hidden = engine->CreateObject("hidden", rootObject);
    auto* rootBody = rootObject->AddComponent<PlainRigidbody>();
    auto* limbBody = limbObject->AddComponent<PlainRigidbody>();
    auto* rootCollider = rootObject->AddComponent<PlainCollider>();
    auto* limbCollider = limbObject->AddComponent<PlainCollider>();
    auto* hiddenCollider = hidden->AddComponent<PlainCollider>();
    // The three colliders start disabled, so one found enabled later was switched on by
    // ReturnPhysics. The casts give the list one common element type.
    for (auto* c : {static_cast<platform::Component*>(rootCollider), static_cast<platform::Component*>(limbCollider),
                    static_cast<platform::Component*>(hiddenCollider)}) {
        c->SetEnabled(false);
    }
    hidden->SetActive(false);

    auto root = PlatformReplayBody::Make(rootBody);
    auto limb = PlatformReplayBody::Make(limbBody);
    limb->SetPosition({1, 2, 3});
    // Set by hand so that ReturnPhysics has a kinematic flag to clear.
    limb->SetKinematic(true);
    EXPECT_EQ(limbBody->pos.y, 2.0f);
    EXPECT_TRUE(limbBody->kinematic);
    EXPECT_EQ(limb->localCenterOfMass().y, 0.5f);

    RagdollRecordingStream stream(4);
    stream.SetTargets(root, {limb});
    // The limb becomes non-kinematic and the colliders on the root and below it are enabled,
    // though not those on inactive objects.
    stream.ReturnPhysics();
    EXPECT_FALSE(limbBody->kinematic);
    EXPECT_TRUE(rootCollider->enabled());
    EXPECT_TRUE(limbCollider->enabled());
    EXPECT_FALSE(hiddenCollider->enabled());  // only active descendants

    // A destroyed body reads as empty and ignores writes.
    engine->DestroyImmediate(limbObject);
    // limbBody points to a destroyed object from here on, so the checks go through the adapter. It
    // notices the loss: body() is null, a write has no effect and the velocity reads as zero.
    EXPECT_EQ(static_cast<PlatformReplayBody&>(*limb).body(), nullptr);
    limb->SetVelocity({1, 1, 1});
    EXPECT_EQ(limb->velocity(), Vector3{});
}

}  // namespace
}  // namespace replay
