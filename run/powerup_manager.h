// PowerupManager: times the rocket's four powerups in scaled frame time and switches their
// visuals on and off through the tracked rocket; keeps the three pre-run advert boosts armed for
// the next launch. Main thread only.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "run/game_enums.h"
#include "screens/game_screens.h"

class RocketController;

class PowerupManager : public platform::Component {
public:
    // One timer record per powerup. completionPercentage = timer / duration.
    struct ActivePowerup {
        Powerup type = Powerup::Shield;
        float duration = 2;
        float timer = 0;
        bool active = false;

        ActivePowerup() = default;
        ActivePowerup(Powerup t, float d) : type(t), duration(d) {}
        float completionPercentage() const { return duration != 0 ? timer / duration : 1.0f; }
        void Activate() {
            active = true;
            timer = 0;
        }
        void Deactivate() { timer = duration; }
        // Advances a running record; true when it ended now or was not running.
        bool Process(float deltaTime);
    };

    static constexpr int ARMOUR_BOOST_AMOUNT = 3;
    static constexpr int kPowerupCount = static_cast<int>(Powerup::Count);
    static platform::Ref<PowerupManager> instance;

    platform::Ref<RocketController> currentRocket;
    std::array<ActivePowerup, kPowerupCount> activePowerups{};
    static std::array<bool, 3> activeBoosts;

    // Makes the scene object "PowerupManager" (kept across scene loads) unless a manager exists.
    static void CreateInstance();
    static void TrackRocket(RocketController* rocket);
    // Stops timing; the records keep their last values.
    static void StopTrackingRocket(RocketController* rocket);

    // Starts (or restarts) a powerup: the rocket's visuals on, the in-run gauge full.
    static void ActivatePowerup(Powerup type, float duration);
    // Ends a powerup early: the gauge empties and the rocket's visuals go off at once; the
    // record ends at the next timer pass.
    static void DisablePowerup(Powerup type);
    // timer / duration of the record of `type`; 0 without a manager or for an unknown type.
    static float GetPowerupProgress(int type);
    // Whether the record of `type` is running and has time left.
    static bool PowerupRunning(Powerup type);
    static const ActivePowerup* Record(Powerup type);

    static void ActivateRewardAdBoost(MenuScreen::RewardOfferType type);
    static bool GetRewardAdBoostStatus(MenuScreen::RewardOfferType type);
    static void ClearRewardAdBoosts();
    // The launch boost's target for the best height of the save game.
    static float GetBoostRewardTargetHeight();
    // floor(distance / 750) * 500, or 500 when that is 0.
    static float GetBoostRewardTargetHeight(float distance);

    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override;
    void ProcessActivePowerups(float deltaTime);

    static void ResetForTests();
};

// Registers the powerup, pickup, boost-zone and laser component types with the template registry
// ("PowerupManager", "CoinPickup", "FuelPickup", "LaserPickup", "ShieldPickup", "PickupObject",
// "PickupSpawner", "BoostZone", "Laserguns").
void RegisterPowerupComponents();
