// DownloadCache: a named on-disk HTTP cache. One folder per cache (persistent data or temporary
// cache folder + "/" + name + "/"); each entry is a data file (name + ".data") beside a compact
// JSON metadata file (name + ".info"), both encrypted through Persist when the cache is.
// Freshness follows Date, Cache-Control and Expires; stale entries are revalidated with
// If-Modified-Since / If-None-Match; partial entries come from 206 answers; a bounded cache
// evicts the least recently used entry. Entries fetched by address are named by the MD5 hex of
// the address. "res:" addresses name packaged resources and bypass the cache.
// Main thread only; data files are read on the worker pool of Persist and written on the main
// thread. Every fetch answers through its callback (none when nothing is available).
// Depends on: services/quibix_http, foundation/persist, foundation/quibix_io, platform/crypto.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/quibix_http.h"

namespace platform {
class Texture;
class Sprite;
}  // namespace platform

class DownloadCache {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr const char* DATA_FILE_EXT = ".data";
    static constexpr const char* RESOURCE_URI_PROTOCOL = "res:";

    struct CacheFileInfo {
        static constexpr const char* FILE_EXT = ".info";
        // A record file larger than this is refused as damaged.
        static constexpr std::size_t kMaxFileBytes = 64u * 1024u;

        std::string filename;
        std::string uri;
        std::string responseUri;  // empty: none
        std::string contentType;  // empty: none
        std::int64_t expires = QuibixHttp::kMinDateTime;  // the expiry date, UTC microseconds
        bool bExpires = false;                            // false: never expires
        std::string etag;                                 // empty: none
        std::string lastModified;                         // RFC 1123; empty: the minimum date-time
        std::int64_t length = 0;
        std::int64_t partialStart = 0;
        std::int64_t partialEnd = 0;
        std::optional<std::list<std::string>::iterator> lruNode;

        std::int64_t expiry() const { return expires; }
        // UTC microseconds of lastModified; the minimum date-time when none.
        std::int64_t lastModifiedTime() const;
        // bExpires and now (the engine's UTC clock) at or after the expiry.
        bool HasExpired() const;
        bool CanSatisfyRange(std::int64_t start, std::int64_t end) const;
        bool TryConvertRange(std::int64_t& start, std::int64_t& end) const;
        void SaveMeta(const std::string& folder, bool encrypted) const;
        void LoadMeta(const std::string& folder, bool encrypted);
    };

    // (result or none, useCached): the common answer of the request step.
    using FetchCallback = std::function<void(std::shared_ptr<QuibixHttp>, bool)>;
    using TextCallback = std::function<void(std::optional<std::string>)>;
    using BytesCallback = std::function<void(std::optional<Bytes>)>;
    using SpriteCallback = std::function<void(std::shared_ptr<platform::Sprite>)>;

    struct PendingRequest {
        std::shared_ptr<QuibixHttp> http;
        std::vector<FetchCallback> onCompletion;
    };

    // `capacity` 0 or less: unbounded.
    DownloadCache(std::string name, bool useTemporaryCache, int capacity, bool encrypt);
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    const std::string& name() const { return name_; }
    // The cache folder, with a trailing "/".
    std::string cachePath() const;
    int capacity() const { return capacity_; }
    bool encrypted() const { return encrypt_; }
    std::function<void(const std::string&)> onRemoveFile;

    // ---- Entries
    void Init();
    void Clean();
    bool EnsureDirectory();
    std::string GetPath(const std::string& filename) const;
    static std::string GetHashFromUri(std::string_view uri);
    std::optional<CacheFileInfo> GetFileInfo(const std::string& name, bool getHash);
    // The existing record marked used, or a new empty one (then Clean).
    CacheFileInfo& SetFileUsed(const std::string& name);
    void RemoveFile(const std::string& name);
    // Applies the freshness rules; false (and the entry removed) when the response must not be
    // stored.
    bool TryStoreCacheInfo(const platform::http::Response& response, const std::string& uri, const std::string& filename);
    void CopyFrom(const std::string& filename, const std::string& originPath);
    void CopyTo(const std::string& filename, const std::string& destPath);
    int FileCount() const { return static_cast<int>(filesDict_.size()); }
    std::vector<std::string> FileNames() const;

    // ---- Fetching
    static bool IsResourceUri(std::string_view uri);
    void FetchToCache(const std::string& filename, const std::string& uri, std::int64_t rangeStart,
                      std::int64_t rangeEnd, FetchCallback onCompletion);
    void FetchText(const std::string& address, TextCallback done);
    void FetchText(const std::string& filename, const std::string& uri, TextCallback done);
    void FetchBytes(const std::string& uri, BytesCallback done);
    void FetchBytes(const std::string& filename, const std::string& uri, BytesCallback done);
    void FetchBytes(const std::optional<std::string>& filename, const std::string& uri, std::int64_t rangeStart,
                    std::int64_t rangeEnd, BytesCallback done);
    void FetchCachedText(const std::string& filename, TextCallback done);
    void FetchSprite(const std::string& uri, SpriteCallback done);
    void FetchSprite(const std::string& filename, const std::string& uri, SpriteCallback done);

    // Packaged resources: "res:" + path. Answers in a later frame.
    static void LoadTextFromResources(const std::string& uri, TextCallback done);
    static void LoadBytesFromResources(const std::string& uri, BytesCallback done);
    static void LoadSpriteFromResources(const std::string& uri, SpriteCallback done);
    static std::shared_ptr<platform::Sprite> LoadSprite(const Bytes& bytes, const std::string& name);
    static std::shared_ptr<platform::Sprite> CreateSprite(const std::shared_ptr<platform::Texture>& texture);

    std::size_t PendingFetchCount() const { return pendingFetches_.size(); }

private:
    void Complete(const std::string& filename, const std::string& uri, bool existed, bool cacheCanSatisfy,
                  std::shared_ptr<QuibixHttp> http);
    void Unlink(CacheFileInfo& info);
    // The freshness rules of TryStoreCacheInfo, applied to the record in memory without writing
    // it; null (and the entry removed) when the response must not be stored.
    CacheFileInfo* ApplyFreshness(const platform::http::Response& response, const std::string& uri,
                                  const std::string& filename);

    std::string name_;
    bool useTemporaryCache_;
    int capacity_;
    bool encrypt_;
    std::string folder_;
    std::unordered_map<std::string, CacheFileInfo> filesDict_;
    std::list<std::string> filesLru_;
    std::unordered_map<std::string, std::shared_ptr<PendingRequest>> pendingFetches_;
    std::unordered_map<std::string, std::weak_ptr<platform::Texture>> textureCache_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
