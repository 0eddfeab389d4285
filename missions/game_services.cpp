/*
 * Builds the lookup from game keys to service ids and registers the one sign-in manager component.
 * On first use instance() loads the JSON text and FromText parses it; ReadMap turns each section
 * into a list of records, which the two lookup methods scan by key. A text of the wrong shape
 * raises MissionsError through instance() to its caller. The manager's Create depends on Global
 * already having an owner object.
 */
#include "missions/game_services.h"

#include <nlohmann/json.hpp>

#include "foundation/global.h"
#include "missions/missions_error.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/resources/resources.h"

namespace missions {

namespace {

using Json = nlohmann::ordered_json;

std::unique_ptr<GameCenter_GPGSConfig>& Shared() {
    static std::unique_ptr<GameCenter_GPGSConfig> shared;
    return shared;
}

// A missing member is an error, while one that is present but not a string, such as null, means
// the service has no id for this key.
std::optional<std::string> TextOrNone(const Json& entry, const char* member, const std::string& key) {
    auto it = entry.find(member);
    if (it == entry.end()) throw MissionsError("game-service id \"" + key + "\" has no \"" + member + "\"");
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

template <typename Record>
GameCenter_GPGSConfig::Map<Record> ReadMap(const Json& root, const char* member) {
    GameCenter_GPGSConfig::Map<Record> map;
    auto it = root.find(member);
    // An absent or null section is an empty map, not an error.
    if (it == root.end() || it->is_null()) return map;
    if (!it->is_object()) throw MissionsError(std::string("game-service ids: \"") + member + "\" is not an object");
    std::int32_t counter = 0;
    for (const auto& [key, entry] : it->items()) {
        if (!entry.is_object()) throw MissionsError("game-service id \"" + key + "\" is not an object");
        Record r;
        r.gamecenterID = TextOrNone(entry, "gcID", key);
        r.gpgsID = TextOrNone(entry, "gpgsID", key);
        // Numbers follow the order of the text, which ordered_json preserves, so reordering
        // entries there changes their ids.
        r.id = counter++;
        map.emplace_back(key, std::move(r));
    }
    return map;
}

// The result points into the map's vector and is valid only until that vector changes or is
// destroyed.
template <typename Record>
const Record* Find(const GameCenter_GPGSConfig::Map<Record>& map, const std::string& key) {
    for (const auto& [k, r] : map)
        if (k == key) return &r;
    return nullptr;
}

}  // namespace

GameCenter_GPGSConfig GameCenter_GPGSConfig::FromText(const std::string& text) {
    // With exceptions off, a syntax error yields a discarded value, which is not an object and so
    // ends in the same MissionsError.
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) throw MissionsError("game-service ids: the resource is not a JSON object");
    GameCenter_GPGSConfig config;
    config.achievements = ReadMap<Achievement>(root, "achievements");
    config.leaderboards = ReadMap<Leaderboard>(root, "leaderboards");
    return config;
}

// Without a resource root or a config resource, an empty object becomes the shared one and is
// kept, so the resource is not looked for again until ResetForTests. That call also invalidates
// references returned earlier.
GameCenter_GPGSConfig& GameCenter_GPGSConfig::instance() {
    auto& shared = Shared();
    if (!shared) {
        std::optional<std::string> text;
        if (const auto root = Global::ResourceRoot(); root && platform::Resources::Exists(*root + "/config"))
            text = platform::Resources::LoadText(*root + "/config");
        // Built aside, so a failure leaves nothing half made for the next use.
        auto built = std::make_unique<GameCenter_GPGSConfig>(text ? FromText(*text) : GameCenter_GPGSConfig{});
        shared = std::move(built);
    }
    return *shared;
}

void GameCenter_GPGSConfig::ResetForTests() { Shared().reset(); }

const GameCenter_GPGSConfig::Achievement* GameCenter_GPGSConfig::FindAchievement(const std::string& key) const {
    return Find(achievements, key);
}

const GameCenter_GPGSConfig::Leaderboard* GameCenter_GPGSConfig::FindLeaderboard(const std::string& key) const {
    return Find(leaderboards, key);
}

// ---- Manager

GameCenter_GPGSManager::~GameCenter_GPGSManager() {
    // Only the registered manager clears the pointer; destroying another one leaves it alone.
    if (instance == this) instance = nullptr;
}

void GameCenter_GPGSManager::Create() {
    if (instance) return;
    Global* global = Global::instance.get();
    if (!global || !global->owner()) {
        platform::Log("GameCenter_GPGSManager.Create: no application object exists; create Global first.");
        return;
    }
    instance = global->owner()->AddComponent<GameCenter_GPGSManager>();
}

void GameCenter_GPGSManager::ResetForTests() {
    instance = nullptr;
    SignedInEvent.Clear();
    UserSignInComplete = SignInPending = UserSignedIn = false;
    _signInDialogAllowed = false;
}

}  // namespace missions
