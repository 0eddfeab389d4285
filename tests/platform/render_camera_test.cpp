/*
 * Checks how a camera converts between viewport, screen and world space, and how the main camera
 * is picked. The fixture sets a 1000 x 500 screen and puts one tagged camera at (1, 2, -10)
 * looking along +z, so expected points can be worked out by hand: distance adds to z, half extents
 * to x and y. The tests write the camera's public fields and convert straight away without
 * stepping the engine, so a conversion has to use the values as they stand at the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app/application.h"
#include "platform/render/camera.h"
#include "platform/testing/test_engine.h"

using platform::Camera;
using platform::Quaternion;
using platform::Vector3;
using platform::testing::TestEngine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraFixture : ::testing::Test {
    TestEngine t;
    Camera* camera = nullptr;
    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(1000, 500);
        auto* o = t->CreateObject("Camera");
        o->SetTag("MainCamera");
        o->SetPosition({1, 2, -10});
        camera = o->AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, AspectFollowsTheScreenUnlessFixed) {
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    // Half of the 1000 pixel width over the full 500 pixel height brings the derived aspect from 2
    // to 1. A set aspect wins over this until ResetAspect.
    camera->rect = {0, 0, 0.5f, 1};
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    camera->SetAspect(4);
    EXPECT_FLOAT_EQ(camera->aspect(), 4.0f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(CameraFixture, ViewportPointsRoundTripInBothProjections) {
    const Vector3 viewports[] = {{0.5f, 0.5f, 10}, {0, 0, 5}, {1, 1, 20}, {0.25f, 0.8f, 3}};
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        camera->sceneObject().SetRotation(Quaternion::Euler(10, 30, 0));
        for (const auto& v : viewports) {
            Vector3 world = camera->ViewportToWorldPoint(v);
            ExpectNear(camera->WorldToViewportPoint(world), v);
            Vector3 screen = camera->WorldToScreenPoint(world);
            // Screen coordinates run into the hundreds, where float rounding is coarser, hence the
            // wider tolerance.
            ExpectNear(screen, {v.x * 1000, v.y * 500, v.z}, 1e-2f);
            ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-2f);
        }
    }
}

TEST_F(CameraFixture, ViewportCentreIsStraightAheadAndEdgesFollowTheFieldOfView) {
    camera->fieldOfView = 90;
    ExpectNear(camera->ViewportToWorldPoint({0.5f, 0.5f, 10}), {1, 2, 0});
    // With a 90 degree vertical view the top edge at distance 10 is 10 up; the right edge at
    // aspect 2 is 20 across.
    ExpectNear(camera->ViewportToWorldPoint({1, 1, 10}), {21, 12, 0});
    camera->orthographic = true;
    camera->orthographicSize = 5;
    // Half height 5 at aspect 2 gives half width 10, so the bottom right corner is (1 + 10, 2 - 5,
    // -10 + 7).
    ExpectNear(camera->ViewportToWorldPoint({1, 0, 7}), {11, -3, -3});
    // Depth is measured from the camera's position, not from its near plane: 30 - (-10) = 40.
    EXPECT_NEAR(camera->WorldToViewportPoint({1, 2, 30}).z, 40, 1e-4f);
}

TEST_F(CameraFixture, AFieldOfViewChangedBetweenCallsIsFollowed) {
    const Vector3 corner{1, 1, 10};
    const Vector3 at60 = camera->ViewportToWorldPoint(corner);
    camera->fieldOfView = 90;
    ExpectNear(camera->ViewportToWorldPoint(corner), {21, 12, 0});
    ExpectNear(camera->WorldToViewportPoint({21, 12, 0}), corner);
    camera->fieldOfView = 60;
    // The first value was taken before the field was written, so this also pins the default at 60
    // degrees.
    EXPECT_EQ(camera->ViewportToWorldPoint(corner), at60);
    const float half = 10 * std::tan(30 * platform::Mathf::Deg2Rad);  // 60 degrees at distance 10
    ExpectNear(at60, {1 + 2 * half, 2 + half, 0});
}

TEST_F(CameraFixture, RaysLeaveFromTheNearPlaneThroughThePoint) {
    camera->fieldOfView = 60;
    auto ray = camera->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectNear(ray.origin, {1, 2, -10 + camera->nearClipPlane});
    ExpectNear(ray.direction, {0, 0, 1});
    auto corner = camera->ScreenPointToRay({1000, 500, 0});
    Vector3 target = camera->ViewportToWorldPoint({1, 1, 50});
    ExpectNear((target - corner.origin).normalized(), corner.direction);
}

TEST_F(CameraFixture, MainIsTheFirstEnabledTaggedCameraStillAlive) {
    auto* later = t->CreateObject("Later");
    later->SetTag("MainCamera");
    Camera* second = later->AddComponent<Camera>();
    auto* untagged = t->CreateObject("Untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{camera, second, untagged}));
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    later->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    camera->SetEnabled(true);
    t->Destroy(&camera->sceneObject());
    // Destroy counts at once here, with no step in between. The second camera is still enabled,
    // but its object is inactive, which keeps it out of both queries.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{untagged});
}

}  // namespace
