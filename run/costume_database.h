// The costume catalogue: every rocket skin of the game, read once from the signed packaged text
// <ResourceRoot>/CostumeDatabase, in the order whose positions are the costume indices of the save
// game. CostumeData is one costume; CostumeUnlockType says how it is obtained.
// When the catalogue is missing, fails its signature or is not a JSON object with "data", the
// catalogue answers a single built-in costume 0 (so the game can start) and the next access tries
// the packaged text again; the failure is logged once.
// Main thread only. Depends on: foundation (global, quibix_key, cloud_settings), platform/resources,
// run/game_data, run/mission_system.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Template;
}

enum class CostumeUnlockType : std::int32_t { Coins = 0, Included = 1, Mission = 2 };

class CostumeData {
public:
    std::optional<std::string> id;
    std::int32_t index = 0;
    std::optional<std::string> displayName;
    std::optional<std::string> templateName;
    CostumeUnlockType unlockType = CostumeUnlockType::Coins;
    std::int32_t coinValue = 0;
    std::optional<std::string> missionString;
    float missionValue = 0;

    // The price the costume screen charges: remote "pricing--" + id, `coinValue` by default.
    std::int32_t GetCoinValue() const;

    // One catalogue entry from its JSON object (absent keys leave the initial values; values that
    // cannot be read are logged and left at the initial values too).
    static CostumeData FromJson(const nlohmann::ordered_json& entry);
};

class CostumeDatabase {
public:
    static constexpr const char* RESOURCES_TEMPLATE_PATH = "/Rockets/";
    // The template of the built-in costume 0 used when the catalogue cannot be read.
    static constexpr const char* FALLBACK_TEMPLATE_NAME = "Rocket_Classic";

    // The catalogue; loads it on first use (see the file comment for failures).
    static const std::vector<CostumeData>& data();
    // Whether the packaged catalogue has been read.
    static bool loaded();

    // The record at that position; null outside the catalogue.
    static const CostumeData* GetData(std::int32_t index);
    static const CostumeData* GetData(const std::string& id);
    static std::int32_t GetIndex(const std::string& id);
    static std::shared_ptr<const platform::Template> GetRocketTemplate(const std::string& templateName);

    static bool GetCostumeAvailable(std::int32_t index);
    static bool GetAnyCostumeAvailable(const CostumeData*& entry);
    static std::vector<std::int32_t> GetActiveMissionCostumes();
    static std::int32_t GetRandomLockedCostume();

    // Reads the catalogue (the `data` property's loader). False when it could not be read.
    static bool GetCostumeDatabase();

    static void ResetForTests();
};
