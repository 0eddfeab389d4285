/*
 * Keeps integers and strings in a sorted map and writes the whole map as one JSON document through
 * a temporary file. Values are loaded once, when the store is built; later changes stay in memory
 * and mark the store dirty. The file is then written by Save on the calling thread, or from a
 * snapshot handed to a worker at the end of a frame. The map and its flags have no lock and belong
 * to the calling thread, while the outcome of a background write comes back through the
 * mutex-guarded Writer state.
 */
#include "platform/prefs/player_prefs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/threads/worker_pool.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Succeeds only when the data was written, flushed and closed without error, since the caller then
// renames this file over the good one.
bool WriteAll(const std::string& path, const std::string& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* p = data.data();
    std::size_t left = data.size();
    // write may take fewer bytes than asked: if 300 of 1000 go out, the next round starts at byte
    // 300 with 700 left.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is released even when fsync
    // failed.
    return ::close(fd) == 0 && ok;
}

// Writes `text` to a temporary file and renames it over `path`; answers why it failed, or "".
std::string WriteFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::path target(path);
    // The error code is not looked at here: if the folder could not be made, opening the temporary
    // file fails and gives the reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".tmp";
    if (!WriteAll(tmp, text)) {
        const std::string reason = "cannot write " + tmp + " (" + std::strerror(errno) + ")";
        fs::remove(tmp, ec);
        return reason;
    }
    // The temporary file sits beside the target, so the rename stays in one folder and replaces
    // the old file in one step.
    fs::rename(tmp, target, ec);
    if (ec) {
        const std::string reason = "cannot replace " + path + " (" + ec.message() + ")";
        fs::remove(tmp, ec);
        return reason;
    }
    return {};
}

}  // namespace

PrefStore::PrefStore(std::string path) : path_(std::move(path)) { Load(); }

PrefStore::~PrefStore() { WaitForWrite(); }

// Runs from the constructor and leaves both flags false, so the first Save writes the file even
// when nothing was changed after loading.
void PrefStore::Load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    if (!fs::is_regular_file(path_, ec)) {
        Log("PlayerPrefs: " + path_ + " is not a file; starting empty.");
        return;
    }
    auto size = fs::file_size(path_, ec);
    std::string text;
    // A file of exactly 1048576 bytes is still read; one byte more and it is moved aside unread.
    bool readable = !ec && size <= kMaxFileBytes;
    if (readable) {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
        readable = static_cast<bool>(in) || in.eof();
    }
    // With exceptions turned off, malformed text, an empty file included, comes back as a
    // discarded value, which the next test catches.
    auto doc = readable ? nlohmann::ordered_json::parse(text, nullptr, false) : nlohmann::ordered_json();
    if (!readable || doc.is_discarded() || !doc.is_object()) {
        std::string aside = path_ + ".bad";
        fs::rename(path_, aside, ec);
        Log("PlayerPrefs: " + path_ + " is not a preference file; starting empty (kept as " + aside + ").");
        return;
    }
    int skipped = 0;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else if (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
            // The range test before this keeps the cast from losing bits: 2147483647 is stored,
            // 2147483648 is skipped.
            values_[key] = static_cast<int>(value.get<std::int64_t>());
        } else {
            // A skipped entry is not in the map, so the next write drops it from the file.
            skipped++;
        }
    }
    if (skipped > 0) {
        Log("PlayerPrefs: " + path_ + ": " + std::to_string(skipped) +
            " entries are neither a 32-bit integer nor a string; skipped.");
    }
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

// Setting a value it already holds changes nothing, so it schedules no write.
void PrefStore::SetInt(const std::string& key, int value) {
    auto [it, added] = values_.try_emplace(key, value);
    // The comparison covers the type as well as the value: setting 5 over the string "5" replaces
    // it and marks the store dirty.
    if (!added && it->second == Value(value)) return;
    it->second = value;
    dirty_ = true;
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    auto [it, added] = values_.try_emplace(key, value);
    if (!added && it->second == Value(value)) return;
    it->second = value;
    dirty_ = true;
}

bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) > 0) dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

std::string PrefStore::Text() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) {
            doc[key] = *i;
        } else {
            doc[key] = std::get<std::string>(value);
        }
    }
    // Invalid UTF-8 in a string is written replaced rather than failing the whole save.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool PrefStore::Save() {
    WaitForWrite();  // that older snapshot must not land after this one
    // A background write that failed leaves dirty_ false, so its outcome has to be checked too
    // before the write can be left out.
    if (written_ && !dirty_) {
        std::lock_guard lock(writer_->mutex);
        if (!writer_->failed) return true;  // the file already holds these values
    }
    const std::string reason = WriteFile(path_, Text());
    std::lock_guard lock(writer_->mutex);
    writer_->failed = !reason.empty();
    if (!reason.empty()) {
        Log("PlayerPrefs: " + reason + "; preferences not saved.");
        dirty_ = true;
        return false;
    }
    dirty_ = false;
    written_ = true;
    return true;
}

void PrefStore::SaveInBackground(WorkerPool& pool) {
    if (!dirty_) return;
    {
        std::lock_guard lock(writer_->mutex);
        // dirty_ is still set here, so the hook of a later frame picks these changes up.
        if (writer_->inFlight) return;
        writer_->inFlight = true;
    }
    // Cleared as the snapshot is taken, so a change made while the worker writes sets it again and
    // is not taken for saved.
    dirty_ = false;
    written_ = true;  // a failure is kept in writer_->failed
    // The task owns copies of the path and text and never touches the map, so setters may go on
    // meanwhile. It shares ownership of the Writer because a waiter can see inFlight cleared and
    // destroy the store before notify_all has run.
    auto work = [writer = writer_, path = path_, text = Text()] {
        const std::string reason = WriteFile(path, text);
        {
            std::lock_guard lock(writer->mutex);
            // The flag still holds the previous outcome here, so a run of failures logs just the
            // first.
            if (!reason.empty() && !writer->failed)
                Log("PlayerPrefs: " + reason + "; preferences not saved (the next change tries again).");
            writer->failed = !reason.empty();
            writer->inFlight = false;
        }
        writer->finished.notify_all();
    };
    if (!pool.Submit(std::move(work))) {
        std::lock_guard lock(writer_->mutex);
        // A refused task will never clear this itself, and WaitForWrite would block for good.
        writer_->inFlight = false;
        dirty_ = true;
    }
}

void PrefStore::WaitForWrite() {
    std::unique_lock lock(writer_->mutex);
    writer_->finished.wait(lock, [this] { return !writer_->inFlight; });
}

// Also true while a write is in flight, as its outcome is not yet known.
bool PrefStore::dirty() const {
    if (dirty_) return true;
    std::lock_guard lock(writer_->mutex);
    return writer_->inFlight || writer_->failed;
}

// ---------------------------------------------------------------------------------------------
// Service and facade

PrefsService::PrefsService(Engine& engine) : engine_(engine) {
    // Does nothing until something has asked for the store, so an engine that uses no preferences
    // never opens the file.
    endOfFrame_ = engine_.AddStageHook(Stage::EndOfFrame, [this] {
        if (store_) store_->SaveInBackground(WorkerPool::Shared());
    });
}

PrefsService::~PrefsService() {
    // The hook goes first so that no new background write can start during the final save.
    engine_.RemoveStageHook(endOfFrame_);
    if (!store_) return;
    store_->WaitForWrite();
    // After the wait, dirty also covers a failed background write, which gets one last try here.
    if (store_->dirty()) store_->Save();
}

PrefStore& PrefsService::store() {
    // Opening is put off to the first use, when the data folder is asked for.
    if (!store_) {
        std::string folder = engine_.Service<AppInfo>().persistentDataPath();
        store_ = std::make_unique<PrefStore>(folder + "/prefs.json");
    }
    return *store_;
}

namespace {
PrefStore& Store() { return Engine::Current().Service<PrefsService>().store(); }
}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Store().GetInt(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace platform
