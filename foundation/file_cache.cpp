// FileCache on the file facade and the save-file engine.
#include "foundation/file_cache.h"

#include <string_view>

#include "platform/core/log.h"

namespace {

// A relative path of one or more segments, none of them empty, "." or "..".
bool IsPlainRelativePath(std::string_view path, bool allowSeparators) {
    if (path.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        // A segment runs up to the next "/" or "\". With separators allowed, "a/b" passes as "a"
        // and "b", while "/a" fails on its empty first segment and "a/" on its empty last one.
        const std::size_t end = path.find_first_of("/\\", start);
        if (end != std::string_view::npos && !allowSeparators) return false;
        const std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

FileCache::FileCache(std::string name, std::optional<std::string> version)
    : name_(std::move(name)), version_(std::move(version)) {
    // An empty version must become none before the check below, which would refuse the whole cache
    // because an empty string is not a plain path.
    if (version_ && version_->empty()) version_.reset();
    valid_ = IsPlainRelativePath(name_, /*allowSeparators=*/true) &&
             (!version_ || IsPlainRelativePath(*version_, /*allowSeparators=*/false));
    if (!valid_) {
        platform::Log("FileCache: refused the cache '" + name_ + "' version '" + version_.value_or("") +
                      "': name and version must be relative folder names without '.' or '..' segments");
        // cachePath_ stays empty here; valid_ being false keeps Clean and FilePath from ever using
        // it.
        return;
    }
    cachePath_ = QuibixIO::TemporaryCachePath() + "/" + name_;
    Clean();
}

void FileCache::Clean() {
    if (cleaned_ || !valid_) return;
    // Set before the work, so a failed clean-up is not repeated and a later call cannot delete
    // files stored since construction.
    cleaned_ = true;
    try {
        if (!QuibixIO::Directory::Exists(cachePath_)) return;
        if (!version_) {
            QuibixIO::Directory::Delete(cachePath_, true);
            return;
        }
        for (const std::string& folder : QuibixIO::Directory::GetDirectories(cachePath_)) {
            // The leading separator makes the whole folder name count: with version "2", ".../2"
            // is kept and ".../12" is deleted.
            if (folder.ends_with("/" + *version_) || folder.ends_with("\\" + *version_)) continue;
            try {
                QuibixIO::Directory::Delete(folder, true);
            } catch (const QuibixIO::IOError&) {
                // skipped; the rest go on
            }
        }
        // Files lying directly in the cache folder belong to no version, so all of them go.
        for (const std::string& file : QuibixIO::Directory::GetFiles(cachePath_)) {
            try {
                QuibixIO::File::Delete(file);
            } catch (const QuibixIO::IOError&) {
            }
        }
    } catch (...) {
        // a failed listing ends the clean-up
    }
}

// Without a version the result ends in "/", which FilePath takes into account when it joins the
// file name.
std::string FileCache::GetPath() const { return cachePath_ + "/" + version_.value_or(""); }

std::optional<std::string> FileCache::FilePath(const std::string& fileName) const {
    // A file name must be a single segment, which keeps every read and write directly inside the
    // version folder; "sub/a" is refused.
    if (!valid_ || !IsPlainRelativePath(fileName, /*allowSeparators=*/false)) return std::nullopt;
    const std::string folder = GetPath();
    return folder.ends_with('/') ? folder + fileName : folder + "/" + fileName;
}

std::unique_ptr<QuibixIO::FileStream> FileCache::OpenWrite(const std::string& fileName, QuibixIO::FileMode mode) {
    const auto path = FilePath(fileName);
    if (!path) return nullptr;
    try {
        // The folder may not exist yet: construction creates none, and without a version it
        // removes the one that was there.
        QuibixIO::Directory::CreateDirectory(GetPath());
        return std::make_unique<QuibixIO::FileStream>(*path, mode, QuibixIO::FileAccess::Write, QuibixIO::FileShare::None);
    } catch (...) {
        return nullptr;
    }
}

void FileCache::Store(const std::string& fileName, const Persist::SaveDataHandler& handler) {
    const auto path = FilePath(fileName);
    if (!path) return;
    try {
        QuibixIO::Directory::CreateDirectory(GetPath());
        Persist::SaveDataToPath(*path, handler, false);
    } catch (...) {
    }
}

// Unlike Store, this creates no folder and catches nothing, so an exception from the save-file
// engine would reach the caller.
bool FileCache::Load(const std::string& fileName, const Persist::LoadDataHandler& handler) {
    const auto path = FilePath(fileName);
    if (!path) return false;
    return Persist::LoadDataFromPath(*path, handler, false);
}
