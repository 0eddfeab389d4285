/*
 * Deals pickups out to slots in the world and applies their effect when the rocket takes them. An
 * enabled PickupObject asks the shared PickupSpawner for a pickup; the spawner picks a type from
 * its timed rules and takes an instance from its pool. The pickup then copies the slot's pose late
 * in the frame until a collision collects it or the slot is disabled, and both ways end in
 * Release, which returns it to the pool. Fuel, laser and shield restart their rule's timer when
 * collected. Loaders at the end fill these components from templates.
 */
#include "run/pickup.h"

#include <string>

#include "foundation/global.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/math/same_bits.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "run/fx_manager.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/object_pool.h"
#include "run/powerup_manager.h"
#include "run/rocket_controller.h"
#include "run/run_world.h"
#include "run/upgrade_system.h"
#include "screens/game_screens.h"
#include "services/analytics.h"

platform::Ref<PickupSpawner> PickupSpawner::instance;

namespace {

float GameTime() { return static_cast<float>(platform::Time::time()); }

void TypeCollected(PickupType type) {
    // Without a spawner the call does nothing, so collecting still works and just leaves the
    // timers alone.
    if (PickupSpawner* spawner = PickupSpawner::instance.get()) spawner->TypeCollected(type);
}

std::string RootPath(const std::string& name) {
    auto root = Global::ResourceRoot();
    // The name must start with a slash. With a root the two are joined; without one the slash is
    // dropped, so "/A/B" becomes "A/B".
    return root ? *root + name : name.substr(1);
}

// The Obstacle fields of a pickup slot or boost zone template.
void ReadObstacleFields(Obstacle& o, platform::TemplateContext& f) {
    // Reuses the loader registered under "Obstacle", looked up at load time. If none is
    // registered, the obstacle fields keep their defaults.
    if (const auto* loader = platform::ComponentRegistry::FindLoader("Obstacle")) (*loader)(o, f);
}

}  // namespace

// =============================================================================================
// Pickups

void PickupBase::OnLateFrame() {
    platform::SceneObject* ref = refXForm.get();
    // A pickup without a slot to follow stays where it is.
    if (!ref) return;
    platform::SceneObject& self = sceneObject();
    // A root's local pose is its world pose. Two roots whose stamps did not move since the last
    // follow are where it left them; a pickup already where its slot is stays untouched.
    const bool root = self.parent() == nullptr;
    // The shortcut needs both objects to be roots, the same slot as last time and both stamps
    // unchanged. A stamp of 0 counts as not yet followed. If anything else moved the pickup, its
    // own stamp differs and it is put back on the slot.
    if (root && !ref->parent() && ref == followed_ && followedStamp_ != 0 && ref->changeStamp() == followedStamp_ &&
        self.changeStamp() == ownStamp_) {
        return;
    }
    const platform::Vector3 p = ref->position();
    if (!root || !platform::SameBits(self.localPosition(), p)) self.SetPosition(p);
    const platform::Quaternion q = ref->rotation();
    if (!root || !platform::SameBits(self.localRotation(), q)) self.SetRotation(q);
    followed_ = ref;
    // Both stamps are read after the writes above. Taken earlier, the pickup's own move would look
    // like an outside change in the next frame.
    followedStamp_ = ref->changeStamp();
    ownStamp_ = self.changeStamp();
}

void PickupBase::PlayCollectEffects(RocketController* rocket, AudioManager::SoundType sound, int fxId) {
    AudioManager::PlaySoundEffect(sound, 1, 1, false, false);
    if (FXManager* fx = FXManager::instance.get()) {
        platform::Vector3 velocity{0, 0, 0};
        // Effects drift against the rocket at half its speed: a velocity of (10, 40) gives (-5,
        // -20, 0). Without a rocket they start at rest.
        if (rocket) velocity = {rocket->velocity.x * -0.5f, rocket->velocity.y * -0.5f, 0};
        fx->CreateFX(fxId, sceneObject().position(), sceneObject().rotation(), velocity);
    }
}

