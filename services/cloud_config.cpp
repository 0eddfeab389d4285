/*
 * Keeps the current signed master configuration and answers the questions that depend on it.
 * GetCurrent() looks in memory, then in the cached file, then on the network through Refresh();
 * the version, bundle and replay queries build on it. Text becomes a configuration only through
 * MakeValid(), so g_current is either null or a verified document. Callbacks can run during the
 * call or later, and they must cope with a null configuration. GetUserId() has its own search in
 * the same order and reads g_current directly, so a configuration should be loaded before it.
 */
#include "services/cloud_config.h"

#include <nlohmann/json.hpp>

#include "foundation/quibix_io.h"
#include "foundation/quibix_key.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/crypto/crypto.h"
#include "platform/settings/settings.h"
#include "services/download_cache.h"
#include "services/quibix_http.h"

namespace {

using Json = nlohmann::ordered_json;

// Replaced as a whole and never edited, so a caller that still holds the old pointer keeps a
// consistent document after a refresh.
std::shared_ptr<const CloudConfig> g_current;
std::shared_ptr<DownloadCache> g_cache;

DownloadCache& Cache() {
    // One cache per data folder: a new engine with another folder (tests) gets its own.
    const std::string folder = QuibixIO::PersistentDataPath() + "/" + CloudConfig::DOWNLOAD_CACHE_NAME + "/";
    if (!g_cache || g_cache->cachePath() != folder) {
        g_cache = std::make_shared<DownloadCache>(CloudConfig::DOWNLOAD_CACHE_NAME, /*useTemporaryCache=*/false,
                                                  /*capacity=*/-1, /*encrypt=*/true);
    }
    return *g_cache;
}

// Null stands for both a missing text and one that failed verification, so callers need only one
// test.
std::shared_ptr<const CloudConfig> MakeValid(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    auto config = std::make_shared<CloudConfig>(*text);
    return config->valid ? config : nullptr;
}

std::string Replace(std::string text, std::string_view what, std::string_view with) {
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Continues after the inserted text, so a value that contains the placeholder is not
        // expanded again and the loop ends. `what` must not be empty, because an empty text is
        // found at every position.
        pos += with.size();
    }
    return text;
}

// Swaps the two characters that have a meaning of their own in an address and drops the padding. A
// 16-byte MD5 digest gives 24 Base64 characters ending in "==", so 22 remain.
std::string Base64UrlEncode(const std::vector<std::uint8_t>& bytes) {
    std::string s = platform::crypto::Base64Encode(bytes);
    for (auto& c : s) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    while (!s.empty() && s.back() == '=') s.pop_back();
    return s;
}

std::string EscapeUrl(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, and the bytes must be unsigned: a negative char would give an index
    // outside kHex. A space becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A version list read from JSON: texts as they are, numbers by their text; none for anything
// that is not a list.
std::optional<std::vector<std::string>> ListOf(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& e : value) {
        // A string keeps its exact text, while a number goes through the parser first: 1.10
        // written without quotes compares as "1.1".
        if (e.is_string()) out.push_back(e.get<std::string>());
        else if (e.is_number()) out.push_back(e.dump());
        else out.push_back(e.dump());
    }
    return out;
}

}  // namespace

std::optional<std::string> CloudConfig::user_id;
std::function<std::string()> CloudConfig::deviceId;
std::function<std::string()> CloudConfig::countryCode;

CloudConfig::CloudConfig() : expiry(QuibixHttp::kMinDateTime) {}

