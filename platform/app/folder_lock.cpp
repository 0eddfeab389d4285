/*
 * Holds a folder for one owner by taking an exclusive flock on a file in it. Acquire opens the
 * file, tries the lock once without waiting and wraps the descriptor in a FolderLock. Moves hand
 * the descriptor on and leave -1 behind, so one object at a time closes it.
 */
#include "platform/app/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

std::optional<FolderLock> FolderLock::Acquire(const std::string& folder, Refusal* refusal, std::string* error) {
    if (refusal) *refusal = Refusal::Unavailable;
    // A failure here is not checked: without the folder the open below fails and reports the
    // reason.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept before close, which may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            if (refusal) *refusal = Refusal::HeldElsewhere;
            if (error) *error = "another process holds " + path;
        } else if (error) {
            *error = "cannot lock " + path + ": " + std::strerror(code);
        }
        return std::nullopt;
    }
    if (refusal) *refusal = Refusal::None;
    return FolderLock(fd, std::move(path));
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up before the other one is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace platform
