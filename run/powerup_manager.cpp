/*
 * Static calls act on the one manager held in `instance`; without a manager, queries answer 0,
 * false or null and powerup changes are ignored. Activation starts a record and informs the
 * tracked rocket and the game screen. Each frame then advances the active records while a rocket
 * is tracked, and an expired record switches its powerup off on the rocket. The advert boosts are
 * separate static flags that need no manager, but creating one clears them.
 */
#include "run/powerup_manager.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "run/boost_zone.h"
#include "run/game_manager.h"
#include "run/laserguns.h"
#include "run/pickup.h"
#include "run/rocket_controller.h"

platform::Ref<PowerupManager> PowerupManager::instance;
std::array<bool, 3> PowerupManager::activeBoosts{};

namespace {

int IndexOf(Powerup type) {
    const int i = static_cast<int>(type);
    return (i >= 0 && i < PowerupManager::kPowerupCount) ? i : -1;
}

int BoostIndex(MenuScreen::RewardOfferType type) {
    // The limit 3 must match the size of activeBoosts; any other value becomes -1, which callers
    // ignore.
    const int i = static_cast<int>(type);
    return (i >= 0 && i < 3) ? i : -1;
}

}  // namespace

bool PowerupManager::ActivePowerup::Process(float deltaTime) {
    if (!active) return true;
    timer += deltaTime;
    if (timer >= duration) {
        active = false;
        return true;
    }
    return false;
}

void PowerupManager::CreateInstance() {
    if (instance) return;
    auto& engine = platform::Engine::Current();
    auto* object = engine.CreateObject("PowerupManager");
    engine.KeepAcrossLoads(object);
    object->AddComponent<PowerupManager>();
}

void PowerupManager::OnCreate() {
    instance = this;
    // Each record needs its own type here, because expiry passes record.type to the rocket. The 2
    // seconds are replaced at activation.
    for (int i = 0; i < kPowerupCount; ++i) activePowerups[i] = ActivePowerup(static_cast<Powerup>(i), 2);
    activeBoosts = {};
}

void PowerupManager::OnDestroyed() {
    // Leaves the reference alone when another manager has already taken it over.
    if (instance.get() == this) instance.reset();
}

void PowerupManager::TrackRocket(RocketController* rocket) {
    if (PowerupManager* m = instance.get()) m->currentRocket = rocket;
}

void PowerupManager::StopTrackingRocket(RocketController*) {
    if (PowerupManager* m = instance.get()) m->currentRocket.reset();
}

// Time left is not added up: a powerup with 3 s left that is activated for 10 s runs 10 s, not 13.
// Without a tracked rocket the record still starts, and its time waits for one.
void PowerupManager::ActivatePowerup(Powerup type, float duration) {
    PowerupManager* m = instance.get();
    const int i = IndexOf(type);
    if (!m || i < 0) return;
    ActivePowerup& record = m->activePowerups[i];
    record.duration = duration;
    record.active = true;
    record.timer = 0;
    if (RocketController* rocket = m->currentRocket.get()) rocket->EnablePowerup(type);
    if (GameScreen* screen = GameScreen::instance.get()) screen->EnablePowerup(type);
}

void PowerupManager::DisablePowerup(Powerup type) {
    PowerupManager* m = instance.get();
    const int i = IndexOf(type);
    if (!m || i < 0) return;
    // `active` stays set, so the next pass with a tracked rocket ends the record and calls the
    // rocket's DisablePowerup a second time; that method must tolerate the repeat.
    m->activePowerups[i].timer = m->activePowerups[i].duration;
    if (RocketController* rocket = m->currentRocket.get()) rocket->DisablePowerup(type);
}

float PowerupManager::GetPowerupProgress(int type) {
    PowerupManager* m = instance.get();
    if (!m || type < 0 || type >= kPowerupCount) return 0;
    // Elapsed share, not remaining: 2.5 s into 10 s gives 0.25. The last step is not clamped, so
    // 9.99 s plus a 0.02 s frame leaves about 1.001.
    return m->activePowerups[type].completionPercentage();
}

bool PowerupManager::PowerupRunning(Powerup type) {
    const ActivePowerup* record = Record(type);
    // The timer test makes this false straight after DisablePowerup, while `active` is still set.
    return record && record->active && record->timer < record->duration;
}

const PowerupManager::ActivePowerup* PowerupManager::Record(Powerup type) {
    PowerupManager* m = instance.get();
    const int i = IndexOf(type);
    return (m && i >= 0) ? &m->activePowerups[i] : nullptr;
}

void PowerupManager::OnFrame() { ProcessActivePowerups(static_cast<float>(platform::Time::deltaTime())); }

void PowerupManager::ProcessActivePowerups(float deltaTime) {
    if (!currentRocket) return;  // timers stand still before the run and after the crash
    for (ActivePowerup& record : activePowerups) {
        if (!record.active) continue;
        record.timer += deltaTime;
        if (record.duration <= record.timer) {
            // Cleared before the rocket is told, so a restart made during that call is not
            // overwritten.
            record.active = false;
            if (RocketController* rocket = currentRocket.get()) rocket->DisablePowerup(record.type);
        }
    }
}

void PowerupManager::ActivateRewardAdBoost(MenuScreen::RewardOfferType type) {
    if (int i = BoostIndex(type); i >= 0) activeBoosts[i] = true;
}

bool PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType type) {
    const int i = BoostIndex(type);
    return i >= 0 && activeBoosts[i];
}

void PowerupManager::ClearRewardAdBoosts() { activeBoosts = {}; }

float PowerupManager::GetBoostRewardTargetHeight() {
    GameManager* manager = GameManager::instance.get();
    return GetBoostRewardTargetHeight(manager ? manager->bestHeight : 0.0f);
}

float PowerupManager::GetBoostRewardTargetHeight(float distance) {
    // Whole steps only: 1600 gives floor(2.13) = 2, so 1000; 1499 gives 500; 749 gives 0 and falls
    // back to 500.
    const float target = std::floor(distance / 750.0f) * 500.0f;
    return target > 0 ? target : 500.0f;  // also for a negative or NaN best height
}

void PowerupManager::ResetForTests() {
    activeBoosts = {};
    instance.reset();
}

void RegisterPowerupComponents() {
    platform::ComponentRegistry::Register<PowerupManager>("PowerupManager");
    RegisterPickupComponents();
    RegisterBoostZoneComponents();
    RegisterLaserComponents();
}

// Initialising this flag runs the registration at program start; the comma expression stores true
// after the call.
[[maybe_unused]] static const bool g_powerupRegistered = (RegisterPowerupComponents(), true);
