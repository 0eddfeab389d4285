// Pickups: coins and the three high-value pickups (shield, fuel, laser) that float at pickup
// slots. A PickupObject is the slot obstacle the world builder places; when it is enabled it asks
// the PickupSpawner for a pooled pickup, which follows the slot every late frame. Flying through
// the slot collects the pickup; the slot stays, empty. The spawner chooses among the high-value
// kinds that are due by their rules (timed in game time), else a coin.
//
// Depends on: platform (core, resources, math), run/obstacle, run/object_pool, run/powerup_manager,
// run/grading_system, run/upgrade_system, run/audio_manager, run/fx_manager, services/analytics.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/resources/template.h"
#include "run/game_enums.h"
#include "run/obstacle.h"

class ObjectPool;
class RocketController;

class PickupBase : public platform::Component {
public:
    platform::Ref<platform::SceneObject> refXForm;  // the object followed (the slot)
    platform::Ref<platform::SceneObject> xForm;     // own object

    void OnCreate() override { xForm = &sceneObject(); }
    void OnLateFrame() override;
    virtual void Collect(RocketController* rocket) {}

protected:
    // The collect effect's sound, then the effect at the pickup with half the rocket's velocity
    // turned back.
    void PlayCollectEffects(RocketController* rocket, AudioManager::SoundType sound, int fxId);

private:
    // The last follow: the slot (compared, never read) and both objects' change stamps after it.
    const platform::SceneObject* followed_ = nullptr;
    std::uint64_t followedStamp_ = 0;
    std::uint64_t ownStamp_ = 0;
};

class CoinPickup : public PickupBase {
public:
    PickupType pickupType = PickupType::Coin;
    void Collect(RocketController* rocket) override;
};

class FuelPickup : public PickupBase {
public:
    PickupType pickupType = PickupType::Fuel;
    float amountToAdd = 1;  // fraction of the tank
    void Collect(RocketController* rocket) override;
};

class LaserPickup : public PickupBase {
public:
    float laserDuration = 10;
    PickupType pickupType = PickupType::Laser;
    void Collect(RocketController* rocket) override;
};

class ShieldPickup : public PickupBase {
public:
    float shieldDuration = 10;
    PickupType pickupType = PickupType::Shield;
    void Collect(RocketController* rocket) override;
};

class PickupObject : public Obstacle {
public:
    platform::Ref<PickupBase> currentPickup;

    void OnEnabled() override;
    void OnDisabled() override;
    void ProcessCollisionEffect(RocketController* rocket, bool firedRemotely) override;
    // Returns the held pickup to the pool.
    void Release();
};

class PickupSpawner : public platform::Component {
public:
    struct PickupRule {
        PickupType pickupType = PickupType::Coin;
        float minTimeFromLast = 0;
        float nextSpawnTime = 0;
        float startSpawnTime = 0;
    };

    static platform::Ref<PickupSpawner> instance;

    // In PickupType order: the index of a template is its type.
    std::vector<std::shared_ptr<const platform::Template>> pickups;
    // At least four; entries 1 to 3 are the high-value kinds the choice consults.
    std::vector<PickupRule> rules;
    platform::Ref<ObjectPool> pickupPool;
    // An entry e stands for rules[e + 1].
    const std::array<std::array<int, 3>, 6> highValuePickupOrders{
        {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}}};

    void OnCreate() override;
    void OnDestroyed() override;

    void InitRules();
    // An active instance of the chosen kind's template, or null.
    platform::SceneObject* GetPickup();
    PickupType GetNextType();
    void TypeCollected(PickupType type);
    void ReleasePickup(platform::SceneObject* pickup);
};

void RegisterPickupComponents();
