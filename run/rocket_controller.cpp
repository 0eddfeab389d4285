/*
 * Turns steering flags into motion and motion into scene positions, then hands the flight to a
 * ragdoll. The per-frame input hook only sets two flags; the physics step turns them into angle,
 * thrust and velocity, integrates the true height, and derives from it where the body and the
 * ground origin lie. Initialize must come first, since the state changes use the references it
 * collects; entering the pad zeroes the flight values and entering flight fills fuel and armour
 * from the upgrade ranks. A crash fixes the ground origin, and from then on the ragdoll's pelvis
 * supplies the height. Scene objects are held through references that can turn null, so they are
 * fetched and tested before use.
 */
#include "run/rocket_controller.h"

#include <algorithm>
#include <cmath>

#include "foundation/global.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/app/application.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_joint.h"
#include "run/audio_manager.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/powerup_manager.h"
#include "run/ragdoll_controller.h"
#include "run/rocket_camera_controller.h"
#include "run/mesh_combiner.h"
#include "run/destructible.h"
#include "run/laserguns.h"
#include "run/run_world.h"
#include "run/touch_controller.h"
#include "run/upgrade_system.h"
#include "screens/game_screens.h"
#include "services/analytics.h"

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Nothing is inserted between the root and the name, so names passed in start with a slash.
std::string RootPath(const char* name) { return Global::ResourceRoot().value_or("") + name; }

// A missing child gives an empty list, so callers can loop over the result without testing for the
// child.
std::vector<platform::Ref<platform::ParticleSystem>> SystemsBelow(platform::SceneObject& root, const char* path) {
    std::vector<platform::Ref<platform::ParticleSystem>> out;
    if (auto* o = root.Find(path)) {
        for (auto* p : o->GetComponentsInChildren<platform::ParticleSystem>(true)) out.emplace_back(p);
    }
    return out;
}

int Index(Powerup p) { return static_cast<int>(p); }

}  // namespace

// ---- RagdollState

RocketController::RagdollState RocketController::RagdollState::FromBodies(const std::vector<platform::Rigidbody*>& bodies) {
    // Rotations are stored by position in the list, without bone names, so they fit only a list in
    // the same order.
    RagdollState state;
    for (auto* b : bodies) state.localRotations.push_back(b->sceneObject().localRotation());
    return state;
}

RocketController::RagdollState RocketController::RagdollState::FromRoot(const platform::SceneObject& root) {
    return FromBodies(root.GetComponentsInChildren<platform::Rigidbody>(true));
}

// Stops at the shorter of the two lists: with 11 bodies and 10 stored rotations, the last body
// keeps the rotation it has.
void RocketController::RagdollState::Apply(const std::vector<platform::Rigidbody*>& bodies) const {
    for (std::size_t i = 0; i < bodies.size() && i < localRotations.size(); ++i) {
        bodies[i]->sceneObject().SetLocalRotation(localRotations[i]);
    }
}

void RocketController::RagdollState::Apply(const std::vector<platform::SceneObject*>& objects) const {
    for (std::size_t i = 0; i < objects.size() && i < localRotations.size(); ++i) objects[i]->SetLocalRotation(localRotations[i]);
}

// ---- Initialisation

