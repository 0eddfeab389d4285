/*
 * Keeps an offset between device time and network time, held in memory and mirrored in a small
 * cache file. OnCreate restores the saved offset, so GetDifference has a value before any request
 * is answered. OnFrame then starts a request whenever the expiry has passed, and a valid answer
 * travels through GetNistTime to OnNetworkTime, which replaces the offset and saves it. A failed
 * request changes nothing, so the previous offset stays in effect.
 */
#include "services/time_checker.h"

#include <cmath>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "foundation/global.h"
#include "foundation/persist.h"
#include "foundation/quibix_io.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/settings/settings.h"
#include "services/analytics.h"
#include "services/quibix_http.h"

TimeChecker* TimeChecker::instance = nullptr;

namespace {
constexpr std::int64_t kHourMicros = 3'600'000'000LL;
constexpr std::size_t kFileBytes = 8;
}  // namespace

TimeChecker* TimeChecker::Create() {
    Global* global = Global::instance.get();
    if (!global) return nullptr;
    return global->owner()->AddComponent<TimeChecker>();
}

TimeChecker::TimeSpan TimeChecker::GetDifference() { return instance ? instance->cachedDifference : TimeSpan{0}; }

void TimeChecker::GetNistTime(std::function<void(std::int64_t)> callback) {
    auto http = QuibixHttp::Request("GET", platform::Settings::Global().GetString(kServerSetting));
    http->onResponse = [callback = std::move(callback)](QuibixHttp& done) {
        // Any other status, a missing header or an unreadable date ends here without calling back,
        // so callers must not wait for the callback.
        if (!done.response || done.response->status != 200) return;
        auto date = done.response->headers.Get("date");
        std::int64_t when = 0;
        if (!date || !QuibixHttp::TryParseDate(*date, when)) return;
        if (callback) callback(when);
    };
}

std::string TimeChecker::FilePath() { return QuibixIO::TemporaryCachePath() + "/" + kFileName; }

std::optional<TimeChecker::TimeSpan> TimeChecker::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kFileBytes) return std::nullopt;
    std::uint64_t v = 0;
    // The lowest byte comes first whatever the machine's byte order: 00 01 followed by six zeros
    // gives 256 ticks. SaveData must write the same order.
    for (std::size_t i = 0; i < kFileBytes; ++i) v |= std::uint64_t(bytes[i]) << (8 * i);
    return TimeSpan{static_cast<std::int64_t>(v)};
}

bool TimeChecker::LoadData() {
    const std::string path = FilePath();
    std::error_code ec;
    // A missing file is normal before the first save, so it is not reported, unlike a file of the
    // wrong size.
    if (!std::filesystem::exists(path, ec)) return false;
    auto bytes = Persist::ReadAllBytes(path, false, kFileBytes);
    std::optional<TimeSpan> value = bytes ? Decode(*bytes) : std::nullopt;
    if (!value) {
        Analytics::LogException("TimeChecker: \"" + path + "\" is not an offset of eight bytes", false);
        return false;
    }
    cachedDifference = *value;
    return true;
}

bool TimeChecker::SaveData() {
    std::uint8_t bytes[kFileBytes];
    // Shifting is done on the unsigned form; a negative offset, meaning a device clock that runs
    // ahead, comes back unchanged through the cast in Decode.
    auto v = static_cast<std::uint64_t>(cachedDifference.count());
    for (std::size_t i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    if (!Persist::WriteAllBytes(FilePath(), bytes, false)) {
        Analytics::LogException("TimeChecker: could not write \"" + FilePath() + "\"", false);
        return false;
    }
    return true;
}

void TimeChecker::OnNetworkTime(std::int64_t networkUtcMicros) {
    const std::int64_t diffMicros = networkUtcMicros - platform::Time::utcNowMicros();
    const float seconds = static_cast<float>(diffMicros) / 1e6f;
    // A difference of 90 s is stored as zero; 130 s is 130,000,000 microseconds and becomes
    // 1,300,000,000 ticks. The float serves only the comparison, so the stored value keeps full
    // precision.
    cachedDifference = std::fabs(seconds) < THRESHOLD_IN_SECONDS ? TimeSpan{0} : TimeSpan{diffMicros * 10};
    SaveData();
}

void TimeChecker::OnCreate() {
    instance = this;
    // LoadData leaves the offset alone when it fails, so this zero is what remains without a
    // usable file.
    cachedDifference = TimeSpan{0};
    LoadData();
    expiry = platform::Time::utcNowMicros();
}

void TimeChecker::OnFrame() {
    const std::int64_t now = platform::Time::utcNowMicros();
    if (expiry >= now) return;
    // The answer can arrive after this component is destroyed; the reference then yields null and
    // the result is dropped.
    platform::Ref<TimeChecker> self(this);
    GetNistTime([self](std::int64_t when) {
        if (TimeChecker* checker = self.get()) checker->OnNetworkTime(when);
    });
    // Moved on without waiting for the answer, so later frames do not send more requests; a failed
    // one is retried only after the hour.
    expiry = now + kHourMicros;
}

void TimeChecker::OnDestroyed() {
    // A checker created later may have taken over the pointer, and destroying the older one must
    // not clear it.
    if (instance == this) instance = nullptr;
}
