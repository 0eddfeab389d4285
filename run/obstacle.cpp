/*
 * Breaks an obstacle on contact with the rocket or on a remote hit, and restores it for reuse.
 * Both routes meet in CollideWithRocket, which sets the collided flag, bursts the parts and then
 * calls the overridable effect. The base effect deactivates the object, which leads through
 * OnDisabled to ResetState, so it relies on the start pose that OnCreate recorded. A routine
 * started on enabling keeps obstacles with counterCameraRotation in step with the camera's pitch.
 */
#include "run/obstacle.h"

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/math/same_bits.h"
#include "platform/resources/component_registry.h"
#include "run/destructible.h"
#include "run/game_manager.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"

std::function<RocketController*()> Obstacle::currentRocketSource;

// The first source present decides, even if it yields null: a game manager without a rocket does
// not lead on to the scene search.
RocketController* Obstacle::CurrentRocket() {
    if (currentRocketSource) return currentRocketSource();
    if (GameManager* manager = GameManager::instance.get()) return manager->currentRocket.get();
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    return engine ? engine->FindComponent<RocketController>() : nullptr;
}

namespace {

// Never ends by itself; it runs until the component's routines are stopped.
platform::Routine CounterRotateCamera(Obstacle& self) {
    for (;;) {
        self.SetCounterRotation();
        co_await platform::NextFrame{};
    }
}

}  // namespace

void Obstacle::OnCreate() {
    rb = sceneObject().GetComponent<platform::Rigidbody>();
    col = sceneObject().GetComponentInChildren<platform::Collider>(true);
    destructible.clear();
    for (auto* part : sceneObject().GetComponentsInChildren<DestructiblePart>(true)) destructible.emplace_back(part);
    // The position is kept in local space but the rotation in world space; ResetState writes each
    // back through the matching setter.
    startPosition = sceneObject().localPosition();
    startRotation = sceneObject().rotation();
    // Until this is set, OnDisabled must not reset, because the start pose would still hold its
    // defaults.
    initialised = true;
    TogglePhysics(false);
    xForm = &sceneObject();
}

void Obstacle::OnEnabled() {
    if (!counterCameraRotation) return;
    // Without this, each new activation could add another endless routine beside the old one.
    routines().StopAll();
    platform::StartRoutine(*this, CounterRotateCamera(*this));
}

void Obstacle::OnDisabled() {
    if (initialised) ResetState();
}

void Obstacle::OnAreaEntered(platform::Collider& other) {
    if (!other.owner() || other.owner()->layer() != kRocketLayer || collided) return;
    CollideWithRocket(CurrentRocket(), false);
}

void Obstacle::FireRemoteCollision(RocketController* rocket) {
    if (ignoreRemoteTriggers) return;
    CollideWithRocket(rocket, true);
}

void Obstacle::CollideWithRocket(RocketController* rocket, bool firedRemotely) {
    // Set before the effect, which may clear it again: the base effect does so by deactivating the
    // object, and an override may do so itself.
    collided = true;
    FireDestructibles(rocket);
    ProcessCollisionEffect(rocket, firedRemotely);
}

void Obstacle::FireDestructibles(RocketController* rocket) {
    lastBreakPush = platform::Vector3{0, 0, 0};
    if (!rocket || !rocket->owner()) {
        // Without a rocket there is no push to give, so the parts stay whole and just the sound
        // plays.
        PlayBreakSound();
        return;
    }
    const platform::Vector3 offset = sceneObject().position() - rocket->sceneObject().position();
    const float distance = offset.magnitude();
    // Nearly coinciding positions give a zero direction instead of a division by almost nothing.
    // Otherwise, with the obstacle 6 above a rocket moving at speed 5, the direction is (0, 1, 0)
    // and the push (0, 5, 0).
    const platform::Vector3 dir = distance < 0.00001f ? platform::Vector3{0, 0, 0} : offset / distance;
    lastBreakPush = dir * rocket->velocity.magnitude();
    for (auto& part : destructible) {
        if (auto* p = part.get()) p->Destruct(lastBreakPush);
    }
    PlayBreakSound();
}

