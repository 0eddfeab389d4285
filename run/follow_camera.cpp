/*
 * Steers a camera rig in two stages that share targetPos, currentPos and offsetDistance.
 * CalculateMovePositions measures the targets through the camera and writes the goal to targetPos;
 * ApplyTargetPositions then eases currentPos towards it and hands the result to MoveBody.
 * OnPhysicsStep runs the two in that order, OnLateFrame corrects the height afterwards, and
 * SnapToDestination skips the easing. offsetDistance keeps the pull-back from one step to the
 * next, while the rest of the goal is worked out afresh.
 */
#include "run/follow_camera.h"

#include "platform/core/engine.h"
#include "platform/math/mathf.h"
#include "platform/physics/physics_world.h"

using platform::Mathf;
using platform::Vector3;

void SmoothTrackingCamera::OnCreate() {
    rb = sceneObject().GetComponent<platform::Rigidbody>();
    cam = sceneObject().GetComponentInChildren<platform::Camera>(true);
    // Without a camera CalculateMovePositions returns early, so this start value stays the goal
    // and the rig holds its place.
    targetPos = sceneObject().position();
}

void SmoothTrackingCamera::OnFirstFrame() {
    CalculateMovePositions();
    // Starts at the goal; otherwise the first physics step would ease in from the zero default of
    // currentPos.
    currentPos = targetPos;
}

void SmoothTrackingCamera::OnPhysicsStep() {
    CalculateMovePositions();
    ApplyTargetPositions();
}

float SmoothTrackingCamera::StepLength() const { return static_cast<float>(engine().time().deltaTime); }

void SmoothTrackingCamera::SetMotionSyncingTarget(platform::SceneObject* target) {
    motionSyncingTarget = target;
    // Records the start point so that the first synced step adds only movement made since this
    // call. The zero stored for a null target is not read, because ApplyTargetPositions tests the
    // target first.
    motionSyncingTargetLastPos = target ? target->position() : Vector3::zero();
}

void SmoothTrackingCamera::CalculateMovePositions() {
    platform::Camera* camera = cam.get();
    if (!camera) return;
    const float dt = StepLength();
    const Vector3 rigPosition = sceneObject().position();
    Vector3 moveOffset = Vector3::zero();
    Vector3 moveVector = Vector3::zero();
    int n = 0;
    bool zoomingOut = false;

    for (const FollowTarget& target : targets) {
        platform::SceneObject* t = target.transform.get();
        if (!t) continue;
        const Vector3 at = t->position();
        const Vector3 seen = camera->ViewportToWorldPoint({target.targetViewportPos.x, target.targetViewportPos.y, targetDistance});
        // Shifts the rig by the target's miss. With the rig at (0,0,0), the wanted viewport point
        // at (0,0,10) and the target at (3,0,10), the rig should stand at (3,0,0).
        const Vector3 wanted = rigPosition + (at - seen);
        if (target.maintainViewportPos) {
            moveOffset += wanted;
            moveVector = at - rigPosition;
            n++;
        }
    }
    if (n > 0) {
        moveOffset = moveOffset / static_cast<float>(n);
        moveVector = moveVector / static_cast<float>(n);
        moveVector = moveVector.magnitude() > 0.00001f ? moveVector.normalized() : Vector3::zero();
    }
    // This loop must come first: it refreshes viewPortPos, which ProcessZoomIn reads in the next
    // one.
    for (std::size_t i = 0; i < targets.size(); ++i) ProcessFrustumDifference(i, zoomingOut, moveOffset, moveVector);
    for (const FollowTarget& target : targets) ProcessZoomIn(target, zoomingOut);
    if (!zoomingOut) offsetDistance -= dt * zoomInSpeed;
    // The lower bound also catches a negative distance from ProcessFrustumDifference, so the rig
    // is not pushed closer than targetDistance asks.
    offsetDistance = Mathf::Clamp(offsetDistance, 0.0f, maxOffsetDistance);
    targetPos = moveOffset - moveVector * offsetDistance;
}

void SmoothTrackingCamera::ProcessFrustumDifference(std::size_t index, bool& zoomingOut, const Vector3&, const Vector3&) {
    FollowTarget& target = targets[index];
    platform::SceneObject* t = target.transform.get();
    platform::Camera* camera = cam.get();
    if (!t || !target.keepInView || !camera) return;
    target.viewPortPos = camera->WorldToViewportPoint(t->position());
    // The first target is only measured; it is the reference from which the others' pull-back is
    // computed.
    if (index == 0) return;
    platform::SceneObject* first = targets[0].transform.get();
    if (!first) return;
    const Vector3 p = camera->ViewportToWorldPoint({Mathf::Clamp(target.viewPortPos.x, 0.1f, 0.9f),
                                                    Mathf::Clamp(target.viewPortPos.y, 0.1f, 0.9f), target.viewPortPos.z});
    const Vector3 rigPosition = sceneObject().position();
    Vector3 c, c2;
    // Finds where, on the line from the first target through the rig, this target would sit on the
    // edge of the 0.1 to 0.9 viewport band. For a target inside the band p is its own position,
    // both lines meet at the rig and q is about 0, so nothing changes.
    TwoLineClosestPoint(c, c2, first->position(), rigPosition - first->position(), t->position(), rigPosition - p);
    const float q = (c - rigPosition).sqrMagnitude();
    if (q <= 0.1f) return;
    const float e = Vector3::Distance(c, first->position()) - targetDistance;
    // q is squared, so 100 means a gap of 10 units. Smaller gaps are taken at once; larger ones
    // are eased, for example from 0 towards 50 by 1 in a step of 0.02.
    if (q < 100) {
        offsetDistance = e;
    } else {
        offsetDistance = Mathf::Lerp(offsetDistance, e, StepLength());
    }
    zoomingOut = true;
}

