#include "services/download_cache.h"

#include "platform/resources/resources.h"

DownloadCache::DownloadCache(std::string name, bool useTemporaryCache, int capacity, bool encrypt)
    : name_(std::move(name)), useTemporaryCache_(useTemporaryCache), capacity_(capacity), encrypt_(encrypt) {}

void DownloadCache::FetchText(const std::string& address, std::function<void(std::optional<std::string>)> done) {
    if (!done) return;
    constexpr std::string_view kResource = "res:";
    if (address.rfind(kResource, 0) == 0) {
        done(platform::Resources::LoadText(std::string_view(address).substr(kResource.size())));
        return;
    }
    done(std::nullopt);
}

std::optional<DownloadCache::CacheFileInfo> DownloadCache::GetFileInfo(const std::string&, bool) { return std::nullopt; }
