/*
 * Moves configuration through three maps in one mutex-guarded state: a fetch fills the first,
 * activation copies it to the second, and lookups read the second before the defaults. Fetched
 * values therefore stay invisible until ActivateAsync runs. Each request shares ownership of that
 * state, so a handler may keep one and answer it later, even after the service is gone. Typed
 * readings parse the stored text anew on every call.
 */
#include "platform/sdk/remote_config.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {
namespace {

std::string Trimmed(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string SecondsText(double seconds) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::int64_t ConfigValue::LongValue() const {
    std::string text = Trimmed(data);
    if (text.empty()) return 0;
    // from_chars takes a leading minus but no plus, so a plus is stepped over.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    std::int64_t out = 0;
    auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc() && ptr == last) return out;
    // Reached by text such as "3.7" or "1e3", which the integer parse leaves unfinished: they give
    // 3 and 1000.
    double d = DoubleValue();
    // The bound lies just under 2^63, about 9.223e18, since casting a double outside the integer's
    // range is undefined; larger readings give 0.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
    return static_cast<std::int64_t>(d);
}

double ConfigValue::DoubleValue() const {
    std::string text = Trimmed(data);
    if (text.empty()) return 0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double out = 0;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // from_chars also reads "inf" and "nan", so a finite check joins the one for leftover text:
    // "12abc" gives 0, not 12.
    if (ec != std::errc() || ptr != last || !std::isfinite(out)) return 0;
    return out;
}

bool ConfigValue::BooleanValue() const {
    std::string text = Lower(Trimmed(data));
    return text == "true" || text == "t" || text == "yes" || text == "y" || text == "on" || text == "1";
}

// ---------------------------------------------------------------------------------------------

struct RemoteConfig::FetchRequest::Shared {
    std::mutex mutex;
    Values fetched;
    bool hasFetched = false;
    bool fetchedActive = false;
    std::int64_t fetchedAtMicros = 0;
    Values active;
    Values defaults;
};

void RemoteConfig::FetchRequest::Succeed(Values values) const {
    // Completed under the lock, so a caller that sees the success finds the values stored.
    std::lock_guard lock(shared_->mutex);
    // A request already answered stops here, so a late second answer cannot replace the stored
    // copy.
    if (!task_.SetResult()) return;
    shared_->fetched = std::move(values);
    shared_->hasFetched = true;
    shared_->fetchedActive = false;
    // Age counts from the start of the request, not from its answer.
    shared_->fetchedAtMicros = startedMicros_;
}

void RemoteConfig::FetchRequest::Fail(std::string error) const { task_.SetError(std::move(error)); }

void RemoteConfig::FetchRequest::Cancel() const { task_.SetCanceled(); }

RemoteConfig::RemoteConfig(Engine& engine) : engine_(engine), shared_(std::make_shared<FetchRequest::Shared>()) {}

RemoteConfig::~RemoteConfig() = default;

RemoteConfig& RemoteConfig::DefaultInstance() { return Engine::Current().Service<RemoteConfig>(); }

Task<> RemoteConfig::FetchAsync(double cacheExpirationSeconds) {
    // Written as a negation so that NaN, like a negative number, becomes 0.
    if (!(cacheExpirationSeconds >= 0)) cacheExpirationSeconds = 0;
    SdkLog::Record({"remote-config", "FetchAsync", {{"cacheExpiration", SecondsText(cacheExpirationSeconds)}}});
    const std::int64_t now = engine_.clocks().utcMicros();

    FetchRequest request;
    request.shared_ = shared_;
    request.expiration_ = cacheExpirationSeconds;
    request.startedMicros_ = now;
    {
        // The lock ends with this block because a handler may call Succeed at once, which takes
        // the same mutex. With an expiry of 60, a copy 59 seconds old is answered here, while one
        // of exactly 60 goes on.
        std::lock_guard lock(shared_->mutex);
        if (shared_->hasFetched &&
            static_cast<double>(now - shared_->fetchedAtMicros) < cacheExpirationSeconds * 1e6) {
            request.task_.SetResult();
            return request.task_;
        }
    }
    fetchesSent_++;
    if (handler_) {
        handler_(request);
    } else {
        request.Fail("network unreachable: no remote configuration can be fetched");
    }
    return request.task_;
}

Task<bool> RemoteConfig::ActivateAsync() {
    SdkLog::Record({"remote-config", "ActivateAsync", {}});
    Task<bool> task;
    bool activated = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->hasFetched && !shared_->fetchedActive) {
            // Copied whole, so keys missing from the new copy lose their remote value and fall
            // back to the defaults.
            shared_->active = shared_->fetched;
            shared_->fetchedActive = true;
            activated = true;
        }
    }
    task.SetResult(activated);
    return task;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(shared_->mutex);
    if (auto it = shared_->active.find(key); it != shared_->active.end()) return {it->second, ValueSource::RemoteValue};
    if (auto it = shared_->defaults.find(key); it != shared_->defaults.end()) {
        return {it->second, ValueSource::DefaultValue};
    }
    return {};
}

std::vector<std::string> RemoteConfig::GetKeys() const {
    std::lock_guard lock(shared_->mutex);
    std::vector<std::string> keys;
    for (const auto& [k, v] : shared_->active) keys.push_back(k);
    // Active keys a, c with defaults a, b give a, c, b: no duplicates, but not sorted overall.
    for (const auto& [k, v] : shared_->defaults) {
        if (!shared_->active.count(k)) keys.push_back(k);
    }
    return keys;
}

void RemoteConfig::SetDefaults(Values defaults) {
    std::lock_guard lock(shared_->mutex);
    shared_->defaults = std::move(defaults);
}

void RemoteConfig::SetFetchHandler(FetchHandler handler) { handler_ = std::move(handler); }

void RemoteConfig::SucceedFetchesWith(Values values) {
    // Succeed receives a copy of the captured values, so the same set serves each later fetch.
    handler_ = [values = std::move(values)](const FetchRequest& request) { request.Succeed(values); };
}

}  // namespace platform::sdk
