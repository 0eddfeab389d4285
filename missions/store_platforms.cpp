/*
 * Reads the achievements and leaderboards asset from JSON into one shared data set and answers id
 * lookups over it, next to static stores for achievement progress, the store manager and its
 * friends data. On first use DataSet::instance() loads and parses the asset through the checked
 * readers, then OnEnabled() builds the id-to-position maps behind the Get methods; a set made by
 * FromJson() alone finds nothing until OnEnabled() has run. Steam_EpicManager::Create() needs
 * Global to exist, and OnCreate() brings Steam_EpicSocial and its static `current` into being.
 * This state is static and used without locking.
 */
#include "missions/store_platforms.h"

#include <nlohmann/json.hpp>

#include "foundation/global.h"
#include "missions/missions_error.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/resources/resources.h"

namespace missions {

namespace {

using Json = nlohmann::ordered_json;
using DataSet = AchsLeaderboardsDataSet;

// ---- Achievements

template <typename Pick>
const GameCenter_GPGSConfig::Achievement* FindBy(const std::string& idStr, Pick pick) {
    // An entry without this id never matches, not even for an empty idStr. The result points into
    // the shared config, so it lasts only as long as that entry does.
    for (const auto& [key, a] : GameCenter_GPGSConfig::instance().achievements)
        if (const auto& id = pick(a); id && *id == idStr) return &a;
    return nullptr;
}

// ---- Data asset reading

const Json* Member(const Json& obj, const char* name) {
    // A missing member and an explicit null read alike, so the readers below fall back to their
    // defaults for both.
    auto it = obj.find(name);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

std::string Text(const Json& obj, const char* name) {
    const Json* v = Member(obj, name);
    if (!v) return {};
    if (!v->is_string()) throw MissionsError(std::string("AchsLeaderboardsDataSet: \"") + name + "\" is not a text");
    return v->get<std::string>();
}

std::int32_t Int32(const Json& obj, const char* name) {
    const Json* v = Member(obj, name);
    if (!v) return 0;
    if (!v->is_number_integer()) throw MissionsError(std::string("AchsLeaderboardsDataSet: \"") + name + "\" is not an integer");
    // Read at 64 bits first, so that 3000000000 raises the range error instead of being narrowed
    // to a wrong number.
    const auto i = v->get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) throw MissionsError(std::string("AchsLeaderboardsDataSet: \"") + name + "\" is out of range");
    return static_cast<std::int32_t>(i);
}

const Json& Object(const Json& v, const char* what) {
    if (!v.is_object()) throw MissionsError(std::string("AchsLeaderboardsDataSet: ") + what + " is not an object");
    return v;
}

const Json* Array(const Json& obj, const char* name) {
    const Json* v = Member(obj, name);
    if (v && !v->is_array()) throw MissionsError(std::string("AchsLeaderboardsDataSet: \"") + name + "\" is not an array");
    return v;
}

DataSet::StatData ReadStat(const Json& v) {
    const Json& obj = Object(v, "a stat");
    DataSet::StatData s;
    s.ID = Text(obj, "ID");
    s.threshold = Int32(obj, "threshold");
    if (const Json* agg = Member(obj, "aggregationType"); agg && agg->is_string()) {
        // The order must match the enum's values, since the position is cast to it: "MAX" is found
        // at 2 and becomes MAX = 2.
        static const char* names[] = {"SUM", "MIN", "MAX", "LATEST"};
        bool known = false;
        for (int i = 0; i < 4; ++i)
            if (*agg == names[i]) {
                s.aggregationType = static_cast<DataSet::AggregationType>(i);
                known = true;
            }
        if (!known) throw MissionsError("AchsLeaderboardsDataSet: unknown aggregation type");
    } else {
        // A missing or null type also comes here and reads as 0, which is SUM; a boolean or a
        // fraction raises.
        s.aggregationType = static_cast<DataSet::AggregationType>(Int32(obj, "aggregationType"));
    }
    return s;
}

// Hands out the holder itself, so that instance() can fill it and ResetForTests() can empty it; it
// starts null.
std::unique_ptr<DataSet>& Shared() {
    static std::unique_ptr<DataSet> shared;
    return shared;
}

std::unique_ptr<Steam_EpicSocial>& SharedSocial() {
    static std::unique_ptr<Steam_EpicSocial> shared;
    return shared;
}

}  // namespace

void Achievements::Clear() {
    progress.clear();
    dirty.clear();
}

void Achievements::Reset() { Clear(); }

void Achievements::SetProgress(int id, float value) {
    // An id outside either vector is ignored. Clear() empties both, so after it no id is accepted
    // until they have been sized again.
    if (id < 0 || static_cast<std::size_t>(id) >= progress.size() || static_cast<std::size_t>(id) >= dirty.size()) return;
    // Must come before the store below, or the value would be compared with itself. From 0.5, a
    // call with 0.7 sets the flag.
    dirty[static_cast<std::size_t>(id)] = progress[static_cast<std::size_t>(id)] < value;
    progress[static_cast<std::size_t>(id)] = value;
}

const GameCenter_GPGSConfig::Achievement* Achievements::GetAchievementFromGPGSID(const std::string& idStr) {
    // The spelled-out return type makes the lambda return a reference; a deduced one would copy
    // the optional for each entry.
    return FindBy(idStr, [](const auto& a) -> const std::optional<std::string>& { return a.gpgsID; });
}

const GameCenter_GPGSConfig::Achievement* Achievements::GetAchievementFromGCID(const std::string& idStr) {
    return FindBy(idStr, [](const auto& a) -> const std::optional<std::string>& { return a.gamecenterID; });
}

void Achievements::Show() {
    if (showAchievementsScreen) showAchievementsScreen();
    else platform::Log("Achievements.Show: this platform has no achievements screen.");
}

// ---- AchsLeaderboardsDataSet

DataSet DataSet::FromJson(const Json& json) {
    const Json& root = Object(json, "the asset");
    DataSet set;
    if (const Json* list = Array(root, "achievementData")) {
        // Emplaced before the loop so that an empty array gives an empty list, while a missing one
        // leaves nullopt.
        set.achievementData.emplace();
        for (const auto& v : *list) {
            const Json& obj = Object(v, "an achievement");
            AchievementData a;
            a.epicID = Text(obj, "epicID");
            a.steamID = Text(obj, "steamID");
            a.index = Int32(obj, "index");
            if (const Json* hidden = Member(obj, "isHidden")) {
                if (!hidden->is_boolean()) throw MissionsError("AchsLeaderboardsDataSet: \"isHidden\" is not a boolean");
                a.isHidden = hidden->get<bool>();
            }
            if (const Json* stats = Array(obj, "stats")) {
                a.stats.emplace();
                for (const auto& s : *stats) a.stats->push_back(ReadStat(s));
            }
            set.achievementData->push_back(std::move(a));
        }
    }
    if (const Json* list = Array(root, "leaderboardData")) {
        set.leaderboardData.emplace();
        for (const auto& v : *list) {
            const Json& obj = Object(v, "a leaderboard");
            LeaderboardData l;
            l.epicID = Text(obj, "epicID");
            l.steamID = Text(obj, "steamID");
            // Without a stat the default stays: empty ID, threshold 0, SUM.
            if (const Json* stat = Member(obj, "stat")) l.stat = ReadStat(*stat);
            set.leaderboardData->push_back(std::move(l));
        }
    }
    return set;
}

DataSet* DataSet::instance() {
    auto& shared = Shared();
    if (shared) return shared.get();
    const auto root = Global::ResourceRoot();
    if (!root) return nullptr;
    const std::string path = *root + "/AchsLeaderboardsDataSet";
    if (!platform::Resources::Exists(path)) return nullptr;
    const auto json = platform::Resources::LoadJson(path);
    if (!json) return nullptr;
    try {
        // Assigned only once the whole asset has been read, so an exception leaves the holder null
        // and the next call starts over.
        shared = std::make_unique<DataSet>(FromJson(*json));
    } catch (const MissionsError& e) {
        platform::Log(std::string("AchsLeaderboardsDataSet: the asset does not read: ") + e.what());
        return nullptr;
    }
    shared->OnEnabled();
    return shared.get();
}

void DataSet::ResetForTests() { Shared().reset(); }

void DataSet::OnEnabled() {
    if (achievementData && achIndexLookup.empty() && statIndexLookup.empty()) {
        for (std::size_t i = 0; i < achievementData->size(); ++i) {
            auto& a = (*achievementData)[i];
            // When an epicID is repeated, the last entry wins.
            achIndexLookup[a.epicID] = static_cast<int>(i);
            // The position replaces the index read from the asset: the first entry gets 0 even if
            // the asset said 7.
            a.index = static_cast<std::int32_t>(i);
            // A stat's ID leads to the position of its achievement, not of the stat; if two
            // achievements share a stat ID, the later one is found.
            if (a.stats)
                for (const auto& s : *a.stats) statIndexLookup[s.ID] = static_cast<int>(i);
        }
    }
    if (leaderboardData && boardsIndexLookup.empty())
        for (std::size_t i = 0; i < leaderboardData->size(); ++i) boardsIndexLookup[(*leaderboardData)[i].epicID] = static_cast<int>(i);
}

namespace {

// The result points into the list, so it becomes invalid when the list is reallocated or the set
// is reset.
template <typename T>
const T* Lookup(const std::optional<std::vector<T>>& list, const std::map<std::string, int>& lookup, const std::string& id) {
    auto it = lookup.find(id);
    // Lists and lookups are public fields that can drift apart, so the position is checked again:
    // 3 in a list of 2 gives null.
    if (it == lookup.end() || !list || it->second < 0 || static_cast<std::size_t>(it->second) >= list->size()) return nullptr;
    return &(*list)[static_cast<std::size_t>(it->second)];
}

}  // namespace

const DataSet::AchievementData* DataSet::GetAchievement(const std::string& ID) const { return Lookup(achievementData, achIndexLookup, ID); }

const DataSet::AchievementData* DataSet::GetAchievementWithStat(const std::string& ID) const {
    return Lookup(achievementData, statIndexLookup, ID);
}

const DataSet::LeaderboardData* DataSet::GetLeaderboard(const std::string& ID) const {
    return Lookup(leaderboardData, boardsIndexLookup, ID);
}

// ---- Steam_EpicManager

Steam_EpicManager::~Steam_EpicManager() {
    // Only the registered component clears the pointer; destroying another one leaves it alone.
    if (instance == this) instance = nullptr;
}

void Steam_EpicManager::Create() {
    if (instance) return;
    Global* global = Global::instance.get();
    if (!global || !global->owner()) {
        platform::Log("Steam_EpicManager.Create: no application object exists; create Global first.");
        return;
    }
    instance = global->owner()->AddComponent<Steam_EpicManager>();
}

void Steam_EpicManager::OnCreate() { Steam_EpicSocial::instance(); }

void Steam_EpicManager::ResetForTests() {
    // Only forgets the component, which is not destroyed here; its destructor then no longer
    // touches the pointer.
    instance = nullptr;
    SignedInEvent.Clear();
    UserSignInComplete = SignInPending = UserSignedIn = false;
}

// ---- Steam_EpicSocial

Steam_EpicSocial& Steam_EpicSocial::instance() {
    auto& shared = SharedSocial();
    // The constructor points `current` at new, empty data, so the creating call replaces whatever
    // was there before.
    if (!shared) shared = std::make_unique<Steam_EpicSocial>();
    return *shared;
}

// Asks without creating the object, unlike instance().
bool Steam_EpicSocial::Exists() { return SharedSocial() != nullptr; }

void Steam_EpicSocial::ResetForTests() {
    SharedSocial().reset();
    // `current` is static and outlives the object, so it needs its own reset. Afterwards
    // GetFriends() gives nullopt and GetFriend() raises until `current` is set again.
    current.reset();
}

std::optional<std::vector<Steam_EpicSocial::Friend>> Steam_EpicSocial::GetFriends() const {
    if (!current) return std::nullopt;
    std::vector<Friend> list;
    for (const auto& [id, f] : current->friends) list.push_back(f);
    return list;
}

// The reference points into `current`; UpdateFriendsList() erases the entry and so invalidates it.
const Steam_EpicSocial::Friend& Steam_EpicSocial::GetFriend(const std::string& id) const {
    if (!current) throw MissionsError("Steam_EpicSocial.GetFriend: no social data");
    auto it = current->friends.find(id);
    if (it == current->friends.end()) throw MissionsError("Steam_EpicSocial.GetFriend: no friend \"" + id + "\"");
    return it->second;
}

void Steam_EpicSocial::UpdateFriendsList() {
    if (current) current->friends.clear();
}

}  // namespace missions
