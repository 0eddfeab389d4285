/*
 * Loads particle effect assets, keeps a ring of ready copies for each and plays them on request.
 * ParticleFX::Load caches one shared object per file, and FXManager finds its pools by the address
 * of that object, so triggers and manager must get their assets through the same cache. The
 * CreateFX overloads all end in the one taking an Effect, which resets a copy before it is reused.
 * FXTrigger reaches the manager through the static instance and does without effects while there
 * is none. The registration at the end connects these types to templates.
 */
#include "run/fx_manager.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/math/random.h"
#include "platform/physics/rigidbody.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "run/object_toggle.h"
#include "run/particle_burst.h"

using platform::ParticleSystem;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Keyed by the resolved file, so a change of asset folder never answers a stale asset.
std::unordered_map<std::string, std::shared_ptr<const ParticleFX>>& Cache() {
    // The map shares ownership, so assets already handed out outlive ClearCache. An asset loaded
    // again afterwards is a new object with a new address, which a manager does not find until it
    // goes through AddEffect.
    static std::unordered_map<std::string, std::shared_ptr<const ParticleFX>> cache;
    return cache;
}

float GameTime() { return static_cast<float>(platform::Time::time()); }

}  // namespace

// ============================================================================ ParticleFX

std::shared_ptr<ParticleFX> ParticleFX::FromJson(const platform::Json& json, std::string_view source) {
    const std::string where(source);
    if (!json.is_object()) {
        platform::Log("ParticleFX: '" + where + "' is not a JSON object.");
        return nullptr;
    }
    auto fx = std::make_shared<ParticleFX>();
    auto t = json.find("template");
    // The template is the one required entry; the pool size and the id fall back to their
    // defaults.
    if (t == json.end() || !t->is_string()) {
        platform::Log("ParticleFX: '" + where + "' names no \"template\".");
        return nullptr;
    }
    fx->fxTemplate = platform::Resources::LoadTemplate(t->get<std::string>());
    if (!fx->fxTemplate) return nullptr;
    for (auto [key, out] : {std::pair<const char*, std::int32_t*>{"poolSize", &fx->poolSize}, {"typeID", &fx->typeID}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!it->is_number_integer()) {
            platform::Log("ParticleFX: \"" + std::string(key) + "\" of '" + where + "' is not an integer; it keeps its default.");
            continue;
        }
        // Read as 64 bits and clamped before narrowing, so that a large number cannot wrap round.
        // A poolSize of 5000000000 becomes INT32_MAX here and then 256 in the check below.
        const auto v = it->get<std::int64_t>();
        *out = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    }
    if (fx->poolSize < 1 || fx->poolSize > kMaxPoolSize) {
        platform::Log("ParticleFX: the pool size of '" + where + "' is outside 1 to " + std::to_string(kMaxPoolSize) +
                      "; it is clamped.");
        fx->poolSize = std::clamp(fx->poolSize, 1, kMaxPoolSize);
    }
    return fx;
}

std::shared_ptr<const ParticleFX> ParticleFX::Load(std::string_view path) {
    auto file = platform::Resources::Resolve(path, "json");
    if (!file) {
        platform::Log("ParticleFX: no asset at '" + std::string(path) + "'.");
        return nullptr;
    }
    const std::string key = file->string();
    // Returning the same object for the same file is what makes the manager's lookup by pointer
    // work.
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto json = platform::Resources::LoadJson(path);
    if (!json) return nullptr;
    std::shared_ptr<const ParticleFX> fx = FromJson(*json, path);
    // Failures are not cached, so a later call tries the file again.
    if (fx) Cache()[key] = fx;
    return fx;
}

void ParticleFX::ClearCache() { Cache().clear(); }

// ============================================================================ FXManager

platform::Ref<FXManager> FXManager::instance;

ParticleSystem* FXManager::Effect::GetNext() {
    if (pool.empty()) return nullptr;
    // Guards against an index set from outside, as the field is public.
    if (poolIndex < 0 || poolIndex >= static_cast<std::int32_t>(pool.size())) poolIndex = 0;
    ParticleSystem* ps = pool[static_cast<std::size_t>(poolIndex)].get();
    // Advances even if the copy just taken is gone, so the next call moves on. In a pool of 3,
    // index 2 is followed by 0. Nothing checks whether a copy is still playing: when all are busy,
    // the one started longest ago is taken over.
    poolIndex = (poolIndex + 1) % static_cast<std::int32_t>(pool.size());
    return ps;
}

void FXManager::OnCreate() {
    instance = this;
    platform::SceneObject* pool = engine().CreateObject("FX_Pool");
    poolObject = pool;
    for (const auto& entry : platform::Resources::List("ParticleFX")) {
        if (auto fx = ParticleFX::Load(entry.path)) AddEffect(fx);
    }
    pool->SetParent(&sceneObject(), true);
}

void FXManager::OnDestroyed() {
    // A newer manager may have taken over the instance in the meantime, and its entry must
    // survive.
    if (instance.get() == this) instance.reset();
}

