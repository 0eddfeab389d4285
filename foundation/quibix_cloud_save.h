// QuibixCloudSave: the cloud-save placeholder, a component on the application object's scene
// object. No cloud storage is reached: fetching and sign-in do nothing, and the file operations
// answer false, since nothing was saved, deleted or resolved.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class SceneObject;
}

class QuibixCloudSave : public platform::Component {
public:
    using FileHandler = std::function<void(const std::vector<std::vector<std::uint8_t>>&)>;

    // Adds the component to the application object's scene object, starts an empty handler map,
    // subscribes OnSignin to the game-service sign-in event (GameServiceSignIn, once however
    // often it is called) and sets `active`.
    static QuibixCloudSave* Create(platform::SceneObject& applicationObject);
    static bool active() { return active_; }

    // False when a handler for the name exists already (the first one stays).
    static bool AddFileHandler(const std::string& filename, FileHandler handler);
    static void FetchFiles() {}
    static void OnSignin(bool signedIn) {}
    static bool SaveFile(const std::string& filename, const std::vector<std::uint8_t>& data);
    static bool DeleteFile(const std::string& filename);
    static bool ResolveFile(const std::string& filename, const std::vector<std::uint8_t>& data);

    static const std::map<std::string, FileHandler>& fileLoaders() { return fileLoaders_; }
    // Clears the static state (tests).
    static void ResetStaticsForTests();

    // Whether OnSignin listens to the sign-in event.
    static bool listening() { return signInToken_ != 0; }

private:
    static inline bool active_ = false;
    static inline std::uint64_t signInToken_ = 0;
    static inline std::map<std::string, FileHandler> fileLoaders_;
};
