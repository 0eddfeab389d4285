// Camera: the view into the world. Camera space looks down +z (left-handed, as the transform);
// viewport coordinates run from (0, 0) at the lower left to (1, 1) at the upper right of the
// camera's `rect`, and their z is the distance in front of the camera along its forward axis.
// Screen coordinates are pixels of the screen (AppInfo), origin at the lower left.
// `aspect` follows the camera's pixel rect unless SetAspect fixed it (ResetAspect undoes that).
// Depends on: core (component, scene object), app (screen size), math, render (ray, texture).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/matrix.h"
#include "platform/math/rect.h"
#include "platform/render/ray.h"
#include "platform/render/texture.h"

namespace platform {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera, in creation order.
    static std::vector<Camera*> allCameras();

    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    Rect rect{0, 0, 1, 1};  // normalised viewport rect on the screen
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    int cullingMask = -1;
    std::shared_ptr<RenderTexture> targetTexture;

    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }
    // The camera's rect in pixels of its target (the screen, or the target texture).
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // A ray from the near plane through the point (z ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    // OpenGL-style matrices for the front end: view space looks down -z.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

private:
    // tan(fieldOfView / 2), kept for the field of view whose bits it was worked out from.
    float TanHalfFieldOfView() const;

    float aspect_ = 0;  // 0: from the pixel rect
    mutable bool tanHalfFovKnown_ = false;
    mutable std::uint32_t tanHalfFovBits_ = 0;
    mutable float tanHalfFov_ = 0;
};

}  // namespace platform
