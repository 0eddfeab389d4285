// One game per data folder: an advisory lock (flock) on a file in the folder, held for as long as
// the object lives. The system drops it when the process ends, however it ends, so a killed game
// never leaves a stale lock behind.
#pragma once

#include <optional>
#include <string>

namespace platform {

class FolderLock {
public:
    // The file in the data folder that carries the lock.
    static constexpr const char* kFileName = "game.lock";

    enum class Refusal { None, HeldElsewhere, Unavailable };

    // Takes the lock of `folder` (creating the folder and the lock file when missing) without
    // waiting. None when another process holds it (HeldElsewhere) or the lock file cannot be
    // opened or locked (Unavailable, with the reason in `error`).
    static std::optional<FolderLock> Acquire(const std::string& folder, Refusal* refusal = nullptr,
                                             std::string* error = nullptr);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    const std::string& path() const { return path_; }

private:
    FolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
