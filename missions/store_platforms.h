// Facades through which a game reports achievements and leaderboard scores to platform game
// services and reads friends from the Steam and Epic store platforms, with the data asset that
// describes achievements and leaderboards for those stores. This platform has none of them:
// the facades keep no progress, report nothing and never call back.
// Depends on missions/game_services (the id maps), foundation/global, platform resources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/atomic_event.h"
#include "missions/game_services.h"
#include "platform/core/component.h"

namespace platform {
class Texture2D;
}

namespace missions {

class Achievements {
public:
    static inline std::vector<float> progress;
    static inline std::vector<bool> dirty;
    // The engine's social-platform achievements screen; this platform has none, so unset it
    // logs one line.
    static inline std::function<void()> showAchievementsScreen;

    static void Clear();
    static void Reset();
    static bool IdIsValid(int id) { return false; }
    static bool IdIsValid(const std::string& id) { return false; }
    static void SetProgress(int id, float value);
    static void SetProgress(const std::string& id, bool complete) {}
    static void SetProgress(const std::string& id, float value) {}
    static void SetProgress(const std::string& id, float value, float target) {}
    static float GetProgress(int id) { return 0; }
    static float GetProgress(const std::string& id) { return 0; }
    static void NoReport() {}
    static void ReportAll() {}
    static void Refresh() {}
    static const GameCenter_GPGSConfig::Achievement* GetAchievementFromGPGSID(const std::string& idStr);
    static const GameCenter_GPGSConfig::Achievement* GetAchievementFromGCID(const std::string& idStr);
    static void Show();
};

enum class GKLeaderboardTimeScope : std::int32_t { Today = 0, Week = 1, AllTime = 2 };

struct LeaderboardScore {
    struct Player {
        std::string id;
        std::string alias;
        std::string displayName;
    };
    Player player;
    std::int64_t rank = 0;
    std::int64_t context = 0;
    std::int64_t value = 0;
    std::string formattedValue;
};

class Leaderboards {
public:
    using ReportCallback = std::function<void(bool)>;
    using ScoresCallback = std::function<void(const std::vector<LeaderboardScore>&)>;

    static void ReportScore(const std::string& leaderboardId, std::int64_t score, bool setAsDefault, ReportCallback onComplete) {}
    static void ReportTime(const std::string& leaderboardId, float levelTime, bool setAsDefault, ReportCallback onComplete) {}
    static void Show(const std::string& leaderboardId) {}
    static void GetScores(const std::string& leaderboardId, bool friendsOnly, GKLeaderboardTimeScope timeScope, int skip,
                          int limit, ScoresCallback onResult) {}
    static void GetFriendsUnrankedScores(const std::string& leaderboardId, GKLeaderboardTimeScope timeScope, int skip,
                                         int limit, ScoresCallback onResult) {}
};

// The store platforms' achievements and leaderboards, a packaged data asset.
class AchsLeaderboardsDataSet {
public:
    enum class AggregationType : std::int32_t { SUM = 0, MIN = 1, MAX = 2, LATEST = 3 };
    struct StatData {
        std::string ID;
        std::int32_t threshold = 0;
        AggregationType aggregationType = AggregationType::SUM;
    };
    struct AchievementData {
        std::string epicID;
        std::string steamID;
        std::int32_t index = 0;
        bool isHidden = false;
        std::optional<std::vector<StatData>> stats;
        const std::string& ID() const { return epicID; }
    };
    struct LeaderboardData {
        std::string epicID;
        std::string steamID;
        StatData stat;
        const std::string& ID() const { return epicID; }
    };

    std::optional<std::vector<AchievementData>> achievementData;
    std::optional<std::vector<LeaderboardData>> leaderboardData;
    std::map<std::string, int> statIndexLookup;
    std::map<std::string, int> achIndexLookup;
    std::map<std::string, int> boardsIndexLookup;

    // Loaded from ResourceRoot + "/AchsLeaderboardsDataSet" on first use; null while the asset is
    // missing or malformed (the next use tries again).
    static AchsLeaderboardsDataSet* instance();
    static void ResetForTests();
    // Reads the asset's JSON; raises MissionsError for a value of the wrong kind.
    static AchsLeaderboardsDataSet FromJson(const nlohmann::ordered_json& json);

    // Builds the lookups (each only when its array exists and it was not built yet).
    void OnEnabled();
    const AchievementData* GetAchievement(const std::string& ID) const;
    const AchievementData* GetAchievementWithStat(const std::string& ID) const;
    const LeaderboardData* GetLeaderboard(const std::string& ID) const;
};

class Steam_EpicManager : public platform::Component {
public:
    static inline Steam_EpicManager* instance = nullptr;
    static inline AtomicEvent<bool> SignedInEvent;
    static inline bool UserSignInComplete = false;
    static inline bool SignInPending = false;
    static inline bool UserSignedIn = false;

    ~Steam_EpicManager() override;
    static void Create();
    static void SignIn() {}
    void OnCreate() override;
    static void ResetForTests();
};

class Steam_EpicSocial {
public:
    enum class FriendStatus : std::int32_t { NotFriends = 0, InviteSent = 1, InviteReceived = 2, Friends = 3 };
    enum class PresenceStatus : std::int32_t { Offline = 0, Online = 1, Away = 2, ExtendedAway = 3, DoNotDisturb = 4 };
    struct PresenceInfo {
        PresenceStatus status = PresenceStatus::Offline;
    };
    struct Friend {
        std::string userID;
        std::string displayname;
        std::shared_ptr<platform::Texture2D> profileImage;
        PresenceInfo presence;
        FriendStatus friendStatus = FriendStatus::NotFriends;
    };
    struct SocialData {
        std::string userID;
        std::string userDisplayName;
        std::map<std::string, Friend> friends;
    };

    static inline std::shared_ptr<SocialData> current;

    Steam_EpicSocial() { current = std::make_shared<SocialData>(); }
    static Steam_EpicSocial& instance();
    static bool Exists();
    static void ResetForTests();

    void AssignSignInListeners() {}
    void UpdateLocalUser() {}
    // A new list of the friends of `current`; none when `current` is absent.
    std::optional<std::vector<Friend>> GetFriends() const;
    // Raises MissionsError for an id that is not a friend.
    const Friend& GetFriend(const std::string& id) const;
    void UpdateFriendsList();
};

// A component without fields or behaviour.
class EpicWidget : public platform::Component {};

// A data-asset base without fields; nothing derives from it.
class SeasonsObjectBase {
public:
    virtual ~SeasonsObjectBase() = default;
    virtual void BuildSeason() {}
};

}  // namespace missions
