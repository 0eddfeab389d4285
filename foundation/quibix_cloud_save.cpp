// Cloud-save placeholder: records handlers, stores nothing.
#include "foundation/quibix_cloud_save.h"

#include "platform/core/scene_object.h"

QuibixCloudSave* QuibixCloudSave::Create(platform::SceneObject& applicationObject) {
    QuibixCloudSave* component = applicationObject.AddComponent<QuibixCloudSave>();
    fileLoaders_.clear();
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
    fileLoaders_.clear();
}
