/*
 * Keeps downloaded bodies on disk, with a small JSON record of address, validators and expiry for
 * stored answers, and serves them again while they are fresh. A fetch goes through FetchToCache,
 * which answers from disk, joins a request already running for the same name, or starts one;
 * Complete then updates the entry through ApplyFreshness, writes the files and calls the waiting
 * callbacks. filesDict_ indexes the entries, and with a positive capacity_ filesLru_ orders them
 * from the oldest use to the latest, so the two must change together. Fetched sprites also share
 * live textures by address through weak references.
 */
#include "services/download_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "foundation/persist.h"
#include "foundation/quibix_io.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/crypto/crypto.h"
#include "platform/http/http_client.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"

namespace {

static_assert(Persist::kMaxReadBytes >= platform::http::Client::kMaxBodyBytes,
              "every body a download may bring must read back from the cache");

using Json = nlohmann::ordered_json;
// Times here are UTC microseconds, so one second is 1,000,000 units.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kYear = 365LL * 86400 * kSecond;
// Windows file times (100 ns since 1601-01-01) of the Unix epoch.
constexpr std::int64_t kFileTimeEpoch = 116'444'736'000'000'000LL;

std::int64_t Now() { return platform::Time::utcNowMicros(); }

// The test subtracts from the maximum instead of adding to base, so the check itself cannot
// overflow. Only the upper end is clamped; a negative delta is added as it is.
std::int64_t AddClamped(std::int64_t base, std::int64_t delta) {
    if (delta > 0 && base > platform::http::kMaxDateTime - delta) return platform::http::kMaxDateTime;
    return base + delta;
}

// Keeps the low 32 bits and reads them as a signed number: 4294967297 becomes 1 and 2147483648
// becomes -2147483648.
std::int64_t Low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// A failed deletion must not stop the caller, so the error is dropped. A data file that stays
// behind is indexed again by the next Init.
void DeleteQuietly(const std::string& path) {
    try {
        if (QuibixIO::File::Exists(path)) QuibixIO::File::Delete(path);
    } catch (const std::exception&) {
    }
}

// Sets the access time of a file (the eviction order after a restart) to the engine's UTC now.
void TouchAccessTime(const std::string& path) {
    const std::int64_t now = Now();
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(now / kSecond);
    times[0].tv_nsec = static_cast<long>((now % kSecond) * 1000);
    // Before 1970 the remainder is negative, while tv_nsec must lie in 0 to 999,999,999. One
    // microsecond before the epoch gives 0 s and -1000 ns, which becomes -1 s and 999,999,000 ns.
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1'000'000'000L;
    }
    // UTIME_OMIT leaves the modification time as it is, and the seconds beside it are then
    // ignored.
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Digits only, at most 10 of them, within 32 bits.
bool ParseCount(std::string_view s, std::int64_t& out) {
    // Ten digits at most keep v far inside 64 bits, so the 32-bit limit can be tested after the
    // loop: "2147483647" passes and "2147483648" is refused. `out` is written only on success.
    if (s.empty() || s.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    out = v;
    return true;
}

// "bytes a-b/c"; c "*" gives 0.
bool ParseContentRange(const std::optional<std::string>& header, std::int64_t& a, std::int64_t& b, std::int64_t& c) {
    if (!header || header->rfind("bytes ", 0) != 0) return false;
    std::string_view s(*header);
    // The search starts at 6, just past "bytes ". In "bytes 100-199/1000" the dash is at 9 and the
    // slash at 13, which gives a = 100, b = 199 and c = 1000. The outputs may be partly set when
    // the result is false.
    const auto dash = s.find('-', 6);
    if (dash == std::string_view::npos) return false;
    const auto slash = s.find('/', dash + 1);
    if (slash == std::string_view::npos) return false;
    if (!ParseCount(s.substr(6, dash - 6), a) || !ParseCount(s.substr(dash + 1, slash - dash - 1), b)) return false;
    const auto total = s.substr(slash + 1);
    if (total == "*") c = 0;
    else if (!ParseCount(total, c)) return false;
    return true;
}

// Writes the file beside its place under a temporary name, then renames it into place: a reader
// (or the next start after an interrupted write) finds the old file or the new one, never a torn
// one. A failed write leaves the old file and removes the temporary one.
constexpr const char* kTempExt = ".tmp";

// The temporary file lies in the same folder, so the rename stays within one file system and
// replaces an existing file in a single step. One left behind by a killed process is deleted by
// Init.
bool WriteReplacing(const std::string& path, const std::function<bool(const std::string&)>& write) {
    const std::string temp = path + kTempExt;
    if (!write(temp)) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Stops an error raised by a callback here, so that one failing listener cannot keep the next ones
// in Complete's delivery loop from being called.
void Safely(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        platform::Log(std::string("DownloadCache: a callback raised an error: ") + e.what());
    } catch (...) {
        platform::Log("DownloadCache: a callback raised an error.");
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CacheFileInfo

std::int64_t DownloadCache::CacheFileInfo::lastModifiedTime() const {
    // The minimum time stands for "no date known"; FetchToCache sends If-Modified-Since only for a
    // later one.
    std::int64_t t = QuibixHttp::kMinDateTime;
    if (!lastModified.empty()) QuibixHttp::TryParseDate(lastModified, t);
    return t;
}

// The instant of expiry itself already counts as expired; an entry with bExpires false stays fresh
// whatever `expires` holds.
bool DownloadCache::CacheFileInfo::HasExpired() const { return bExpires && Now() >= expires; }

// Tells whether the stored bytes cover the range. Both ends are inclusive, and an end of 0 means
// up to the last byte, which needs a known length. A record of 100-199 out of 1000 covers 120-180,
// but not 0-50, nor 120-0, whose last byte is 999.
bool DownloadCache::CacheFileInfo::CanSatisfyRange(std::int64_t start, std::int64_t end) const {
    // Both partial fields at 0 mark an entry that holds the whole body. This is answered before
    // the range is looked at, so FetchBytes refuses negative ranges itself.
    if (partialStart == 0 && partialEnd == 0) return true;
    if (start < 0 || end < 0) return false;
    std::int64_t last = end;
    if (end == 0) {
        if (length == 0) return false;
        last = length - 1;
    } else if (length > 0 && end >= length) {
        // A range that runs past the end is cut to the last byte: with length 1000 an end of 1500
        // becomes 999.
        last = length - 1;
    }
    return start >= partialStart && last >= start && partialEnd >= last;
}

// Turns a requested range into inclusive positions, in place. With length 1000, (200, 0) and (200,
// 5000) both become (200, 999), while (1000, 0) ends before it starts and gives false. `end` may
// have been changed even then.
bool DownloadCache::CacheFileInfo::TryConvertRange(std::int64_t& start, std::int64_t& end) const {
    if (start < 0 || end < 0) return false;
    if (end == 0) {
        if (length == 0) return false;
        end = length - 1;
    }
    if (length > 0 && end >= length) end = length - 1;
    return end >= start;
}

// Empty and zero fields are left out, since LoadMeta leaves a field alone when its key is missing.
// A new field has to be added to both methods to survive a restart.
void DownloadCache::CacheFileInfo::SaveMeta(const std::string& folder, bool encrypted) const {
    Json j = Json::object();
    if (!uri.empty()) j["uri"] = uri;
    if (!responseUri.empty()) j["responseUri"] = responseUri;
    if (!contentType.empty()) j["contentType"] = contentType;
    // The presence of the key carries bExpires: LoadMeta sets the flag whenever it finds
    // "expires", so an entry that does not expire must be written without it.
    if (bExpires) j["expires"] = QuibixHttp::DateString(expires);
    if (!etag.empty()) j["etag"] = etag;
    if (!lastModified.empty()) j["lastModified"] = lastModified;
    if (length != 0) j["length"] = length;
    if (partialStart != 0) j["partialStart"] = partialStart;
    if (partialEnd != 0) j["partialEnd"] = partialEnd;
    const std::string text = j.dump();
    WriteReplacing(folder + filename + FILE_EXT, [&](const std::string& temp) { return Persist::WriteAllText(temp, text, encrypted); });
}

// A record that is missing, unreadable or not a JSON object leaves the fields as they were, so the
// data file can still be indexed without one.
void DownloadCache::CacheFileInfo::LoadMeta(const std::string& folder, bool encrypted) {
    const std::string path = folder + filename + FILE_EXT;
    if (!QuibixIO::File::Exists(path)) return;
    const auto text = Persist::ReadAllText(path, encrypted, kMaxFileBytes);
    if (!text) return;
    // With the last argument false, bad JSON gives a discarded value instead of an exception, and
    // the is_object test rejects it.
    const Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) return;
    auto textOf = [&](const char* key, std::string& field) {
        // A key holding something other than text clears the field; a missing key leaves it alone.
        if (auto it = j.find(key); it != j.end()) field = it->is_string() ? it->get<std::string>() : std::string();
    };
    auto dateOf = [&](const Json& v) {
        std::int64_t t = QuibixHttp::kMinDateTime;
        if (v.is_string()) {
            QuibixHttp::TryParseDate(v.get<std::string>(), t);
        } else if (v.is_number_integer()) {
            // An integer is read as a Windows file time. Dividing by 10 turns 100 ns units into
            // microseconds, and the epoch is then taken off: 116444736010000000 becomes 1,000,000,
            // one second after 1970 began.
            const std::int64_t fileTime = v.get<std::int64_t>();
            if (fileTime >= 0) t = std::max(QuibixHttp::kMinDateTime, fileTime / 10 - kFileTimeEpoch / 10);
        }
        return t;
    };
    auto intOf = [&](const char* key, std::int64_t& field) {
        if (auto it = j.find(key); it != j.end() && it->is_number_integer()) field = Low32(it->get<std::int64_t>());
    };
    textOf("uri", uri);
    textOf("responseUri", responseUri);
    textOf("contentType", contentType);
    if (auto it = j.find("expires"); it != j.end()) {
        bExpires = true;
        // A value that is neither text nor an integer gives the minimum time, so the entry counts
        // as expired and is asked for again.
        expires = dateOf(*it);
    }
    textOf("etag", etag);
    if (auto it = j.find("lastModified"); it != j.end()) {
        const std::int64_t t = dateOf(*it);
        // Either stored form, text or file time, ends up as the one text form that
        // lastModifiedTime parses.
        lastModified = t > QuibixHttp::kMinDateTime ? QuibixHttp::DateString(t) : std::string();
    }
    intOf("length", length);
    intOf("partialStart", partialStart);
    intOf("partialEnd", partialEnd);
}

// ---------------------------------------------------------------------------------------------
// The cache and its entries

DownloadCache::DownloadCache(std::string name, bool useTemporaryCache, int capacity, bool encrypt)
    : name_(std::move(name)), useTemporaryCache_(useTemporaryCache), capacity_(capacity), encrypt_(encrypt) {
    // The folder is fixed at construction: the cache's files stay where its index found them.
    folder_ = (useTemporaryCache_ ? QuibixIO::TemporaryCachePath() : QuibixIO::PersistentDataPath()) + "/" + name_ + "/";
    // Init must come first: Clean evicts by filesLru_, which Init fills. Entries beyond the
    // capacity, left from an earlier run, are dropped here.
    Init();
    Clean();
}

DownloadCache::~DownloadCache() = default;

std::string DownloadCache::cachePath() const { return folder_; }

// An entry's data and its record share the name and differ only in the extension.
std::string DownloadCache::GetPath(const std::string& filename) const { return folder_ + filename + DATA_FILE_EXT; }

// The hex MD5 digest gives an address of any length a file name of 32 characters without slashes.
// It only names the entry, so the same address must be passed to find it again.
std::string DownloadCache::GetHashFromUri(std::string_view uri) {
    const auto digest = platform::crypto::Md5(platform::crypto::AsBytes(uri));
    return platform::crypto::ToHex(digest);
}

// A failure is logged and reported by the result. Complete does not look at it, because the write
// that follows fails as well and is handled there.
bool DownloadCache::EnsureDirectory() {
    try {
        if (!QuibixIO::Directory::Exists(folder_)) QuibixIO::Directory::CreateDirectory(folder_);
        return true;
    } catch (const std::exception& e) {
        platform::Log(std::string("DownloadCache: cannot create the cache folder: ") + e.what());
        return false;
    }
}

// Rebuilds the index from the folder. The data file is what makes an entry; a record without its
// data is not indexed. If the scan raises an error, the entries found so far are kept and still
// put in order.
void DownloadCache::Init() {
    filesDict_.clear();
    filesLru_.clear();
    struct Found {
        std::string name;
        std::chrono::system_clock::time_point used;
    };
    std::vector<Found> found;
    try {
        if (!QuibixIO::Directory::Exists(folder_)) return;
        const std::string ext = DATA_FILE_EXT;
        for (const auto& path : QuibixIO::Directory::GetFiles(folder_)) {
            const auto slash = path.find_last_of('/');
            std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
            if (file.size() > 4 && file.compare(file.size() - 4, 4, kTempExt) == 0) {
                DeleteQuietly(path);  // an interrupted write
                continue;
            }
            // Other files, the records among them, are skipped. The name must be longer than the
            // extension, so that something remains as the entry's name.
            if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) continue;
            file.resize(file.size() - ext.size());
            CacheFileInfo info;
            info.filename = file;
            info.LoadMeta(folder_, encrypt_);
            std::chrono::system_clock::time_point used{};
            // The access time serves only the eviction order, so it is read only when there is a
            // capacity.
            if (capacity_ > 0) used = QuibixIO::File::GetLastAccessTimeUtc(path);
            filesDict_[file] = std::move(info);
            found.push_back({file, used});
        }
    } catch (const std::exception& e) {
        platform::Log(std::string("DownloadCache: scanning the cache folder stopped: ") + e.what());
    }
    if (capacity_ > 0) {
        // The least recently used entry goes to the front, where Clean takes from. Each entry
        // keeps the iterator of its own list node, so it can later be moved or erased without a
        // search.
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.used < b.used; });
        for (const auto& f : found) {
            auto it = filesDict_.find(f.name);
            if (it == filesDict_.end()) continue;
            it->second.lruNode = filesLru_.insert(filesLru_.end(), f.name);
        }
    }
}

