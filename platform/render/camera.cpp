/*
 * Finds the active cameras of the current engine and converts points between world, viewport and
 * screen space. Cameras enter a shared list on construction and leave it on destruction, and main
 * and allCameras filter that list on each call. The conversions build on each other: pixelRect
 * gives aspect, aspect and the field of view give the half extents of the view at a depth, and the
 * screen versions wrap the viewport ones.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace {

// Every camera alive, so that finding the enabled ones walks no scene.
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// The owner is tested first, so engine() is asked only of a camera that has one. Cameras of
// another engine share the list and are filtered out here.
bool Seen(const Camera* c, const Engine* engine) {
    return c->owner() && &c->engine() == engine && c->isActiveAndEnabled();
}

}  // namespace

Camera::Camera() { LiveCameras().push_back(this); }

Camera::~Camera() {
    auto& cameras = LiveCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : LiveCameras()) {
        if (!Seen(c, engine) || c->sceneObject().tag() != "MainCamera") continue;
        // The lowest creation index wins, whatever the order of the list.
        if (!first || c->creationIndex() < first->creationIndex()) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return out;
    for (Camera* c : LiveCameras()) {
        if (Seen(c, engine)) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Camera* a, Camera* b) { return a->creationIndex() < b->creationIndex(); });
    return out;
}

// A target texture takes precedence over the screen; with neither a texture nor an owner the
// result has zero size. On a 1920x1080 screen, rect (0.5, 0, 0.5, 1) gives (960, 0, 960, 1080).
Rect Camera::pixelRect() const {
    float w = 0, h = 0;
    if (targetTexture) {
        w = static_cast<float>(targetTexture->width());
        h = static_cast<float>(targetTexture->height());
    } else if (owner()) {
        auto& app = engine().Service<AppInfo>();
        w = static_cast<float>(app.screenWidth());
        h = static_cast<float>(app.screenHeight());
    }
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    // Zero or a negative value means no fixed aspect, so SetAspect(0) acts like ResetAspect.
    if (aspect_ > 0) return aspect_;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::TanHalfFieldOfView() const {
    // fieldOfView is a public field with no setter to drop the cached tangent, so each call
    // compares its bits. Comparing bits also lets a NaN match itself instead of being worked out
    // again every time.
    const auto bits = std::bit_cast<std::uint32_t>(fieldOfView);
    if (!tanHalfFovKnown_ || bits != tanHalfFovBits_) {
        tanHalfFovKnown_ = true;
        tanHalfFovBits_ = bits;
        tanHalfFov_ = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    }
    return tanHalfFov_;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const SceneObject& o = sceneObject();
    Vector3 local = Quaternion::Inverse(o.rotation()) * (world - o.position());
    // Half the view's height at the point's depth. At 60 degrees and z = 10 it is about 5.77, so a
    // local y of 5.77 lands at viewport y = 1. Behind a perspective camera it turns negative and
    // mirrors x and y, so callers need the sign of z to tell.
    float halfH = orthographic ? orthographicSize : local.z * TanHalfFieldOfView();
    float halfW = halfH * aspect();
    float vx = halfW != 0 ? local.x / halfW : 0;
    float vy = halfH != 0 ? local.y / halfH : 0;
    return {vx * 0.5f + 0.5f, vy * 0.5f + 0.5f, local.z};
}

// Inverse of WorldToViewportPoint, with z as the depth to place the point at. In perspective, z =
// 0 gives the camera's own position for any x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const SceneObject& o = sceneObject();
    float z = viewport.z;
    float halfH = orthographic ? orthographicSize : z * TanHalfFieldOfView();
    float halfW = halfH * aspect();
    Vector3 local((viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, z);
    return o.position() + o.rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    Rect r = pixelRect();
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Unprojecting the same x and y at both clip planes serves both projections: the ray fans out in
// perspective and runs along the forward axis in orthographic.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    Vector3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, farClipPlane});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const SceneObject& o = sceneObject();
    // Unit scale keeps the object's own scale out of the view matrix.
    Matrix4x4 world = Matrix4x4::TRS(o.position(), o.rotation(), Vector3::one());
    // The z flip comes after the inverse, so a point 10 units ahead ends up at z = -10.
    return Matrix4x4::Scale({1, 1, -1}) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic) {
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

}  // namespace platform