void RocketController::Initialize() {
    // OnCreate calls this too, so the guard keeps a second call from spawning another ragdoll or
    // listing the meshes twice.
    if (initialized) return;
    platform::SceneObject& self = sceneObject();
    auto& engine = platform::Engine::Current();

    rb = self.GetComponent<platform::Rigidbody>();
    col = self.GetComponent<platform::CapsuleCollider>();
    colliderHeight = col ? col->height() : 0.0f;
    // If nothing can be loaded, the config keeps its built-in defaults.
    if (auto loaded = RocketConfig::LoadKept(RootPath("/RocketConfig"))) config = std::move(*loaded);
    explosionTemplate = platform::Resources::LoadTemplate(RootPath("/Explosion"));
    destructibleParts.clear();
    for (auto* part : self.GetComponentsInChildren<DestructiblePart>(true)) destructibleParts.emplace_back(part);

    thrusterVFX = SystemsBelow(self, "ThrusterFX");
    leftJetVFX = SystemsBelow(self, "LeftJetFX");
    rightJetVFX = SystemsBelow(self, "RightJetFX");
    for (auto* group : {&thrusterVFX, &leftJetVFX, &rightJetVFX}) {
        for (auto& p : *group) {
            // The jets must stay dark until ProcessRocketVFX plays them, so they are kept from
            // starting on their own and stopped if they already run.
            p->main.playOnAwake = false;
            p->Stop();
        }
    }
    if (auto* heat = self.Find("HeatSphere")) {
        overHeatRenderer = heat->GetComponent<platform::Renderer>();
        if (auto* r = overHeatRenderer.get()) {
            overheatMaterial = r->material();
            if (overheatMaterial) overheatMaterial->SetFloat("_Fade", 0);
        }
    }
    if (auto* streaks = self.Find("Streaks")) streakFX = streaks->GetComponent<platform::ParticleSystem>();

    activePowerups = {};
    disablePowerupRoutines = {};
    if (auto* shield = self.Find("Shield")) {
        shieldObject = shield;
        shieldTween = shield->GetComponent<TweenScale>();
        shield->SetActive(false);
    }
    if (auto* glow = self.Find("BoostSphere")) {
        boostGlowObject = glow;
        if (auto* r = glow->GetComponent<platform::Renderer>()) boostGlowMaterial = r->material();
    }
    if (auto* pod = self.Find("Laserguns")) {
        laserguns = pod;
        pod->SetActive(false);
    }
    if (auto* pod = self.Find("ManualGuns")) {
        manualGuns = pod;
        hasManualGuns = true;
        pod->SetActive(false);
    }

    ragdollTemplate = platform::Resources::LoadTemplate(RootPath("/RagdollTPosed"));
    if (auto* pilot = self.Find("PosedRagdoll")) {
        posedRagdoll = pilot;
        auto bodies = pilot->GetComponentsInChildren<platform::Rigidbody>(true);
        // The pose has to be read while the pilot still has its bodies, because they supply both
        // the bones and their order. LaunchRagdoll later puts this pose on the loose ragdoll.
        posedRagdollState = RagdollState::FromBodies(bodies);
        // The seated pilot is only a figure fixed to the rocket, so its physics is removed. Joints
        // go before the bodies they connect.
        for (auto* joint : pilot->GetComponentsInChildren<platform::CharacterJoint>(true)) engine.Destroy(joint);
        for (auto* body : bodies) engine.Destroy(body);
        posedRagdollState.Apply(bodies);
        if (auto* seated = pilot->GetComponent<RagdollController>()) seated->RefreshCostumeState();
        if (ragdollTemplate) {
            // The ragdoll is created now and kept hidden, so the crash only has to place and
            // activate it. It is not parented to the rocket, which is why this class destroys it
            // explicitly.
            if (auto* ragdoll = platform::Instantiate(engine, *ragdollTemplate)) {
                ragdoll->SetPosition(pilot->position());
                ragdoll->SetRotation(pilot->rotation());
                ragdoll->SetActive(false);
                spawnedRagdoll = ragdoll;
            }
        }
    }

    if (auto* sound = self.Find("EngineSound")) engineSound = sound->GetComponentInChildren<platform::AudioSource>(true);
    if (auto* node = self.Find("Mesh/MeshCombiner")) {
        if (auto* combiner = node->GetComponent<SimpleMeshCombine>()) combiner->Bake();
    }
    // Collected after the bake, so the list holds the renderers as the bake leaves them.
    // EnterCrashState hides exactly these.
    for (auto* r : self.GetComponentsInChildren<platform::MeshRenderer>(true)) rocketMeshes.emplace_back(r);
    initialized = true;
}

// Covers a rocket destroyed by other means than DestroySelf; otherwise the separate ragdoll would
// stay in the scene.
void RocketController::OnDestroyed() {
    if (auto* ragdoll = spawnedRagdoll.get()) platform::Engine::Current().Destroy(ragdoll);
}

void RocketController::DestroySelf() {
    auto& engine = platform::Engine::Current();
    if (auto* ragdoll = spawnedRagdoll.get()) engine.Destroy(ragdoll);
    engine.Destroy(&sceneObject());
}

// Returns null when there is no ragdoll or it carries no controller, so callers must test the
// result.
RagdollController* RocketController::spawnedRagdollController() const {
    platform::SceneObject* ragdoll = spawnedRagdoll.get();
    return ragdoll ? ragdoll->GetComponent<RagdollController>() : nullptr;
}

// ---- States

void RocketController::RetrieveUpgradeRanks() {
    fuelCapacityRank = UpgradeSystem::upgradeRankFuel();
    thrusterForceRank = UpgradeSystem::upgradeRankThrust();
    turningSpeedRank = UpgradeSystem::upgradeRankTurn();
}

void RocketController::EnterLaunchpadState() {
    RetrieveUpgradeRanks();
    activeState = RocketState::Launchpad;
    platform::SceneObject& self = sceneObject();
    // Interpolation is switched off for the jump to the pad, and the velocities are cleared before
    // the body becomes kinematic.
    if (auto* body = rb.get()) {
        body->SetInterpolation(platform::RigidbodyInterpolation::None);
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
        body->SetIsKinematic(true);
    }
    // The rocket must stand upright before the capsule's bottom is measured, or the offset below
    // would include its tilt.
    self.SetRotation(Quaternion::identity());
    pivotOffset = {0, 0, 0};
    if (auto* c = col.get()) {
        // Finds how far the pivot lies above the capsule's lowest point, so that placing the
        // rocket at this offset puts its bottom at height 0. At scale 1, with centre 1 and height
        // 4, the bottom is at -1 and the pivot goes to 1.
        Vector3 bottom = self.TransformPoint({0, c->center().y - c->height() * 0.5f, 0});
        pivotOffset = {0, self.position().y - bottom.y, 0};
    }
    self.SetPosition(pivotOffset);
    // The body gets the same pose as the object, so that both agree before the next physics step.
    if (auto* body = rb.get()) {
        body->SetPosition(pivotOffset);
        body->SetRotation(Quaternion::identity());
    }

    // Undoes the crash swap: the loose ragdoll is hidden and the seated pilot shown again.
    if (auto* ragdoll = spawnedRagdoll.get()) ragdoll->SetActive(false);
    if (auto* pilot = posedRagdoll.get()) pilot->SetActive(true);
    for (auto* group : {&thrusterVFX, &leftJetVFX, &rightJetVFX}) {
        for (auto& p : *group) {
            if (p) p->Stop();
        }
    }
    // The effect flags follow the stopped systems, so the next flight lights them again.
    enginesOn = leftRCSOn = rightRCSOn = false;
    engineFade_.Stop();
    if (auto* sound = engineSound.get()) sound->Stop();
    DisableDynamicEffects();
    for (int i = 0; i < Index(Powerup::Count); ++i) DisablePowerup(static_cast<Powerup>(i));
    // This also sets armour and its maximum to 0; EnterFlyingState fills them again, so it has to
    // run before the flight.
    ResetFlightModelVelocities();
    // Nothing of an abandoned flight carries into the next one.
    boostingLaunch = false;
    inputValue = 0;
    overheatMultiplier = 0;
    steeringLeft = steeringRight = false;
}

