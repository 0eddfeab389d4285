/*
 * Keeps the world root on the rocket and derives the sky's progression from its height, once per
 * physics step. The rocket comes either from the game manager at creation or later through the
 * RunWorld delegate. Launch pad smoke is driven separately by a routine that raises the emission
 * rate and drops it to zero after a wait.
 */
#include "run/scrolling_world.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/resources/component_registry.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"
#include "run/run_world.h"
#include "run/sky.h"
#include "run/upgrade_system.h"

using platform::Vector3;

platform::Ref<ScrollingWorld> ScrollingWorld::instance;

void ScrollingWorld::OnCreate() {
    instance = this;
    rb = sceneObject().GetComponent<platform::Rigidbody>();
    ground = sceneObject().Find("Ground");
    if (platform::SceneObject* smoke = sceneObject().Find("Ground/LaunchpadSmoke")) {
        launchpadParticles = smoke->GetComponent<platform::ParticleSystem>();
    }
    // The authored rate has to be saved before SetSmokeRate(0) overwrites it, since LaunchSmoke
    // restores it from this field.
    if (platform::ParticleSystem* ps = launchpadParticles.get()) {
        launchpadSmokeEmissionRate = ps->emission.rateOverTime.constant;
    }
    SetSmokeRate(0);
    // The run loop may have made its rocket before this world was created (it comes first in
    // the scene): follow that one until it makes the next.
    if (GameManager* manager = GameManager::instance.get()) rocket = manager->currentRocket;
    // The handlers look up the current instance at every call and capture nothing, so they do
    // nothing once the world is gone.
    RunWorld::setScrollingRocket = [](RocketController* r) {
        if (ScrollingWorld* w = instance.get()) w->SetRocket(r);
    };
    RunWorld::resetLaunchpad = [] {
        if (ScrollingWorld* w = instance.get()) w->ResetLaunchpad();
    };
    RunWorld::startLaunchAnimation = [] {
        if (ScrollingWorld* w = instance.get()) w->StartLaunchAnimation();
    };
}

void ScrollingWorld::OnDestroyed() {
    // Clears the reference only if it still points here; a newer world that has taken it over
    // stays registered.
    if (instance.get() == this) instance.reset();
}

void ScrollingWorld::SetSmokeRate(float rate) {
    if (platform::ParticleSystem* ps = launchpadParticles.get()) ps->emission.rateOverTime = rate;
}

void ScrollingWorld::ResetLaunchpad() {
    SetSmokeRate(0);
    if (platform::ParticleSystem* ps = launchpadParticles.get()) {
        ps->sceneObject().SetActive(false);
        ps->sceneObject().SetActive(true);
    }
    // Undoes the move that ProcessScrolling may have made to put the ground under a crashed pilot.
    if (platform::SceneObject* g = ground.get()) g->SetLocalPosition(Vector3::zero());
}

void ScrollingWorld::StartLaunchAnimation() {
    // A routine left from an earlier launch would otherwise end its wait during the new one and
    // cut the smoke short.
    currentLaunchAnimation.Stop();
    currentLaunchAnimation = platform::StartRoutine(*this, LaunchSmoke());
}

platform::Routine ScrollingWorld::LaunchSmoke() {
    SetSmokeRate(launchpadSmokeEmissionRate);
    co_await platform::WaitForSeconds{smokeDuration};
    SetSmokeRate(0);
}

void ScrollingWorld::ProcessScrolling() {
    RocketController* r = rocket.get();
    if (!r) return;
    const platform::Vector2 wp = r->worldPosition;
    if (r->activeState == RocketState::Crashed && r->height.y > 200) {
        platform::Rigidbody* pelvis = r->spawnedRagdollRoot.get();
        // The ground takes its x from the ragdoll but its y from the rocket's world position, so
        // it follows the pilot sideways only.
        if (platform::SceneObject* g = ground.get(); g && pelvis) g->SetPosition({pelvis->sceneObject().position().x, wp.y, 0});
    }
    const Vector3 root(wp.x, wp.y, 0);
    if (platform::Rigidbody* body = rb.get()) {
        body->MovePosition(root);
    } else {
        sceneObject().SetPosition(root);
    }
    if (SkyGradient* sky = SkyGradient::instance.get()) {
        // With a spacing value of 2 the spread is 2250 * 2 = 4500, so a height of 1125 gives a
        // progression of 0.25. A spread of zero or less gives 0 instead of dividing, and heights
        // beyond the spread give values above 1, as nothing is clamped here.
        const float spread = maximumGradientHeight * r->config.obstacleSpacing.GetValue(UpgradeSystem::upgradeProgressThrust());
        sky->progression = spread > 0 ? r->height.y / spread : 0;
    }
}
