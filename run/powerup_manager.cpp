#include "run/powerup_manager.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"

platform::Ref<PowerupManager> PowerupManager::instance;
std::array<bool, 3> PowerupManager::rewardBoosts_{};

namespace {

int SlotOf(Powerup type) {
    switch (type) {
        case Powerup::Shield: return 0;
        case Powerup::Boost: return 1;
        case Powerup::Laser: return 2;
        default: return -1;
    }
}

int BoostIndex(MenuScreen::RewardOfferType type) {
    int i = static_cast<int>(type);
    return (i >= 0 && i < 3) ? i : -1;
}

}  // namespace

void PowerupManager::CreateInstance() {
    if (instance) return;
    auto* object = platform::Engine::Current().CreateObject("PowerupManager");
    object->AddComponent<PowerupManager>();
}

void PowerupManager::OnCreate() {
    if (!instance) instance = this;
}

void PowerupManager::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}

void PowerupManager::TrackRocket(RocketController* rocket) {
    if (PowerupManager* m = instance.get()) m->rocket_ = rocket;
}

void PowerupManager::StopTrackingRocket(RocketController* rocket) {
    PowerupManager* m = instance.get();
    if (!m || m->rocket_.get() != rocket) return;
    m->rocket_.reset();
    for (auto& slot : m->slots_) slot = {};
}

void PowerupManager::ActivatePowerup(Powerup type, float seconds) {
    PowerupManager* m = instance.get();
    if (!m) return;
    if (int s = SlotOf(type); s >= 0) m->slots_[s] = {true, 0, seconds};
    if (RocketController* rocket = m->rocket_.get()) rocket->EnablePowerup(type);
    if (GameScreen* screen = GameScreen::instance.get()) screen->EnablePowerup(type);
}

void PowerupManager::DisablePowerup(Powerup type) {
    PowerupManager* m = instance.get();
    if (!m) return;
    if (int s = SlotOf(type); s >= 0) m->slots_[s] = {};
    if (RocketController* rocket = m->rocket_.get()) rocket->DisablePowerup(type);
}

float PowerupManager::GetPowerupProgress(int slot) {
    PowerupManager* m = instance.get();
    if (!m || slot < 0 || slot >= kTimedSlots) return 0;
    const Slot& s = m->slots_[slot];
    if (!s.running || !(s.duration > 0)) return 0;
    return s.timer / s.duration;
}

bool PowerupManager::PowerupRunning(Powerup type) {
    PowerupManager* m = instance.get();
    int s = SlotOf(type);
    return m && s >= 0 && m->slots_[s].running;
}

void PowerupManager::OnFrame() {
    const float dt = static_cast<float>(platform::Time::deltaTime());
    for (int i = 0; i < kTimedSlots; ++i) {
        Slot& s = slots_[i];
        if (!s.running) continue;
        s.timer += dt;
        if (s.timer >= s.duration) DisablePowerup(static_cast<Powerup>(i));
    }
}

void PowerupManager::ActivateRewardAdBoost(MenuScreen::RewardOfferType type) {
    if (int i = BoostIndex(type); i >= 0) rewardBoosts_[i] = true;
}

bool PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType type) {
    int i = BoostIndex(type);
    return i >= 0 && rewardBoosts_[i];
}

void PowerupManager::ClearRewardAdBoosts() { rewardBoosts_ = {}; }

float PowerupManager::GetBoostRewardTargetHeight() {
    GameManager* manager = GameManager::instance.get();
    const float best = manager ? manager->bestHeight : 0.0f;
    const float target = std::floor(best / 750.0f) * 500.0f;
    return target > 0 ? target : 500.0f;
}

void PowerupManager::ResetForTests() {
    rewardBoosts_ = {};
    instance.reset();
}
