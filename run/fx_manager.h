// FXManager: the scene-wide pool of short particle effects. Every effect is a ParticleFX data
// asset of the packaged folder "ParticleFX" (a template whose root carries a particle system, a
// pool size and a numeric id); at creation the manager makes `poolSize` copies of each under
// "FX_Pool", and a play takes the next copy in turn (a ring, never grown), restores the first
// copy's colour, material and velocities, adds an optional force and plays it.
// FXTrigger plays effects where something enters, leaves or hits its object; TimedDisableOnEnable
// deactivates its object a fixed game time after every activation.
//
// ParticleFX JSON: {"template": "FX/CoinBurst", "poolSize": 10, "typeID": 2} (the template is a
// resource path). Depends on: core, math, render (particle system), resources, run (audio).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/resources/template.h"
#include "run/audio_manager.h"

class ParticleFX {
public:
    static constexpr std::int32_t kMaxPoolSize = 256;

    // `template` in the asset.
    std::shared_ptr<const platform::Template> fxTemplate;
    std::int32_t poolSize = 10;
    std::int32_t typeID = -1;

    // The asset at a resource path, loaded once per file; none (with one log line) when it is
    // missing, malformed or names no loadable template. A pool size outside [1, 256] is clamped.
    static std::shared_ptr<const ParticleFX> Load(std::string_view path);
    static std::shared_ptr<ParticleFX> FromJson(const platform::Json& json, std::string_view source);
    static void ClearCache();
};

class FXManager : public platform::Component {
public:
    struct Effect {
        std::shared_ptr<const ParticleFX> fx;
        platform::MinMaxGradient startColor;
        float startVelocityXCmin = 0, startVelocityXCmax = 0;
        float startVelocityYCmin = 0, startVelocityYCmax = 0;
        float startVelocityZCmin = 0, startVelocityZCmax = 0;
        std::shared_ptr<platform::Material> startMaterial;
        std::vector<platform::Ref<platform::ParticleSystem>> pool;
        std::int32_t poolIndex = 0;

        // The copy at poolIndex; the index moves on in turn.
        platform::ParticleSystem* GetNext();
    };

    static platform::Ref<FXManager> instance;
    std::map<const ParticleFX*, Effect> effectLookup;
    std::map<std::int32_t, Effect*> effectLookupByID;
    platform::Ref<platform::SceneObject> poolObject;

    void OnCreate() override;
    void OnDestroyed() override;

    platform::ParticleSystem* CreateFX(std::int32_t fxID, const platform::Vector3& position, const platform::Quaternion& rotation,
                                       const platform::Vector3& velocity);
    platform::ParticleSystem* CreateFX(const ParticleFX* fx, const platform::Vector3& position, const platform::Quaternion& rotation,
                                       const platform::Vector3& force, bool play);
    platform::ParticleSystem* CreateFX(const ParticleFX* fx, const platform::Vector3& position, const platform::Quaternion& rotation);
    platform::ParticleSystem* CreateFX(Effect& effect, const platform::Vector3& position, const platform::Quaternion& rotation,
                                       bool play);
    const ParticleFX* GetFX(std::int32_t fxID) const;

    // Adds the effect of one asset (what creation does for each asset of the folder).
    void AddEffect(const std::shared_ptr<const ParticleFX>& fx);
};

class FXTrigger : public platform::Component {
public:
    std::shared_ptr<const ParticleFX> enter, exit, collide;
    AudioManager::SoundType sound = AudioManager::SoundType::None;
    float maxFXRate = 0.25f;
    float nextFX = 0;
    float maxSoundRate = 0.25f;
    float nextSound = 0;

    void OnImpact(const platform::Collision& collision) override;
    void OnAreaEntered(platform::Collider& other) override;
    void OnAreaLeft(platform::Collider& other) override;
    void PlaySound(const platform::SceneObject& at);

private:
    void PlayAreaEffect(const ParticleFX* fx, platform::Collider& other, bool entering);
};

class TimedDisableOnEnable : public platform::Component {
public:
    float delay = 2;
    float endTime = 0;
    void OnEnabled() override;
    void OnFrame() override;
};

// Registers "FXManager", "FXTrigger", "TimedDisableOnEnable", "ParticleBurstManager" and
// "GenericObjectToggle" with their field loaders.
void RegisterEffectsComponents();
