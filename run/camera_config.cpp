/*
 * Builds a CameraConfig from JSON, starting from the built-in defaults and overwriting only what
 * reads cleanly. Load fetches the asset and hands it to FromJson, which passes each camera state
 * to ReadState and each loose constant to ReadNumber. The readers share one contract: they return
 * false on bad input and leave their output untouched, which is what lets the caller log the
 * problem and carry on with the default.
 */
#include "run/camera_config.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace {

// Writes `out` only on success. The finite test runs on the float, not on the JSON number: 1e39 is
// a valid number in JSON but lies past the float range and is refused as infinite.
bool ReadNumber(const platform::Json& j, float& out) {
    if (!j.is_number()) return false;
    const float v = j.get<float>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

template <typename V>
bool ReadVector(const platform::Json& j, V& out, std::size_t size) {
    // The length must match exactly, so a `moveSpeed` of [1, 2] is refused, not padded. `size`
    // must also not exceed the number of components of V.
    if (!j.is_array() || j.size() != size) return false;
    V v = out;
    for (std::size_t i = 0; i < size; ++i) {
        if (!ReadNumber(j[i], v[i])) return false;
    }
    out = v;
    return true;
}

bool ReadState(const platform::Json& j, CameraStateRecord& out) {
    if (!j.is_object()) return false;
    // Works on a copy that starts from the defaults, so a state is taken whole or not at all:
    // {"zoomInSpeed": 2, "rotation": [1, 2]} fails on the rotation and drops the new zoom speed
    // too. Keys the chain doesn't know leave `ok` true and are ignored.
    CameraStateRecord s = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok = true;
        if (key == "viewportPosition") ok = ReadVector(*it, s.viewportPosition, 2);
        else if (key == "moveSpeed") ok = ReadVector(*it, s.moveSpeed, 3);
        else if (key == "rotation") ok = ReadVector(*it, s.rotation, 3);
        else if (key == "targetDistanceMin") ok = ReadNumber(*it, s.targetDistanceMin);
        else if (key == "targetDistanceMax") ok = ReadNumber(*it, s.targetDistanceMax);
        else if (key == "zoomInSpeed") ok = ReadNumber(*it, s.zoomInSpeed);
        else if (key == "rotationSpeed") ok = ReadNumber(*it, s.rotationSpeed);
        if (!ok) return false;
    }
    out = s;
    return true;
}

}  // namespace

std::optional<CameraConfig> CameraConfig::FromJson(const platform::Json& json, std::string_view source) {
    if (!json.is_object()) {
        platform::Log("CameraConfig: '" + std::string(source) + "' is not a JSON object.");
        return std::nullopt;
    }
    CameraConfig config;
    // Only the first element names the pair type; the others are deduced from it. To add a state,
    // give its key and the address of its member in `config`.
    for (auto [key, state] : {std::pair<const char*, CameraStateRecord*>{"menuCameraState", &config.menuCameraState},
                              {"upgradeScreenCameraState", &config.upgradeScreenCameraState},
                              {"cosmeticsScreenCameraState", &config.cosmeticsScreenCameraState},
                              {"launchCameraState", &config.launchCameraState},
                              {"crashCameraState", &config.crashCameraState}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!ReadState(*it, *state)) {
            platform::Log("CameraConfig: \"" + std::string(key) + "\" of '" + std::string(source) +
                          "' is malformed; it keeps its default.");
        }
    }
    for (auto [key, value] : {std::pair<const char*, float*>{"minAccelerationPitchAngle", &config.minAccelerationPitchAngle},
                              {"maxAccelerationPitchAngle", &config.maxAccelerationPitchAngle},
                              {"ragdollVelocityScaler", &config.ragdollVelocityScaler}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!ReadNumber(*it, *value)) {
            platform::Log("CameraConfig: \"" + std::string(key) + "\" of '" + std::string(source) +
                          "' is not a number; it keeps its default.");
        }
    }
    return config;
}

std::optional<CameraConfig> CameraConfig::Load(std::string_view path) {
    auto json = platform::Resources::LoadJson(path);
    // No config at all comes back only when there is no JSON or its root is not an object; bad
    // fields still yield a usable config.
    if (!json) return std::nullopt;
    return FromJson(*json, path);
}
