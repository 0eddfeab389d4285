/*
 * Tracks what is missing through two counters, neededItems and neededSize, which SetConfig() fills
 * from the whole list and which Scan() and finished downloads count down. The usual order is
 * SetConfig(), Scan(), DownloadAll(); without the scan, files already in the folder are fetched
 * again. A download goes from DownloadNext() through Fetch() to Report(), which starts the next
 * one or ends the run through Finish(). Filling the folder from a pack leaves the counters alone,
 * so a Scan() must follow before those files count as present.
 */
#include "services/bundle_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/android/context.h"
#include "foundation/persist.h"
#include "platform/crypto/crypto.h"
#include "platform/resources/async_operation.h"
#include "platform/resources/resources.h"
#include "platform/threads/worker_pool.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

BundleCache::BundleCache(const std::string& name)
    : cachePath_(android::app::Activity::current().getCacheDir() + "/" + name + "/") {}

std::unique_ptr<BundleCache> BundleCache::InFolder(std::string folder) {
    // The default constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<BundleCache> cache(new BundleCache());
    if (folder.empty() || folder.back() != '/') folder += '/';
    cache->cachePath_ = std::move(folder);
    return cache;
}

BundleCache::~BundleCache() {
    *self_ = nullptr;
    // The shared back pointer is already null here, so an answer that arrives during Abort()
    // returns at once and cannot erase from currentReq_ while this loop walks it.
    for (auto& request : currentReq_) request->Abort();
}

// ---------------------------------------------------------------------------------------------
// The list

