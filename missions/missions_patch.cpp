// The remote replacement of the configuration: the master configuration names its address, the
// "missions" download cache fetches it, and an accepted text waits in `nextConfig` for the frame
// driver. Every failure schedules the next check an hour later.
#include <exception>

#include "missions/missions_config.h"
#include "missions/missions_error.h"
#include "missions/missions_system.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "services/cloud_config.h"
#include "services/download_cache.h"

namespace missions {

namespace {

using MS = MissionsSystem;

// Both spans are in ticks of 100 ns, so 3600 * TicksPerSecond is one hour.
constexpr std::int64_t kRetryAfterFailure = 3600 * DateTime::TicksPerSecond;
// The floor keeps a cache record that has expired, or is about to, from making patchExpired() true
// again almost at once.
constexpr std::int64_t kShortestExpiry = 300 * DateTime::TicksPerSecond;

// Adds a non-negative span, stopping at MaxTicks. The limit is tested by subtraction, so the sum
// is never formed when it would pass the end of the range.
DateTime From(DateTime now, std::int64_t ticks) {
    return DateTime{now.ticks > DateTime::MaxTicks - ticks ? DateTime::MaxTicks : now.ticks + ticks};
}

// Ends a check that brought nothing usable. Clearing `patching` matters as much as the new time,
// since patchExpired() answers false while it is set.
void Finish(std::int64_t retryTicks) {
    MS::patchContentExpires = From(DateTime::UtcNow(), retryTicks);
    MS::patching = false;
}

void GetCurrentConfig(MS::MasterConfigCallback done) {
    if (MS::patchServices.getCurrentConfig) MS::patchServices.getCurrentConfig(std::move(done));
    else CloudConfig::GetCurrent(std::move(done));
}

void FetchText(const std::string& address, MS::TextCallback done) {
    if (MS::patchServices.fetchText) MS::patchServices.fetchText(address, std::move(done));
    else if (MS::cache) MS::cache->FetchText(address, std::move(done));
    else done(std::nullopt);
}

std::optional<DateTime> CacheExpiry(const std::string& address) {
    if (MS::patchServices.cacheExpiry) return MS::patchServices.cacheExpiry(address);
    if (!MS::cache) return std::nullopt;
    const auto info = MS::cache->GetFileInfo(address, /*getHash=*/true);
    if (!info) return std::nullopt;
    return DateTime::FromUnixMicros(info->expiry());
}

std::string AppVersion() {
    return MS::patchServices.appVersion ? MS::patchServices.appVersion() : platform::Application::version();
}

// Whether a downloaded configuration may replace the one in force.
bool Acceptable(const MS::Config& candidate) {
    // The candidate must be strictly newer: one with the same lastUpdated_ as the configuration in
    // force is refused.
    const DateTime inForce = MS::config_ ? MS::config_->lastUpdated_ : DateTime::MinValue();
    if (!(candidate.lastUpdated_ > inForce)) return false;
    const auto app = Version::Parse(AppVersion());
    if (!app) return false;
    // Both bounds are exclusive: with a minimum of 1.2 and a maximum of 2.0, version 1.3 passes
    // but 1.2 and 2.0 do not.
    if (candidate.minimumVersion && !(*app > *candidate.minimumVersion)) return false;
    if (candidate.maximumVersion && !(*app < *candidate.maximumVersion)) return false;
    return true;
}

void OnText(const std::string& address, std::optional<std::string> text) {
    if (!text || text->empty()) {
        Finish(kRetryAfterFailure);
        return;
    }
    const DateTime now = DateTime::UtcNow();
    const DateTime floor = From(now, kShortestExpiry);
    const auto expiry = CacheExpiry(address);
    // A record expiring in two minutes, or no record, gives five minutes; one expiring in two
    // hours is kept. A rejected text overwrites this through Finish.
    MS::patchContentExpires = expiry && *expiry >= floor ? *expiry : floor;
    // An unchanged text is a normal result and keeps the expiry just set. Further down it would
    // fail the strictly-newer test and count as a failure.
    if (MS::config_ && MS::config_->JsonStringMatches(*text)) {
        MS::patching = false;
        return;
    }
    // Read into a separate object, so a text that fails midway leaves config_ as it was.
    auto candidate = std::make_shared<MS::Config>();
    bool read = false;
    try {
        read = candidate->Setup(*text);
    } catch (const MissionsError& e) {
        platform::Log(std::string("MissionsSystem: the downloaded configuration does not read: ") + e.what());
        read = false;
    }
    if (!read || !Acceptable(*candidate)) {
        Finish(kRetryAfterFailure);
        return;
    }
    MS::nextConfig = std::move(candidate);
    MS::patching = false;
}

}  // namespace

void MS::DownloadMissionsConfig() {
    // Set before the request because a callback can run at once, as FetchText does without a
    // cache; set afterwards, it would undo the callback's reset and block later checks.
    patching = true;
    GetCurrentConfig([](std::shared_ptr<const CloudConfig> master) {
        if (!master || !master->missionsConfigUri || master->missionsConfigUri->empty()) {
            Finish(kRetryAfterFailure);
            return;
        }
        const std::string address = *master->missionsConfigUri;
        FetchText(address, [address](std::optional<std::string> text) { OnText(address, std::move(text)); });
    });
}

bool MS::patchExpired() {
    // MinValue means no check has set a time yet.
    if (patching || patchContentExpires == DateTime::MinValue()) return false;
    return DateTime::UtcNow() > patchContentExpires;
}

}  // namespace missions
