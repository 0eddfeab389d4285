/*
 * Fills data-set items from JSON, changing a field only when its key holds the expected kind of
 * value, and turns a loadable item into a scene object by building a template path from its folder
 * and file name.
 */
#include "run/instanced_data_set.h"

#include "platform/resources/template.h"

namespace {

void ReadText(const DataSetItem::Json& item, const char* key, std::string& out) {
    auto it = item.find(key);
    if (it != item.end() && it->is_string()) out = it->get<std::string>();
}

}  // namespace

void DataSetItem::Read(const Json& item) {
    ReadText(item, "name", name);
    ReadText(item, "ID", ID);
    if (auto it = item.find("active"); it != item.end() && it->is_boolean()) active = it->get<bool>();
    ReadText(item, "label", label);
}

void GameItemLoadable::Read(const Json& item) {
    DataSetItem::Read(item);
    ReadText(item, "fileName", fileName);
}

platform::SceneObject* GameItemLoadable::LoadObject(const std::string& folderName) {
    const std::string path = "Base/" + folderName + "/" + fileName;
    // An empty name is caught first, as the path would then end at the folder. Callers must be
    // ready for a null result.
    if (fileName.empty() || !platform::Resources::CheckPath(path)) {
        platform::Log("GameItemLoadable: item \"" + ID + "\" names no template.");
        return nullptr;
    }
    return platform::Instantiate(platform::Resources::LoadTemplate(path));
}