CloudConfig::CloudConfig(std::string_view signedText) : expiry(QuibixHttp::kMinDateTime) {
    // Nothing is read from a text that fails verification; the constructor returns before `valid`
    // is set, and so it does for text that is not a JSON object.
    const auto text = QuibixKey::GetVerifiedString(signedText);
    if (!text) return;
    const Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) return;
    valid = true;
    auto read = [&](const char* key, std::optional<std::string>& field) {
        // A missing key leaves the field as it was, while a value that is not a string clears it.
        // The difference matters where two keys share a field.
        if (auto it = doc.find(key); it != doc.end()) field = it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    };
    // An address of the document is used only when it is an http or https address: the document
    // comes from outside and never names a file or a packaged resource.
    auto readAddress = [&](const char* key, std::optional<std::string>& field, bool allowFlag = false) {
        read(key, field);
        if (!field || field->empty() || platform::Application::IsWebAddress(*field)) return;
        if (allowFlag && (*field == "true" || *field == "false")) return;
        platform::Log(std::string("CloudConfig: \"") + key + "\" is not an http or https address; ignored.");
        field.reset();
    };
    readAddress("placementsConfig", placementsConfigUri);
    readAddress("adConfig", adConfigUri);
    readAddress("uri", uri);
    readAddress("updateRequired", updateRequiredUri, true);
    // Writes the same field as the line above, so this key wins whenever it is present, even if
    // its value is refused and the field ends up empty.
    readAddress("updateRequired2", updateRequiredUri, true);
    readAddress("bundleRoot", bundleRootUri);
    read("imageShareText", imageShareText);
    readAddress("loadingScreenConfig", loadingScreenConfigUri);
    readAddress("translationPatchConfig", translationPatchConfigUri);
    readAddress("missionsConfig", missionsConfigUri);
    // The expiry comes from the cache's record of the master file, not from the document. Without
    // a record it stays at kMinDateTime.
    if (auto info = Cache().GetFileInfo(MASTER_CACHEFILE_NAME, false)) expiry = info->expiry();
}

std::string CloudConfig::DEFAULT_MAIN_URI() {
    return platform::Settings::Global().GetString("config_host") + DEFAULT_MAIN_PATH;
}

std::shared_ptr<const CloudConfig> CloudConfig::current() { return g_current; }
// Null until something has gone through Cache(), and again after ResetForTests().
std::shared_ptr<DownloadCache> CloudConfig::configCache() { return g_cache; }

bool CloudConfig::HasExpired() const { return platform::Time::utcNowMicros() >= expiry; }

// A configuration in memory is handed over at once while it is fresh. An expired one leads to a
// refresh first, and if that fails the callback still gets the expired one.
void CloudConfig::GetCurrent(Callback callback) {
    Cache();
    if (g_current) {
        if (g_current->HasExpired()) Refresh(std::move(callback));
        else if (callback) callback(g_current);
        return;
    }
    Cache().FetchCachedText(MASTER_CACHEFILE_NAME, [callback](std::optional<std::string> text) {
        if (auto config = MakeValid(text)) {
            g_current = config;
            // Goes round once more now that g_current is set, so the cached document gets the same
            // expiry check as one in memory.
            GetCurrent(callback);
        } else {
            Refresh(callback);
        }
    });
}

void CloudConfig::Refresh(Callback callback) {
    // A loaded document can name the address of its successor; the built-in address serves the
    // first load and documents without one.
    const std::string address = g_current && g_current->uri && !g_current->uri->empty() ? *g_current->uri : DEFAULT_MAIN_URI();
    Cache().FetchText(MASTER_CACHEFILE_NAME, address, [callback](std::optional<std::string> text) {
        // g_current changes only for a verified document. After a failed fetch or a bad signature
        // the callback gets the previous configuration, or null if there was none.
        if (auto config = MakeValid(text)) g_current = config;
        else if (text) platform::Log("CloudConfig: the master configuration did not verify; the previous one stays.");
        if (callback) callback(g_current);
    });
}

// Answers Valid when there is no configuration or no update address, so a player who is offline on
// first launch is not locked out. The text "true" settles the matter without a second request.
void CloudConfig::CheckUpdateRequired(std::function<void(VersionCheckResult)> callback) {
    auto finish = [callback](VersionCheckResult r) {
        if (callback) callback(r);
    };
    GetCurrent([finish](std::shared_ptr<const CloudConfig> config) {
        if (!config || !config->updateRequiredUri || config->updateRequiredUri->empty()) return finish(VersionCheckResult::Valid);
        if (*config->updateRequiredUri == "true") return finish(VersionCheckResult::UpdateRequired);
        Cache().FetchText(UPDATE_CACHEFILE_NAME, *config->updateRequiredUri,
                          [finish](std::optional<std::string> text) { finish(CheckVersionDocument(text)); });
    });
}