// Ranks are divided by 9 to get the progress for the config curves, so rank 9 reads a curve at 1
// and rank 0 at its start.
void RocketController::EnterFlyingState() {
    RetrieveUpgradeRanks();
    activeState = RocketState::Flying;
    maxThrust = config.thrusterForce.GetValue(thrustProgress());

    maxFuel = config.fuelCapacity.GetValue(static_cast<float>(fuelCapacityRank) / 9.0f);
    if (PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType::Fuel)) {
        // The doubled tank is rounded to a whole number: 12.3 becomes 24.6 and then 25.
        maxFuel = static_cast<float>(std::nearbyint(static_cast<double>(maxFuel) * 2.0));
    }
    fuel = maxFuel > 0 ? maxFuel : 0.0f;

    // Rank 0 gives two points, so even without upgrades the first hit is survived and the second
    // one crashes.
    maxArmour = UpgradeSystem::upgradeRankArmour() + 2;
    if (PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType::Armour)) maxArmour += PowerupManager::ARMOUR_BOOST_AMOUNT;
    armour = maxArmour;

    // Cleared before the skip reward below turns boost and shield on; clearing afterwards could
    // wipe their flags.
    activePowerups = {};

    if (PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType::Skip)) {
        // While this flag is set ProcessFuel burns nothing. ProcessLaunchBoost clears it once the
        // target height is reached.
        boostingLaunch = true;
        boostTargetHeight = PowerupManager::GetBoostRewardTargetHeight();
        PowerupManager::ActivatePowerup(Powerup::Boost, 500);
        PowerupManager::ActivatePowerup(Powerup::Shield, 500);
    }
    // Smooth motion between physics steps is wanted again now that the body is moved once per
    // step.
    if (auto* body = rb.get()) body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
}

// The direction is set to straight up, matching angle 0. Fuel is left alone here, since
// EnterFlyingState sets it.
void RocketController::ResetFlightModelVelocities() {
    height = {0, 0};
    rocketPosition = {0, 0};
    worldPosition = {0, 0};
    velocity = {0, 0};
    direction = {0, 1};
    angle = 0;
    thrust = 0;
    greatestHeight = 0;
    heightMilestoneReached = 0;
    selfDestructTimer = 0;
    overheatTimer = 0;
    boostZoneThrust = 0;
    armour = 0;
    maxArmour = 0;
    highscoreReached = false;
    greatestHeightReached = false;
    scrollingWorld = false;
}

void RocketController::DisableDynamicEffects() {
    overheatTimer = 0;
    if (overheatMaterial) overheatMaterial->SetFloat("_Fade", 0);
    if (auto* r = overHeatRenderer.get()) r->SetEnabled(false);
    if (auto* glow = boostGlowObject.get()) glow->SetActive(false);
}

// Gives the body over to gravity and collisions. While the flight model steers, the body is
// kinematic and follows MovePosition and MoveRotation instead.
void RocketController::EnterPhysicsDrivenState() {
    platform::Rigidbody* body = rb.get();
    if (!body) return;
    body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
    body->SetUseGravity(true);
    body->SetIsKinematic(false);
    Vector3 v = body->velocity();
    // The cross product with the z axis turns the velocity a quarter clockwise; averaging it with
    // the original gives a 45 degree turn at about 71% of the speed. A climb of (0, 10) becomes
    // (5, 5).
    body->SetVelocity((v + Vector3::Cross(v, Vector3(0, 0, 1))) * 0.5f);
    body->SetAngularVelocity(config.rocketCrashAngularVelocity);
}

// ---- Input

void RocketController::ProcessInput() {
    if (activeState != RocketState::Flying) return;
    auto touches = TouchController::touches();
    steeringLeft = steeringRight = false;
    const float half = static_cast<float>(platform::Screen::width()) * 0.5f;
    // With manual guns, a strip in the middle of the screen does not steer. On a width of 1000,
    // half is 500 and the band 200, so touches up to 300 steer left, those beyond 700 steer right
    // and the rest are ignored. Two touches can set both flags.
    const float band = hasManualGuns ? half * 0.4f : 0.0f;
    for (const Vector2& t : *touches) {
        if (t.x <= half - band) steeringLeft = true;
        else if (t.x > half + band) steeringRight = true;
    }
}

// ---- The flight step

void RocketController::OnPhysicsStep() {
    const float dt = static_cast<float>(platform::Time::fixedDeltaTime());
    switch (activeState) {
        case RocketState::Launchpad: return;
        case RocketState::Flying:
            // The order matters: thrust uses the direction set by steering, and the later stages
            // read the new velocity and height. The state is chosen once per step, so the
            // remaining stages still run after one of them crashes the rocket.
            ProcessSteering(dt);
            ProcessThrusters(dt);
            ProcessFuel(dt);
            ProcessSelfDestruct(dt);
            ProcessOverheating(dt);
            ProcessLaunchBoost();
            ProcessRocketVFX();
            TestForHighScore();
            return;
        case RocketState::Crashed:
            TrackRagdollHeight();
            ProcessRagdollVFX();
            TestForHighScore();
            return;
    }
}

