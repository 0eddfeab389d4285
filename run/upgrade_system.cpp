// UpgradeSystem: the upgrade rules (see upgrade_system.h).
#include "run/upgrade_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "foundation/quibix_key.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "run/game_data.h"
#include "services/analytics.h"

using Json = nlohmann::ordered_json;

std::optional<IAPConfig> UpgradeSystem::config;
// Set after the first load even when files were missing or rejected, so later price queries do not
// try again.
bool UpgradeSystem::configLoaded = false;
std::vector<std::int32_t> UpgradeSystem::fuelUpgradePrices;
std::vector<std::int32_t> UpgradeSystem::thrustUpgradePrices;
std::vector<std::int32_t> UpgradeSystem::turnUpgradePrices;
std::vector<std::int32_t> UpgradeSystem::armourUpgradePrices;

namespace {

// Longest price list read from the database.
constexpr std::size_t kMaxPrices = 1000;
// Ranks 0 to 9 need 10 entries: nine steps, plus the maximum rank that GetClosestAvailableUpgrade
// prices when no track can rise.
constexpr std::size_t kPricesPerTrack = UpgradeSystem::maximumRank + 1;

// One row of the table behind the per-track methods. The three strings are not interchangeable:
// databaseKey finds the list in the price database, stem goes into the remote key and attribute
// goes to analytics. For armour they are "armour", "armor" and "Armor".
struct Track {
    UpgradeTab tab;
    const char* databaseKey;
    const char* stem;
    const char* attribute;
    std::vector<std::int32_t>* prices;
    std::int32_t (*rank)();
    void (*setRank)(std::int32_t);
};

// Rows must stay in the numeric order of UpgradeTab, because TrackOf indexes by the enum value; a
// moved row would give a tab another track's rank and prices.
const std::array<Track, 4>& Tracks() {
    static const std::array<Track, 4> tracks = {{
        {UpgradeTab::Fuel, "fuel", "fuel", "Fuel", &UpgradeSystem::fuelUpgradePrices, &GameData::GetUpgradeRankFuel,
         &GameData::SetUpgradeRankFuel},
        {UpgradeTab::Power, "thrust", "thrust", "Power", &UpgradeSystem::thrustUpgradePrices,
         &GameData::GetUpgradeRankThrust, &GameData::SetUpgradeRankThrust},
        {UpgradeTab::Steer, "turn", "turn", "Steer", &UpgradeSystem::turnUpgradePrices, &GameData::GetUpgradeRankTurn,
         &GameData::SetUpgradeRankTurn},
        {UpgradeTab::Armour, "armour", "armor", "Armor", &UpgradeSystem::armourUpgradePrices,
         &GameData::GetUpgradeRankArmour, &GameData::SetUpgradeRankArmour},
    }};
    return tracks;
}

const Track& TrackOf(UpgradeTab tab) { return Tracks()[static_cast<std::size_t>(tab)]; }

void EnsureLoaded() {
    if (!UpgradeSystem::configLoaded) UpgradeSystem::LoadIAPConfig();
}

// An overrideRank of -1 means the saved rank. The packaged price is the fallback for the remote
// setting: armour at rank 3 looks up "upgrade-cost--armor-3" and falls back to prices[3].
std::int32_t PriceOf(const Track& track, std::int32_t overrideRank) {
    EnsureLoaded();
    const std::int32_t rank = overrideRank == -1 ? track.rank() : overrideRank;
    const auto& prices = *track.prices;
    // A rank the list does not hold has the packaged price 0.
    const std::int32_t packaged =
        rank >= 0 && static_cast<std::size_t>(rank) < prices.size() ? prices[static_cast<std::size_t>(rank)] : 0;
    return CloudSettings::GetInt(UpgradeSystem::GetKeyName(track.stem, rank), packaged);
}

// The rank test is needed besides the price: at rank 9 the list may hold 0, which even an empty
// bank covers.
bool Available(const Track& track) {
    const std::int32_t bank = GameData::GetTotalCoinCount();
    const std::int32_t price = PriceOf(track, -1);
    return bank >= price && track.rank() < UpgradeSystem::maximumRank;
}

bool Maxed(const Track& track) { return track.rank() > UpgradeSystem::maximumRank - 1; }

// Casting before the division keeps the fraction: rank 3 gives about 0.33, where integer division
// would give 0.
float Progress(const Track& track) {
    return static_cast<float>(track.rank()) / static_cast<float>(UpgradeSystem::maximumRank);
}

void UpgradeTrack(const Track& track) { UpgradeSystem::Upgrade(track.attribute, track.rank(), track.setRank); }

void DowngradeTrack(const Track& track) { UpgradeSystem::Downgrade(track.attribute, track.rank(), track.setRank); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The four tracks

#define TR_UPGRADE_TRACK(Name, Tab)                                                                         \
    std::int32_t UpgradeSystem::upgradeRank##Name() { return TrackOf(UpgradeTab::Tab).rank(); }             \
    float UpgradeSystem::upgradeProgress##Name() { return Progress(TrackOf(UpgradeTab::Tab)); }             \
    std::int32_t UpgradeSystem::Get##Name##UpgradePrice(std::int32_t overrideRank) {                        \
        return PriceOf(TrackOf(UpgradeTab::Tab), overrideRank);                                             \
    }                                                                                                       \
    bool UpgradeSystem::Name##UpgradeAvailable() { return Available(TrackOf(UpgradeTab::Tab)); }            \
    bool UpgradeSystem::Maxed##Name##Rank() { return Maxed(TrackOf(UpgradeTab::Tab)); }                     \
    void UpgradeSystem::Upgrade##Name() { UpgradeTrack(TrackOf(UpgradeTab::Tab)); }                         \
    void UpgradeSystem::Downgrade##Name() { DowngradeTrack(TrackOf(UpgradeTab::Tab)); }

// Two tracks have a tab named differently from their methods: Thrust uses Power and Turn uses
// Steer.
TR_UPGRADE_TRACK(Fuel, Fuel)
TR_UPGRADE_TRACK(Thrust, Power)
TR_UPGRADE_TRACK(Turn, Steer)
TR_UPGRADE_TRACK(Armour, Armour)

#undef TR_UPGRADE_TRACK

// ---------------------------------------------------------------------------------------------
// Shared rules

void UpgradeSystem::Upgrade(const std::string& attribute, std::int32_t value,
                            const std::function<void(std::int32_t)>& setValue) {
    // Changes the rank alone: no coins are taken and neither price nor maximum is tested here. The
    // save comes after setValue so that it stores the new rank. From rank 4, both the save game
    // and analytics get 5.
    setValue(value + 1);
    GameData::Save(false);
    Analytics::Upgraded(attribute, value + 1);
}

void UpgradeSystem::Downgrade(const std::string& /*attribute*/, std::int32_t value,
                              const std::function<void(std::int32_t)>& setValue) {
    // Expects a value of at least 1, as 0 would be written back as -1. No analytics event is sent,
    // so the attribute goes unused.
    setValue(value - 1);
    GameData::Save(false);
}

// Compares prices without looking at the bank, so the answer may be a step the player cannot
// afford yet. With Fuel maxed, Power at 300 and Steer and Armour both at 200, it returns Steer and
// 200.
UpgradeTab UpgradeSystem::GetClosestAvailableUpgrade(std::int32_t& price) {
    struct Step {
        UpgradeTab tab;
        std::int32_t price;
    };
    std::vector<Step> steps;
    for (const Track& track : Tracks()) {
        if (!Maxed(track)) steps.push_back({track.tab, PriceOf(track, -1)});
    }
    if (steps.empty()) {
        price = std::max(PriceOf(TrackOf(UpgradeTab::Fuel), -1), 1);
        return UpgradeTab::Fuel;
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.price < b.price; });
    price = steps.front().price;
    return steps.front().tab;
}

