// RocketController: the rocket of the current costume, on the root of every rocket template.
// Reads the steering touches every frame and flies once per physics step (steering, thrust
// against gravity, strafing, limits, boost zones, heights and the floating origin above 100 m,
// the 200 m marks, fuel, self-destruct, overheating, the launch boost, the engine effects, the
// best-height bonus). Owns the three states (launch pad, flying, crashed), armour and hits, the
// crash with the hand-off to the pilot's ragdoll and the test for the ragdoll's highest point,
// and the visuals that switch the powerups on and off.
//
// Template children: "EngineSound", "Mesh/MeshCombiner", "ThrusterFX", "LeftJetFX",
// "RightJetFX", "HeatSphere", "Streaks", "Shield", "BoostSphere", "Laserguns", optional
// "ManualGuns", "PosedRagdoll"; the root carries a rigid body and a capsule collider.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/resources/template.h"
#include "run/game_enums.h"
#include "run/rocket_config.h"

class RagdollController;
class TweenScale;
class DestructiblePart;

class RocketController : public platform::Component {
public:
    enum class CrashType : int { Crashed = 0, Overheat = 1, NoFuel = 2 };

    // The seated pilot's pose: one local rotation per bone, in bone order.
    struct RagdollState {
        std::vector<platform::Quaternion> localRotations;
        static RagdollState FromBodies(const std::vector<platform::Rigidbody*>& bodies);
        static RagdollState FromRoot(const platform::SceneObject& root);
        void Apply(const std::vector<platform::Rigidbody*>& bodies) const;
        void Apply(const std::vector<platform::SceneObject*>& objects) const;
    };

    static constexpr float WORLD_SCROLLING_SWITCH_ALTITUDE = 100;
    static constexpr float GRAVITY = -9.81f;
    static constexpr float overheatThreshold = 6;
    // Without a shield tween, the shield shrinks away in this time.
    float shieldShrinkDuration = 0.25f;

    // ---- Fields, in declared order
    RocketConfig config;
    RocketState activeState = RocketState::Launchpad;
    int fuelCapacityRank = 0, thrusterForceRank = 0, turningSpeedRank = 0;
    bool steeringLeft = false, steeringRight = false;
    float angle = 0;
    platform::Vector2 direction{0, 0};
    float thrust = 0;
    float maxThrust = 0;
    // Metres per second; x sideways, y upwards.
    platform::Vector2 velocity{0, 0};
    // World position: x the sideways distance flown, y the height above the ground.
    platform::Vector2 height{0, 0};
    float greatestHeight = 0;
    float heightMilestoneReached = 0;
    bool greatestHeightReached = false;
    bool scrollingWorld = false;
    bool dynamicWorldScrolling = false;
    platform::Vector2 rocketPosition{0, 0};
    // Scene position of the world's ground origin (the scroll offset of the floating origin).
    platform::Vector2 worldPosition{0, 0};
    platform::Vector3 pivotOffset{0, 0, 0};
    float colliderHeight = 0;
    float fuel = 0, maxFuel = 0;
    std::int32_t armour = 0;
    std::int32_t maxArmour = 1;
    float overheatTimer = 0;
    float overheatMultiplier = 0;
    float selfDestructTimer = 0;
    std::shared_ptr<platform::Material> overheatMaterial;
    std::array<bool, static_cast<int>(Powerup::Count)> activePowerups{};
    bool boostingLaunch = false;
    float boostTargetHeight = 0;
    std::array<platform::RoutineHandle, static_cast<int>(Powerup::Count)> disablePowerupRoutines{};
    platform::Ref<platform::SceneObject> shieldObject;
    // The shield's scale tween: it grows the shield in and shrinks it away.
    platform::Ref<TweenScale> shieldTween;
    // Every destructible part below the rocket, thrown off at the crash.
    std::vector<platform::Ref<DestructiblePart>> destructibleParts;
    platform::Ref<platform::SceneObject> boostGlowObject;
    std::shared_ptr<platform::Material> boostGlowMaterial;
    float boostZoneThrust = 0;
    platform::Ref<platform::SceneObject> laserguns, manualGuns;
    bool hasManualGuns = false;
    std::vector<platform::Ref<platform::ParticleSystem>> thrusterVFX, leftJetVFX, rightJetVFX;
    platform::Ref<platform::ParticleSystem> streakFX;
    std::vector<platform::Ref<platform::Renderer>> rocketMeshes;
    std::shared_ptr<const platform::Template> explosionTemplate, ragdollTemplate;
    RagdollState posedRagdollState;
    platform::Ref<platform::SceneObject> posedRagdoll, spawnedRagdoll;
    // The pilot's ragdoll pelvis after the crash.
    platform::Ref<platform::Rigidbody> spawnedRagdollRoot;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::CapsuleCollider> col;
    platform::Ref<platform::AudioSource> engineSound;
    bool initialized = false;
    bool noClip = false;
    platform::Ref<platform::Renderer> overHeatRenderer;
    float inputValue = 0;
    bool highscoreReached = false;
    bool enginesOn = false, leftRCSOn = false, rightRCSOn = false;
    // How the rocket crashed (valid once Crashed).
    CrashType crashType = CrashType::Crashed;

