/*
 * Colours the sky quad and steers the cloud layer from one input, the progression that
 * ScrollingWorld writes. The gradient is refreshed on every frame, whereas the clouds are touched
 * only once a rocket exists and has left the launch pad. The registration of both scrolling
 * components with their template fields is here too.
 */
#include "run/sky.h"

#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/render/mesh.h"
#include "platform/resources/component_registry.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"
#include "run/run_world.h"
#include "run/scrolling_world.h"

using platform::Vector3;

platform::Ref<SkyGradient> SkyGradient::instance;

void SkyGradient::OnCreate() {
    instance = this;
    mfilter = sceneObject().GetComponent<platform::MeshFilter>();
    RunWorld::clearClouds = [] {
        SkyGradient* sky = instance.get();
        // Instance and cloud layer are looked up at call time, so the delegate stays harmless when
        // either is absent.
        platform::ParticleSystem* c = sky ? sky->clouds.get() : nullptr;
        if (c) c->Stop(true, platform::ParticleSystemStopBehavior::StopEmittingAndClear);
    };
}

void SkyGradient::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}

void SkyGradient::UpdateGradient() {
    currentTopColor = topColor.Evaluate(progression);
    currentBotomColor = bottomColor.Evaluate(progression);
    currentColors = {currentBotomColor, currentTopColor, currentBotomColor, currentTopColor};
    platform::MeshFilter* filter = mfilter.get();
    platform::Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
    // The colours are written only to a mesh of exactly four vertices, one for each entry; a mesh
    // of another size keeps its own.
    if (mesh && mesh->vertexCount() == 4) mesh->colors.assign(currentColors.begin(), currentColors.end());
}

void SkyGradient::OnFrame() {
    UpdateGradient();
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    platform::ParticleSystem* c = clouds.get();
    // Without a rocket, or on the launch pad, the clouds are left as they are: neither started,
    // stopped nor given a new velocity.
    if (!rocket || rocket->activeState == RocketState::Launchpad || !c) return;
    // Both ends of the band count as inside. With the defaults, 0.05 and 0.5 play the clouds and
    // 0.9 stops them; the isPlaying checks limit Play and Stop to the change of state.
    if (progression >= minCloudHeightProgression && progression <= maxCloudHeightProgression) {
        if (!c->isPlaying()) c->Play();
    } else if (c->isPlaying()) {
        c->Stop();
    }
    Vector3 drift(rocket->velocity.x, rocket->velocity.y, 0);
    if (rocket->activeState == RocketState::Crashed) {
        platform::Rigidbody* pelvis = rocket->spawnedRagdollRoot.get();
        // After a crash the pilot's body sets the drift; while there is no ragdoll the clouds get
        // zero velocity.
        drift = pelvis ? pelvis->velocity() : Vector3::zero();
    }
    // The negative scale turns the motion round: a climb of 50 at scale 0.1 gives the clouds -5 in
    // y.
    QuibixExtensions::SetVelocity(c, drift * -cloudVelocityScale);
}

// Binds template keys to public fields. Progression has no key because it is computed at run time.
void RegisterScrollingWorldComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    ComponentRegistry::Register<ScrollingWorld>("ScrollingWorld", [](ScrollingWorld& w, TemplateContext& f) {
        f.Read("maximumGradientHeight", w.maximumGradientHeight);
        f.Read("smokeDuration", w.smokeDuration);
    });
    ComponentRegistry::Register<SkyGradient>("SkyGradient", [](SkyGradient& s, TemplateContext& f) {
        f.ReadGradient("topColor", s.topColor);
        f.ReadGradient("bottomColor", s.bottomColor);
        f.ReadComponent("clouds", s.clouds);
        f.Read("cloudVelocityScale", s.cloudVelocityScale);
        f.Read("minCloudHeightProgression", s.minCloudHeightProgression);
        f.Read("maxCloudHeightProgression", s.maxCloudHeightProgression);
    });
}