// Left is positive because a positive angle leans the rocket to the left. Holding both sides
// cancels out and keeps the current input.
void RocketController::ProcessSteering(float dt) {
    const float progress = static_cast<float>(turningSpeedRank) / 9.0f;
    const float rate = config.inputRate.GetValue(progress);
    if (steeringLeft) inputValue += rate * dt;
    if (steeringRight) inputValue -= rate * dt;
    // On release the input decays by a share of itself. With a rate of 5 and steps of 0.02 s,
    // holding adds 0.1 per step and reaches 1 after ten; letting go then gives 0.9, 0.81 and so
    // on. The clamp keeps a large step from overshooting zero.
    if (!steeringLeft && !steeringRight) inputValue -= inputValue * std::clamp(rate * dt, 0.0f, 1.0f);
    inputValue = std::clamp(inputValue, -1.0f, 1.0f);
    // The input is added as degrees per physics step, so the rocket turns by at most one degree
    // each step.
    angle += inputValue;
    // Angle 0 means nose up, while the conversion counts from the x axis, hence the 90. An angle
    // of 90 gives 180, which points left.
    direction = DegreeToVector2(angle + 90.0f);
    if (auto* body = rb.get()) body->MoveRotation(Quaternion::Euler(0, 0, angle));
}

void RocketController::BuildVelocityVector(float dt) {
    maxThrust = config.thrusterForce.GetValue(thrustProgress());
    // A limit of 0 or less holds the rocket still instead of inverting the clamps.
    const float limit = std::max(maxThrust, 0.0f);
    Vector2 acceleration;
    if (fuel > 0) {
        // Thrust grows by the full limit per second, so any engine needs one second from idle to
        // full power, whatever its rank.
        thrust = std::clamp(thrust + limit * dt, 0.0f, limit);
        acceleration = direction * thrust + Vector2(0, GRAVITY);
    } else {
        // With an empty tank thrust no longer accelerates the rocket, but it still scales the
        // strafe below. Falling five times as fast as it builds up, it lets sideways control fade
        // within 0.2 s.
        thrust = std::max(thrust - 5.0f * limit * dt, 0.0f);
        acceleration = Vector2(0, GRAVITY);
    }
    const float ratio = currentThrustPercentage();
    const float strafe = config.strafeForce.GetValue(UpgradeSystem::upgradeProgressTurn());
    if (steeringLeft) acceleration.x -= ratio * strafe;
    if (steeringRight) acceleration.x += ratio * strafe;
    // Sideways and upward speed share the thrust limit; falling has its own fixed cap, which
    // upgrades do not change.
    velocity.x = std::clamp(velocity.x + acceleration.x * dt, -limit, limit);
    velocity.y = std::clamp(velocity.y + acceleration.y * dt, -196.2f, limit);
    ProcessBoostZones(dt);
}

// The boost builds up in half a second and fades over two, so switching the powerup off does not
// cut the push at once.
void RocketController::ProcessBoostZones(float dt) {
    const float change = activePowerups[Index(Powerup::Boost)] ? 2.0f : -0.5f;
    boostZoneThrust = std::clamp(boostZoneThrust + change * dt, 0.0f, 1.0f);
    // Added after the clamp, so the climb can exceed the thrust limit without running away. With a
    // limit of 40 and a full push of 20, the speed is 60; the next step clamps it to 40 and adds
    // 20 again.
    velocity.y += boostZoneThrust * std::max(maxThrust, 0.0f) * config.boostZoneThrustMultiplier;
}

void RocketController::ProcessThrusters(float dt) {
    BuildVelocityVector(dt);

    height.x += velocity.x * dt;
    height.y = std::max(height.y + velocity.y * dt, 0.0f);
    greatestHeight = std::max(greatestHeight, height.y);

    // Rounds the greatest height down to a multiple of 200: 650 gives 600.
    const float mark = std::floor(greatestHeight / 200.0f) * 200.0f;
    if (mark > heightMilestoneReached) {
        // Moves up one mark per step, so a jump across several marks pays for each in turn. With
        // 200 reached and a height of 650, this step goes to 400 and the next to 600.
        heightMilestoneReached += 200.0f;
        if (auto* marker = HighestPoint::instance.get()) marker->BumpHeightText();
        const Vector3 offset = GetNoseconeOffset() * 1.25f;
        if (UpgradeSystem::DoublingCoinPickupValues()) GradingSystem::AwardBonusCoins(2, offset, 0);
        else GradingSystem::AwardBonusCoin(offset);
        PersistentUIScreen::BlingCoins(true, true);
        if (auto* manager = GameManager::instance.get()) manager->EvaluateCostumeMissionCompletion(mark);
    }

    // The rocket also stands at height 0 on the pad, so touching the ground counts as a crash only
    // after it has been above 5.
    if (height.y == 0 && greatestHeight > 5.0f) {
        // Must precede the crash, which takes the ragdoll's launch and the push on the parts from
        // this velocity: only the sideways motion is left.
        velocity.y = 0;
        EnterCrashState(CrashType::Crashed);
    }

    // Uses the flag from the previous step. While the world scrolls, the rocket's scene position
    // stands still on both axes and only the true height moves on.
    if (!scrollingWorld) {
        rocketPosition.x += velocity.x * dt;
        rocketPosition.y = std::max(rocketPosition.y + velocity.y * dt, 0.0f);
    }
    if (dynamicWorldScrolling) scrollingWorld = height.y > WORLD_SCROLLING_SWITCH_ALTITUDE;
    // The difference is where the ground origin lies in the scene. With the rocket held at 100 and
    // a height of 150, the ground is at -50. Below the switch height both values move equally, so
    // the offset stays as it was.
    worldPosition = rocketPosition - height;
    if (auto* body = rb.get()) {
        body->MovePosition({rocketPosition.x + pivotOffset.x, rocketPosition.y + pivotOffset.y, pivotOffset.z});
    }
}

