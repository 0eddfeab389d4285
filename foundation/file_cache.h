// FileCache: a versioned folder of plain files under the temporary cache folder. Only the
// subfolder of the current version survives the clean-up made at construction; the files are
// written and read through the save-file engine. A cache whose name or version is not a plain
// relative folder name (empty, absolute, or with an empty, "." or ".." segment) is refused: it
// deletes nothing, stores nothing and loads nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/persist.h"
#include "foundation/quibix_io.h"

class FileCache {
public:
    // `version` names the one subfolder that holds the current files; absent (or empty) means no
    // version, and the clean-up then removes the cache's whole folder.
    FileCache(std::string name, std::optional<std::string> version);

    // Runs once per object (the constructor calls it).
    void Clean();
    // cachePath + "/" + version.
    std::string GetPath() const;
    // Creates GetPath() and opens fileName in it for writing with `mode`; nullptr on any failure.
    std::unique_ptr<QuibixIO::FileStream> OpenWrite(const std::string& fileName, QuibixIO::FileMode mode);
    // Writes fileName through the save-file engine, unencrypted; failures are swallowed.
    void Store(const std::string& fileName, const Persist::SaveDataHandler& handler);
    bool Load(const std::string& fileName, const Persist::LoadDataHandler& handler);

    bool valid() const { return valid_; }
    const std::string& name() const { return name_; }
    const std::optional<std::string>& version() const { return version_; }
    const std::string& cachePath() const { return cachePath_; }
    bool cleaned() const { return cleaned_; }

private:
    std::optional<std::string> FilePath(const std::string& fileName) const;

    std::string name_;
    std::optional<std::string> version_;
    std::string cachePath_;
    bool cleaned_ = false;
    bool valid_ = false;
};
