// BundleCache: downloadable content files kept in a folder of the app's cache directory. A list
// (JSON: "src" and "items" with "name", "src", "size", "md5", "crc") names every file with its size
// and MD5 digest; each file is stored under its digest. Scan() marks the files already there
// (trusted by length), DownloadAll() fetches the missing ones with up to six requests in flight and
// keeps a download only when its length and digest match, Clean() removes files of no item, and
// a pack (every item's content in list order) can fill the folder on a worker thread.
// Nothing in the game creates a cache; a host passes the list of CloudConfig::GetBundleConfig.
// Main thread only, except the pack writing.
// Depends on: services (QuibixHttp), foundation (persist, android context), platform (crypto,
// resources, threads).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/waiters.h"
#include "platform/core/routine.h"
#include "platform/threads/semaphore.h"
#include "services/quibix_http.h"

class BundleCache {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr const char* PLATFORM = "android";
    static constexpr int MAX_CONCURRENT_DOWNLOADS = 6;

    struct Item {
        std::string fullName;
        std::int32_t size = 0;
        std::string source;
        std::string md5;
        std::int32_t crc = 0;
        bool exists = false;
        bool downloading = false;
    };

    // The folder: the activity's cache directory + "/" + name + "/".
    explicit BundleCache(const std::string& name);
    // A cache in a folder of the caller's choice (it ends in "/").
    static std::unique_ptr<BundleCache> InFolder(std::string folder);
    // Aborts the downloads in flight; their answers are dropped.
    ~BundleCache();
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // Replaces the list and clears all progress. A fault in the list (not a JSON object, "items"
    // not an array, an element not an object, an integer field of another type, a size below
    // zero, an "md5" that is not 32 lower-case hex digits, a missing or repeated name) answers the
    // reason and leaves no items.
    std::optional<std::string> SetConfig(const std::string& listText, const std::string& defaultUri);
    void Scan();
    void Clean();
    bool Exists() const;
    bool IsReady() const;
    std::int32_t GetRemainingDownloadSize() const { return neededSize; }
    bool EnsureDirectory() const;

    // The callback is told once: true when nothing is missing any more, false on the first
    // failure or after a pause. With nothing missing nothing starts and it is never called.
    void DownloadAll(std::function<void(bool)> callback);
    void PauseDownload();

    std::string GetFilePath(std::size_t index) const;
    // Raises std::out_of_range for a name not in the list.
    std::string GetFilePath(const std::string& name) const;
    std::optional<Bytes> LoadDataSync(const std::string& name) const;
    WaiterHandle LoadDataAsync(const std::string& name, std::function<void(std::optional<Bytes>)> callback) const;

    // Reads the packaged pack resource and writes it out; a routine for a component to run.
    platform::Routine PopulateFromResources(std::string packPath);
    // Writes the pack on the worker pool; the semaphore is released when that has ended (also after
    // a failure). A pack shorter than the items' sizes is refused before anything is written.
    std::shared_ptr<platform::Semaphore> PopulateFromPackDataAsync(Bytes pack);
    // True when the last population wrote every item.
    bool lastPopulateSucceeded() const { return populated_ && *populated_; }

    static std::string CalcMD5String(std::span<const std::uint8_t> bytes);
    static bool IsDigestText(const std::string& text);

    const std::string& cachePath() const { return cachePath_; }
    const std::string& sourceUri() const { return sourceUri_; }
    const std::vector<Item>& items() const { return items_; }
    int neededItemCount() const { return neededItems; }
    const std::optional<std::vector<std::string>>& unused() const { return unused_; }
    bool scanned() const { return scanned_; }
    // Downloads in flight, oldest first.
    const std::vector<QuibixHttp::Ptr>& currentReq() const { return currentReq_; }

private:
    BundleCache() = default;
    void DownloadNext(std::size_t start);
    void Fetch(std::size_t index);
    void Report(std::size_t index, const QuibixHttp* request, bool success);
    void Finish(bool result);

    std::string cachePath_;
    std::string sourceUri_;
    std::vector<Item> items_;
    std::map<std::string, std::size_t> itemLookup_;
    std::int32_t neededSize = 0;
    std::int32_t neededItems = 0;
    bool scanned_ = false;
    std::optional<std::vector<std::string>> unused_;
    std::vector<QuibixHttp::Ptr> currentReq_;
    std::function<void(bool)> completionHandler_;
    bool pauseDownload_ = false;
    std::shared_ptr<bool> populated_;
    // Answers of requests reach the cache only while it lives.
    std::shared_ptr<BundleCache*> self_ = std::make_shared<BundleCache*>(this);
};