// The lowest of the four ranks decides: 5, 5, 5, 4 gives false and 5, 5, 5, 5 gives true.
bool UpgradeSystem::DoublingCoinPickupValues() {
    return std::all_of(Tracks().begin(), Tracks().end(), [](const Track& t) { return t.rank() >= 5; });
}

std::int32_t UpgradeSystem::GetRewardAdCoinAmount() {
    EnsureLoaded();
    // If the config could not be loaded, the default of a fresh IAPConfig is used.
    return config ? config->rewardAdCoinAmount : IAPConfig().rewardAdCoinAmount;
}

std::string UpgradeSystem::GetKeyName(const std::string& attribute, std::int32_t rank) {
    return "upgrade-cost--" + attribute + "-" + std::to_string(rank);
}

// ---------------------------------------------------------------------------------------------
// Loading

void UpgradeSystem::LoadIAPConfig() {
    const auto root = Global::ResourceRoot();
    config = IAPConfig::Load(root.value_or(std::string()) + "/IAPConfig");
    // Zeros go in before the database is read, so the early returns in LoadPriceDatabase, or a
    // track absent from the JSON, still leave ten entries per track.
    for (const Track& track : Tracks()) track.prices->assign(kPricesPerTrack, 0);
    LoadPriceDatabase();
    configLoaded = true;
}

