#include "run/rocket_camera_controller.h"

#include "platform/core/scene_object.h"
#include "run/game_manager.h"

platform::Ref<RocketCameraController> RocketCameraController::instance;

void RocketCameraController::SetToMenuState(bool resetZoom) {
    state = State::Menu;
    snapped = resetZoom;
}

void RocketCameraController::SetToLaunchState() {
    state = State::Launch;
    snapped = false;
}

void RocketCameraController::SetToCrashState() {
    state = State::Crash;
    snapped = false;
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    crashFollowsRagdoll = rocket && rocket->spawnedRagdollRoot;
}

void RocketCameraController::SetToCostumeScreenState() { state = State::CostumeScreen; }

void RocketCameraController::TrackCurrentRocket() { trackRequests++; }

void RocketCameraController::Shake(float magnitude, float duration) {
    if (shakes.size() >= 64) shakes.erase(shakes.begin());
    shakes.push_back({magnitude, duration});
}

platform::Vector3 RocketCameraController::UpAxis() {
    RocketCameraController* rig = instance.get();
    return rig ? rig->sceneObject().up() : platform::Vector3(0, 1, 0);
}