void Obstacle::PlayBreakSound() {
    if (destructSound != AudioManager::SoundType::None) AudioManager::PlaySoundEffect(destructSound, 1, 1, false, false);
}

void Obstacle::ProcessCollisionEffect(RocketController* rocket, bool firedRemotely) {
    // A remote hit breaks the obstacle without counting it or costing armour. Damage is dealt
    // before the deactivation below, because ResetState moves the obstacle back to its start
    // position.
    if (!firedRemotely && rocket) {
        GameManager::runTally.obstaclesHit++;
        rocket->TakeDamage(sceneObject().position());
    }
    sceneObject().SetActive(false);
}

void Obstacle::TogglePhysics(bool value) {
    if (auto* body = rb.get()) {
        body->SetUseGravity(value);
        // Gravity and kinematic state are opposites: with physics off the body is moved by code
        // alone.
        body->SetIsKinematic(!value);
    }
}

void Obstacle::ToggleTrigger(bool value) {
    if (auto* c = col.get()) c->SetIsTrigger(value);
}

void Obstacle::ResetState() {
    if (auto* body = rb.get()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
    sceneObject().SetLocalPosition(startPosition);
    sceneObject().SetRotation(startRotation);
    // Restoring the start rotation has just undone the camera turn, so it is applied again.
    SetCounterRotation();
    collided = false;
}

void Obstacle::SetCounterRotation() {
    if (!counterCameraRotation) return;
    RocketCameraController* camera = RocketCameraController::instance.get();
    if (!camera) return;
    platform::SceneObject& self = sceneObject();
    const platform::Quaternion rig = camera->sceneObject().rotation();
    if (self.parent()) {
        const float pitch = rig.eulerAngles().x;
        const platform::Vector3 e = self.eulerAngles();
        // The pitch changes sign for an obstacle with any yaw: a rig pitch of 20 gives 20 at yaw 0
        // and -20 at yaw 180.
        self.SetEulerAngles({e.y == 0 ? pitch : -pitch, e.y, e.z});
        return;
    }
    // A root's rotation is its local one. The turn is worked out again only when the rig or the
    // rotation it starts from changed since the last one; one already in place is left alone.
    if (!counterTurnKnown_ || !platform::SameBits(rig, counterTurnRig_) ||
        !platform::SameBits(self.localRotation(), counterTurnFrom_)) {
        const float pitch = rig.eulerAngles().x;
        const platform::Vector3 e = self.localRotation().eulerAngles();
        counterTurnRig_ = rig;
        // Holds the rotation before the turn. Once the turn is applied the next call sees a
        // different start and works it out once more; after that the stored values can match.
        counterTurnFrom_ = self.localRotation();
        counterTurn_ = platform::Quaternion::Euler(e.y == 0 ? pitch : -pitch, e.y, e.z);
        counterTurnKnown_ = true;
    }
    if (!platform::SameBits(self.localRotation(), counterTurn_)) self.SetRotation(counterTurn_);
}

void RegisterObstacleComponents() {
    platform::ComponentRegistry::Register<Obstacle>("Obstacle", [](Obstacle& o, platform::TemplateContext& f) {
        f.Read("isPickup", o.isPickup);
        f.Read("counterCameraRotation", o.counterCameraRotation);
        f.Read("ignoreRemoteTriggers", o.ignoreRemoteTriggers);
        int sound = 0;
        if (f.Read("destructSound", sound)) {
            // Checked as an int before the cast, so an out-of-range number is reported and the
            // default sound stays.
            if (sound < 0 || sound > 255) {
                f.Fail("\"destructSound\" must be a sound type from 0 to 255");
            } else {
                o.destructSound = static_cast<AudioManager::SoundType>(sound);
            }
        }
    });
}

// Registers the component during static initialisation; the comma expression exists to give the
// constant a value.
[[maybe_unused]] static const bool g_obstacleRegistered = (RegisterObstacleComponents(), true);
