// The platform game services (Game Center, Google Play Games): GameCenter_GPGSConfig maps the
// game's achievement and leaderboard keys to the services' ids, read from the packaged JSON text
// ResourceRoot + "/config"; GameCenter_GPGSManager holds the sign-in state and event. Signing in
// does nothing on this platform: nothing sets the flags or raises the event.
// Depends on foundation/global (resource root, application object) and platform resources.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/atomic_event.h"
#include "foundation/game_service_sign_in.h"
#include "platform/core/component.h"

namespace missions {

class GameCenter_GPGSConfig {
public:
    struct Achievement {
        std::optional<std::string> gamecenterID;  // none when the file's value is not a text
        std::optional<std::string> gpgsID;
        std::int32_t id = 0;                      // position in its JSON object
    };
    struct Leaderboard {
        std::optional<std::string> gamecenterID;
        std::optional<std::string> gpgsID;
        std::int32_t id = 0;
    };
    // Maps in file order.
    template <typename T>
    using Map = std::vector<std::pair<std::string, T>>;

    Map<Achievement> achievements;
    Map<Leaderboard> leaderboards;

    // The shared map object, built on first use. A malformed resource raises MissionsError to
    // this caller and is read again at the next use.
    static GameCenter_GPGSConfig& instance();
    // Builds a map object from a JSON text; raises MissionsError when it is malformed.
    static GameCenter_GPGSConfig FromText(const std::string& text);
    static void ResetForTests();

    const Achievement* FindAchievement(const std::string& key) const;
    const Leaderboard* FindLeaderboard(const std::string& key) const;
};

class GameCenter_GPGSManager : public platform::Component {
public:
    static inline GameCenter_GPGSManager* instance = nullptr;
    // true: the user signed in; false: sign-in failed.
    // The framework's sign-in event (foundation), which the cloud-save placeholder listens to.
    static inline AtomicEvent<bool>& SignedInEvent = GameServiceSignIn::SignedInEvent;
    static inline bool UserSignInComplete = false;
    static inline bool SignInPending = false;
    static inline bool UserSignedIn = false;
    static bool SignInDialogAllowed() { return _signInDialogAllowed; }
    static void SetSignInDialogAllowed(bool allowed) { _signInDialogAllowed = allowed; }

    ~GameCenter_GPGSManager() override;
    // Adds the manager to the application object once; later calls keep the first.
    static void Create();
    // Does nothing on this platform.
    static void SignIn() {}
    void OnCreate() override {}

    static void ResetForTests();

private:
    static inline bool _signInDialogAllowed = false;
};

}  // namespace missions
