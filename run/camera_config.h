// CameraConfig: the camera rig's tuning data asset (resource root + "/CameraConfig"): the five
// camera states and the flight and crash constants. A camera state is the framing the rig
// eases into: the main target's viewport position, the smoothing per axis, the distances, the
// zoom and rotation rates and the rig's orientation (Euler angles, degrees).
//
// JSON: {"menuCameraState": {"viewportPosition": [0.65, 0.3], "moveSpeed": [0.1, 0.5, 0.1],
//        "targetDistanceMin": 22, "targetDistanceMax": 40, "zoomInSpeed": 1,
//        "rotationSpeed": 0.35, "rotation": [-10, 35, 0]}, ..., "minAccelerationPitchAngle": 25}
// Absent keys keep the defaults of a new asset.
#pragma once

#include <optional>
#include <string_view>

#include "platform/math/vector.h"
#include "platform/resources/resources.h"

// Reached as RocketCameraController::CameraState.
struct CameraStateRecord {
    platform::Vector2 viewportPosition{0.5f, 0.3f};
    platform::Vector3 moveSpeed{0.1f, 0.5f, 0.1f};
    float targetDistanceMin = 40;
    float targetDistanceMax = 200;
    float zoomInSpeed = 1;
    float rotationSpeed = 0.35f;
    platform::Vector3 rotation{15, 0, 0};

    CameraStateRecord() = default;
    CameraStateRecord(const platform::Vector2& viewportPosition_, const platform::Vector3& moveSpeed_, float distanceMin,
                      float distanceMax, float zoomSpeed, const platform::Vector3& rotation_)
        : viewportPosition(viewportPosition_),
          moveSpeed(moveSpeed_),
          targetDistanceMin(distanceMin),
          targetDistanceMax(distanceMax),
          zoomInSpeed(zoomSpeed),
          rotation(rotation_) {}
};

class CameraConfig {
public:
    CameraStateRecord menuCameraState{{0.65f, 0.3f}, {0.1f, 0.5f, 0.1f}, 22, 40, 1, {-10, 35, 0}};
    CameraStateRecord upgradeScreenCameraState{{0.65f, 0.3f}, {0.1f, 0.5f, 0.1f}, 22, 40, 1, {-10, 35, 0}};
    CameraStateRecord cosmeticsScreenCameraState{{0.65f, 0.3f}, {0.1f, 0.5f, 0.1f}, 22, 40, 1, {-10, 35, 0}};
    CameraStateRecord launchCameraState{{0.5f, 0.3f}, {0.1f, 1, 0.1f}, 40, 200, 0.1f, {15, 0, 0}};
    float minAccelerationPitchAngle = 25;
    float maxAccelerationPitchAngle = 45;
    CameraStateRecord crashCameraState{{0.5f, 0.3f}, {0.1f, 0.1f, 0.1f}, 10, 45, 10, {15, 0, 0}};
    float ragdollVelocityScaler = 1;

    // Reads the asset at `path`; a missing or malformed asset logs one line and answers none. A
    // malformed field logs one line and keeps its default.
    static std::optional<CameraConfig> Load(std::string_view path);
    static std::optional<CameraConfig> FromJson(const platform::Json& json, std::string_view source);
};