void DownloadCache::Clean() {
    // A capacity of 0 or less means no limit; filesLru_ is then not filled at all.
    if (capacity_ <= 0) return;
    while (static_cast<int>(filesLru_.size()) > capacity_) {
        // A copy is needed, because RemoveFile erases the list node that holds this name while
        // still using it.
        const std::string oldest = filesLru_.front();
        auto it = filesDict_.find(oldest);
        if (it == filesDict_.end()) {
            // RemoveFile returns early for a name without an entry and leaves the list as it is,
            // so without this step the loop would never end.
            filesLru_.pop_front();
            continue;
        }
        RemoveFile(oldest);
    }
}

// Hands out a copy, so changing it does not change the entry, and asking does not count as a use.
// With getHash true, `name` is an address and is hashed first.
std::optional<DownloadCache::CacheFileInfo> DownloadCache::GetFileInfo(const std::string& name, bool getHash) {
    auto it = filesDict_.find(getHash ? GetHashFromUri(name) : name);
    if (it == filesDict_.end()) return std::nullopt;
    return it->second;
}

// Marks the entry as the latest used, creating it when the name is new. Call it only for names
// that belong in the index, since it adds whatever it is given.
DownloadCache::CacheFileInfo& DownloadCache::SetFileUsed(const std::string& name) {
    auto it = filesDict_.find(name);
    if (it != filesDict_.end()) {
        if (capacity_ > 0) {
            // splice moves the node without copying it, so the iterator kept in lruNode stays
            // valid.
            if (it->second.lruNode) filesLru_.splice(filesLru_.end(), filesLru_, *it->second.lruNode);
            else it->second.lruNode = filesLru_.insert(filesLru_.end(), name);
            // The use is also noted on the file itself, because Init reads the order back from
            // there after a restart.
            TouchAccessTime(GetPath(name));
        }
        return it->second;
    }
    CacheFileInfo info;
    info.filename = name;
    if (capacity_ > 0) info.lruNode = filesLru_.insert(filesLru_.end(), name);
    CacheFileInfo& record = filesDict_.emplace(name, std::move(info)).first->second;
    // Eviction runs once the new entry is at the back of the list, so older ones go first: with a
    // capacity of 3 and A, B, C in order of use, adding D removes A.
    Clean();
    return record;
}

