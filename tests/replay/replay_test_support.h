// Shared fixtures of the replay tests: an injected game clock and frame duration, a fake body.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "replay/replay_body.h"
#include "replay/replay_hooks.h"

namespace replay::testing {

// Owns the replay hooks for one test: a game clock and frame duration the test moves itself.
class ReplayClockTest : public ::testing::Test {
protected:
    // Clears hooks left by an earlier test before installing its own. The lambdas capture this and
    // read the fields at each call, so a test moves time by assigning now or frame.
    void SetUp() override {
        ReplayHooks::ResetAll();
        ReplayHooks::SetGameClock([this] { return now; });
        ReplayHooks::SetFrameDuration([this] { return frame; });
    }
    // The installed lambdas point into this fixture, so they must be gone before it is destroyed.
    void TearDown() override { ReplayHooks::ResetAll(); }

    double now = 100.0;
    double frame = 0.0;
};

// Plain storage with no simulation: setting a velocity does not move pos, so a test sees only what
// the code under test wrote.
class FakeBody : public ReplayBody {
public:
    Vector3 position() const override { return pos; }
    void SetPosition(Vector3 p) override { pos = p; }
    Quaternion rotation() const override { return rot; }
    void SetRotation(Quaternion q) override { rot = q; }
    // Rotates the local centre before adding the position: pos (1,0,0), com (0,1,0) and no
    // rotation give (1,1,0).
    Vector3 worldCenterOfMass() const override { return pos + rot * com; }
    Vector3 localCenterOfMass() const override { return com; }
    Vector3 velocity() const override { return vel; }
    void SetVelocity(Vector3 v) override { vel = v; }
    Vector3 angularVelocity() const override { return angVel; }
    void SetAngularVelocity(Vector3 w) override { angVel = w; }
    bool isKinematic() const override { return kinematic; }
    void SetKinematic(bool k) override { kinematic = k; }
    void EnableColliders() override { ++collidersEnabled; }

    Vector3 pos, com, vel, angVel;
    Quaternion rot;
    bool kinematic = false;
    int collidersEnabled = 0;
};

inline void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Compares component by component, so q and -q count as different although they describe the same
// rotation.
inline void ExpectNear(const Quaternion& a, const Quaternion& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

}  // namespace replay::testing