// Accepts a bare flag, a list of the versions still allowed, or an object with up to three lists.
// A failed fetch, broken JSON or any other type counts as Valid.
CloudConfig::VersionCheckResult CloudConfig::CheckVersionDocument(const std::optional<std::string>& text) {
    if (!text || *text == "false") return VersionCheckResult::Valid;
    if (*text == "true") return VersionCheckResult::UpdateRequired;
    const Json doc = Json::parse(*text, nullptr, false);
    // An empty list contains no version, so it asks everybody to update.
    if (doc.is_array()) return ListContainsOurVersion(ListOf(doc)) ? VersionCheckResult::Valid : VersionCheckResult::UpdateRequired;
    if (!doc.is_object()) return VersionCheckResult::Valid;
    std::optional<std::vector<std::string>> lists[3];
    const char* keys[3] = {"current", "whitelisted", "blacklisted"};
    for (int i = 0; i < 3; ++i) {
        auto it = doc.find(keys[i]);
        if (it == doc.end()) continue;
        if (!it->is_array()) return VersionCheckResult::Valid;  // a key that is not a list
        lists[i] = ListOf(*it);
    }
    // The order decides when a version is in several lists: "current" wins over "blacklisted", and
    // "blacklisted" over "whitelisted". With "current" holding 2.0 and "whitelisted" holding 1.9,
    // version 1.9 gets UpdateRequired and 1.8 gets Blacklisted. Without a "whitelisted" list, 1.8
    // gets UpdateRequired as well.
    if (ListContainsOurVersion(lists[0])) return VersionCheckResult::Valid;
    if (ListContainsOurVersion(lists[2])) return VersionCheckResult::Blacklisted;
    if (!lists[1] || ListContainsOurVersion(lists[1])) return VersionCheckResult::UpdateRequired;
    return VersionCheckResult::Blacklisted;
}

// An entry matches either the bare version or the platform name, a space and the version, so one
// list can serve several platforms. The comparison is exact text: "1.9" does not match "1.9.0".
bool CloudConfig::ListContainsOurVersion(const std::optional<std::vector<std::string>>& list) {
    if (!list || list->empty()) return false;
    const std::string version = platform::Application::version();
    for (const auto& e : *list) {
        if (e == version) return true;
    }
    const std::string withPlatform = platform::Application::platform() + " " + version;
    for (const auto& e : *list) {
        if (e == withPlatform) return true;
    }
    return false;
}

std::optional<std::string> CloudConfig::GetImageShareText() {
    return g_current ? g_current->imageShareText : std::nullopt;
}