void DownloadCache::Unlink(CacheFileInfo& info) {
    if (info.lruNode) filesLru_.erase(*info.lruNode);
    // The iterator is dead once its node is erased, so it is cleared at once.
    info.lruNode.reset();
}

void DownloadCache::RemoveFile(const std::string& name) {
    auto it = filesDict_.find(name);
    if (it == filesDict_.end()) return;
    const std::string data = GetPath(name);
    // The listener is told while the data file is still there and the entry still indexed.
    if (onRemoveFile) Safely([&] { onRemoveFile(data); });
    // Looked up again because the listener may have changed the table, or removed this very entry.
    it = filesDict_.find(name);
    if (it == filesDict_.end()) return;
    Unlink(it->second);
    filesDict_.erase(it);
    DeleteQuietly(data);
    DeleteQuietly(folder_ + name + CacheFileInfo::FILE_EXT);
}

// Sorted, so that the result does not depend on the table's own order.
std::vector<std::string> DownloadCache::FileNames() const {
    std::vector<std::string> names;
    for (const auto& [name, info] : filesDict_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Renews the record without touching the data, as a 304 answer needs: the stored bytes stay and
// only their freshness changes. False means that the answer gave no record to save.
bool DownloadCache::TryStoreCacheInfo(const platform::http::Response& response, const std::string& uri,
                                      const std::string& filename) {
    CacheFileInfo* info = ApplyFreshness(response, uri, filename);
    if (!info) return false;
    info->SaveMeta(folder_, encrypt_);
    return true;
}

// Decides from the headers whether an answer may be kept, and fills the entry in memory. Saving is
// left to the caller, since Complete must write the data first. When caching is refused, the
// stored entry is removed as well; a 206 with an unusable range also gives null, but leaves the
// entry alone.
DownloadCache::CacheFileInfo* DownloadCache::ApplyFreshness(const platform::http::Response& response,
                                                           const std::string& uri, const std::string& filename) {
    const std::int64_t now = Now();
    std::int64_t base = now;
    if (auto date = response.headers.Get("Date")) {
        std::int64_t t = 0;
        // max-age counts from the server's Date when there is one: sent at 12:00:00 with
        // max-age=600, the answer expires at 12:10:00 whenever it arrives. Otherwise it counts
        // from our clock.
        if (QuibixHttp::TryParseDate(*date, t)) base = t;
    }
    // The minimum time means expired at once. An answer marked just "public" is therefore stored,
    // but asked for again on the next fetch.
    std::int64_t expiry = QuibixHttp::kMinDateTime;
    bool expires = true;
    bool cacheable = false;
    bool maxAge = false;

    if (auto cc = response.headers.Get("Cache-Control")) {
        // Names and values are put in lower case and stripped of outer blanks and quotes: Public,
        // Max-Age="600" gives "public" with an empty value and "max-age" with 600. When a
        // directive is repeated, the last one counts.
        std::map<std::string, std::string> directives;
        std::string_view rest(*cc);
        while (true) {
            const auto comma = rest.find(',');
            std::string_view part = rest.substr(0, comma);
            std::size_t b = 0, e = part.size();
            while (b < e && (part[b] == ' ' || part[b] == '\t')) ++b;
            while (e > b && (part[e - 1] == ' ' || part[e - 1] == '\t')) --e;
            std::string d(part.substr(b, e - b));
            for (auto& ch : d) {
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            }
            if (!d.empty()) {
                std::string value;
                const auto eq = d.find('=');
                if (eq != std::string::npos) {
                    value = d.substr(eq + 1);
                    d.resize(eq);
                    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
                }
                directives[d] = value;
            }
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        auto has = [&](const char* k) { return directives.count(k) != 0; };
        cacheable = has("public") || has("private");
        if (has("max-age")) {
            cacheable = true;
            maxAge = true;
            const std::string& v = directives["max-age"];
            // Twenty digits can still exceed 64 bits, in which case stoull throws and the value
            // counts as malformed. A malformed max-age leaves the expiry at the minimum, and the
            // Expires header is not consulted, because maxAge is already set.
            bool digits = !v.empty() && v.size() <= 20;
            unsigned long long n = 0;
            for (char ch : v) {
                if (ch < '0' || ch > '9') digits = false;
            }
            if (digits) {
                try {
                    n = std::stoull(v);
                } catch (const std::exception&) {
                    digits = false;
                }
            }
            if (digits) {
                // The seconds are compared with the limit before they are multiplied, so the
                // product cannot overflow.
                const unsigned long long limit = static_cast<unsigned long long>(platform::http::kMaxDateTime / kSecond);
                expiry = n >= limit ? platform::http::kMaxDateTime : AddClamped(base, static_cast<std::int64_t>(n) * kSecond);
            }
        }
        // These outweigh a max-age in the same header, and an entry stored earlier goes too.
        // must-revalidate is treated like the other two: nothing is kept.
        if (has("no-cache") || has("must-revalidate") || has("no-store")) {
            RemoveFile(filename);
            return nullptr;
        }
        expires = !has("immutable");
        // A Cache-Control header without max-age, public or private refuses storage, even if an
        // Expires header is present.
        if (!maxAge && !cacheable) {
            RemoveFile(filename);
            return nullptr;
        }
    }
    // Expires counts only without a max-age. When it is missing too, only "public" or "private"
    // lets the answer be stored, so an answer with neither header is not kept.
    if (!maxAge) {
        const auto header = response.headers.Get("Expires");
        if (!header) {
            if (!cacheable) {
                RemoveFile(filename);
                return nullptr;
            }
        } else {
            std::int64_t t = 0;
            if (QuibixHttp::TryParseDate(*header, t)) {
                expiry = t;
                // A date a year or more ahead is taken as no expiry: 400 days from now clears the
                // flag, 30 days sets it.
                expires = expiry < AddClamped(now, kYear);
            } else {
                expiry = QuibixHttp::kMinDateTime;
            }
        }
    }

    std::int64_t a = 0, b = 0, c = 0;
    // Checked before the entry is touched, so a malformed partial answer changes nothing. A total
    // of 0 means that the server did not give one, and the upper end is then not compared with it.
    if (response.status == 206) {
        if (!ParseContentRange(response.headers.Get("Content-Range"), a, b, c)) return nullptr;
        if (b < a || (c != 0 && b >= c)) return nullptr;
    }

    EnsureDirectory();
    // From here on the answer is accepted. This may create the entry and evict older ones.
    CacheFileInfo& info = SetFileUsed(filename);
    info.uri = uri;
    // Kept only when the answer came from another address than the one asked for, as after a
    // redirect.
    if (!response.uri.empty() && response.uri != uri) info.responseUri = response.uri;
    if (!response.contentType.empty()) info.contentType = response.contentType;
    // A 304 describes the bytes already stored, so their date stays when the header is missing.
    // Another status brings a new body, which the old date would not describe.
    if (response.status != 304) info.lastModified.clear();
    if (auto lm = response.headers.Get("Last-Modified"); lm && !lm->empty()) {
        std::int64_t t = 0;
        info.lastModified = QuibixHttp::TryParseDate(*lm, t) && t > QuibixHttp::kMinDateTime ? QuibixHttp::DateString(t) : std::string();
    }
    if (auto tag = response.headers.Get("ETag"); tag && !tag->empty()) info.etag = *tag;
    info.bExpires = expires;
    info.expires = expiry;
    if (response.status == 206) {
        // The length is that of the whole resource, not of the part: "bytes 100-199/1000" stores
        // 100, 199 and 1000.
        info.partialStart = a;
        info.partialEnd = b;
        info.length = c;
    } else if (response.status != 304) {
        // The zeros mark a whole body for CanSatisfyRange. A 304 skips both branches, because the
        // stored bytes keep their extent.
        info.partialStart = 0;
        info.partialEnd = 0;
        info.length = response.contentLength;
    }
    return &info;
}

void DownloadCache::CopyFrom(const std::string& filename, const std::string& originPath) {
    // The record file describes the data about to be replaced, so it goes first.
    DeleteQuietly(folder_ + filename + CacheFileInfo::FILE_EXT);
    EnsureDirectory();
    try {
        QuibixIO::File::Copy(originPath, GetPath(filename));
    } catch (const std::exception&) {
    }
    // Comes after the copy, so that the access time is set on the file now in place.
    SetFileUsed(filename);
}

void DownloadCache::CopyTo(const std::string& filename, const std::string& destPath) {
    try {
        QuibixIO::File::Copy(GetPath(filename), destPath);
    } catch (const std::exception&) {
    }
    // Copying out counts as a use, but only for an indexed name, as SetFileUsed would otherwise
    // create an entry for it.
    if (filesDict_.count(filename)) SetFileUsed(filename);
}

// ---------------------------------------------------------------------------------------------
// Fetching

bool DownloadCache::IsResourceUri(std::string_view uri) { return uri.rfind(RESOURCE_URI_PROTOCOL, 0) == 0; }

// The callback gets one of three answers: (null, true) means read the stored file, (http, false)
// means take the new answer from the request, and (null, false) means there is nothing. A range of
// 0, 0 asks for the whole body.
void DownloadCache::FetchToCache(const std::string& filename, const std::string& uri, std::int64_t rangeStart,
                                 std::int64_t rangeEnd, FetchCallback onCompletion) {
    // Everything needed of the entry is read first: a callback run below may change the table.
    bool existed = false, cacheCanSatisfy = false, fresh = false;
    std::int64_t lastModified = QuibixHttp::kMinDateTime;
    std::string etag;
    if (auto it = filesDict_.find(filename); it != filesDict_.end()) {
        existed = true;
        cacheCanSatisfy = it->second.CanSatisfyRange(rangeStart, rangeEnd);
        // Unexpired is not enough: the stored bytes must also cover the range asked for.
        fresh = cacheCanSatisfy && !it->second.HasExpired();
        lastModified = it->second.lastModifiedTime();
        etag = it->second.etag;
    }
    if (fresh) {
        SetFileUsed(filename);
        if (onCompletion) Safely([&] { onCompletion(nullptr, true); });
        return;
    }
    if (auto p = pendingFetches_.find(filename); p != pendingFetches_.end()) {
        // A request still being started (no transfer yet) or still delivering is joined.
        if (!p->second->http || p->second->http->delivering()) {
            p->second->onCompletion.push_back(std::move(onCompletion));
            return;
        }
        // Its answer can no longer arrive (the application object that delivered it is gone):
        // the callbacks waiting for it get none, and a new request takes its place.
        auto dead = std::move(p->second);
        pendingFetches_.erase(p);
        for (auto& cb : dead->onCompletion) {
            if (cb) Safely([&] { cb(nullptr, false); });
        }
        // A callback may have started a request for this entry; this call joins it.
        if (auto again = pendingFetches_.find(filename); again != pendingFetches_.end()) {
            again->second->onCompletion.push_back(std::move(onCompletion));
            return;
        }
    }
    // Registered before the request starts: starting it may ask for this entry again (the
    // request's language comes from the localisation, which fetches its patch through the master
    // configuration), and such a call joins this request.
    auto pending = std::make_shared<PendingRequest>();
    pending->onCompletion.push_back(std::move(onCompletion));
    pendingFetches_[filename] = pending;

    platform::http::Request request;
    request.method = "GET";
    request.uri = uri;
    // Validators are sent only when the stored bytes can answer the range, because a 304 brings no
    // body to use instead.
    if (cacheCanSatisfy) {
        if (lastModified > QuibixHttp::kMinDateTime) request.ifModifiedSince = lastModified;
        if (!etag.empty()) request.ifNoneMatch = etag;
    }
    // An open end is 0 in this class and -1 in the request.
    if (rangeStart != 0 || rangeEnd != 0) request.SetRange(rangeStart, rangeEnd == 0 ? -1 : rangeEnd);
    auto http = QuibixHttp::Request(std::move(request));
    // Until this line `http` is null, which is how a call made while the request is being started
    // recognises it and joins.
    pending->http = http;
    // The request holds its pending record weakly: the cache owns it, so no cycle outlives them.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<PendingRequest> weakPending = pending;
    http->onResponse = [this, alive, weakPending, filename, uri, existed, cacheCanSatisfy](QuibixHttp&) {
        auto held = weakPending.lock();
        if (alive.expired() || !held) return;  // the cache went away with its callbacks
        Complete(filename, uri, existed, cacheCanSatisfy, held->http);
    };
}

void DownloadCache::Complete(const std::string& filename, const std::string& uri, bool existed, bool cacheCanSatisfy,
                             std::shared_ptr<QuibixHttp> http) {
    std::vector<FetchCallback> callbacks;
    if (auto p = pendingFetches_.find(filename); p != pendingFetches_.end()) {
        // The record is taken out of the table before a callback runs, so a callback asking for
        // the same name does not join a request that is already finished.
        callbacks = std::move(p->second->onCompletion);
        p->second->http.reset();
        pendingFetches_.erase(p);
    }
    // A 206 that carries a byte range counts as a success even if the request reports an error for
    // it.
    if (http->errorMessage && http->response && http->response->status == 206) {
        const auto range = http->response->headers.Get("Content-Range");
        if (range && range->rfind("bytes ", 0) == 0) http->errorMessage.reset();
    }
    auto deliver = [&](std::shared_ptr<QuibixHttp> result, bool useCached) {
        for (auto& cb : callbacks) {
            if (cb) Safely([&] { cb(result, useCached); });
        }
    };
    // The body is delivered whether or not it could be stored; storing only decides what the next
    // fetch finds.
    if (!http->errorMessage && http->response && (http->bytes || http->text)) {
        if (CacheFileInfo* info = ApplyFreshness(*http->response, uri, filename)) {
            EnsureDirectory();
            const std::string path = GetPath(filename);
            const bool enc = encrypt_;
            // The data first, then its record: a record never describes data that is not there.
            const bool written = WriteReplacing(path, [&](const std::string& temp) {
                return http->bytes ? Persist::WriteAllBytes(temp, *http->bytes, enc) : Persist::WriteAllText(temp, *http->text, enc);
            });
            if (written) {
                info->SaveMeta(folder_, encrypt_);
                if (capacity_ > 0) TouchAccessTime(path);
            } else if (!QuibixIO::File::Exists(path)) {
                RemoveFile(filename);  // nothing was stored before either
            } else {
                // The old files stay: so does the record that describes them.
                CacheFileInfo onDisk;
                // ApplyFreshness has already changed the entry in memory, so it is read back from
                // the record on disk. The list node is not part of that record and must be carried
                // over, or the entry would lose its place in filesLru_.
                onDisk.filename = filename;
                onDisk.LoadMeta(folder_, encrypt_);
                onDisk.lruNode = info->lruNode;
                *info = std::move(onDisk);
            }
        }
        deliver(http, false);
        return;
    }
    // Without a new body the stored bytes serve if they cover the range, even when they have
    // expired; an entry thus stays usable while the network is down. A 304 also renews its expiry.
    if (existed) {
        if (http->response && http->response->status == 304) TryStoreCacheInfo(*http->response, uri, filename);
        deliver(nullptr, cacheCanSatisfy);
        return;
    }
    deliver(nullptr, false);
}

void DownloadCache::FetchText(const std::string& address, TextCallback done) {
    if (IsResourceUri(address)) {
        LoadTextFromResources(address, std::move(done));
        return;
    }
    // The hashed address is the entry's name, so a caller of the other overload reaches the same
    // entry only by passing that hash.
    FetchText(GetHashFromUri(address), address, std::move(done));
}

void DownloadCache::FetchText(const std::string& filename, const std::string& uri, TextCallback done) {
    if (IsResourceUri(uri)) {
        LoadTextFromResources(uri, std::move(done));
        return;
    }
    const std::string path = GetPath(filename);
    const bool enc = encrypt_;
    // The path and the encryption flag are captured by value instead of the cache object, so this
    // callback needs nothing from it.
    FetchToCache(filename, uri, 0, 0, [path, enc, done](std::shared_ptr<QuibixHttp> http, bool useCached) {
        if (!done) return;
        if (useCached) Persist::ReadAllTextAsync(path, done, enc);
        else done(http ? http->text : std::nullopt);
    });
}

void DownloadCache::FetchBytes(const std::string& uri, BytesCallback done) {
    if (IsResourceUri(uri)) {
        LoadBytesFromResources(uri, std::move(done));
        return;
    }
    FetchBytes(GetHashFromUri(uri), uri, std::move(done));
}

void DownloadCache::FetchBytes(const std::string& filename, const std::string& uri, BytesCallback done) {
    if (IsResourceUri(uri)) {
        LoadBytesFromResources(uri, std::move(done));
        return;
    }
    const std::string path = GetPath(filename);
    const bool enc = encrypt_;
    FetchToCache(filename, uri, 0, 0, [path, enc, done](std::shared_ptr<QuibixHttp> http, bool useCached) {
        if (!done) return;
        if (useCached) Persist::ReadAllBytesAsync(path, done, enc);
        else done(http ? http->bytes : std::nullopt);
    });
}

void DownloadCache::FetchBytes(const std::optional<std::string>& filename, const std::string& uri,
                               std::int64_t rangeStart, std::int64_t rangeEnd, BytesCallback done) {
    const std::string name = filename ? *filename : GetHashFromUri(uri);
    if (rangeStart == 0 && rangeEnd == 0) {
        FetchBytes(name, uri, std::move(done));
        return;
    }
    const std::string path = GetPath(name);
    std::weak_ptr<bool> alive = alive_;
    FetchToCache(name, uri, rangeStart, rangeEnd,
                 [this, alive, name, path, rangeStart, rangeEnd, done](std::shared_ptr<QuibixHttp> http, bool useCached) {
                     if (!done) return;
                     if (rangeStart < 0 || rangeEnd < 0) {
                         done(std::nullopt);
                         return;
                     }
                     if (useCached) {
                         // Unlike the whole-body fetches, this needs the entry's record, hence the
                         // check that the cache still exists and the new lookup by name.
                         if (alive.expired()) return done(std::nullopt);
                         auto it = filesDict_.find(name);
                         if (it == filesDict_.end()) return done(std::nullopt);
                         const auto& info = it->second;
                         std::int64_t last = rangeEnd;
                         if (rangeEnd == 0) {
                             if (info.length == 0) return done(std::nullopt);
                             last = info.length - 1;
                         } else if (info.length > 0 && rangeEnd >= info.length) {
                             last = info.length - 1;
                         }
                         // The file holds only the stored part, so positions are counted from
                         // partialStart: with 100-199 stored and 120-150 asked, the offset is 20
                         // and the count 31.
                         const std::int64_t offset = rangeStart - info.partialStart;
                         const std::int64_t count = last - rangeStart + 1;
                         // The read takes 32-bit numbers, so anything larger is refused before the
                         // casts.
                         if (last < rangeStart || offset < 0 || offset > std::numeric_limits<std::int32_t>::max() ||
                             count > std::numeric_limits<std::int32_t>::max())
                             return done(std::nullopt);
                         Persist::ReadByteRangeAsync(path, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(count), done);
                         return;
                     }
                     if (!http || !http->bytes) return done(std::nullopt);
                     // A partial answer is already the piece asked for. Any other is taken as the
                     // whole body and cut below: from 1000 bytes, the range 200-0 gives bytes 200
                     // to 999, 800 in all.
                     if (http->response && http->response->status == 206) return done(http->bytes);
                     const auto& body = *http->bytes;
                     const std::int64_t size = static_cast<std::int64_t>(body.size());
                     const std::int64_t last = (rangeEnd == 0 || rangeEnd >= size) ? size - 1 : rangeEnd;
                     if (rangeStart >= size || last < rangeStart) return done(std::nullopt);
                     done(Bytes(body.begin() + rangeStart, body.begin() + last + 1));
                 });
}

// Reads what is stored without using the network and without regard to expiry. An entry that holds
// just a part of the body counts as missing.
void DownloadCache::FetchCachedText(const std::string& filename, TextCallback done) {
    auto it = filesDict_.find(filename);
    if (it == filesDict_.end() || !it->second.CanSatisfyRange(0, 0)) {
        if (done) Safely([&] { done(std::nullopt); });
        return;
    }
    Persist::ReadAllTextAsync(GetPath(filename), std::move(done), encrypt_);
}

void DownloadCache::FetchSprite(const std::string& uri, SpriteCallback done) {
    if (IsResourceUri(uri)) {
        LoadSpriteFromResources(uri, std::move(done));
        return;
    }
    FetchSprite(GetHashFromUri(uri), uri, std::move(done));
}

void DownloadCache::FetchSprite(const std::string& filename, const std::string& uri, SpriteCallback done) {
    if (IsResourceUri(uri)) {
        LoadSpriteFromResources(uri, std::move(done));
        return;
    }
    // A texture still in use is shared without a fetch, so its expiry is not checked, and `done`
    // runs inside this call. The weak reference does not keep it loaded; a dead one is erased and
    // the image fetched again.
    if (auto it = textureCache_.find(uri); it != textureCache_.end()) {
        if (auto texture = it->second.lock()) {
            if (done) Safely([&] { done(CreateSprite(texture)); });
            return;
        }
        textureCache_.erase(it);
    }
    std::weak_ptr<bool> alive = alive_;
    FetchBytes(filename, uri, [this, alive, filename, uri, done](std::optional<Bytes> bytes) {
        if (!done) return;
        if (!bytes) return done(nullptr);
        auto texture = std::make_shared<platform::Texture2D>(2, 2);
        texture->name = filename;
        if (!texture->LoadImage(*bytes)) return done(nullptr);
        std::shared_ptr<platform::Texture> shared = texture;
        if (!alive.expired()) {
            auto& slot = textureCache_[uri];
            // Another fetch of the same address may have filled the slot while the bytes were on
            // their way. Its texture is used then, so that the sprites share one.
            if (auto live = slot.lock()) shared = live;
            else slot = shared;
        }
        done(CreateSprite(shared));
    });
}

void DownloadCache::LoadTextFromResources(const std::string& uri, TextCallback done) {
    // The first four characters are the prefix that IsResourceUri tests for; the number must
    // change with it.
    auto request = platform::Resources::LoadBytesAsync(std::string_view(uri).substr(4));
    // The callback holds the request, which keeps it alive until it has completed.
    request->OnCompleted([request, done] {
        if (done) done(request->found() ? std::optional<std::string>(request->text()) : std::nullopt);
    });
}

void DownloadCache::LoadBytesFromResources(const std::string& uri, BytesCallback done) {
    auto request = platform::Resources::LoadBytesAsync(std::string_view(uri).substr(4));
    request->OnCompleted([request, done] {
        if (done) done(request->found() ? std::optional<Bytes>(request->bytes()) : std::nullopt);
    });
}

void DownloadCache::LoadSpriteFromResources(const std::string& uri, SpriteCallback done) {
    // Packaged images are files of image bytes: a sprite and a raw-byte asset load alike.
    LoadBytesFromResources(uri, [uri, done](std::optional<Bytes> bytes) {
        if (!done) return;
        done(bytes ? LoadSprite(*bytes, uri) : nullptr);
    });
}

std::shared_ptr<platform::Sprite> DownloadCache::LoadSprite(const Bytes& bytes, const std::string& name) {
    auto texture = std::make_shared<platform::Texture2D>(2, 2);
    texture->name = name;
    if (!texture->LoadImage(bytes)) return nullptr;
    return CreateSprite(texture);
}

std::shared_ptr<platform::Sprite> DownloadCache::CreateSprite(const std::shared_ptr<platform::Texture>& texture) {
    if (!texture) return nullptr;
    // Clamping keeps the sprite's edges from blending with the opposite side of the texture when
    // it is scaled.
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    return platform::Sprite::Create(texture, platform::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
                                    platform::Vector2{0, 0});
}
