/*
 * Turns JSON assets into checked ParticleBurst data and plays them through one cached layer per
 * template. FromJson refuses an asset at the first bad field, so the playing code works from data
 * whose types were checked. A manager Burst call finds or makes the layer, then resets, configures
 * and emits in that order, because the layer's system still carries the previous burst's
 * overrides. A layer without a particle system stays in the cache and its methods return early.
 * Layers hand their particle buffers to a shared spare store on destruction, and new layers draw
 * from it.
 */
#include "run/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/spare_buffers.h"
#include "platform/math/random.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

using platform::ParticleSystem;
using platform::Quaternion;
using platform::Vector3;

// ============================================================================ ParticleBurst

std::shared_ptr<ParticleBurst> ParticleBurst::FromJson(const platform::Json& json, std::string_view source) {
    const std::string where(source);
    // Logs the reason and yields a null pointer, so "return fail(...)" ends the parse and drops
    // the half-filled burst.
    auto fail = [&](const std::string& why) {
        platform::Log("ParticleBurst: '" + where + "' " + why + ".");
        return std::shared_ptr<ParticleBurst>();
    };
    if (!json.is_object()) return fail("is not a JSON object");
    auto burst = std::make_shared<ParticleBurst>();
    auto layer = json.find("layer");
    if (layer == json.end() || !layer->is_string()) return fail("names no \"layer\" template");
    burst->layer = platform::Resources::LoadTemplate(layer->get<std::string>());
    if (!burst->layer) return nullptr;
    // Each key is paired with the member it fills. A missing key keeps the member's default, while
    // a present key of the wrong type rejects the whole asset.
    for (auto [key, out] : {std::pair<const char*, bool*>{"overrideColor", &burst->overrideColor},
                            {"overrideSize", &burst->overrideSize},
                            {"overrideStartSpeed", &burst->overrideStartSpeed},
                            {"overrideShape", &burst->overrideShape},
                            {"enableForceNoise", &burst->enableForceNoise}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!it->is_boolean()) return fail("has a \"" + std::string(key) + "\" that is not true or false");
        *out = it->get<bool>();
    }
    for (auto [key, out] : {std::pair<const char*, float*>{"inheritForceScale", &burst->inheritForceScale},
                            {"minSize", &burst->minSize},
                            {"maxSize", &burst->maxSize},
                            {"minStartSpeed", &burst->minStartSpeed},
                            {"maxStartSpeed", &burst->maxStartSpeed},
                            {"noiseForceLift", &burst->noiseForceLift},
                            {"noiseForceBias", &burst->noiseForceBias}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        // The finite check runs on the float that will be stored, so an infinity cannot reach the
        // sizes, speeds or forces.
        if (!it->is_number() || !std::isfinite(it->get<float>())) return fail("has a \"" + std::string(key) + "\" that is not a number");
        *out = it->get<float>();
    }
    if (auto it = json.find("shape"); it != json.end()) {
        if (!it->is_number_integer()) return fail("has a \"shape\" that is not an integer");
        // Clamped before narrowing so that a huge number cannot wrap onto a valid shape:
        // 4294967296 would become 0, Cube, but ends up as INT32_MAX. Numbers outside 0 to 2 are
        // accepted here and match no case in ConfigureParticleSystem, which leaves the template's
        // shape in place.
        burst->shape = static_cast<Shape>(static_cast<std::int32_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), INT32_MIN, INT32_MAX)));
    }
    if (auto it = json.find("color"); it != json.end()) {
        if (!platform::ParseGradient(*it, burst->color)) return fail("has a \"color\" that is not a list of [r, g, b, a, time] keys");
    }
    return burst;
}

std::shared_ptr<ParticleBurst> ParticleBurst::Load(std::string_view path) {
    auto json = platform::Resources::LoadJson(path);
    if (!json) return nullptr;
    return FromJson(*json, path);
}

// ============================================================================ ParticleBurstLayer

namespace {

// Particle buffers of layers that went, for layers made later (a scene made again) to take.
platform::SpareBuffers<std::vector<platform::Particle>>& SpareLayerBuffers() {
    // Allocated once and not deleted, so a layer destroyed during program exit can still hand its
    // buffer back.
    static auto* spares = new platform::SpareBuffers<std::vector<platform::Particle>>(512 * 1024);
    return *spares;
}

}  // namespace