    // ---- Hooks
    void OnCreate() override { Initialize(); }
    void OnFrame() override { ProcessInput(); }
    void OnPhysicsStep() override;
    void OnDestroyed() override;

    // ---- States
    void Initialize();
    void EnterLaunchpadState();
    void EnterFlyingState();
    // Enters the crashed state; a second call is ignored.
    virtual void EnterCrashState(CrashType type);
    // Reads the steering touches (every frame, while flying).
    virtual void ProcessInput();
    void RetrieveUpgradeRanks();
    void ResetFlightModelVelocities();
    void DisableDynamicEffects();
    void EnterPhysicsDrivenState();
    // Destroys the spawned ragdoll and the rocket object.
    void DestroySelf();

    // ---- Hits and powerups
    // An obstacle hit at `position`: nothing while crashed, shielded or with noClip; the last
    // armour point crashes, any other is lost.
    void TakeDamage(const platform::Vector3& position);
    void TakeDamage();
    bool PowerupActive(Powerup type) const;
    void EnablePowerup(Powerup type);
    void DisablePowerup(Powerup type);
    void DisableAllPowerups();

    // ---- Fuel and readings
    void ChangeFuelLevel(float amount);
    void SetFuel(float amount);
    float currentThrustPercentage() const;
    platform::Vector3 facingDirection() const;
    float fuelPercent() const;
    float overheatPercentage() const { return overheatTimer / overheatThreshold; }
    float armourPercent() const;
    platform::Vector3 GetNoseconeOffset() const;
    float GetOffsetCurrentRocketHeight() const { return height.y + worldPosition.y; }
    float GetOffsetGreatestRocketHeight() const { return greatestHeight + worldPosition.y; }
    platform::Vector3 GetWorldPosition() const;
    void SetDynamicWorldScrollingState(bool value) { dynamicWorldScrolling = value; }
    RagdollController* spawnedRagdollController() const;

    // The engine-sound fade-in (a routine stepped once per frame).
    platform::Routine StartEngineAudio();

    static platform::Vector2 DegreeToVector2(float degree);
    static platform::Vector2 RadianToVector2(float radian);
    static float EaseOut(float a, float b, float t);

    // ---- The flight step's stages (public for the tests)
    void ProcessSteering(float dt);
    void ProcessThrusters(float dt);
    void ProcessFuel(float dt);
    void ProcessSelfDestruct(float dt);
    void ProcessOverheating(float dt);
    void ProcessLaunchBoost();
    void ProcessRocketVFX();
    void TrackRagdollHeight();
    void ProcessRagdollVFX();
    void TestForHighScore();

private:
    void BuildVelocityVector(float dt);
    void ProcessBoostZones(float dt);
    void LaunchRagdoll();
    void SetGroup(std::vector<platform::Ref<platform::ParticleSystem>>& group, bool play);
    void SpawnExplosion(const platform::Vector3& at, const platform::Quaternion& rotation, float scale);
    void StartEngineSoundFade();
    float thrustProgress() const { return static_cast<float>(thrusterForceRank) / 9.0f; }
    platform::Routine EnableRoutine(Powerup type);
    platform::Routine DisableRoutine(Powerup type);
    platform::RoutineHandle engineFade_;
};

// Destroys its object after `seconds` of game time.
class TimedDestroy : public platform::Component {
public:
    float seconds = 4;
    void OnFrame() override;

private:
    float elapsed_ = 0;
};
