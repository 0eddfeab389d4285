// The costume catalogue (see costume_database.h).
#include "run/costume_database.h"

#include <cmath>
#include <limits>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "foundation/quibix_key.h"
#include "foundation/strings/quibix_string.h"
#include "platform/core/log.h"
#include "platform/math/random.h"
#include "platform/resources/resources.h"
#include "run/game_data.h"
#include "run/mission_system.h"

using Json = nlohmann::ordered_json;

namespace {

// Empty until a load succeeds. GetData and GetAnyCostumeAvailable hand out pointers into this
// vector, so replacing or resetting it leaves those pointers dangling.
std::optional<std::vector<CostumeData>> g_data;
bool g_failureLogged = false;

// The built-in catalogue used while the packaged one cannot be read: costume 0 alone, owned by
// every player.
const std::vector<CostumeData>& Fallback() {
    // Built on first use and kept for the rest of the run, so references to it stay valid even
    // after the packaged catalogue has loaded.
    static const std::vector<CostumeData> fallback = [] {
        CostumeData c;
        c.id = "default";
        c.index = 0;
        c.displayName = "Rocket";
        c.templateName = CostumeDatabase::FALLBACK_TEMPLATE_NAME;
        c.unlockType = CostumeUnlockType::Included;
        return std::vector<CostumeData>{c};
    }();
    return fallback;
}

// Each access retries the load while it keeps failing, so without the flag every lookup would log
// again. A later success does not clear the flag.
void LogFailureOnce(const std::string& why) {
    if (g_failureLogged) return;
    g_failureLogged = true;
    platform::Log("CostumeDatabase: " + why + "; only the built-in costume 0 is available.");
}

// A whole number as the platform's standard conversion reads it: a JSON number (fractions round
// half to even), a numeric text, a boolean, or null (0). None for anything else.
std::optional<std::int32_t> WholeNumber(const Json& v) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        // Unsigned values are tested on their own because one above the int64 range would turn
        // negative if read as signed and could slip past the range test.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(kMax)) return std::nullopt;
            return static_cast<std::int32_t>(u);
        }
        const auto i = v.get<std::int64_t>();
        if (i < kMin || i > kMax) return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    if (v.is_number_float()) {
        const double r = std::nearbyint(v.get<double>());  // the default rounding: half to even
        // The range is checked after rounding: 2.5 gives 2, 3.5 gives 4, and 2147483647.4 still
        // fits. Casting a double outside the range would be undefined, so the test must come
        // before the cast.
        if (!std::isfinite(r) || r < kMin || r > kMax) return std::nullopt;
        return static_cast<std::int32_t>(r);
    }
    if (v.is_string()) {
        // ParseInt reports bad text by throwing; here that becomes the same empty answer as for
        // other unreadable values.
        try {
            return QuibixString::ParseInt(v.get<std::string>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

// Leaves `field` alone when the key is absent or unreadable, and only the second case is logged.
// An explicit null is readable and sets the field to 0.
void ReadWhole(const Json& entry, const char* key, std::int32_t& field) {
    auto it = entry.find(key);
    if (it == entry.end()) return;
    if (auto n = WholeNumber(*it)) {
        field = *n;
    } else {
        platform::Log(std::string("CostumeDatabase: \"") + key + "\" is not a whole number: " + it->dump());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CostumeData

std::int32_t CostumeData::GetCoinValue() const {
    // Without an id there is no remote key to ask for. With the id "default" the key is
    // "pricing--default", and `coinValue` is the default passed along.
    if (!id) return coinValue;
    return CloudSettings::GetInt("pricing--" + *id, coinValue);
}

CostumeData CostumeData::FromJson(const Json& entry) {
    CostumeData c;
    if (!entry.is_object()) {
        platform::Log("CostumeDatabase: an entry of \"data\" is not an object: " + entry.dump());
        // A bad entry still comes back as a record with initial values, so the caller can keep its
        // place in the list.
        return c;
    }
    if (auto it = entry.find("id"); it != entry.end()) c.id = Text(*it);
    ReadWhole(entry, "index", c.index);
    if (auto it = entry.find("displayName"); it != entry.end()) c.displayName = Text(*it);
    if (auto it = entry.find("prefab"); it != entry.end()) c.templateName = Text(*it);
    // Goes through a plain integer because ReadWhole fills one. Numbers outside the enum are kept
    // as they are, so code that switches on `unlockType` must cope with a value such as 7.
    std::int32_t type = static_cast<std::int32_t>(c.unlockType);
    ReadWhole(entry, "unlockType", type);
    c.unlockType = static_cast<CostumeUnlockType>(type);
    ReadWhole(entry, "coinValue", c.coinValue);

    auto it = entry.find("missionString");
    if (it == entry.end()) return c;
    // Needs `unlockType` to have been read already. For other types the mission text is discarded,
    // whatever it holds.
    if (c.unlockType != CostumeUnlockType::Mission) {
        c.missionString = std::string();
        c.missionValue = 0;
        return c;
    }
    const std::string text = Text(*it).value_or(std::string());
    // The last underscore separates the mission name from its target, so names may contain
    // underscores: "collect_coins_500" becomes "collect_coins" and 500. Text without an underscore
    // is kept whole, with a target of 0.
    const auto split = text.rfind('_');
    c.missionString = split == std::string::npos ? text : text.substr(0, split);
    c.missionValue = 0;
    std::optional<std::int32_t> value;
    // Wrapped as a JSON string so that WholeNumber takes its text branch and shares its error
    // handling.
    if (split != std::string::npos) value = WholeNumber(Json(text.substr(split + 1)));
    if (value) {
        c.missionValue = static_cast<float>(*value);
    } else {
        platform::Log("CostumeDatabase: the mission \"" + text + "\" has no whole number after its last \"_\"; its target is 0.");
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// CostumeDatabase

bool CostumeDatabase::GetCostumeDatabase() {
    // Always reads afresh, even when a catalogue is already loaded. The result is built in a local
    // list and stored only at the end, so a failed read leaves the earlier catalogue in place.
    const auto root = Global::ResourceRoot();
    if (!root) {
        LogFailureOnce("the resource root is unknown");
        return false;
    }
    const auto text = platform::Resources::LoadText(*root + "/CostumeDatabase");
    if (!text) {
        LogFailureOnce("the catalogue " + *root + "/CostumeDatabase is missing");
        return false;
    }
    // Parsing uses the body this call returns, not the raw text, so nothing is read from a
    // catalogue that fails the check.
    const auto body = QuibixKey::GetVerifiedString(*text);
    if (!body) {
        LogFailureOnce("the catalogue fails its signature check");
        return false;
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an object
    // and so ends up in the branch below.
    const Json json = Json::parse(*body, nullptr, false);
    if (!json.is_object()) {
        LogFailureOnce("the catalogue is not a JSON object");
        return false;
    }
    auto list = json.find("data");
    if (list == json.end() || !list->is_array()) {
        LogFailureOnce("the catalogue has no \"data\" list");
        return false;
    }
    std::vector<CostumeData> costumes;
    for (const auto& entry : *list) {
        if (costumes.size() == static_cast<std::size_t>(GameData::MAX_COSTUMES)) {
            platform::Log("CostumeDatabase: the catalogue holds more than " + std::to_string(GameData::MAX_COSTUMES) +
                          " costumes; the rest are left out.");
            break;
        }
        // Every entry takes a slot, even a malformed one: skipping it would shift all later
        // costumes, and the save game refers to costumes by position.
        costumes.push_back(CostumeData::FromJson(entry));
    }
    // An empty list counts as a failure, so data() returns at least one costume.
    if (costumes.empty()) {
        LogFailureOnce("the catalogue lists no costume");
        return false;
    }
    g_data = std::move(costumes);
    return true;
}

const std::vector<CostumeData>& CostumeDatabase::data() {
    // The fallback is never stored in `g_data`, which is why the next call tries again. The list
    // can therefore grow from one costume to many between two calls.
    if (!g_data && !GetCostumeDatabase()) return Fallback();
    return *g_data;
}

bool CostumeDatabase::loaded() { return g_data.has_value(); }

// `index` is the position in the list, not the `index` field of the record.
const CostumeData* CostumeDatabase::GetData(std::int32_t index) {
    const auto& all = data();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return nullptr;
    return &all[static_cast<std::size_t>(index)];
}

const CostumeData* CostumeDatabase::GetData(const std::string& id) {
    const std::int32_t index = GetIndex(id);
    return index < 0 ? nullptr : GetData(index);
}

std::int32_t CostumeDatabase::GetIndex(const std::string& id) {
    const auto& all = data();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Entries without an id never match, and with duplicate ids the first one wins.
        if (all[i].id && *all[i].id == id) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::shared_ptr<const platform::Template> CostumeDatabase::GetRocketTemplate(const std::string& templateName) {
    const auto root = Global::ResourceRoot();
    // The parts join as root, "/Rockets/" and name, for example <root>/Rockets/Rocket_Classic. An
    // empty name is refused here since it would leave only the folder.
    if (!root || templateName.empty()) return nullptr;
    return platform::Resources::LoadTemplate(*root + RESOURCES_TEMPLATE_PATH + templateName);
}

// Tells whether the unlock condition is met, not whether the player owns the costume;
// GetAnyCostumeAvailable adds that test.
bool CostumeDatabase::GetCostumeAvailable(std::int32_t index) {
    const CostumeData* c = GetData(index);
    if (!c) return false;
    switch (c->unlockType) {
        case CostumeUnlockType::Coins:
        case CostumeUnlockType::Included:
            return GameData::GetTotalCoinCount() >= c->coinValue;
        case CostumeUnlockType::Mission:
            return MissionSystem::MissionComplete(c->missionString.value_or(std::string()), c->missionValue, -1);
    }
    // Reached by unlock types outside the enum, which FromJson lets through: such a costume is
    // never available.
    return false;
}

// Picks the lowest position that is available and not yet owned. `entry` is written in both
// outcomes, null when nothing qualifies, and points into the catalogue, so it must not be kept
// across a reload.
bool CostumeDatabase::GetAnyCostumeAvailable(const CostumeData*& entry) {
    const auto& all = data();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        if (GetCostumeAvailable(index) && !GameData::GetCostumeUnlocked(index)) {
            entry = &all[i];
            return true;
        }
    }
    entry = nullptr;
    return false;
}

std::vector<std::int32_t> CostumeDatabase::GetActiveMissionCostumes() {
    std::vector<std::int32_t> out;
    const auto& all = data();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CostumeData& c = all[i];
        if (c.unlockType != CostumeUnlockType::Mission) continue;
        // Only the mission's state counts here; ownership is not looked at.
        if (!MissionSystem::MissionComplete(c.missionString.value_or(std::string()), c.missionValue, -1)) {
            out.push_back(static_cast<std::int32_t>(i));
        }
    }
    return out;
}

std::int32_t CostumeDatabase::GetRandomLockedCostume() {
    // The catalogue's indices in a shuffled order (the catalogue keeps its own); the first one
    // not owned wins.
    std::vector<std::int32_t> order(data().size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
    QuibixExtensions::Shuffle(order);
    for (std::int32_t index : order) {
        if (!GameData::GetCostumeUnlocked(index)) return index;
    }
    // Reached when every costume in the list is owned, so callers must check for -1 before using
    // the result as an index.
    return -1;
}

void CostumeDatabase::ResetForTests() {
    // Clears both the catalogue and the log flag, so the next access loads again and may log a
    // failure again.
    g_data.reset();
    g_failureLogged = false;
}
