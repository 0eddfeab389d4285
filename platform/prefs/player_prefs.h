// The preference store: integers and strings by key, kept in one JSON file in the data folder
// ("prefs.json"). Saves write a temporary file and rename it over the old one, so a crash
// leaves either the old or the new file. A malformed file, or one larger than 1 MiB, is moved
// aside to "prefs.json.bad" and the store starts empty, with one log line.
// `PrefStore` is the store itself; `PlayerPrefs` is the static facade over the current engine's
// store, which opens <Application::persistentDataPath()>/prefs.json on first use, writes changes
// on a worker at the end of the frame they were made in (one write in flight at a time), and
// saves what is still pending when the engine goes.
// Depends on: core (engine, log), app (data folder), threads (worker pool), nlohmann_json.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/core/engine.h"

namespace platform {

class WorkerPool;

class PrefStore {
public:
    // Loads `path` when it exists.
    explicit PrefStore(std::string path);
    ~PrefStore();  // waits for a background write in flight

    // A preference file larger than this is not a preference file.
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

    // A key holding a string reads as the default through GetInt, and the other way round.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file (creating its folder), after a background write in flight. False, with one
    // log line, when it cannot be written; the values in memory and the old file stay as they were.
    // When the last write of this store succeeded and nothing changed since, it writes nothing.
    bool Save();
    // Main thread. When there are changes since the last write and no background write is in
    // flight, writes a snapshot of them on `pool`; changes made meanwhile wait for a later call.
    // A failed background write logs once until a write succeeds; the next change tries again.
    void SaveInBackground(WorkerPool& pool);
    // Blocks until the background write in flight, if any, has finished.
    void WaitForWrite();
    // True while some change has not reached the file (not written yet, or its write failed).
    bool dirty() const;
    const std::string& path() const { return path_; }

private:
    void Load();
    std::string Text() const;

    // Shared with the worker writing in the background.
    struct Writer {
        mutable std::mutex mutex;
        std::condition_variable finished;
        bool inFlight = false;
        bool failed = false;  // the newest write did not reach the file
    };

    std::string path_;
    using Value = std::variant<int, std::string>;
    std::map<std::string, Value> values_;
    bool dirty_ = false;  // changed since the last write started
    bool written_ = false;  // some write of this store has started (its outcome: writer_->failed)
    std::shared_ptr<Writer> writer_ = std::make_shared<Writer>();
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
    Engine::HookId endOfFrame_{};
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