// One unit of fuel lasts one second of flight, whatever the thrust.
void RocketController::ProcessFuel(float dt) {
    if (boostingLaunch) return;
    fuel = std::clamp(fuel - dt, 0.0f, std::max(maxFuel, 0.0f));
}

// Adds up the time spent falling on an empty tank. The count is kept when the fall is interrupted
// and goes back to 0 in ResetFlightModelVelocities.
void RocketController::ProcessSelfDestruct(float dt) {
    if (fuel <= 0 && velocity.y < -0.1f) selfDestructTimer += dt;
    if (selfDestructTimer > 1.5f) EnterCrashState(CrashType::NoFuel);
}

void RocketController::ProcessOverheating(float dt) {
    // Sideways speed is clamped to the thrust limit, so the ratio reaches 1 only when the rocket
    // is held at that clamp. A limit of 0 or less does not heat.
    const bool atLimit = maxThrust > 0 && std::fabs(velocity.x) / maxThrust >= 1.0f;
    if (atLimit && std::fabs(angle) > 25.0f) {
        const float m = overheatMultiplier + dt;
        // The heating rate climbs to 1 within a second. A rate still negative from cooling jumps
        // to 0, so heating starts without delay. From cold, the threshold of 6 is reached after
        // about 6.5 s.
        overheatMultiplier = m < 0 ? 0.0f : std::min(m, 1.0f);
    } else {
        // Cooling speeds up four times as fast as heating, down to a rate of -4, so a short break
        // from the limit wins back much time.
        const float m = overheatMultiplier - 4.0f * dt;
        overheatMultiplier = m < -4.0f ? -4.0f : std::min(m, 1.0f);
    }
    overheatTimer = std::clamp(overheatTimer + overheatMultiplier * dt, 0.0f, overheatThreshold);
    // The glow is at full strength at 3, half the threshold, as an early warning. At 1.5 it is
    // already about 0.71, because the sine rises steeply at first.
    const float fade = std::clamp(std::sin(std::clamp(overheatTimer / 3.0f, 0.0f, 1.0f) * kPi / 2.0f), 0.0f, 1.0f);
    if (overheatMaterial) overheatMaterial->SetFloat("_Fade", fade);
    if (auto* r = overHeatRenderer.get()) r->SetEnabled(fade > 0);
    if (overheatTimer >= overheatThreshold) EnterCrashState(CrashType::Overheat);
}

void RocketController::ProcessLaunchBoost() {
    // Ends the launch by height instead of time, then leaves a shorter shield for the change to
    // normal flight.
    if (!boostingLaunch || height.y < boostTargetHeight) return;
    PowerupManager::DisablePowerup(Powerup::Boost);
    PowerupManager::ActivatePowerup(Powerup::Shield, 5);
    boostingLaunch = false;
}

void RocketController::SetGroup(std::vector<platform::Ref<platform::ParticleSystem>>& group, bool play) {
    for (auto& p : group) {
        if (!p) continue;
        if (play) p->Play();
        else p->Stop();
    }
}

void RocketController::StartEngineSoundFade() {
    // ProcessRocketVFX may ask again on later steps, so a running fade is left alone and does not
    // restart from silence.
    if (engineFade_.IsRunning()) return;
    engineFade_ = platform::StartRoutine(*this, StartEngineAudio());
}

void RocketController::ProcessRocketVFX() {
    // A crash earlier in this step has silenced the engine: it stays silent and dark.
    const bool flying = activeState == RocketState::Flying;
    if (platform::AudioSource* sound = engineSound.get()) {
        // Fuel decides the sound in both directions: running dry stops it together with its fade,
        // and refuelling in flight starts a new fade.
        if (fuel > 0) {
            if (flying && !sound->isPlaying()) StartEngineSoundFade();
        } else if (sound->isPlaying()) {
            engineFade_.Stop();
            sound->Stop();
        }
    }
    // Acts only when the wanted state changes, so running systems are not restarted on each step.
    // After a crash a group may still be turned off but not on.
    auto update = [&](bool want, bool& state, std::vector<platform::Ref<platform::ParticleSystem>>& group) {
        if (want == state) return;
        if (want && !flying) return;
        state = want;
        SetGroup(group, want);
    };
    update(fuel > 0, enginesOn, thrusterVFX);
    // The sides are crossed on purpose: steering right fires the left jets, which push the rocket
    // to the right.
    update(steeringRight, leftRCSOn, leftJetVFX);
    update(steeringLeft, rightRCSOn, rightJetVFX);
    if (auto* streaks = streakFX.get()) {
        // Streaks run against the motion at twice its speed, so they appear to rush past the
        // rocket.
        streaks->velocityOverLifetime.x = velocity.x * -2.0f;
        streaks->velocityOverLifetime.y = velocity.y * -2.0f;
        streaks->velocityOverLifetime.z = 0.0f;
    }
    if (auto* glow = boostGlowObject.get()) {
        const bool on = boostZoneThrust != 0;
        if (glow->activeSelf() != on) glow->SetActive(on);
        // A better engine glows brighter: at full boost, rank 0 gives 0.2 and rank 9 gives 1.2.
        if (on && boostGlowMaterial) boostGlowMaterial->SetFloat("_Fade", boostZoneThrust * (thrustProgress() + 0.2f));
    }
}

