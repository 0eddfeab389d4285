// The preference store: integers and strings by key, kept in one JSON file in the data folder
// ("prefs.json"). Saves write a temporary file and rename it over the old one, so a crash
// leaves either the old or the new file. A malformed file is moved aside to "prefs.json.bad"
// and the store starts empty, with one log line.
// `PrefStore` is the store itself; `PlayerPrefs` is the static facade over the current engine's
// store, which opens <Application::persistentDataPath()>/prefs.json on first use and saves
// pending changes when the engine goes.
// Depends on: core (engine, log), app (data folder), nlohmann_json.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/core/engine.h"

namespace platform {

class PrefStore {
public:
    // Loads `path` when it exists.
    explicit PrefStore(std::string path);

    // A key holding a string reads as the default through GetInt, and the other way round.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file (creating its folder). False, with one log line, when it cannot be
    // written; the values in memory and the old file stay as they were.
    bool Save();
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }

private:
    void Load();

    std::string path_;
    std::map<std::string, std::variant<int, std::string>> values_;
    bool dirty_ = false;
};

// The engine's preference store (see the file comment).
class PrefsService : public EngineService {
public:
    explicit PrefsService(Engine& engine);
    ~PrefsService() override;

    PrefStore& store();

private:
    Engine& engine_;
    std::unique_ptr<PrefStore> store_;
};

struct PlayerPrefs {
    static int GetInt(const std::string& key, int defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace platform
