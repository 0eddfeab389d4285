// DownloadCache: a named on-disk HTTP cache. Until the HTTP client lands only packaged
// resources ("res:" addresses) can be had; every other address answers none, as it would offline
// with nothing cached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DownloadCache {
public:
    struct CacheFileInfo {
        std::string uri;
        std::string responseUri;
        std::string contentType;
        std::int64_t expires = 0;  // UTC microseconds
        std::string etag;
        std::string lastModified;
        std::int64_t length = 0;
        std::int64_t partialStart = 0;
        std::int64_t partialEnd = 0;
        std::int64_t expiry() const { return expires; }
    };

    DownloadCache(std::string name, bool useTemporaryCache, int capacity, bool encrypt);

    const std::string& name() const { return name_; }
    // Calls `done` once on the main thread with the text, or none.
    void FetchText(const std::string& address, std::function<void(std::optional<std::string>)> done);
    std::optional<CacheFileInfo> GetFileInfo(const std::string& name, bool getHash);

private:
    std::string name_;
    bool useTemporaryCache_;
    int capacity_;
    bool encrypt_;
};
