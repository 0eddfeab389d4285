/*
 * Rebuilds the camera's local pose from zero each frame by summing random jitter, timed shakes and
 * one directional kick. Shake and Kick only store magnitudes and timers; OnFrame turns them into
 * an offset and a rotation, then counts the timers down. The two shake lists run in parallel, so
 * an entry must be added to or removed from both at the same index.
 */
#include "run/camera_shaker.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/math/same_bits.h"

using platform::Quaternion;
using platform::Vector3;

CameraShaker::CameraShaker()
    : kickCurve({{0, 0, 0, 2}, {0.35f, 1, 0, 0}, {0.75f, 0.075f, 2.5f, 2.5f}, {1, 0, 0, 0}}) {}

void CameraShaker::Shake(float magnitude, float duration) {
    // One call feeds two sources: the constant jitter, where the latest call replaces magnitude
    // and time, and a list entry that adds to those still running. Shake(0.05, 1) alone can thus
    // move the camera by up to 0.1.
    jitterMagnitude = magnitude;
    constantShakeTimer = duration;
    if (activeShakeTimers.size() >= kMaxActiveShakes) {
        // New shakes go to the back, so the front is the oldest: a 65th shake drops the first.
        activeShakeTimers.erase(activeShakeTimers.begin());
        activeShakeMagnitudes.erase(activeShakeMagnitudes.begin());
    }
    activeShakeTimers.push_back(duration);
    activeShakeMagnitudes.push_back(magnitude);
    jittering = true;
}

void CameraShaker::Kick(const Vector3& direction, float duration, bool kickRotation) {
    kickingRotation = kickRotation;
    kickingPosition = !kickRotation;
    kickDirection = direction;
    // A new kick replaces the running one. The full duration is kept beside the countdown because
    // OnFrame needs both to work out the progress.
    kickTimer = kickDuration = duration;
}

void CameraShaker::OnFrame() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    platform::Random& random = platform::Random::Shared();
    Vector3 offset = Vector3::zero();
    Quaternion rotation = Quaternion::identity();
    if (constantShakeTimer > 0) {
        if (jittering) offset += random.insideUnitSphere() * jitterMagnitude;
        constantShakeTimer -= dt;
        if (constantShakeTimer <= 0) constantShakeTimer = 0;
    }
    // Walks backwards so that erasing entry k doesn't shift the entries still to be visited.
    for (std::size_t k = activeShakeTimers.size(); k-- > 0;) {
        const Vector3 p = random.insideUnitSphere();
        // Copied before the erase below, since an expiring shake still counts in its last frame:
        // with 0.01 s left and a frame of 0.016 s the entry is removed, yet its offset is added.
        const float magnitude = activeShakeMagnitudes[k];
        activeShakeTimers[k] -= dt;
        if (activeShakeTimers[k] < 0) {
            activeShakeTimers.erase(activeShakeTimers.begin() + static_cast<std::ptrdiff_t>(k));
            activeShakeMagnitudes.erase(activeShakeMagnitudes.begin() + static_cast<std::ptrdiff_t>(k));
        }
        offset += p * magnitude;
    }
    if (kickTimer > 0) {
        // Progress runs from 0 towards 1: with a duration of 0.4 and 0.1 left, the curve is read
        // at 0.75.
        const float k = kickDuration > 0 ? kickCurve.Evaluate((kickDuration - kickTimer) / kickDuration) : 0;
        if (kickingRotation) rotation = Quaternion::Slerp(Quaternion::identity(), Quaternion::LookRotation(kickDirection), k);
        if (kickingPosition) offset += kickDirection * k;
        kickTimer -= dt;
        if (kickTimer <= 0) kickTimer = 0;
    }
    // At rest the camera keeps its pose: setting it again would only mark it as moved.
    platform::SceneObject& self = sceneObject();
    if (!platform::SameBits(self.localPosition(), offset)) self.SetLocalPosition(offset);
    if (!platform::SameBits(self.localRotation(), rotation)) self.SetLocalRotation(rotation);
}
