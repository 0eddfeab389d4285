// Cloud-save placeholder: records handlers, stores nothing.
#include "foundation/quibix_cloud_save.h"

#include "foundation/game_service_sign_in.h"
#include "platform/core/scene_object.h"

QuibixCloudSave* QuibixCloudSave::Create(platform::SceneObject& applicationObject) {
    QuibixCloudSave* component = applicationObject.AddComponent<QuibixCloudSave>();
    fileLoaders_.clear();
    if (!signInToken_) signInToken_ = GameServiceSignIn::SignedInEvent.Add([](bool signedIn) { OnSignin(signedIn); });
    active_ = true;
    return component;
}

bool QuibixCloudSave::AddFileHandler(const std::string& filename, FileHandler handler) {
    return fileLoaders_.emplace(filename, std::move(handler)).second;
}

// Nothing reaches a cloud store: reporting success would tell the caller its data is safe.
bool QuibixCloudSave::SaveFile(const std::string&, const std::vector<std::uint8_t>&) { return false; }
bool QuibixCloudSave::DeleteFile(const std::string&) { return false; }
bool QuibixCloudSave::ResolveFile(const std::string&, const std::vector<std::uint8_t>&) { return false; }

void QuibixCloudSave::ResetStaticsForTests() {
    active_ = false;
    if (signInToken_) GameServiceSignIn::SignedInEvent.Remove(signInToken_);
    signInToken_ = 0;
    fileLoaders_.clear();
}