void CoinPickup::Collect(RocketController* rocket) {
    AudioManager::PlaySoundEffect(AudioManager::SoundType::CoinCollected, 1, 1, false, false);
    platform::Vector3 offset = sceneObject().position();
    // The award gets the coin's position relative to the rocket, or its world position when there
    // is no rocket with an owner.
    if (rocket && rocket->owner()) offset = offset - rocket->sceneObject().position();
    if (UpgradeSystem::DoublingCoinPickupValues()) {
        GradingSystem::AwardBonusCoins(2, offset, 0);
    } else {
        GradingSystem::AwardBonusCoin(offset);
    }
    PersistentUIScreen::BlingCoins(true, true);
    if (FXManager* fx = FXManager::instance.get()) {
        platform::Vector3 velocity{0, 0, 0};
        if (rocket) velocity = {rocket->velocity.x * -0.5f, rocket->velocity.y * -0.5f, 0};
        fx->CreateFX(2, sceneObject().position(), sceneObject().rotation(), velocity);
    }
}

void FuelPickup::Collect(RocketController* rocket) {
    TypeCollected(PickupType::Fuel);
    AudioManager::PlaySoundEffect(AudioManager::SoundType::Pickup_Fuel, 1, 1, false, false);
    // amountToAdd is a fraction of the tank: 0.25 with a maxFuel of 80 adds 20.
    if (rocket) rocket->ChangeFuelLevel(rocket->maxFuel * amountToAdd);
    if (FXManager* fx = FXManager::instance.get()) {
        platform::Vector3 velocity{0, 0, 0};
        if (rocket) velocity = {rocket->velocity.x * -0.5f, rocket->velocity.y * -0.5f, 0};
        fx->CreateFX(5, sceneObject().position(), sceneObject().rotation(), velocity);
    }
    Analytics::CollectPickup(PickupType::Fuel);
}

void LaserPickup::Collect(RocketController* rocket) {
    TypeCollected(PickupType::Laser);
    PlayCollectEffects(rocket, AudioManager::SoundType::Pickup_Weapon, 6);
    PowerupManager::ActivatePowerup(Powerup::Laser, laserDuration);
    Analytics::CollectPickup(PickupType::Laser);
}

void ShieldPickup::Collect(RocketController* rocket) {
    TypeCollected(PickupType::Shield);
    PlayCollectEffects(rocket, AudioManager::SoundType::Pickup_Shield, 4);
    PowerupManager::ActivatePowerup(Powerup::Shield, shieldDuration);
    Analytics::CollectPickup(PickupType::Shield);
}

// =============================================================================================
// Pickup slot

void PickupObject::OnEnabled() {
    Obstacle::OnEnabled();
    // Forgets the pickup of an earlier use first, so that any early return below leaves the slot
    // empty. Collisions with an empty slot have no pickup effect.
    currentPickup.reset();
    PickupSpawner* spawner = PickupSpawner::instance.get();
    if (!spawner) return;
    platform::SceneObject* pickup = spawner->GetPickup();
    if (!pickup) return;
    PickupBase* base = pickup->GetComponent<PickupBase>();
    if (!base) {
        platform::Log("PickupObject: pickup '" + pickup->name() + "' has no pickup component; it goes back to the pool.");
        // The instance came out of the pool, so it must go back before giving up.
        spawner->ReleasePickup(pickup);
        return;
    }
    currentPickup = base;
    // The link and the pose are set before activation, so code that runs on activation finds the
    // pickup already at its slot.
    base->refXForm = &sceneObject();
    pickup->SetPosition(sceneObject().position());
    pickup->SetRotation(sceneObject().rotation());
    pickup->SetActive(true);
}

void PickupObject::OnDisabled() {
    Obstacle::OnDisabled();
    Release();
}