void FXManager::AddEffect(const std::shared_ptr<const ParticleFX>& fx) {
    platform::SceneObject* pool = poolObject.get();
    if (!fx || !fx->fxTemplate || !pool) return;
    Effect effect;
    effect.fx = fx;
    for (std::int32_t i = 0; i < fx->poolSize; ++i) {
        platform::SceneObject* copy = platform::Instantiate(engine(), *fx->fxTemplate, pool);
        // A failed copy ends the loop but not the effect: the ring works with those made so far,
        // and only an empty pool is dropped.
        if (!copy) break;
        // Copies wait inactive until CreateFX activates them.
        copy->SetActive(false);
        auto* ps = copy->GetComponent<ParticleSystem>();
        if (!ps) {
            platform::Log("FXManager: the template '" + fx->fxTemplate->source() + "' has no particle system at its root.");
            engine().Destroy(copy);
            return;
        }
        effect.pool.emplace_back(ps);
    }
    if (effect.pool.empty()) return;
    // The baselines are read here, before any play has changed the copy. CreateFX applies them to
    // every copy in the pool, as all come from one template.
    ParticleSystem& first = *effect.pool.front();
    effect.startColor = first.main.startColor;
    if (auto* renderer = first.sceneObject().GetComponent<platform::ParticleSystemRenderer>()) {
        effect.startMaterial = renderer->sharedMaterial();
    }
    const auto& vol = first.velocityOverLifetime;
    effect.startVelocityXCmin = vol.x.constantMin;
    effect.startVelocityXCmax = vol.x.constantMax;
    effect.startVelocityYCmin = vol.y.constantMin;
    effect.startVelocityYCmax = vol.y.constantMax;
    effect.startVelocityZCmin = vol.z.constantMin;
    effect.startVelocityZCmax = vol.z.constantMax;
    // The id table points into this map, which is sound because std::map does not move its
    // elements when others are added. The key stays valid because the stored effect shares
    // ownership of the asset.
    Effect& stored = effectLookup[fx.get()] = std::move(effect);
    // If two assets have the same typeID, the one added last answers to it. That includes the
    // default of -1, shared by all assets that give no id.
    effectLookupByID[fx->typeID] = &stored;
}

ParticleSystem* FXManager::CreateFX(Effect& effect, const Vector3& position, const Quaternion& rotation, bool play) {
    ParticleSystem* ps = effect.GetNext();
    if (!ps) return nullptr;
    platform::SceneObject& object = ps->sceneObject();
    object.SetPosition(position);
    object.SetRotation(rotation);
    // Callers receive the particle system and may recolour it or change its material, so both are
    // restored at every play.
    ps->main.startColor = effect.startColor;
    platform::Random& random = platform::Random::Shared();
    // Draws one fixed value per axis for this play; limits of 1 and 3 may give 2.2 for all its
    // particles.
    ps->velocityOverLifetime.x = random.Range(effect.startVelocityXCmin, effect.startVelocityXCmax);
    ps->velocityOverLifetime.y = random.Range(effect.startVelocityYCmin, effect.startVelocityYCmax);
    ps->velocityOverLifetime.z = random.Range(effect.startVelocityZCmin, effect.startVelocityZCmax);
    if (auto* renderer = object.GetComponent<platform::ParticleSystemRenderer>()) renderer->SetSharedMaterial(effect.startMaterial);
    object.SetActive(true);
    // A copy taken over in mid-play still holds particles from its former place.
    ps->Clear();
    if (play) ps->Play();
    return ps;
}

ParticleSystem* FXManager::CreateFX(const ParticleFX* fx, const Vector3& position, const Quaternion& rotation,
                                    const Vector3& force, bool play) {
    // A null asset and one the manager does not know are treated alike: nothing plays and the
    // result is null.
    auto it = fx ? effectLookup.find(fx) : effectLookup.end();
    if (it == effectLookup.end()) return nullptr;
    Effect& effect = it->second;
    // Started with play off, so that the force is in place before the first particle appears.
    ParticleSystem* ps = CreateFX(effect, position, rotation, false);
    if (!ps) return nullptr;
    auto& vol = ps->velocityOverLifetime;
    vol.enabled = true;
    // Replaces the single value drawn by the inner call with the whole range, moved by the force.
    // Limits of 1 and 3 with a force of 5 give 6 to 8.
    vol.x = platform::MinMaxCurve(effect.startVelocityXCmin + force.x, effect.startVelocityXCmax + force.x);
    vol.y = platform::MinMaxCurve(effect.startVelocityYCmin + force.y, effect.startVelocityYCmax + force.y);
    vol.z = platform::MinMaxCurve(effect.startVelocityZCmin + force.z, effect.startVelocityZCmax + force.z);
    if (play) ps->Play();
    return ps;
}

ParticleSystem* FXManager::CreateFX(const ParticleFX* fx, const Vector3& position, const Quaternion& rotation) {
    auto it = fx ? effectLookup.find(fx) : effectLookup.end();
    if (it == effectLookup.end()) return nullptr;
    return CreateFX(it->second, position, rotation, true);
}