ParticleBurstLayer::ParticleBurstLayer(platform::Engine& engine, std::shared_ptr<const platform::Template> tmpl)
    : layerTemplate(std::move(tmpl)) {
    // A null template gives a null copy, and the constructor then ends with particleSystem unset
    // and no log line.
    platform::SceneObject* copy = layerTemplate ? platform::Instantiate(engine, *layerTemplate, nullptr) : nullptr;
    ParticleSystem* ps = copy ? copy->GetComponent<ParticleSystem>() : nullptr;
    if (!ps) {
        if (copy) {
            platform::Log("ParticleBurstManager: the template '" + layerTemplate->source() + "' has no particle system at its root.");
            // The copy is of no use without a system at its root, so it is removed from the scene
            // again. The saved start values keep their defaults.
            engine.Destroy(copy);
        }
        return;
    }
    particleSystem = ps;
    // Bounds the buffer on both sides: a template asking for 250000 particles gets room for
    // 100000, and a negative maximum gives 0 instead of a huge unsigned size.
    const auto room = static_cast<std::size_t>(std::clamp(ps->main.maxParticles, 0, kMaxBufferParticles));
    SpareLayerBuffers().Fit(particles, room);
    particles.reserve(room);
    ps->GetParticles(particles);
    // Snapshot of the settings that a burst may override. It must be taken before the first
    // ConfigureParticleSystem call, since ResetParticleSystem treats these values as the
    // template's own.
    startColor = ps->main.startColor;
    startSize = ps->main.startSize;
    startSpeed = ps->main.startSpeed;
    startShape = ps->shape.shapeType;
    startShapeRadius = ps->shape.radius;
    startShapeScale = ps->shape.scale;
    startShapeRotation = ps->shape.rotation;
}

ParticleBurstLayer::~ParticleBurstLayer() { SpareLayerBuffers().Keep(particles); }

// Restores what ConfigureParticleSystem can change, apart from position and rotation, which that
// method sets on every burst. A new override needs its value saved in the constructor and restored
// here, or it would leak into later bursts of the same template.
void ParticleBurstLayer::ResetParticleSystem() {
    ParticleSystem* ps = particleSystem.get();
    if (!ps) return;
    ps->main.startColor = startColor;
    ps->main.startSize = startSize;
    ps->main.startSpeed = startSpeed;
    ps->shape.shapeType = startShape;
    ps->shape.radius = startShapeRadius;
    ps->shape.scale = startShapeScale;
    ps->shape.rotation = startShapeRotation;
}

void ParticleBurstLayer::ConfigureParticleSystem(const ParticleBurst& burst, const Vector3& position, const Quaternion& rotation,
                                                 const Vector3& scale) {
    ParticleSystem* ps = particleSystem.get();
    if (!ps) return;
    ps->sceneObject().SetPosition(position);
    ps->sceneObject().SetRotation(rotation);
    // Without an override flag the value restored by ResetParticleSystem stays in force; this
    // holds for colour, speed, size and shape alike.
    if (burst.overrideColor) {
        // Set in place: the burst's keys are copied into the key storage already there.
        platform::MinMaxGradient& colour = ps->main.startColor;
        colour.mode = platform::ParticleSystemGradientMode::RandomColor;
        colour.color = colour.colorMin = colour.colorMax = platform::Color::white();
        colour.gradient = burst.color;
    }
    if (burst.overrideStartSpeed) ps->main.startSpeed = platform::MinMaxCurve(burst.minStartSpeed, burst.maxStartSpeed);
    if (burst.overrideSize) ps->main.startSize = platform::MinMaxCurve(burst.minSize, burst.maxSize);
    if (!burst.overrideShape) return;
    // Half the largest axis, so the round shapes span the object's longest side: a scale of (2, 4,
    // 1) gives a radius of 2.
    const float radius = 0.5f * std::max({scale.x, scale.y, scale.z});
    switch (burst.shape) {
        case ParticleBurst::Shape::Cube:
            // The model's box emits from the box itself; it stands in for the box shell.
            ps->shape.shapeType = platform::ParticleSystemShapeType::Box;
            ps->shape.scale = scale;
            ps->shape.rotation = Vector3::zero();
            break;
        case ParticleBurst::Shape::Sphere:
            ps->shape.shapeType = platform::ParticleSystemShapeType::Sphere;
            ps->shape.radius = radius;
            ps->shape.rotation = Vector3::zero();
            break;
        case ParticleBurst::Shape::Fountain:
            ps->shape.shapeType = platform::ParticleSystemShapeType::Cone;
            ps->shape.radius = radius;
            // Turned a quarter circle about x to change the direction in which the cone emits.
            ps->shape.rotation = Vector3(-90, 0, 0);
            break;
    }
}