bool BundleCache::IsDigestText(const std::string& text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// A missing key and a value of another type both give an empty text. SetConfig() then refuses an
// empty name or digest and replaces an empty source with the name.
std::string TextOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The low 32 bits of a JSON integer; none for another type.
std::optional<std::int32_t> IntegerOf(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    std::int64_t v = it->is_number_unsigned() ? static_cast<std::int64_t>(it->get<std::uint64_t>()) : it->get<std::int64_t>();
    // The conversion wraps: 4294967295 becomes -1, which is fine for a checksum with its top bit
    // set. A size of 3000000000 becomes -1294967296 and is refused by the caller as negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace

std::optional<std::string> BundleCache::SetConfig(const std::string& listText, const std::string& defaultUri) {
    items_.clear();
    sourceUri_ = defaultUri;
    unused_.reset();
    itemLookup_.clear();
    neededSize = 0;
    neededItems = 0;
    scanned_ = false;

    // Items before the faulty one are already stored when a fault is found, so they are dropped
    // again: a list is taken whole or not at all.
    auto fail = [this](std::string reason) -> std::optional<std::string> {
        items_.clear();
        itemLookup_.clear();
        neededSize = 0;
        neededItems = 0;
        return reason;
    };
    // Parsing with exceptions off gives a discarded value for broken text, and that fails the
    // object test below.
    Json list = Json::parse(listText, nullptr, false);
    if (!list.is_object()) return fail("the bundle list is not a JSON object");
    if (auto src = list.find("src"); src != list.end()) sourceUri_ = src->is_string() ? src->get<std::string>() : std::string();
    auto entries = list.find("items");
    // A list without "items" is accepted and stays empty. IsReady() still answers false for it.
    if (entries == list.end()) return std::nullopt;
    if (!entries->is_array()) return fail("\"items\" is not an array");

    // Summed in 64 bits and checked after each item, so the narrowing to neededSize below cannot
    // overflow. Two items of 1500000000 bytes reach 3000000000, over the limit of 2147483647, and
    // the list is refused.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const Json& e = (*entries)[i];
        const std::string where = "item " + std::to_string(i);
        if (!e.is_object()) return fail(where + " is not an object");
        Item item;
        item.fullName = TextOf(e, "name");
        item.source = TextOf(e, "src");
        item.md5 = TextOf(e, "md5");
        auto size = IntegerOf(e, "size");
        auto crc = IntegerOf(e, "crc");
        if (!size || !crc) return fail(where + ": \"size\" and \"crc\" must be integers");
        if (*size < 0) return fail(where + ": a negative size");
        // The digest is the file's name: nothing but the exact digest form may reach a path.
        if (!IsDigestText(item.md5)) return fail(where + ": \"md5\" is not 32 lower-case hex digits");
        if (item.fullName.empty()) return fail(where + " has no name");
        if (itemLookup_.count(item.fullName)) return fail(where + " repeats the name \"" + item.fullName + "\"");
        item.size = *size;
        item.crc = *crc;
        if (item.source.empty()) item.source = item.fullName;
        total += item.size;
        if (total > std::numeric_limits<std::int32_t>::max()) return fail("the items are larger than 2 GiB together");
        // Stored before the push: the index is the place the item is about to take, and its name
        // is empty or unspecified once the item has been moved from.
        itemLookup_[item.fullName] = items_.size();
        items_.push_back(std::move(item));
    }
    neededItems = static_cast<std::int32_t>(items_.size());
    neededSize = static_cast<std::int32_t>(total);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The folder

bool BundleCache::Exists() const {
    std::error_code ec;
    return fs::is_directory(cachePath_, ec);
}

// An empty list also has nothing missing, so the first test keeps a cache without a list from
// passing as ready.
bool BundleCache::IsReady() const { return !items_.empty() && neededItems == 0; }

bool BundleCache::EnsureDirectory() const {
    std::error_code ec;
    if (fs::is_directory(cachePath_, ec)) return true;
    fs::create_directories(cachePath_, ec);
    return !ec && fs::is_directory(cachePath_, ec);
}

// Compares the folder with the list in both directions: files that match an item reduce the
// counters, and files that match none end up in unused_ for Clean(). An error on the way returns
// before unused_ is assigned, so a partial listing never decides what gets deleted.
void BundleCache::Scan() {
    scanned_ = true;
    if (!Exists()) return;
    std::error_code ec;
    std::map<std::string, bool> claimed;
    for (fs::directory_iterator it(cachePath_, ec), end; !ec && it != end; it.increment(ec)) {
        // Only regular files are noted, so subfolders are never offered to Clean().
        if (it->is_regular_file(ec)) claimed[it->path().filename().string()] = false;
    }
    if (ec) return;
    for (Item& item : items_) {
        auto file = claimed.find(item.md5);
        if (file == claimed.end()) continue;
        file->second = true;
        const auto length = fs::file_size(cachePath_ + item.md5, ec);
        if (ec) return;
        // A file of the wrong length, such as one cut short while being written, is removed so
        // that the item is downloaded again.
        if (length != static_cast<std::uintmax_t>(item.size)) {
            fs::remove(cachePath_ + item.md5, ec);
            if (ec) return;
        } else if (!item.exists) {
            // Counted only on the change from missing to present, so a second scan does not
            // subtract twice. With items of 100 and 200 bytes, finding the first takes neededSize
            // from 300 to 200 and neededItems from 2 to 1.
            item.exists = true;
            neededSize -= item.size;
            neededItems -= 1;
        }
    }
    std::vector<std::string> left;
    for (const auto& [name, isClaimed] : claimed) {
        if (!isClaimed) left.push_back(name);
    }
    unused_ = std::move(left);
}

// Works from the names found by the last complete Scan(). A failed removal stops the loop and
// keeps the list, so a later call can start over; names already removed are no error for
// fs::remove.
void BundleCache::Clean() {
    if (!unused_) return;
    for (const std::string& name : *unused_) {
        std::error_code ec;
        fs::remove(cachePath_ + name, ec);
        if (ec) return;
    }
    unused_.reset();
}

std::string BundleCache::GetFilePath(std::size_t index) const { return cachePath_ + items_.at(index).md5; }

std::string BundleCache::GetFilePath(const std::string& name) const {
    auto it = itemLookup_.find(name);
    if (it == itemLookup_.end()) throw std::out_of_range("BundleCache: no item \"" + name + "\"");
    return GetFilePath(it->second);
}

std::optional<BundleCache::Bytes> BundleCache::LoadDataSync(const std::string& name) const {
    return Persist::ReadAllBytes(GetFilePath(name), false);
}

WaiterHandle BundleCache::LoadDataAsync(const std::string& name,
                                        std::function<void(std::optional<Bytes>)> callback) const {
    return Persist::ReadAllBytesAsync(GetFilePath(name), std::move(callback), false);
}

std::string BundleCache::CalcMD5String(std::span<const std::uint8_t> bytes) {
    auto digest = platform::crypto::Md5(bytes);
    return platform::crypto::ToHex(digest);
}

// ---------------------------------------------------------------------------------------------
// Downloads

void BundleCache::DownloadAll(std::function<void(bool)> callback) {
    pauseDownload_ = false;
    completionHandler_ = std::move(callback);
    // Spreads the starting points over the list. With 20 items the step is 3 and the searches
    // begin at 0, 3, 6, 9, 12 and 15. With fewer than six the step is 0, and DownloadNext() walks
    // past the items already in flight.
    const std::size_t step = items_.size() / MAX_CONCURRENT_DOWNLOADS;
    std::size_t start = 0;
    // neededItems includes the items in flight, so the second test holds only while some missing
    // item has no request yet. An empty list never enters the loop, which keeps the modulo below
    // from dividing by zero.
    while (currentReq_.size() < MAX_CONCURRENT_DOWNLOADS && static_cast<std::int32_t>(currentReq_.size()) < neededItems) {
        DownloadNext(start % items_.size());
        start += step;
    }
}

// Takes the first item from `start` onwards, wrapping at the end, that is neither present nor in
// flight. If there is none, nothing starts.
void BundleCache::DownloadNext(std::size_t start) {
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const std::size_t i = (start + k) % items_.size();
        if (!items_[i].exists && !items_[i].downloading) {
            Fetch(i);
            return;
        }
    }
}

void BundleCache::Fetch(std::size_t index) {
    Item& item = items_[index];
    auto request = QuibixHttp::Request("GET", sourceUri_ + item.source);
    item.downloading = true;
    currentReq_.push_back(request);
    // The request can outlive the cache, so the handler holds only a weak pointer and checks it
    // before touching an item.
    std::weak_ptr<BundleCache*> alive = self_;
    request->onResponse = [alive, index](QuibixHttp& done) {
        auto self = alive.lock();
        if (!self || !*self) return;
        BundleCache& cache = **self;
        Item& it = cache.items_[index];
        it.downloading = false;
        bool ok = false;
        // Length is compared first because it is cheap; the digest is computed only for a body of
        // the right size. The item counts as present only after the file has been written.
        if (!done.errorMessage && done.bytes && done.bytes->size() == static_cast<std::size_t>(it.size) &&
            CalcMD5String(*done.bytes) == it.md5) {
            if (cache.EnsureDirectory() && Persist::WriteAllBytes(cache.GetFilePath(index), *done.bytes, false)) {
                it.exists = true;
                cache.neededSize -= it.size;
                cache.neededItems -= 1;
                ok = true;
            }
        }
        cache.Report(index, &done, ok);
    };
}

void BundleCache::Finish(bool result) {
    if (!completionHandler_) return;
    // The handler is moved out before it runs, so it is told once and may itself call
    // DownloadAll() with a new one.
    auto handler = std::move(completionHandler_);
    completionHandler_ = nullptr;
    handler(result);
}

void BundleCache::Report(std::size_t index, const QuibixHttp* request, bool success) {
    // The finished request has to leave the list first, because the tests below count only the
    // requests still running.
    std::erase_if(currentReq_, [request](const QuibixHttp::Ptr& r) { return r.get() == request; });
    if (neededItems == 0) {
        Finish(true);
    } else if (pauseDownload_) {
        // After a pause the answer waits for the last request to end. If the remaining downloads
        // still complete the set, the branch above reports true instead.
        if (currentReq_.empty()) Finish(false);
    } else if (success) {
        // The handler is gone after the first failure, so later successes are kept but start
        // nothing new. With three items missing and three in flight, nothing is left to start
        // either.
        if (completionHandler_ && static_cast<std::int32_t>(currentReq_.size()) < neededItems) {
            DownloadNext((index + 1) % items_.size());
        }
    } else {
        Finish(false);
    }
}

void BundleCache::PauseDownload() {
    pauseDownload_ = true;
    // Walks a copy, since Report() erases from currentReq_ and an answer given during Abort()
    // would invalidate the loop.
    auto inFlight = currentReq_;
    for (auto& request : inFlight) request->Abort();
}

// ---------------------------------------------------------------------------------------------
// Population from a pack

std::shared_ptr<platform::Semaphore> BundleCache::PopulateFromPackDataAsync(Bytes pack) {
    auto done = std::make_shared<platform::Semaphore>(0, 1);
    // Each run has its own flag, so an earlier run that is still writing cannot change the result
    // of a newer one.
    auto result = std::make_shared<bool>(false);
    populated_ = result;
    struct Part {
        std::string path;
        std::int32_t size;
    };
    std::vector<Part> parts;
    std::size_t total = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Paths and sizes are copied so that the worker never reads the cache, which may change or
        // be destroyed meanwhile.
        parts.push_back({GetFilePath(i), items_[i].size});
        total += static_cast<std::size_t>(items_[i].size);
    }
    const std::string folder = cachePath_;
    auto write = [done, result, parts = std::move(parts), total, folder, pack = std::move(pack)] {
        // Releases the semaphore on every way out of the lambda. The result is set before that, so
        // whoever has waited reads its final value.
        struct Release {
            platform::Semaphore& s;
            ~Release() { s.Release(); }
        } release{*done};
        // Refused before anything is written: every size must lie within the pack.
        if (pack.size() < total) return;
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Items lie back to back in list order: with sizes 100 and 50, the second is read from
        // offset 100.
        std::size_t offset = 0;
        for (const Part& part : parts) {
            std::ofstream out(part.path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(pack.data() + offset), part.size);
            out.close();
            if (!out) return;
            offset += static_cast<std::size_t>(part.size);
        }
        *result = true;
    };
    // If the pool does not take the job, the semaphore is released here, or a waiter would wait
    // forever; the result stays false.
    if (!platform::WorkerPool::Shared().Submit(write)) done->Release();
    return done;
}

// Runs across several frames and uses the cache again after the load, so the cache must still
// exist then. A pack that is not found becomes an empty one, which is refused as too short unless
// the items' sizes add up to zero.
platform::Routine BundleCache::PopulateFromResources(std::string packPath) {
    auto request = platform::Resources::LoadBytesAsync(packPath);
    co_await platform::WaitForOperation{request};
    Bytes pack = request->found() ? request->bytes() : Bytes{};
    request.reset();
    auto done = PopulateFromPackDataAsync(std::move(pack));
    platform::Semaphore* written = done.get();  // kept alive by `done`
    // Polls instead of blocking, so the main thread keeps running while the worker writes.
    co_await platform::WaitUntil([written] { return written->TryWait(); });
}