ParticleSystem* FXManager::CreateFX(std::int32_t fxID, const Vector3& position, const Quaternion& rotation,
                                    const Vector3& velocity) {
    // An unknown id makes GetFX return null, which the overload called here accepts and answers
    // with null.
    return CreateFX(GetFX(fxID), position, rotation, velocity, true);
}

const ParticleFX* FXManager::GetFX(std::int32_t fxID) const {
    auto it = effectLookupByID.find(fxID);
    return it == effectLookupByID.end() ? nullptr : it->second->fx.get();
}

// ============================================================================ FXTrigger

void FXTrigger::PlaySound(const platform::SceneObject& at) {
    if (GameTime() < nextSound) return;
    AudioManager::PlaySoundEffectAt(sound, at.position(), 1, 1);
    // maxSoundRate is a pause in seconds, not a frequency: at 0.25, a sound at 10.0 silences this
    // trigger until 10.25. Impacts and area events share this limit.
    nextSound = GameTime() + maxSoundRate;
}

void FXTrigger::OnImpact(const platform::Collision& collision) {
    FXManager* manager = FXManager::instance.get();
    if (collide && manager && GameTime() >= nextFX) {
        // The reversed relative velocity serves both as facing and as added velocity, so (0,-5,0)
        // throws the particles upwards at 5.
        const Vector3 away = -collision.relativeVelocity;
        manager->CreateFX(collide.get(), collision.point, Quaternion::LookRotation(away), away, true);
        nextFX = GameTime() + maxFXRate;
    }
    // The sound has its own limit and may play when the effect is still held back.
    if (sound != AudioManager::SoundType::None && collision.collider) PlaySound(collision.collider->sceneObject());
}

void FXTrigger::PlayAreaEffect(const ParticleFX* fx, platform::Collider& other, bool entering) {
    // Without an effect for this event the sound is skipped too.
    if (!fx) return;
    Vector3 d = Vector3::forward();
    platform::Rigidbody* body = other.attachedRigidbody();
    // The velocity counts only if the body sits on the same object as the collider. A collider on
    // a child of the body keeps the forward direction, which then also adds a velocity of 1.
    if (body && body->owner() == other.owner()) {
        d = body->velocity();
        // A body at rest gives no direction to look along, so entering falls back to forward.
        if (entering && d == Vector3::zero()) d = Vector3::forward();
    }
    if (FXManager* manager = FXManager::instance.get()) {
        manager->CreateFX(fx, other.sceneObject().position(), Quaternion::LookRotation(d.normalized()), d, true);
    }
    if (sound != AudioManager::SoundType::None) PlaySound(other.sceneObject());
}

void FXTrigger::OnAreaEntered(platform::Collider& other) { PlayAreaEffect(enter.get(), other, true); }
void FXTrigger::OnAreaLeft(platform::Collider& other) { PlayAreaEffect(exit.get(), other, false); }

// ============================================================================ TimedDisableOnEnable

void TimedDisableOnEnable::OnEnabled() { endTime = GameTime() + delay; }

void TimedDisableOnEnable::OnFrame() {
    if (GameTime() >= endTime) sceneObject().SetActive(false);
}

// ============================================================================ Registration

void RegisterEffectsComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    ComponentRegistry::Register<FXManager>("FXManager");
    ComponentRegistry::Register<FXTrigger>("FXTrigger", [](FXTrigger& t, TemplateContext& f) {
        for (auto [key, out] : {std::pair<const char*, std::shared_ptr<const ParticleFX>*>{"enter", &t.enter},
                                {"exit", &t.exit},
                                {"collide", &t.collide}}) {
            std::string path;
            // A missing or empty path leaves the effect unset, which the trigger's methods accept.
            // Loading through the cache yields the same pointer the manager holds, provided the
            // asset is among those it added.
            if (f.Read(key, path) && !path.empty()) *out = ParticleFX::Load(path);
        }
        int sound = 0;
        if (f.Read("sound", sound)) {
            // Checked as an int before the cast, so an out-of-range number is reported rather than
            // turned into some other sound type.
            if (sound < 0 || sound > 255) f.Fail("\"sound\" must be a sound type from 0 to 255");
            else t.sound = static_cast<AudioManager::SoundType>(sound);
        }
        f.Read("maxFXRate", t.maxFXRate);
        f.Read("maxSoundRate", t.maxSoundRate);
    });
    ComponentRegistry::Register<TimedDisableOnEnable>("TimedDisableOnEnable",
                                                      [](TimedDisableOnEnable& t, TemplateContext& f) { f.Read("delay", t.delay); });
    ComponentRegistry::Register<ParticleBurstManager>("ParticleBurstManager");
    ComponentRegistry::Register<GenericObjectToggle>("GenericObjectToggle", [](GenericObjectToggle& t, TemplateContext& f) {
        std::vector<std::string> names;
        if (f.Read("names", names)) t.Configure(names);
    });
}
