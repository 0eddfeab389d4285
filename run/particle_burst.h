// ParticleBurstManager: bursts of particles described by ParticleBurst data assets (a destructible
// part's debris). All bursts that use one particle-system template share ONE system in the scene
// (a ParticleBurstLayer, made at the template's first burst): each burst resets the system to
// the template's settings, applies its overrides (colour, size, speed, emitter shape sized to
// the breaking object), moves the emitter, emits and pushes only the new particles with a force,
// optionally scattered by noise. Earlier bursts' particles keep flying.
//
// ParticleBurst JSON: {"layer": "FX/Debris", "inheritForceScale": 1, "overrideColor": true,
//   "color": [[r, g, b, a, time], ...], "overrideSize": true, "minSize": 0.1, "maxSize": 0.3,
//   "overrideStartSpeed": false, "minStartSpeed": 0, "maxStartSpeed": 0, "overrideShape": true,
//   "shape": 0, "enableForceNoise": false, "noiseForceLift": 0, "noiseForceBias": 0}
// Depends on: core, math, render (particle system), resources.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_storage.h"
#include "platform/core/object_ref.h"
#include "platform/math/gradient.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/render/particle_system.h"
#include "platform/resources/template.h"

class ParticleBurst {
public:
    enum class Shape : std::int32_t { Cube = 0, Sphere = 1, Fountain = 2 };

    std::shared_ptr<const platform::Template> layer;
    float inheritForceScale = 1;
    bool overrideColor = false;
    platform::Gradient color;
    bool overrideSize = false;
    float minSize = 0, maxSize = 0;
    bool overrideStartSpeed = false;
    float minStartSpeed = 0, maxStartSpeed = 0;
    bool overrideShape = false;
    Shape shape = Shape::Cube;
    bool enableForceNoise = false;
    float noiseForceLift = 0;
    float noiseForceBias = 0;

    // A missing or malformed asset logs one line and answers null.
    static std::shared_ptr<ParticleBurst> Load(std::string_view path);
    static std::shared_ptr<ParticleBurst> FromJson(const platform::Json& json, std::string_view source);
};

// Layers made scene after scene reuse the same memory.
class ParticleBurstLayer : public platform::InRecycledStorage {
public:
    // The particle buffer never grows past this, whatever the template asks for.
    static constexpr int kMaxBufferParticles = 100000;

    std::shared_ptr<const platform::Template> layerTemplate;
    platform::Ref<platform::ParticleSystem> particleSystem;
    std::vector<platform::Particle> particles;
    platform::MinMaxGradient startColor;
    platform::MinMaxCurve startSize, startSpeed;
    platform::ParticleSystemShapeType startShape = platform::ParticleSystemShapeType::Cone;
    float startShapeRadius = 1;
    platform::Vector3 startShapeScale{1, 1, 1}, startShapeRotation{0, 0, 0};

    // Makes a copy of the template at the scene's root (no system when the template has none).
    ParticleBurstLayer(platform::Engine& engine, std::shared_ptr<const platform::Template> layerTemplate);
    // Leaves its particle buffer to the next layer made.
    ~ParticleBurstLayer();

    void ConfigureParticleSystem(const ParticleBurst& burst, const platform::Vector3& position,
                                 const platform::Quaternion& rotation, const platform::Vector3& scale);
    void ResetParticleSystem();
    void Burst(const ParticleBurst& burst, std::int32_t count, const platform::Vector3& force);
};

class ParticleBurstManager : public platform::Component {
public:
    static platform::Ref<ParticleBurstManager> instance;
    using LayerMap = std::map<const platform::Template*, std::unique_ptr<ParticleBurstLayer>, std::less<>,
                              platform::ObjectStorageAllocator<std::pair<const platform::Template* const,
                                                                         std::unique_ptr<ParticleBurstLayer>>>>;
    LayerMap instances;

    void OnCreate() override;
    void OnDestroyed() override;

    void Burst(const ParticleBurst& burst, const platform::SceneObject& target, std::int32_t count,
               const platform::Vector3& force);
    void Burst(const ParticleBurst& burst, const platform::Vector3& position, const platform::Quaternion& rotation,
               const platform::Vector3& scale, std::int32_t count, const platform::Vector3& force);
    void Burst(const ParticleBurst& burst, const platform::Vector3& position, const platform::Quaternion& rotation,
               std::int32_t count, const platform::Vector3& force);
    // The layer of the burst's template, made on first use; null for a burst without a template.
    ParticleBurstLayer* GetLayer(const ParticleBurst& effect);
};