void PickupObject::ProcessCollisionEffect(RocketController* rocket, bool) {
    PickupBase* pickup = currentPickup.get();
    if (!pickup) return;
    GameManager::runTally.pickupsTaken++;
    // Collect must come before Release, because it reads the pickup's position for effects and
    // awards. Release then empties the slot, so a second collision neither counts nor collects
    // again.
    pickup->Collect(rocket);
    Release();
}

void PickupObject::Release() {
    PickupBase* pickup = currentPickup.get();
    // The reference is cleared before the pickup is handed back, which makes Release repeatable:
    // disabling a slot whose pickup was already collected does nothing more.
    currentPickup.reset();
    if (!pickup) return;
    // Cut the link, or the pooled pickup would go on following a slot that may be reused
    // elsewhere.
    pickup->refXForm.reset();
    if (PickupSpawner* spawner = PickupSpawner::instance.get()) {
        spawner->ReleasePickup(&pickup->sceneObject());
    } else {
        // With the spawner gone there is no pool to return to, so the pickup is just switched off.
        pickup->sceneObject().SetActive(false);
    }
}

// =============================================================================================
// Spawner

void PickupSpawner::OnCreate() {
    instance = this;
    ObjectPool* pool = sceneObject().AddComponent<ObjectPool>();
    pickupPool = pool;
    pool->Init(pickups, false);
    // One instance of each template made and parked at once.
    for (int i = 0; i < static_cast<int>(pickups.size()); ++i) {
        if (platform::SceneObject* o = pool->GetObject(i)) pool->ReleaseObject(o);
    }
    pool->disableOnInstantiate = false;
    // The hook looks the spawner up when called instead of capturing this one, so it always acts
    // on the current instance.
    RunWorld::pickupInitRules = [] {
        if (PickupSpawner* spawner = PickupSpawner::instance.get()) spawner->InitRules();
    };
}

void PickupSpawner::OnDestroyed() {
    // A spawner that has been replaced must not clear the newer one's reference or hook.
    if (instance.get() == this) {
        instance.reset();
        RunWorld::pickupInitRules = nullptr;
    }
}

void PickupSpawner::InitRules() {
    const float now = GameTime();
    for (PickupRule& rule : rules) {
        // Starts the initial delay from the current time: at 12 with a startSpawnTime of 20, the
        // type is due from 32. A startSpawnTime of zero or less leaves nextSpawnTime as it stands.
        if (rule.startSpawnTime > 0) rule.nextSpawnTime = now + rule.startSpawnTime;
    }
}

// Not a plain query: choosing a high-value type also pushes its timer forward, so call it just
// when a pickup will be handed out.
PickupType PickupSpawner::GetNextType() {
    // The loop below reads rules by e + 1, which skips entry 0 and needs entries 1 to 3. A shorter
    // list yields coins.
    if (rules.size() < 4) return PickupType::Coin;
    const float now = GameTime();
    // A random order decides which type is asked first when several are due at once.
    const auto& order = highValuePickupOrders[platform::Random::Shared().Range(0, 6)];
    for (int e : order) {
        PickupRule& rule = rules[e + 1];
        if (rule.nextSpawnTime <= now) {
            // The wait starts when the pickup is handed out and starts over if it is collected.
            // With a minTimeFromLast of 30, one dealt at 50 blocks its type until 80; collected at
            // 58, it blocks until 88.
            rule.nextSpawnTime = now + rule.minTimeFromLast;
            return rule.pickupType;
        }
    }
    return PickupType::Coin;
}

platform::SceneObject* PickupSpawner::GetPickup() {
    ObjectPool* pool = pickupPool.get();
    if (!pool) return nullptr;
    // The type's number is the index into both the template list and the pool, so the "pickups"
    // list must follow the order of PickupType.
    const int index = static_cast<int>(GetNextType());
    if (index < 0 || index >= static_cast<int>(pickups.size())) return nullptr;
    return pool->GetObject(index);
}

