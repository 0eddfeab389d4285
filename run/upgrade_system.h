// UpgradeSystem: the rule book of the four upgrade tracks (fuel, thrust, turn, armour): ranks 0
// to 9 kept in the save game, progress (rank / 9), step prices from the signed packaged
// <ResourceRoot>/IAPDatabase overridable by the remote settings "upgrade-cost--<stem>-<rank>",
// availability, the rank change, the cheapest next step and the coin-doubling rule.
// Main thread only. Depends on: run/game_data, run/iap_config, foundation (cloud_settings,
// quibix_key, global), services/analytics.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run/iap_config.h"

// The upgrade screen's tabs, one per track (the screen names it UpgradeScreen::UpgradeTab).
enum class UpgradeTab : std::int32_t { Fuel = 0, Power = 1, Steer = 2, Armour = 3 };

class UpgradeSystem {
public:
    static constexpr std::int32_t maximumRank = 9;

    static std::optional<IAPConfig> config;
    static bool configLoaded;
    // Price of the step from rank r at index r; maximumRank + 1 entries at least once loaded.
    static std::vector<std::int32_t> fuelUpgradePrices;
    static std::vector<std::int32_t> thrustUpgradePrices;
    static std::vector<std::int32_t> turnUpgradePrices;
    static std::vector<std::int32_t> armourUpgradePrices;

    // ---- Fuel
    static std::int32_t upgradeRankFuel();
    static float upgradeProgressFuel();
    static std::int32_t GetFuelUpgradePrice(std::int32_t overrideRank = -1);
    static bool FuelUpgradeAvailable();
    static bool MaxedFuelRank();
    static void UpgradeFuel();
    static void DowngradeFuel();
    // ---- Thrust
    static std::int32_t upgradeRankThrust();
    static float upgradeProgressThrust();
    static std::int32_t GetThrustUpgradePrice(std::int32_t overrideRank = -1);
    static bool ThrustUpgradeAvailable();
    static bool MaxedThrustRank();
    static void UpgradeThrust();
    static void DowngradeThrust();
    // ---- Turn
    static std::int32_t upgradeRankTurn();
    static float upgradeProgressTurn();
    static std::int32_t GetTurnUpgradePrice(std::int32_t overrideRank = -1);
    static bool TurnUpgradeAvailable();
    static bool MaxedTurnRank();
    static void UpgradeTurn();
    static void DowngradeTurn();
    // ---- Armour
    static std::int32_t upgradeRankArmour();
    static float upgradeProgressArmour();
    static std::int32_t GetArmourUpgradePrice(std::int32_t overrideRank = -1);
    static bool ArmourUpgradeAvailable();
    static bool MaxedArmourRank();
    static void UpgradeArmour();
    static void DowngradeArmour();

    // ---- Shared
    static void Upgrade(const std::string& attribute, std::int32_t value, const std::function<void(std::int32_t)>& setValue);
    static void Downgrade(const std::string& attribute, std::int32_t value, const std::function<void(std::int32_t)>& setValue);
    // The cheapest next step among the tracks below the maximum rank (ties keep the order Fuel,
    // Power, Steer, Armour) and its price. When every track is at the maximum: Fuel, and its
    // price at the maximum rank but at least 1, so the answer can always divide.
    static UpgradeTab GetClosestAvailableUpgrade(std::int32_t& price);
    static bool DoublingCoinPickupValues();
    static std::int32_t GetRewardAdCoinAmount();
    // "upgrade-cost--" + stem + "-" + rank.
    static std::string GetKeyName(const std::string& attribute, std::int32_t rank);

    static void LoadIAPConfig();
    static void LoadPriceDatabase();
    // The list as 32-bit prices (fractions round half to even); entries that are not numbers in
    // range are logged and read as 0.
    static std::vector<std::int32_t> DictToArray(const nlohmann::ordered_json& list);

    static void ResetForTests();
};