platform::Routine RocketController::StartEngineAudio() {
    platform::AudioSource* sound = engineSound.get();
    if (!sound) co_return;
    sound->volume = 0;
    sound->Play();
    float elapsed = 0;
    for (;;) {
        co_await platform::NextFrame{};
        // The source may be gone after the wait, so it is fetched again on every frame.
        sound = engineSound.get();
        if (!sound) co_return;
        elapsed += static_cast<float>(platform::Time::deltaTime());
        // Volume rises evenly to 0.5 in a quarter of a second: 0.25 after 0.125 s. It ends on the
        // first frame at or above 0.5, so the final value can lie slightly higher.
        sound->volume = elapsed / 0.25f * 0.5f;
        if (sound->volume >= 0.5f) co_return;
    }
}

// Runs while flying and after the crash, so the ragdoll can still set the best height. The flag
// limits the bonus to once per flight.
void RocketController::TestForHighScore() {
    GameManager* manager = GameManager::instance.get();
    const float best = manager ? manager->bestHeight : 0.0f;
    if (highscoreReached || !(greatestHeight > best)) return;
    // A best of 0 means there is nothing to beat yet; the flag is still set, but no coins are
    // paid.
    if (best != 0) {
        GradingSystem::AwardBonusCoins(10, GetNoseconeOffset() * 1.25f, 10);
        PersistentUIScreen::BlingCoins(true, true);
        Analytics::EarnCoins("bonus-best", "CoreGameplay", 10, false);
    }
    highscoreReached = true;
}

// ---- Crash

void RocketController::EnterCrashState(CrashType type) {
    // Several causes can meet in one step, such as hitting the ground while overheating; the first
    // one sets the crash type. The state changes before any other work, so a nested call returns
    // here as well.
    if (activeState == RocketState::Crashed) return;
    activeState = RocketState::Crashed;
    crashType = type;

    LaunchRagdoll();
    if (auto* manager = GameManager::instance.get()) manager->RocketCrashed(type);

    SetGroup(thrusterVFX, false);
    SetGroup(leftJetVFX, false);
    SetGroup(rightJetVFX, false);
    for (int i = 0; i < Index(Powerup::Count); ++i) DisablePowerup(static_cast<Powerup>(i));

    platform::SceneObject* pilot = posedRagdoll.get();
    const Vector3 at = pilot ? pilot->position() : sceneObject().position();
    SpawnExplosion(at, Quaternion::LookRotation(RocketCameraController::UpAxis()), 1.0f);
    if (auto* manager = GameManager::instance.get()) manager->TimeSlow(1);

    // Direction times speed rebuilds the flight velocity as a 3D vector: (3, 4) gives (0.6, 0.8)
    // times 5. The parts fly on the way the rocket was going.
    const Vector3 push = facingDirection() * velocity.magnitude();
    for (auto& part : destructibleParts) {
        if (auto* p = part.get()) p->Destruct(push);
    }

    for (auto& r : rocketMeshes) {
        if (r) r->SetEnabled(false);
    }
    // The object stays in the scene after the crash, so its collider must no longer hit anything,
    // such as the parts and the ragdoll set loose here.
    if (auto* body = rb.get()) body->SetDetectCollisions(false);

    AudioManager::PlaySoundEffect(AudioManager::SoundType::Explosion, 1, 1, false);
    // The fade has to stop along with the sound, or it would go on changing the volume.
    engineFade_.Stop();
    if (auto* sound = engineSound.get()) sound->Stop();
}

// Swaps the seated pilot for the loose ragdoll at the same place. Without a ragdoll the crash
// still goes ahead, but no pelvis is recorded and the height tracking does nothing.
void RocketController::LaunchRagdoll() {
    platform::SceneObject* ragdoll = spawnedRagdoll.get();
    if (!ragdoll) {
        platform::Log("RocketController: no ragdoll to launch at the crash.");
        return;
    }
    platform::SceneObject* pilot = posedRagdoll.get();
    if (pilot) {
        pilot->SetActive(false);
        ragdoll->SetPosition(pilot->position());
        ragdoll->SetRotation(pilot->rotation());
    }
    ragdoll->SetActive(true);
    RagdollController* controller = ragdoll->GetComponent<RagdollController>();
    if (!controller) return;
    controller->Initialize();
    spawnedRagdollRoot = controller->pelvis;
    controller->RefreshCostumeState();
    // Kept from one launch to the next: a run's rocket is new, its ragdoll's bone count is not.
    static std::vector<platform::Rigidbody*> bones;
    // The pointers are good only for this call, so the list is emptied and filled again each time.
    bones.clear();
    for (auto& b : controller->bones) {
        if (b) bones.push_back(b.get());
    }
    // The controller's bones must be in the same order as the pilot's bodies read in Initialize,
    // since rotations are matched by position.
    posedRagdollState.Apply(bones);

    const float force = config.ragdollLaunchForce.GetValue(thrustProgress());
    Vector2 d = velocity;
    // Speeds above 1 count only as a direction, while slower ones weaken the throw. With a force
    // of 20, (6, 8) launches at (12, 16) and (0.5, 0) at (10, 0). A downward part is dropped, so a
    // rocket falling straight down does not drive the pilot into the ground.
    if (d.magnitude() > 1.0f) d = d.normalized();
    const Vector3 launch(d.x * force, std::max(d.y, 0.0f) * force, 0);
    for (auto* bone : bones) {
        bone->SetVelocity(launch);
        bone->SetAngularVelocity(config.ragdollCrashAngularVelocity);
    }
    controller->Scream();
    // The streaks move over to the pelvis, where ProcessRagdollVFX steers them from the ragdoll's
    // velocity.
    if (auto* streaks = streakFX.get(); streaks && controller->pelvis) {
        streaks->sceneObject().SetParent(&controller->pelvis->sceneObject());
    }
}