void PickupSpawner::TypeCollected(PickupType type) {
    for (PickupRule& rule : rules) {
        if (rule.pickupType == type) {
            rule.nextSpawnTime = GameTime() + rule.minTimeFromLast;
            // Stops at the first match, so a second rule of the same type would keep its timer.
            return;
        }
    }
}

void PickupSpawner::ReleasePickup(platform::SceneObject* pickup) {
    if (!pickup) return;
    if (ObjectPool* pool = pickupPool.get()) {
        pool->ReleaseObject(pickup);
    } else {
        pickup->SetActive(false);
    }
}

// =============================================================================================
// Registration

namespace {

bool ReadPickupType(platform::TemplateContext& f, const platform::Json& value, PickupType& out) {
    if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 3) {
        f.Fail("\"pickupType\" must be a pickup type from 0 to 3");
        return false;
    }
    out = static_cast<PickupType>(value.get<int>());
    return true;
}

// Missing "pickups" or "rules" keys leave the matching list untouched. When a rule is malformed,
// loading stops and the list holds the rules read before it.
void LoadSpawner(PickupSpawner& s, platform::TemplateContext& f) {
    std::vector<std::string> paths;
    if (f.Read("pickups", paths)) {
        s.pickups.clear();
        for (const std::string& path : paths) {
            auto tmpl = platform::Resources::LoadTemplate(RootPath("/" + path));
            if (!tmpl) platform::Log("PickupSpawner: no pickup template '" + path + "'.");
            // A template that failed to load is still added, as a null entry, because dropping it
            // would shift later types onto the wrong index.
            s.pickups.push_back(tmpl);
        }
    }
    const auto& fields = f.fields();
    const auto it = fields.find("rules");
    if (it == fields.end()) return;
    if (!it->is_array()) {
        f.Fail("\"rules\" must be an array of rules");
        return;
    }
    s.rules.clear();
    for (const auto& entry : *it) {
        if (!entry.is_object()) {
            f.Fail("each rule must be an object");
            return;
        }
        PickupSpawner::PickupRule rule;
        // A rule without a type keeps the default one; an invalid type ends the load, with the
        // failure already reported by ReadPickupType.
        if (auto t = entry.find("pickupType"); t != entry.end() && !ReadPickupType(f, *t, rule.pickupType)) return;
        for (auto [key, out] : {std::pair{"minTimeFromLast", &rule.minTimeFromLast},
                                std::pair{"nextSpawnTime", &rule.nextSpawnTime},
                                std::pair{"startSpawnTime", &rule.startSpawnTime}}) {
            auto v = entry.find(key);
            if (v == entry.end()) continue;
            if (!v->is_number()) {
                f.Fail(std::string("rule field \"") + key + "\" must be a number");
                return;
            }
            *out = v->get<float>();
        }
        s.rules.push_back(rule);
    }
    if (s.rules.size() < 4) f.Fail("\"rules\" needs at least four rules (the high-value kinds in entries 1 to 3)");
}

}  // namespace

void RegisterPickupComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    ComponentRegistry::Register<CoinPickup>("CoinPickup");
    ComponentRegistry::Register<FuelPickup>("FuelPickup", [](FuelPickup& p, TemplateContext& f) { f.Read("amountToAdd", p.amountToAdd); });
    ComponentRegistry::Register<LaserPickup>("LaserPickup", [](LaserPickup& p, TemplateContext& f) { f.Read("laserDuration", p.laserDuration); });
    ComponentRegistry::Register<ShieldPickup>("ShieldPickup", [](ShieldPickup& p, TemplateContext& f) { f.Read("shieldDuration", p.shieldDuration); });
    ComponentRegistry::Register<PickupObject>("PickupObject", [](PickupObject& o, TemplateContext& f) {
        ReadObstacleFields(o, f);
        // Set after the obstacle fields are read, so a template cannot turn it off.
        o.isPickup = true;
    });
    ComponentRegistry::Register<PickupSpawner>("PickupSpawner", LoadSpawner);
}
