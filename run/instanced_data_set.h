// The generic data-set model: a data asset of identified items (`DataSetItem`, or
// `GameItemLoadable` that names a packaged template) with a lookup by id. A data set is the JSON
// data asset "Base/Datasets/<folderName>":
//
//   {"data": [{"name": "Red", "ID": "red", "active": true, "label": "R", "fileName": "RedShip"}, ...]}
//
// Every key is optional. An item type derives from DataSetItem and reads its own keys in Read.
// Nothing in the game defines such a data set; a host program does.
// Depends on: platform (resources, templates, log).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

namespace platform {
class SceneObject;
}

struct DataSetItem {
    using Json = nlohmann::ordered_json;

    std::string name;
    std::string ID;
    bool active = true;
    std::string label;
    int index = 0;  // set by its data set

    virtual ~DataSetItem() = default;
    // Reads "name", "ID", "active" and "label"; a key that is absent or of another kind leaves
    // the field as it is.
    virtual void Read(const Json& item);
};

struct GameItemLoadable : DataSetItem {
    std::string fileName;

    void Read(const Json& item) override;
    // A copy of the packaged template "Base/" + folderName + "/" + fileName; none (with a log
    // line) when the path is unfit or names nothing.
    virtual platform::SceneObject* LoadObject(const std::string& folderName);
};

template <typename Item>
class InstancedDataSet {
    static_assert(std::is_base_of_v<DataSetItem, Item>, "a data set holds DataSetItem types");

public:
    std::vector<Item> data;
    std::optional<std::map<std::string, int>> indexLookup;

    virtual ~InstancedDataSet() = default;

    // The data asset at "Base/Datasets/" + folderName, read and enabled; none, with one log
    // line, when it is missing or is not an object with a "data" list of objects.
    static std::shared_ptr<InstancedDataSet> LoadInstance(const std::string& folderName) {
        auto set = std::make_shared<InstancedDataSet>();
        return set->Load(folderName) ? set : nullptr;
    }

    // Reads the asset into this set (a subclass loads itself this way) and enables it.
    bool Load(const std::string& folderName) {
        const std::string path = "Base/Datasets/" + folderName;
        if (!platform::Resources::CheckPath(path)) return false;
        const auto json = platform::Resources::LoadJson(path);
        const auto* list = json && json->is_object() && json->contains("data") ? &(*json)["data"] : nullptr;
        if (!list || !list->is_array()) {
            platform::Log("InstancedDataSet: \"" + path + "\" is not a data set (an object with a \"data\" list).");
            return false;
        }
        std::vector<Item> items;
        items.reserve(list->size());
        for (const auto& entry : *list) {
            if (!entry.is_object()) {
                platform::Log("InstancedDataSet: an item of \"" + path + "\" is not an object.");
                return false;
            }
            Item item;
            item.Read(entry);
            items.push_back(std::move(item));
        }
        data = std::move(items);
        indexLookup.reset();
        OnEnabled();
        return true;
    }

    // Builds the lookup once (a later item with the same ID wins) and numbers the items.
    void OnEnabled() {
        if (indexLookup) return;
        indexLookup.emplace();
        for (std::size_t i = 0; i < data.size(); ++i) {
            (*indexLookup)[data[i].ID] = static_cast<int>(i);
            data[i].index = static_cast<int>(i);
        }
        OnLoaded();
    }
    virtual void OnLoaded() {}

    int Length() const { return static_cast<int>(data.size()); }
    Item* GetData(int i) { return i >= 0 && i < Length() ? &data[static_cast<std::size_t>(i)] : nullptr; }
    Item* GetData(const std::string& id) { return GetData(GetIndex(id)); }
    std::vector<Item>& GetAllData() { return data; }
    int GetIndex(const std::string& id) const {
        if (!indexLookup) return -1;
        auto it = indexLookup->find(id);
        return it == indexLookup->end() ? -1 : it->second;
    }
    std::string GetID(int i) const { return i >= 0 && i < Length() ? data[static_cast<std::size_t>(i)].ID : std::string(); }
    // Every id of the lookup in item order (only active items' when `activeOnly`).
    std::vector<std::string> GetIDs(bool activeOnly) const {
        std::vector<std::string> ids;
        for (int i : GetIndices(activeOnly))
            if (GetIndex(data[static_cast<std::size_t>(i)].ID) == i) ids.push_back(data[static_cast<std::size_t>(i)].ID);
        return ids;
    }
    std::vector<int> GetIndices(bool activeOnly) const {
        std::vector<int> out;
        for (int i = 0; i < Length(); ++i)
            if (!activeOnly || data[static_cast<std::size_t>(i)].active) out.push_back(i);
        return out;
    }
    std::vector<Item> GetValues(bool activeOnly) const {
        std::vector<Item> out;
        for (int i : GetIndices(activeOnly)) out.push_back(data[static_cast<std::size_t>(i)]);
        return out;
    }
};
