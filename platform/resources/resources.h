// Resources: the packaged assets under the asset folder, addressed by a path without extension
// ("Common/Translation/en" finds "Common/Translation/en.json"). A path naming a file exactly
// (with its extension) finds that file first.
//
// The asset folder is, in order: the folder given to SetRoot, the environment variable
// TR_ASSETS, the build's TR_ASSET_DIR.
//
// Failures never raise: a missing resource logs one line and answers an empty value; a path
// that is absolute or has a ".." segment is refused with one log line. Exists() probes quietly.
// Main thread only (asynchronous loads complete on the main thread in a later frame).
//
// Depends on: core (engine stages, log), nlohmann ordered_json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/resources/async_operation.h"

namespace platform {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

class Template;

// A background read of a byte resource. Done on the main thread in a later frame; `found()`
// then tells whether the resource existed.
class ResourceRequest : public AsyncOperation {
public:
    explicit ResourceRequest(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool found() const { return found_; }
    const Bytes& bytes() const { return bytes_; }
    // The bytes as text, a UTF-8 byte-order mark removed.
    std::string text() const;

private:
    friend class ResourceLoader;
    void Complete(std::optional<Bytes> bytes);

    std::string path_;
    bool found_ = false;
    Bytes bytes_;
};

// One resource found in a folder: its name (the file name without extension) and its path
// (without extension, usable with the loaders).
struct ResourceEntry {
    std::string name;
    std::string path;
};

template <typename T>
struct NamedResource {
    std::string name;
    T value;
};

class Resources {
public:
    // ---- The asset folder
    // Makes `root` the asset folder; an empty path goes back to the default.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // ---- Paths
    // True for a relative path without "..": otherwise logs one line naming the path and answers false.
    static bool CheckPath(std::string_view path);
    // The file a resource path names (exact file first, else the first "<path>.<ext>" in name
    // order, `preferredExtension` winning), or none. Refused paths log; missing ones do not.
    static std::optional<std::filesystem::path> Resolve(std::string_view path, std::string_view preferredExtension = {});
    // Whether a resource exists at the path, without logging when it does not.
    static bool Exists(std::string_view path);

    // ---- Loads
    // A file larger than `maxBytes` logs one line and answers none.
    static std::optional<std::string> LoadText(std::string_view path, std::uintmax_t maxBytes = kMaxFileSize);
    static std::optional<Bytes> LoadBytes(std::string_view path);
    // Starts a background read; never answers null. Completes in a later frame of the current
    // engine (at once when no engine exists).
    static std::shared_ptr<ResourceRequest> LoadBytesAsync(std::string_view path);
    // A JSON data asset ("<path>.json" preferred); malformed JSON logs one line and answers none.
    static std::optional<Json> LoadJson(std::string_view path);
    // A template (see template.h); missing or malformed ones log one line and answer null.
    // Templates are cached by path until SetRoot or ClearCache.
    static std::shared_ptr<const Template> LoadTemplate(std::string_view path);

    // ---- Folders (subfolders included, ordered by path; hidden files left out)
    static std::vector<ResourceEntry> List(std::string_view folder);
    static std::vector<NamedResource<std::string>> LoadAllTexts(std::string_view folder);
    static std::vector<NamedResource<Bytes>> LoadAllBytes(std::string_view folder);
    static std::vector<NamedResource<Json>> LoadAllJson(std::string_view folder);
    static std::vector<std::shared_ptr<const Template>> LoadAllTemplates(std::string_view folder);

    static void ClearCache();
    // Changes whenever the template cache is dropped (SetRoot, ClearCache).
    static std::uint64_t CacheGeneration();

    // Removes a UTF-8 byte-order mark from the start of `text`.
    static std::string StripBom(std::string text);
    // Largest file a load reads.
    static constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;
};

// Loaded assets shared by resource path, dropped with the template cache (SetRoot, ClearCache).
// Only successful loads are kept: a missing asset is looked for, and logged, each time. Holds at
// most one entry per asset path. Main thread only.
template <typename T>
class AssetCache {
public:
    template <typename Load>
    std::shared_ptr<T> Get(std::string_view path, Load&& load) {
        if (generation_ != Resources::CacheGeneration()) {
            entries_.clear();
            generation_ = Resources::CacheGeneration();
        }
        if (auto it = entries_.find(path); it != entries_.end()) return it->second;
        std::shared_ptr<T> value = load(path);
        if (value) entries_.emplace(std::string(path), value);
        return value;
    }

private:
    std::map<std::string, std::shared_ptr<T>, std::less<>> entries_;
    std::uint64_t generation_ = 0;
};

}  // namespace platform
