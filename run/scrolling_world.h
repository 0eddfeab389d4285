// ScrollingWorld: the floating origin's world root. Every physics step it moves the root (a
// kinematic body) to the rocket's `worldPosition`, puts the ground under a pilot falling from
// above 200 m, and hands the sky its progression (height over the spacing-stretched gradient
// height). Also the launch pad's smoke: off until launch, 4 s of smoke after it.
// Installs the run loop's RunWorld delegates for the rocket, the launch pad and the launch.
// Depends on: core (routines), physics, render (particle system), run (rocket, upgrades, sky).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"

class RocketController;

class ScrollingWorld : public platform::Component {
public:
    static constexpr int kExecutionOrder = 50;  // after the rocket, before the world builder
    static platform::Ref<ScrollingWorld> instance;

    float maximumGradientHeight = 2250;
    platform::Ref<RocketController> rocket;
    platform::Ref<platform::ParticleSystem> launchpadParticles;
    float launchpadSmokeEmissionRate = 0;
    float smokeDuration = 4;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::SceneObject> ground;
    platform::RoutineHandle currentLaunchAnimation;

    int ExecutionOrder() const override { return kExecutionOrder; }
    void OnCreate() override;
    void OnPhysicsStep() override { ProcessScrolling(); }
    void OnDestroyed() override;

    void SetRocket(RocketController* newRocket) { rocket = newRocket; }
    void ResetLaunchpad();
    void StartLaunchAnimation();
    void ProcessScrolling();

private:
    void SetSmokeRate(float rate);
    platform::Routine LaunchSmoke();
};