void RocketController::TrackRagdollHeight() {
    platform::Rigidbody* pelvis = spawnedRagdollRoot.get();
    if (!pelvis) return;
    // Takes away the ground offset, which no longer changes after the crash: a pelvis at 110 with
    // the ground at -50 is 160 high.
    const float h = pelvis->position().y - worldPosition.y;
    height.y = h;
    greatestHeight = std::max(greatestHeight, h);
    // The 0.2 margin keeps small jitters from counting as the turn. After a peak of 150 the report
    // comes on the first step below 149.8, and the greatest height is then 149.8. A rocket that
    // crashes well below its peak triggers this on the first step.
    if (!greatestHeightReached && h < greatestHeight - 0.2f) {
        greatestHeight -= 0.2f;
        greatestHeightReached = true;
        if (auto* manager = GameManager::instance.get()) manager->RagdollApexReached(this);
    }
}

void RocketController::ProcessRagdollVFX() {
    platform::Rigidbody* pelvis = spawnedRagdollRoot.get();
    platform::ParticleSystem* streaks = streakFX.get();
    if (!pelvis || !streaks) return;
    Vector3 v = pelvis->velocity();
    streaks->velocityOverLifetime.x = -v.x;
    streaks->velocityOverLifetime.y = -v.y;
    streaks->velocityOverLifetime.z = -v.z;
}

void RocketController::SpawnExplosion(const Vector3& at, const Quaternion& rotation, float scale) {
    if (!explosionTemplate) return;
    platform::SceneObject* explosion = platform::Instantiate(platform::Engine::Current(), *explosionTemplate);
    if (!explosion) return;
    explosion->SetPosition(at);
    explosion->SetRotation(rotation);
    // The scale multiplies the template's own size, so 0.75 means three quarters of a normal
    // explosion.
    explosion->SetLocalScale(explosion->localScale() * scale);
    explosion->AddComponent<TimedDestroy>()->seconds = 4;
}

// ---- Hits

void RocketController::TakeDamage(const Vector3& position) {
    // The shield flag stays set until its closing routine has ended, so a shrinking shield still
    // protects.
    if (activeState == RocketState::Crashed || activePowerups[Index(Powerup::Shield)] || noClip) return;
    // The last point cannot be spent: with 2 left a hit leaves 1, and the next hit crashes.
    if (armour < 2) {
        EnterCrashState(CrashType::Crashed);
        return;
    }
    armour -= 1;
    AudioManager::PlaySoundEffectAt(AudioManager::SoundType::HitMetal, position);
    if (auto* rig = RocketCameraController::instance.get()) rig->Shake(1, 0.25f);
    if (auto* screen = GameScreen::instance.get()) screen->LoseArmour(*this);
    if (auto* c = col.get()) {
        const Vector3 at = c->ClosestPoint(position);
        Vector3 look = position - c->bounds().center;
        // A hit exactly at the capsule's centre gives no direction to look in, so it falls back to
        // no rotation.
        Quaternion rotation = look.sqrMagnitude() > 0 ? Quaternion::LookRotation(look) : Quaternion::identity();
        SpawnExplosion(at, rotation * Quaternion::Euler(0, 90, 0), 0.75f);
    }
}

// For callers without a contact point, the hit is placed at the nose.
void RocketController::TakeDamage() { TakeDamage(sceneObject().position() + GetNoseconeOffset()); }

// ---- Powerups

bool RocketController::PowerupActive(Powerup type) const {
    int i = Index(type);
    // The range test comes first, so a value outside the enum answers false and does not read past
    // the array.
    return i >= 0 && i < Index(Powerup::Count) && activePowerups[i];
}

void RocketController::EnablePowerup(Powerup type) {
    int i = Index(type);
    if (i < 0 || i >= Index(Powerup::Count)) return;
    activePowerups[i] = true;
    // A closing routine still under way would hide the visuals and clear the flag just set, so it
    // is stopped first.
    disablePowerupRoutines[i].Stop();
    platform::StartRoutine(*this, EnableRoutine(type));
}

void RocketController::DisablePowerup(Powerup type) {
    int i = Index(type);
    if (i < 0 || i >= Index(Powerup::Count) || !activePowerups[i]) return;
    // No routine is started on an inactive object, so the flag is cleared directly and the closing
    // animation is skipped.
    if (!isActiveAndEnabled() || !sceneObject().activeInHierarchy()) {
        activePowerups[i] = false;
        return;
    }
    disablePowerupRoutines[i] = platform::StartRoutine(*this, DisableRoutine(type));
}