void UpgradeSystem::LoadPriceDatabase() {
    const auto root = Global::ResourceRoot();
    const auto text = root ? platform::Resources::LoadText(*root + "/IAPDatabase") : std::nullopt;
    if (!text) {
        platform::Log("UpgradeSystem: the price database is missing; prices are 0 unless set remotely.");
        return;
    }
    // The signature is checked before parsing, so text that fails it never reaches the JSON
    // parser.
    const auto body = QuibixKey::GetVerifiedString(*text);
    if (!body) {
        platform::Log("UpgradeSystem: the price database fails its signature check; prices are 0 unless set remotely.");
        return;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and ends in the branch below.
    const Json json = Json::parse(*body, nullptr, false);
    if (!json.is_object()) {
        platform::Log("UpgradeSystem: the price database is not a JSON object; prices are 0 unless set remotely.");
        return;
    }
    for (const Track& track : Tracks()) {
        auto it = json.find(track.databaseKey);
        if (it == json.end()) continue;
        *track.prices = DictToArray(*it);
        // Longer lists are kept as they are and short ones padded. With 7 prices, ranks 7, 8 and 9
        // cost 0; a value that is not a list arrives empty and becomes ten zeros.
        if (track.prices->size() < kPricesPerTrack) {
            platform::Log(std::string("UpgradeSystem: \"") + track.databaseKey + "\" lists " +
                          std::to_string(track.prices->size()) + " prices; the missing ranks cost 0.");
            track.prices->resize(kPricesPerTrack, 0);
        }
    }
}

std::vector<std::int32_t> UpgradeSystem::DictToArray(const Json& list) {
    std::vector<std::int32_t> out;
    if (!list.is_array()) {
        platform::Log("UpgradeSystem: a price list is not a list: " + list.dump());
        return out;
    }
    if (list.size() > kMaxPrices) platform::Log("UpgradeSystem: a price list is too long; the rest is left out.");
    // A double holds both limits exactly, so the range test below admits no value that the cast to
    // 32 bits could not represent.
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    for (const auto& v : list) {
        if (out.size() == kMaxPrices) break;
        double price = 0;
        if (v.is_number()) price = std::nearbyint(v.get<double>());  // the default rounding: half to even
        if (!v.is_number() || !std::isfinite(price) || price < kMin || price > kMax) {
            platform::Log("UpgradeSystem: the price " + v.dump() + " is not a 32-bit number; it reads as 0.");
            // A bad entry is stored as 0, not skipped, because the index is the rank: 10, "x", 30
            // reads as 10, 0, 30, and skipping would make 30 the price of rank 1.
            price = 0;
        }
        out.push_back(static_cast<std::int32_t>(price));
    }
    return out;
}

void UpgradeSystem::ResetForTests() {
    config.reset();
    configLoaded = false;
    // The next price query fills the lists again, since configLoaded is false.
    for (const Track& track : Tracks()) track.prices->clear();
}