// Expects a system already reset and configured. A count of zero or less emits nothing.
void ParticleBurstLayer::Burst(const ParticleBurst& burst, std::int32_t count, const Vector3& force) {
    ParticleSystem* ps = particleSystem.get();
    if (!ps || count <= 0) return;
    // The particle count before emitting marks where the new ones begin. With 40 alive and 12
    // emitted, a is 40 and n is 52, so indices 40 to 51 get the push. This relies on new particles
    // following the old ones in the buffer.
    const int a = ps->GetParticles(particles);
    ps->Emit(count);
    const int n = ps->GetParticles(particles);
    const Vector3 f = force * burst.inheritForceScale;
    const float m = f.magnitude();
    platform::Random& random = platform::Random::Shared();
    for (int i = a; i < n; ++i) {
        Vector3 g = f;
        if (burst.enableForceNoise) {
            const Vector3 r = random.insideUnitSphere();
            // The noise vector is scaled by the force's own strength, then lifted along y. With m
            // = 10, a lift of 3 and r = (0.5, 0.2, -0.1) it is (5, 5, -1). The bias blends from
            // the plain force at 0 to this vector at 1, with a fresh r per particle.
            g = Vector3::Slerp(f, Vector3(m * r.x, burst.noiseForceLift + m * r.y, m * r.z), burst.noiseForceBias);
        }
        particles[static_cast<std::size_t>(i)].velocity += g;
    }
    // The velocities were changed in the buffer copy, so they must be written back to take effect.
    ps->SetParticles(particles, n);
}

// ============================================================================ ParticleBurstManager

platform::Ref<ParticleBurstManager> ParticleBurstManager::instance;

void ParticleBurstManager::OnCreate() {
    // The first live manager wins: a later one destroys its own scene object and leaves the shared
    // reference alone.
    if (ParticleBurstManager* live = instance.get(); live && live != this) {
        engine().Destroy(&sceneObject());
        return;
    }
    instance = this;
}

void ParticleBurstManager::OnDestroyed() {
    // The check keeps a rejected duplicate from clearing the reference to the live manager.
    if (instance.get() == this) instance.reset();
}

ParticleBurstLayer* ParticleBurstManager::GetLayer(const ParticleBurst& effect) {
    if (!effect.layer) return nullptr;
    // Keyed by the template's address. The layer holds a shared pointer to that template, so the
    // address cannot be reused for another one while the entry exists.
    auto it = instances.find(effect.layer.get());
    if (it == instances.end()) {
        auto layer = std::make_unique<ParticleBurstLayer>(engine(), effect.layer);
        if (ParticleSystem* ps = layer->particleSystem.get()) ps->sceneObject().SetParent(&sceneObject(), true);
        // Stored even when the layer has no system, so a faulty template is copied and logged once
        // instead of at every burst.
        it = instances.emplace(effect.layer.get(), std::move(layer)).first;
    }
    return it->second.get();
}

void ParticleBurstManager::Burst(const ParticleBurst& burst, const Vector3& position, const Quaternion& rotation,
                                 const Vector3& scale, std::int32_t count, const Vector3& force) {
    ParticleBurstLayer* layer = GetLayer(burst);
    if (!layer) return;
    layer->ResetParticleSystem();
    layer->ConfigureParticleSystem(burst, position, rotation, scale);
    layer->Burst(burst, count, force);
}

void ParticleBurstManager::Burst(const ParticleBurst& burst, const platform::SceneObject& target, std::int32_t count,
                                 const Vector3& force) {
    // Uses the target's world scale, so an overridden emitter shape fits the object as it appears,
    // parents included.
    Burst(burst, target.position(), target.rotation(), target.lossyScale(), count, force);
}

void ParticleBurstManager::Burst(const ParticleBurst& burst, const Vector3& position, const Quaternion& rotation,
                                 std::int32_t count, const Vector3& force) {
    // Unit scale gives an overridden sphere or cone a radius of 0.5.
    Burst(burst, position, rotation, Vector3::one(), count, force);
}