void CloudConfig::GetBundleConfig(std::function<void(std::optional<std::string>, std::optional<std::string>)> callback) {
    GetCurrent([callback](std::shared_ptr<const CloudConfig> config) {
        if (!callback) return;
        // Without a root address both answers are empty. Once there is a root it is always passed
        // on, and an empty second answer then means that the list was not fetched or did not
        // verify.
        if (!config || !config->bundleRootUri || config->bundleRootUri->empty()) return callback(std::nullopt, std::nullopt);
        const std::string root = *config->bundleRootUri;
        // The parts are joined as they stand, so the root has to bring its own trailing slash.
        Cache().FetchText(BUNDLE_CACHEFILE_NAME, root + PLATFORM + ".json", [callback, root](std::optional<std::string> text) {
            callback(root, text ? QuibixKey::GetVerifiedString(*text) : std::nullopt);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Replay and user-id helpers

std::optional<std::string> CloudConfig::GetReplaySubmitUri(const std::optional<std::string>& userId, std::int64_t length,
                                                           const std::vector<std::uint8_t>& md5) const {
    // An absent template gives no address. An unknown user id is filled in as empty text, so the
    // placeholder never stays in the result.
    if (!replaySubmitUri) return std::nullopt;
    std::string s = Replace(*replaySubmitUri, "${user_id}", userId.value_or(""));
    s = Replace(s, "${length}", std::to_string(length));
    return Replace(s, "${md5}", Base64UrlEncode(md5));
}

std::optional<std::string> CloudConfig::GetReplayFetchUri(const std::optional<std::string>& userId,
                                                          const std::string& replayId) const {
    if (!replayFetchUri) return std::nullopt;
    return Replace(Replace(*replayFetchUri, "${user_id}", userId.value_or("")), "${replay_id}", replayId);
}

void CloudConfig::GetReplaySubmitAvailable(std::function<void(bool)> callback) {
    GetCurrent([callback](std::shared_ptr<const CloudConfig> config) {
        if (callback)
            callback(config && config->replaySubmitUri && !config->replaySubmitUri->empty() && *config->replaySubmitUri != "false");
    });
}

void CloudConfig::GetReplaySubmitUri(std::int64_t length, const std::vector<std::uint8_t>& md5,
                                     std::function<void(std::optional<std::string>)> callback) {
    // Captures by value because the answer may come after this call has returned; `md5` is a
    // reference parameter and is copied here. The inner lambda also holds `config`, which keeps
    // that document alive while the user id is fetched.
    GetCurrent([=](std::shared_ptr<const CloudConfig> config) {
        if (!callback) return;
        if (!config) return callback(std::nullopt);
        if (config->replaySubmitRequiresUserId) {
            GetUserId([=](std::optional<std::string> id) { callback(config->GetReplaySubmitUri(id, length, md5)); });
        } else {
            callback(config->GetReplaySubmitUri(std::nullopt, length, md5));
        }
    });
}

void CloudConfig::GetReplayFetchUri(const std::string& replayId, std::function<void(std::optional<std::string>)> callback) {
    GetCurrent([=](std::shared_ptr<const CloudConfig> config) {
        if (!callback) return;
        if (!config) return callback(std::nullopt);
        // The id is looked up only when the document asks for it, which spares the other cases a
        // possible network request.
        if (config->replayFetchRequiresUserId) {
            GetUserId([=](std::optional<std::string> id) { callback(config->GetReplayFetchUri(id, replayId)); });
        } else {
            callback(config->GetReplayFetchUri(std::nullopt, replayId));
        }
    });
}

// Looks in memory, then in the cached file, then at the address in the configuration. An empty id
// in memory counts as unknown and is looked up again.
void CloudConfig::GetUserId(std::function<void(std::optional<std::string>)> callback) {
    if (user_id && !user_id->empty()) {
        if (callback) callback(user_id);
        return;
    }
    Cache().FetchCachedText(USER_CACHEFILE_NAME, [callback](std::optional<std::string> text) {
        if (text) {
            user_id = text;
            if (callback) callback(text);
            return;
        }
        // With no configuration or no address for ids, the answer is empty and user_id stays as it
        // is, so a later call can try again.
        if (!g_current || !g_current->userIdUri || g_current->userIdUri->empty()) {
            if (callback) callback(std::nullopt);
            return;
        }
        // Both values come from functions the host may leave unset, which count as empty text.
        // They are escaped because they go into an address.
        std::string address = Replace(*g_current->userIdUri, "${device_id}", EscapeUrl(deviceId ? deviceId() : std::string()));
        address = Replace(address, "${country_code}", EscapeUrl(countryCode ? countryCode() : std::string()));
        Cache().FetchText(USER_CACHEFILE_NAME, address, [callback](std::optional<std::string> id) {
            // A failed fetch stores an empty optional, so the next call repeats the search.
            user_id = id;
            if (callback) callback(id);
        });
    });
}

// The deviceId and countryCode functions are left in place; a test that sets them must clear them
// itself.
void CloudConfig::ResetForTests() {
    g_current.reset();
    g_cache.reset();
    user_id.reset();
}
