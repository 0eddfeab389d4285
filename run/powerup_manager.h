// PowerupManager: times the rocket's powerups in frame time and switches their visuals on and
// off through the tracked rocket; keeps the three pre-run advert boosts armed for the next
// launch. Main thread only.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "run/game_enums.h"
#include "screens/game_screens.h"

class RocketController;

class PowerupManager : public platform::Component {
public:
    static constexpr int ARMOUR_BOOST_AMOUNT = 3;
    static constexpr int kTimedSlots = 3;  // Shield, Boost, Laser
    static platform::Ref<PowerupManager> instance;

    // Makes the scene object "PowerupManager" unless a manager exists.
    static void CreateInstance();
    static void TrackRocket(RocketController* rocket);
    static void StopTrackingRocket(RocketController* rocket);

    // Starts (or restarts) a timed powerup on the tracked rocket and tells the in-run display.
    static void ActivatePowerup(Powerup type, float seconds);
    // Ends a powerup: its timer stops and the rocket switches its visuals off.
    static void DisablePowerup(Powerup type);
    // Elapsed fraction (timer / duration) of a timed slot; 0 when it is not running.
    static float GetPowerupProgress(int slot);
    static bool PowerupRunning(Powerup type);

    static void ActivateRewardAdBoost(MenuScreen::RewardOfferType type);
    static bool GetRewardAdBoostStatus(MenuScreen::RewardOfferType type);
    static void ClearRewardAdBoosts();
    // floor(best height / 750) * 500, or 500 when that is 0.
    static float GetBoostRewardTargetHeight();

    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override;

    static void ResetForTests();

private:
    struct Slot {
        bool running = false;
        float timer = 0;
        float duration = 0;
    };
    platform::Ref<RocketController> rocket_;
    std::array<Slot, kTimedSlots> slots_{};
    static std::array<bool, 3> rewardBoosts_;
};