void RocketController::DisableAllPowerups() {
    for (int i = 0; i < Index(Powerup::Count); ++i) DisablePowerup(static_cast<Powerup>(i));
}

// Only the visuals happen here, as the caller has already set the flag. Boost needs no case,
// because its glow follows boostZoneThrust in ProcessRocketVFX.
platform::Routine RocketController::EnableRoutine(Powerup type) {
    switch (type) {
        case Powerup::Shield:
            if (auto* shield = shieldObject.get()) shield->SetActive(true);
            if (auto* tween = shieldTween.get()) tween->ResetAndPlay(true);
            break;
        case Powerup::Laser:
        case Powerup::ManualGuns: {
            platform::SceneObject* pod = (type == Powerup::Laser ? laserguns : manualGuns).get();
            if (!pod) break;
            pod->SetActive(true);
            if (auto* guns = pod->GetComponent<Laserguns>()) {
                platform::RoutineHandle opening = guns->Open(true);
                if (opening.IsRunning()) co_await platform::WaitForRoutine{opening};
            }
            co_await platform::NextFrame{};
            break;
        }
        default: break;
    }
}

// The powerup counts as active until the last line, so its effect lasts through the closing
// animation. EnablePowerup relies on this: stopping the routine early leaves the flag set.
platform::Routine RocketController::DisableRoutine(Powerup type) {
    switch (type) {
        case Powerup::Shield: {
            TweenScale* tween = shieldTween.get();
            // The wait matches the tween's length if there is one, so the shield disappears when
            // it has finished shrinking.
            float duration = shieldShrinkDuration;
            if (tween) {
                tween->SetForward(false);
                tween->Play();
                duration = tween->duration;
            }
            co_await platform::WaitForSeconds{duration};
            if (auto* shield = shieldObject.get()) shield->SetActive(false);
            break;
        }
        case Powerup::Laser:
        case Powerup::ManualGuns: {
            platform::SceneObject* pod = (type == Powerup::Laser ? laserguns : manualGuns).get();
            if (!pod) break;
            if (auto* guns = pod->GetComponent<Laserguns>(); guns && pod->activeInHierarchy()) {
                platform::RoutineHandle closing = guns->Open(false);
                if (closing.IsRunning()) co_await platform::WaitForRoutine{closing};
            }
            // The pod may have been destroyed during the wait, so it is looked up again and the
            // earlier pointer is not reused.
            if (auto* still = (type == Powerup::Laser ? laserguns : manualGuns).get()) still->SetActive(false);
            break;
        }
        default: break;
    }
    co_await platform::NextFrame{};
    activePowerups[Index(type)] = false;
}

// ---- Fuel and readings

void RocketController::ChangeFuelLevel(float amount) { fuel = std::clamp(fuel + amount, 0.0f, std::max(maxFuel, 0.0f)); }

// Negative amounts end at 0 and large ones at the tank size. Until EnterFlyingState has set a tank
// size, any amount becomes 0.
void RocketController::SetFuel(float amount) { fuel = std::clamp(amount, 0.0f, std::max(maxFuel, 0.0f)); }

float RocketController::currentThrustPercentage() const { return maxThrust > 0 ? thrust / maxThrust : 0.0f; }

// Follows the motion and not the nose. A rocket at rest gives a zero vector, which avoids dividing
// by zero.
Vector3 RocketController::facingDirection() const {
    Vector3 v(velocity.x, velocity.y, 0);
    const float length = v.magnitude();
    return length > 0.00001f ? v / length : Vector3(0, 0, 0);
}

float RocketController::fuelPercent() const { return (fuel + maxFuel) > 0 && maxFuel > 0 ? fuel / maxFuel : 0.0f; }

float RocketController::armourPercent() const {
    // With a single point the rocket is always on its last one.
    if (maxArmour <= 1) return 0;
    // Counts the points that can still be lost, so the last one reads as 0: 3 of 4 points give
    // 2/3.
    return std::clamp(static_cast<float>(armour - 1) / static_cast<float>(maxArmour - 1), 0.0f, 1.0f);
}

// An offset from the pivot, not a position. Callers stretch it by 1.25 to place coin rewards
// beyond the nose.
Vector3 RocketController::GetNoseconeOffset() const { return sceneObject().up() * colliderHeight; }

// Gives the position in the scene, without the ground offset. After the crash it follows the
// pilot, since the wreck is no longer what matters.
Vector3 RocketController::GetWorldPosition() const {
    if (activeState == RocketState::Crashed) {
        if (auto* pelvis = spawnedRagdollRoot.get()) return pelvis->position();
    }
    return sceneObject().position();
}

Vector2 RocketController::DegreeToVector2(float degree) { return RadianToVector2(degree * kPi / 180.0f); }

Vector2 RocketController::RadianToVector2(float radian) { return {std::cos(radian), std::sin(radian)}; }

// Starts fast and ends gently: halfway through, EaseOut(0, 10, 0.5) is already at about 7.07.
// Values of t outside 0 to 1 give the end points.
float RocketController::EaseOut(float a, float b, float t) {
    return a + (b - a) * std::clamp(std::sin(std::clamp(t, 0.0f, 1.0f) * kPi / 2.0f), 0.0f, 1.0f);
}

void TimedDestroy::OnFrame() {
    // Counts frame time, so the object is removed on the first frame at or after the limit.
    elapsed_ += static_cast<float>(platform::Time::deltaTime());
    if (elapsed_ >= seconds) platform::Engine::Current().Destroy(&sceneObject());
}
