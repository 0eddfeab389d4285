// Obstacle: the component on every obstacle template the world builder instances, and on
// obstacles placed under the builder. When the rocket's collider (layer 9) enters its trigger it
// breaks, and applies its effect through ProcessCollisionEffect: the base effect costs the rocket
// armour and hides the obstacle. Lasers hit it from afar through FireRemoteCollision. A pooled
// instance resets itself on deactivation, so it is clean when taken again.
//
// Depends on: platform (core, physics, routines), run/rocket_controller, run/audio_manager.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "run/audio_manager.h"

class RocketController;
class DestructiblePart;

class Obstacle : public platform::Component {
public:
    // The layer of the rocket's collider.
    static constexpr int kRocketLayer = 9;

    bool initialised = false;
    bool isPickup = false;
    bool counterCameraRotation = false;
    bool ignoreRemoteTriggers = false;
    // Sound played when the obstacle breaks; None plays nothing.
    AudioManager::SoundType destructSound = AudioManager::SoundType::None;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Collider> col;
    platform::Vector3 startPosition;
    platform::Quaternion startRotation = platform::Quaternion::identity();
    bool collided = false;
    // Every destructible part below it: they burst when it breaks.
    std::vector<platform::Ref<DestructiblePart>> destructible;
    platform::Ref<platform::SceneObject> xForm;

    // The run's current rocket: the game manager's, or without a game manager the one rocket of
    // the current engine's scene. A test or host may install its own source.
    static std::function<RocketController*()> currentRocketSource;
    static RocketController* CurrentRocket();

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnAreaEntered(platform::Collider& other) override;

    // The effect of a contact (firedRemotely false) or a remote hit (true). Runs after
    // `collided` was set and the obstacle broke; an override decides alone whether the obstacle
    // stays active and may clear `collided` so the next contact counts again.
    virtual void ProcessCollisionEffect(RocketController* rocket, bool firedRemotely);

    void FireRemoteCollision(RocketController* rocket);
    void CollideWithRocket(RocketController* rocket, bool firedRemotely);
    void FireDestructibles(RocketController* rocket);
    void TogglePhysics(bool value);
    void ToggleTrigger(bool value);
    void ResetState();
    void SetCounterRotation();
    void PlayBreakSound();

    // The direction and speed the broken parts fly off with (away from the rocket at its speed).
    platform::Vector3 lastBreakPush;

private:
    // The last counter-rotation worked out: the rig's rotation and the obstacle's own it came from.
    bool counterTurnKnown_ = false;
    platform::Quaternion counterTurnRig_, counterTurnFrom_, counterTurn_;
};

void RegisterObstacleComponents();
