// SmoothTrackingCamera: a follow camera for a rig that is a kinematic rigid body with an engine
// camera on it or among its children. Every physics step it computes the rig position from which
// the follow targets are seen at their wanted viewport positions at `targetDistance`, smooths the
// rig there per axis (critically damped), optionally carries the rig along with a moving object
// (motion syncing), pulls back so that keep-in-view targets stay on screen, and after every
// frame keeps the rig at least `minYValue` above whatever lies below it.
// Without a body the rig's transform is moved directly; without a camera nothing is computed.
// Depends on: core, math, physics (body, ray cast), render (camera).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

class SmoothTrackingCamera : public platform::Component {
public:
    struct FollowTarget {
        platform::Ref<platform::SceneObject> transform;
        bool maintainViewportPos = true;
        bool keepInView = true;
        platform::Vector3 targetViewportPos{0, 0, 0};
        // Where the camera last saw the target (x, y viewport, z depth); keep-in-view targets only.
        platform::Vector3 viewPortPos{0, 0, 0};

        FollowTarget() = default;
        FollowTarget(platform::SceneObject* transform_, const platform::Vector3& targetViewportPos_,
                     bool maintainViewportPos_ = true, bool keepInView_ = true)
            : transform(transform_),
              maintainViewportPos(maintainViewportPos_),
              keepInView(keepInView_),
              targetViewportPos(targetViewportPos_) {}
    };

    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Camera> cam;
    platform::Vector3 targetPos{0, 0, 0};
    platform::Vector3 currentPos{0, 0, 0};
    platform::Vector3 currentPosVelocity{0, 0, 0};
    float targetDistance = 10;
    float minYValue = 2;
    platform::Vector3 moveSpeed{0.1f, 0.1f, 0.1f};
    float zoomInSpeed = 1;
    float offsetDistance = 0;
    float maxOffsetDistance = 200;
    std::vector<FollowTarget> targets;
    platform::Ref<platform::SceneObject> motionSyncingTarget;
    platform::Vector3 motionSyncingTargetLastPos{0, 0, 0};

    platform::Camera* Cam() const { return cam.get(); }

    // After the rig's controller (RocketCameraController::kExecutionOrder).
    static constexpr int kExecutionOrder = 210;
    int ExecutionOrder() const override { return kExecutionOrder; }
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

    void SetMotionSyncingTarget(platform::SceneObject* target);
    void SnapToDestination();
    void CalculateMovePositions();
    void ApplyTargetPositions();

    static bool TwoLineClosestPoint(platform::Vector3& closestPointLine1, platform::Vector3& closestPointLine2,
                                    const platform::Vector3& linePoint1, const platform::Vector3& lineVec1,
                                    const platform::Vector3& linePoint2, const platform::Vector3& lineVec2);
    static bool TwoLineIntersection(platform::Vector3& intersection, const platform::Vector3& linePoint1,
                                    const platform::Vector3& lineVec1, const platform::Vector3& linePoint2,
                                    const platform::Vector3& lineVec2);

private:
    void ProcessFrustumDifference(std::size_t index, bool& zoomingOut, const platform::Vector3& moveOffset,
                                  const platform::Vector3& moveVector);
    void ProcessZoomIn(const FollowTarget& target, bool& zoomingOut) const;
    void MoveBody(const platform::Vector3& position);
    float StepLength() const;
};