void SmoothTrackingCamera::ProcessZoomIn(const FollowTarget& target, bool& zoomingOut) const {
    if (zoomingOut || !target.transform || !target.keepInView) return;
    // Maps the viewport from 0..1 to -1..1 with the centre at 0. A target at (0.85, 0.5) becomes
    // (0.7, 0), beyond the 0.6 radius, and so blocks zooming in without itself zooming out.
    const platform::Vector2 centred(2 * target.viewPortPos.x - 1, 2 * target.viewPortPos.y - 1);
    if (centred.magnitude() >= 0.6f) zoomingOut = true;
}

void SmoothTrackingCamera::ApplyTargetPositions() {
    const float dt = StepLength();
    // moveSpeed is passed as the smoothing time, so a larger value makes the rig slower.
    // currentPosVelocity must persist between steps, as SmoothDamp reads and updates it.
    currentPos.x = Mathf::SmoothDamp(currentPos.x, targetPos.x, currentPosVelocity.x, moveSpeed.x, Mathf::Infinity, dt);
    currentPos.y = Mathf::SmoothDamp(currentPos.y, targetPos.y, currentPosVelocity.y, moveSpeed.y, Mathf::Infinity, dt);
    currentPos.z = Mathf::SmoothDamp(currentPos.z, targetPos.z, currentPosVelocity.z, moveSpeed.z, Mathf::Infinity, dt);
    if (platform::SceneObject* synced = motionSyncingTarget.get()) {
        const Vector3 now = synced->position();
        // Added after the smoothing, so the rig follows the synced object's movement in full and
        // without lag.
        currentPos += now - motionSyncingTargetLastPos;
        motionSyncingTargetLastPos = now;
    }
    MoveBody(currentPos);
}

void SmoothTrackingCamera::MoveBody(const Vector3& position) {
    if (platform::Rigidbody* body = rb.get()) {
        body->MovePosition(position);
    } else {
        sceneObject().SetPosition(position);
    }
}

void SmoothTrackingCamera::OnLateFrame() {
    const Vector3 origin = sceneObject().position();
    auto hit = platform::Physics::Raycast(origin, Vector3::down(), minYValue);
    if (!hit) return;
    // With ground at 0, the rig at 1.5 and minYValue 2, the rig rises to 2. Storing the height in
    // currentPos makes the next smoothing step start from there instead of sinking back.
    currentPos.y = hit->point.y + minYValue;
    const Vector3 lifted(origin.x, currentPos.y, origin.z);
    sceneObject().SetPosition(lifted);
    if (platform::Rigidbody* body = rb.get()) body->SetPosition(lifted);
}

void SmoothTrackingCamera::SnapToDestination() {
    CalculateMovePositions();
    currentPos = targetPos;
    currentPosVelocity = Vector3::zero();
    platform::Rigidbody* body = rb.get();
    const auto interpolation = body ? body->interpolation() : platform::RigidbodyInterpolation::None;
    if (body) {
        // Interpolation is off during the jump so that the body is not drawn gliding from its old
        // place; the former mode returns at the end.
        body->SetInterpolation(platform::RigidbodyInterpolation::None);
        body->SetPosition(currentPos);
    }
    sceneObject().SetPosition(currentPos);
    if (body) body->SetInterpolation(interpolation);
}

bool SmoothTrackingCamera::TwoLineClosestPoint(Vector3& closestPointLine1, Vector3& closestPointLine2,
                                               const Vector3& linePoint1, const Vector3& lineVec1,
                                               const Vector3& linePoint2, const Vector3& lineVec2) {
    closestPointLine1 = Vector3::zero();
    closestPointLine2 = Vector3::zero();
    const float a = Vector3::Dot(lineVec1, lineVec1);
    const float b = Vector3::Dot(lineVec1, lineVec2);
    const float e = Vector3::Dot(lineVec2, lineVec2);
    // This is zero for parallel lines, which have no single closest pair; the result is then false
    // and both points stay zero. The lines are unbounded, so s and t may be negative or above 1.
    const float d = a * e - b * b;
    if (d <= 0) return false;
    const Vector3 r = linePoint1 - linePoint2;
    const float c = Vector3::Dot(lineVec1, r);
    const float f = Vector3::Dot(lineVec2, r);
    const float s = (b * f - c * e) / d;
    const float t = (a * f - c * b) / d;
    closestPointLine1 = linePoint1 + lineVec1 * s;
    closestPointLine2 = linePoint2 + lineVec2 * t;
    return true;
}

bool SmoothTrackingCamera::TwoLineIntersection(Vector3& intersection, const Vector3& linePoint1, const Vector3& lineVec1,
                                               const Vector3& linePoint2, const Vector3& lineVec2) {
    const Vector3 w = linePoint2 - linePoint1;
    const Vector3 x = Vector3::Cross(lineVec1, lineVec2);
    const float planarFactor = Vector3::Dot(w, x);
    // The first test requires the lines to share a plane, the second that they are not parallel.
    // Both limits are absolute, so the length of the direction vectors affects them.
    if (std::fabs(planarFactor) < 0.0001f && x.sqrMagnitude() > 0.0001f) {
        const float s = Vector3::Dot(Vector3::Cross(w, lineVec2), x) / x.sqrMagnitude();
        intersection = linePoint1 + lineVec1 * s;
        return true;
    }
    intersection = Vector3::zero();
    return false;
}
