/*
 * Turns game events into calls to four services, recorded through SdkLog or, for attribution,
 * handed to QuibixAttribution. Catalogue methods build a name and typed pairs for _LogEvent, which
 * rewrites them for one service after another in a shared text buffer, so events have to be logged
 * from the main thread. Coin and upgrade gains also go out as resource events; run coins are first
 * batched in the shared state until more than ten have gathered or FlushResources runs. The same
 * state times screens: OpenScreen reports the screen being left, and the pause handler takes
 * paused time out of its total.
 */
#include "services/analytics.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "platform/sdk/sdk_log.h"
#include "run/game_enums.h"
#include "run/game_manager.h"
#include "services/quibix_attribution.h"
#include "services/quibix_connectivity.h"

namespace {

using platform::sdk::SdkCall;
using platform::sdk::SdkLog;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// State kept between calls. `trackCoinsDoubled` holds run coins not yet reported, `lastScreen` the
// screen being timed since `lastScreenTime`, and `lastScreen2` the screen reported before it.
// Times are UTC microseconds.
struct State {
    bool initialised = false;
    std::int32_t trackCoinsDoubled = 0;
    std::int64_t lastScreenTime = 0;
    std::optional<std::string> lastScreen;
    std::optional<std::string> lastScreen2;
    std::int64_t pauseTime = 0;
    // Zero means the pause handler has not been added yet.
    platform::Event<bool>::Token pauseToken = 0;
};

State& S() {
    static State state;
    // Runs on the first call and again after ResetForTests, which puts back a State whose flag is
    // false. Both times start at the current clock rather than 0, so no span is measured from
    // 1970.
    if (!state.initialised) {
        state.initialised = true;
        state.lastScreenTime = platform::Time::utcNowMicros();
        state.pauseTime = state.lastScreenTime;
    }
    return state;
}

// A value's text (as GetString gives it), appended to `out`.
void AppendText(std::string& out, const Analytics::KVP& p) {
    char buffer[32];
    switch (p.type) {
        case Analytics::KVP::Type::STRING: out += std::get<std::string>(p.obj); return;
        case Analytics::KVP::Type::INTEGER: {
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int32_t>(p.obj));
            out.append(buffer, end);
            return;
        }
        case Analytics::KVP::Type::FLOAT: {
            // Gives the shortest text that reads back as the same float: 1.0 becomes "1" and 0.5
            // stays "0.5", while a large round value may use an exponent, as 100000 does with
            // "1e+05".
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(p.obj));
            if (ec == std::errc()) {
                out.append(buffer, end);
            } else {
                out += '0';
            }
            return;
        }
        case Analytics::KVP::Type::BOOLEAN: out += std::get<bool>(p.obj) ? "True" : "False"; return;
    }
}

void Record(const char* service, const char* method, std::vector<std::pair<std::string, std::string>> args) {
    SdkLog::Record(SdkCall{service, method, std::move(args)});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// KVP

std::string Analytics::KVP::GetString() const {
    std::string out;
    AppendText(out, *this);
    return out;
}

std::int32_t Analytics::KVP::GetInt() const {
    switch (type) {
        case Type::INTEGER: return std::get<std::int32_t>(obj);
        case Type::FLOAT: {
            float f = std::get<float>(obj);
            // Only NaN differs from itself, and it has no integer value, so it yields 0.
            if (!(f == f)) return 0;
            // Converting a float outside the int range is undefined in C++, so both ends are
            // clamped before the cast. The constant itself rounds to 2147483648 as a float, which
            // is why the test is >= and not >.
            if (f >= 2147483647.0f) return INT32_MAX;
            if (f <= -2147483648.0f) return INT32_MIN;
            return static_cast<std::int32_t>(f);
        }
        case Type::BOOLEAN: return std::get<bool>(obj) ? 1 : 0;
        case Type::STRING: {
            const auto& s = std::get<std::string>(obj);
            std::int32_t v = 0;
            // On failure from_chars leaves `v` at 0, so "abc" and numbers too large for 32 bits
            // give 0. Parsing stops at the first character that doesn't fit: "12abc" gives 12.
            std::from_chars(s.data(), s.data() + s.size(), v);
            return v;
        }
    }
    return 0;
}

float Analytics::KVP::GetFloat() const {
    switch (type) {
        case Type::FLOAT: return std::get<float>(obj);
        case Type::INTEGER: return static_cast<float>(std::get<std::int32_t>(obj));
        case Type::BOOLEAN: return std::get<bool>(obj) ? 1.0f : 0.0f;
        case Type::STRING: {
            const auto& s = std::get<std::string>(obj);
            float v = 0;
            std::from_chars(s.data(), s.data() + s.size(), v);
            return v;
        }
    }
    return 0;
}

bool Analytics::KVP::GetBool() const {
    switch (type) {
        case Type::BOOLEAN: return std::get<bool>(obj);
        case Type::INTEGER: return std::get<std::int32_t>(obj) != 0;
        case Type::FLOAT: return std::get<float>(obj) != 0;
        // Just these two spellings count as true; "1" or "TRUE" gives false. "True" is the form
        // GetString writes for a boolean.
        case Type::STRING: return std::get<std::string>(obj) == "True" || std::get<std::string>(obj) == "true";
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Fan-out

std::string Analytics::SafeEventName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '-') c = '_';
    }
    return out;
}

namespace {

using ArgView = SdkLog::ArgView;

// The texts of one service's call, in storage kept between events (main thread only).
class CallText {
public:
    // Room for `n` keys and values, all empty.
    void Reset(std::size_t n) {
        // The vectors grow but do not shrink, and clearing a string normally keeps its memory, so
        // repeated events seldom need to allocate. `used_` therefore tells how many entries belong
        // to the current call, not the vector's size.
        if (keys_.size() < n) keys_.resize(n);
        if (values_.size() < n) values_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys_[i].clear();
            values_[i].clear();
        }
        used_ = n;
    }
    std::string& key(std::size_t i) { return keys_[i]; }
    std::string& value(std::size_t i) { return values_[i]; }
    // The call's arguments: "event" first, then each pair (its key in `key(i)` when `ownKeys`).
    std::span<const ArgView> Args(std::string_view event, std::span<const Analytics::KVP> pairs, bool ownKeys) {
        // The views point into `keys_`, `values_`, the event name and, without `ownKeys`, the
        // caller's pairs. They hold only while those stay alive and until the next Reset or Args,
        // so the result must be used before the buffer is filled again.
        views_.clear();
        views_.emplace_back("event", event);
        for (std::size_t i = 0; i < used_; ++i) {
            views_.emplace_back(ownKeys ? std::string_view(keys_[i]) : std::string_view(pairs[i].key), values_[i]);
        }
        return views_;
    }

private:
    std::vector<std::string> keys_, values_;
    std::vector<ArgView> views_;
    std::size_t used_ = 0;
};

CallText& Text() {
    static CallText text;
    return text;
}

void AppendSafe(std::string& out, std::string_view text) {
    // Only the newly added part is scanned; text already in `out` keeps its dashes.
    const std::size_t from = out.size();
    out += text;
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i] == '-') out[i] = '_';
    }
}

// Typed values as the engine vendor's and the game analytics SDK take them.
void TypedValues(CallText& text, std::span<const Analytics::KVP> pairs) {
    text.Reset(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& p = pairs[i];
        std::string& v = text.value(i);
        switch (p.type) {
            case Analytics::KVP::Type::STRING: v += "s:"; break;
            case Analytics::KVP::Type::INTEGER: v += "i:"; break;
            case Analytics::KVP::Type::FLOAT: v += "f:"; break;
            // The whole value is written here, and `continue` skips the AppendText below, which
            // would otherwise turn "b:true" into "b:trueTrue". The other types add only their
            // prefix here, so the integer 5 ends as "i:5".
            case Analytics::KVP::Type::BOOLEAN: v += p.GetBool() ? "b:true" : "b:false"; continue;
        }
        AppendText(v, p);
    }
}

}  // namespace

// Sends one event to the four services in a fixed order. Each step resets and refills the same
// CallText and hands its views on at once, so nothing may log another event while one of these
// calls is still using them. `name` and `pairs` are read again in every step and must stay
// unchanged throughout.
void Analytics::_LogEvent(const std::string& name, std::span<const KVP> pairs) {
    const bool hasPairs = !pairs.empty();
    const std::size_t n = pairs.size();
    CallText& text = Text();

    // 1. Engine vendor's analytics: typed parameters by key.
    if (hasPairs) {
        TypedValues(text, pairs);
    } else {
        text.Reset(0);
    }
    SdkLog::Record("engine-analytics", hasPairs ? "CustomEvent" : "CustomEventName", text.Args(name, pairs, false));

    // 2. Mobile analytics: safe names; integers and booleans as 64-bit integers, floats widened.
    {
        text.Reset(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p = pairs[i];
            // Dashes are replaced in keys and in the event name, but values keep theirs. The
            // rewritten key lives in the buffer, which is why Args is called with `ownKeys` true
            // below.
            AppendSafe(text.key(i), p.key);
            std::string& v = text.value(i);
            char buffer[40];
            switch (p.type) {
                case KVP::Type::STRING:
                    v += "s:";
                    AppendText(v, p);
                    break;
                case KVP::Type::INTEGER: {
                    v += "l:";
                    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(p.GetInt()));
                    v.append(buffer, end);
                    break;
                }
                case KVP::Type::FLOAT: {
                    // Widening exposes the float's exact value, so 0.1f is sent as
                    // "d:0.10000000149011612", whereas the float text in the other steps is "0.1".
                    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(p.GetFloat()));
                    v += "d:";
                    v.append(buffer, ec == std::errc() ? end : buffer);
                    break;
                }
                case KVP::Type::BOOLEAN: v += p.GetBool() ? "l:1" : "l:0"; break;
            }
        }
        // Static so that its memory is reused between events. It has to be cleared each time
        // because AppendSafe adds to the end, and it must outlive the Record call that views it.
        static std::string eventName;
        eventName.clear();
        AppendSafe(eventName, name);
        SdkLog::Record("mobile-analytics", "LogEvent", text.Args(eventName, pairs, true));
    }

    // 3. Attribution SDK: values as text, an empty map without pairs.
    {
        text.Reset(n);
        for (std::size_t i = 0; i < n; ++i) AppendText(text.value(i), pairs[i]);
        const auto args = text.Args(name, pairs, false);
        // The first argument is the "event" entry, which is dropped because the name is passed on
        // its own. With no pairs that leaves an empty span.
        QuibixAttribution::Event(name, args.subspan(1));
    }

    // 4. Game analytics SDK: a design event, with custom fields when there are pairs.
    if (hasPairs) {
        TypedValues(text, pairs);
    } else {
        text.Reset(0);
    }
    SdkLog::Record("game-analytics", hasPairs ? "DesignEventWithFields" : "DesignEvent", text.Args(name, pairs, false));
}

namespace {

void ResourceEvent(const char* flow, const std::string& currency, std::int32_t amount, const std::string& itemType,
                   const std::string& itemId) {
    char buffer[32];
    // The amount is sent as a float, which holds whole numbers exactly up to 16777216; larger ones
    // may be rounded. `amountText` views the local buffer, so it is valid only within this
    // function.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(amount));
    const std::string_view amountText = ec == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(end - buffer)) : "0";
    SdkLog::Record("game-analytics", "ResourceEvent",
                   {{"flow", flow}, {"currency", currency}, {"amount", amountText}, {"itemType", itemType}, {"itemId", itemId}});
}

}  // namespace

void Analytics::GainResource(const std::string& currency, std::int32_t amount, const std::string& itemType,
                             const std::string& itemId) {
    // Zero or negative amounts send neither the resource event nor the log event. FlushResources
    // relies on this when its batch is empty.
    if (amount <= 0) return;
    ResourceEvent("source", currency, amount, itemType, itemId);
    // The event's name is formed in storage kept for the next award.
    thread_local std::string name;
    // `assign` replaces the previous award's name while keeping its memory. For "Coins" this gives
    // "GainResource-Coins", which the mobile step sends as "GainResource_Coins".
    name.assign("GainResource-").append(currency);
    _LogEvent(name, {KVP("type", itemType), KVP("id", itemId), KVP("count", amount)});
}

void Analytics::SpendResource(const std::string& currency, std::int32_t amount, const std::string& itemType,
                              const std::string& itemId) {
    if (amount <= 0) return;
    ResourceEvent("sink", currency, amount, itemType, itemId);
    _LogEvent("SpendResource-" + currency, {KVP("type", itemType), KVP("id", itemId), KVP("count", amount)});
}

void Analytics::AddCoinsForRun(std::int32_t value) {
    State& s = S();
    // Saturating sum: a hostile caller cannot overflow the batch.
    std::int64_t sum = static_cast<std::int64_t>(s.trackCoinsDoubled) + value;
    s.trackCoinsDoubled = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    // Whole tens are reported and the rest is carried over. With 7 held and 6 added the sum is 13,
    // so 10 are reported and 3 stay. A sum of exactly 10 is not yet above the limit and waits for
    // more coins or for a flush.
    if (s.trackCoinsDoubled > 10) {
        GainResource("Coins", (s.trackCoinsDoubled / 10) * 10, "CoreGameplay", "TrackCoinDoubler");
        s.trackCoinsDoubled %= 10;
    }
}

void Analytics::FlushResources() {
    State& s = S();
    GainResource("Coins", s.trackCoinsDoubled, "CoreGameplay", "TrackCoinDoubler");
    // Cleared after the report, so a second flush does not send the same coins again. A batch of 3
    // goes out as 3, without rounding to tens.
    s.trackCoinsDoubled = 0;
}

void Analytics::Flush() {
    Record("engine-analytics", "FlushEvents", {});
    FlushResources();
}

void Analytics::LogException(const std::exception& exception, bool isFatal) { LogException(exception.what(), isFatal); }

void Analytics::LogException(std::string_view message, bool /*isFatal*/) {
    Record("crash-reporter", "LogNonFatal", {{"message", std::string(message)}});
}

// ---------------------------------------------------------------------------------------------
// Screen timing

void Analytics::OpenScreen(const std::string& screenName) {
    State& s = S();
    if (!s.lastScreen) {
        // The handler is added once, when the first screen opens. The token stays set from then
        // on, so later screens do not add it again, which would count each pause twice.
        if (s.pauseToken == 0) {
            s.pauseToken = GameManager::onApplicationPause.Add([](bool paused) { LastScreenPauseStatusChecker(paused); });
        }
    }
    std::int64_t now = platform::Time::utcNowMicros();
    // Opening the screen that is already being timed changes nothing; its clock runs on.
    if (s.lastScreen && *s.lastScreen != screenName) {
        std::int64_t span = now - s.lastScreenTime;
        // A switch within a quarter of a second of the current screen's start is ignored, and that
        // screen goes on being timed. If Menu opens at 0 s, Shop at 0.2 s and Game at 3 s, the one
        // event sent says Menu, 3 seconds, next Game.
        if (span > kMicrosPerSecond / 4) {
            // Part seconds are dropped, so a screen seen for 0.9 s is reported with 0.
            auto seconds = static_cast<std::int32_t>(std::min<std::int64_t>(span / kMicrosPerSecond, INT32_MAX));
            _LogEvent("Screen", {KVP("name", *s.lastScreen), KVP("timeSpent", seconds),
                                 KVP("previous", s.lastScreen2.value_or("nil")), KVP("next", screenName)});
            // Remembered as `previous` for the next report; the very first report has none and
            // sends "nil". Emptying `lastScreen` lets the block below start timing the new screen.
            s.lastScreen2 = s.lastScreen;
            s.lastScreen.reset();
        }
    }
    if (!s.lastScreen) {
        s.lastScreen = screenName;
        s.lastScreenTime = now;
    }
}

void Analytics::LastScreenPauseStatusChecker(bool pauseStatus) {
    State& s = S();
    std::int64_t now = platform::Time::utcNowMicros();
    if (pauseStatus) {
        s.pauseTime = now;
    } else if (now > s.pauseTime) {
        // Moves the start forward by the length of the pause, so the time away isn't counted. A
        // screen opened at 10 s and paused from 20 s to 50 s gets a start of 40 s; leaving it at
        // 55 s reports 15 seconds.
        s.lastScreenTime += now - s.pauseTime;
    }
}

// ---------------------------------------------------------------------------------------------
// Catalogue

void Analytics::CollectPickup(PickupType type) { _LogEvent("Pickup", {KVP("type", ToString(type))}); }

void Analytics::EarnCoins(const std::string& location, const std::string& type, std::int32_t coins, bool trackCoins) {
    // This event is sent for each call, even when the coins themselves are batched. Its "type"
    // pair carries `location`; the `type` argument is used only for the direct resource event,
    // since batched coins are reported under the fixed "CoreGameplay" and "TrackCoinDoubler".
    _LogEvent("Coins-Earned", {KVP("value", coins), KVP("type", location)});
    if (trackCoins) {
        AddCoinsForRun(coins);
    } else {
        GainResource("Coins", coins, type, location);
    }
}

void Analytics::SpendCoins(const std::string& location, const std::string& type, std::int32_t coins) {
    _LogEvent("Coins-Spend", {KVP("value", coins), KVP("type", location)});
    SpendResource("Coins", coins, type, location);
}

void Analytics::GameOver(const std::string& type, float height, float timeTaken, std::int32_t coins) {
    _LogEvent("GameOver", {KVP("type", type), KVP("height", height), KVP("time", timeTaken), KVP("coins", coins)});
}

void Analytics::GenderSelected(const std::string& gender) { _LogEvent("GenderSelection", {KVP("type", gender)}); }

void Analytics::VisitedUpgradeScreen() { LogEvent("VistedUpgrades"); }

void Analytics::Upgraded(const std::string& attribute, std::int32_t value) {
    _LogEvent("Upgrade", {KVP("attribute", attribute), KVP("value", value)});
    // The preference marks that the first upgrade was already reported, so "FirstUpgrade" is sent
    // only while it reads 0, and the mark survives restarts as long as the preferences do.
    if (platform::PlayerPrefs::GetInt("first-upgrade", 0) == 0) {
        _LogEvent("FirstUpgrade", {KVP("attribute", attribute)});
        platform::PlayerPrefs::SetInt("first-upgrade", 1);
    }
    GainResource("Upgrade", 1, "CoreGameplay", attribute);
}

void Analytics::SkippedIntro(float time, bool skipped) {
    _LogEvent("Intro", {KVP("timeSpent", time), KVP("skipped", skipped)});
}

void Analytics::GetCoinsRequest(const std::string& upgrade) {
    _LogEvent("GetCoinsForUpgrade", {KVP("type", "RewardVideo"), KVP("upgrade", upgrade)});
}

void Analytics::Booster(const std::string& boost) { _LogEvent("StartBoost", {KVP("type", boost)}); }

void Analytics::LogStartup(std::int64_t saveFileCreationUtcMicros, std::int32_t maxheight, std::int32_t totalHeight,
                           std::int32_t totalRuns, std::int32_t coinsInBank, std::int32_t rocketsOwned) {
    constexpr std::int64_t kMicrosPerDay = 86400LL * kMicrosPerSecond;
    // Whole days, then whole weeks: a save made 20 days ago counts as 2 weeks. A creation time in
    // the future gives a negative age.
    std::int64_t days = (platform::Time::utcNowMicros() - saveFileCreationUtcMicros) / kMicrosPerDay;
    auto weeks = static_cast<std::int32_t>(std::clamp<std::int64_t>(days / 7, INT32_MIN, INT32_MAX));
    // Guards against division by zero before the first run; otherwise an integer average, so 1000
    // over 3 runs gives 333.
    std::int32_t average = totalRuns > 0 ? totalHeight / totalRuns : 0;
    _LogEvent("Startup", {KVP("saveAgeInWeeks", weeks), KVP("coinsInBank", coinsInBank), KVP("maxHeight", maxheight),
                          KVP("averageHeight", average), KVP("rocketsOwned%", rocketsOwned)});
}

void Analytics::LogOnline() {
    // With no network there is nothing to ping, so "Offline" is sent at once. Otherwise the event
    // waits for the ping's answer, because a reachable network alone doesn't show that the device
    // is online.
    if (!QuibixConnectivity::Reachable()) {
        _LogEvent("LogOnline", {KVP("value", "Offline")});
        return;
    }
    QuibixConnectivity::PingTest([](bool online) { _LogEvent("LogOnline", {KVP("value", online ? "Online" : "Offline")}); });
}

void Analytics::AdvertisingEvent(const std::string& zone, const std::string& result) {
    _LogEvent("Ad", {KVP("zone", zone), KVP("result", result)});
}

void Analytics::RewardAdSuccess(const std::string& id) { _LogEvent("AdWatched", {KVP("type", "reward"), KVP("id", id)}); }

void Analytics::InterstitialAdSuccess() { _LogEvent("AdWatched", {KVP("type", "interstitial")}); }

void Analytics::OpenAdAdSuccess() { _LogEvent("AdWatched", {KVP("type", "openad")}); }

void Analytics::PopupOfferDismissed(const std::string& offer, const std::string& label, bool accepted,
                                    std::int32_t timeInSeconds, std::int32_t templateId) {
    std::string result = accepted ? "accepted" : "declined";
    // The joined pair lets one field tell offer and answer together, for example
    // "starter__declined".
    _LogEvent("PopupOfferDismissed", {KVP("result", result), KVP("label", label), KVP("offer", offer),
                                      KVP("timeInSeconds", timeInSeconds), KVP("offer_and_result", offer + "__" + result),
                                      KVP("template", templateId)});
}

namespace {
// The name serves as both the event and its single key, with the value true.
void Flag(const char* name) { Analytics::_LogEvent(name, {Analytics::KVP(name, true)}); }
const char* Answer(bool accepted) { return accepted ? "Accepted" : "Declined"; }
}  // namespace

std::string Analytics::DefaultDateTimeText(std::int64_t utcMicros) {
    // C++ division rounds towards zero, so a negative remainder takes one more off to round down.
    // One microsecond before 1970 gives second -1, day -1 and second 86399 of that day, which
    // prints as "12/31/1969 23:59:59".
    std::int64_t seconds = utcMicros / kMicrosPerSecond - (utcMicros % kMicrosPerSecond < 0 ? 1 : 0);
    std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const std::int64_t inDay = seconds - days * 86400;
    // Civil date from the day count (the inverse of platform::DaysFromCivil).
    days += 719468;
    // Shifted this way, days count from 1 March of year 0, so a leap day falls at the end of its
    // year. An era is 400 years, or 146097 days, and `doe` is always within 0 to 146096, even for
    // dates before year 0.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // `mp` counts months from March as 0. For 1 January 1970 the shifted count is 719468, giving
    // era 4, `doe` 135080, `yoe` 369, `doy` 306 and `mp` 10, hence day 1 and month 1. January and
    // February belong to the next calendar year, so the year is 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(year), static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                  static_cast<int>(inDay % 60));
    return text;
}

void Analytics::StartRun() {
    // The time follows the text directly, as in "start a new run01/01/1970 00:00:00", so the value
    // differs from one second to the next.
    _LogEvent("start_run", {KVP("type", "start a new run" + DefaultDateTimeText(platform::Time::utcNowMicros()))});
}
void Analytics::ScreenshotRace() { Flag("camera_button_race_screen"); }
void Analytics::ScreenshotCrash() { Flag("camera_button_crash_screen"); }
void Analytics::ScreenshotTakePhoto() { Flag("camera_button_take_photo"); }
void Analytics::ScreenshotSharePhoto() { Flag("camera_button_share_photo"); }
void Analytics::ScreenshotBack() { Flag("camera_button_back"); }
void Analytics::RaceGhost() { Flag("RaceGhost"); }
void Analytics::WatchReplay() { Flag("WatchReplay"); }

void Analytics::RewardAdSuccessDorvanWantsThis(const std::string& id) {
    _LogEvent("rewardadconversion", {KVP("type", "reward"), KVP("id", id)});
}
void Analytics::CoinsForProductEvent(const std::string& action, const std::string& product, std::int32_t cost) {
    _LogEvent("CoinsForProduct", {KVP("action", action), KVP("product", product), KVP("cost", cost)});
}
void Analytics::Upgrade(const std::string& id, const std::string& method, std::int32_t increase) {
    // Shares the event name "Upgrade" with Upgraded but sends other pairs, so a change to either
    // affects the same event in the reports.
    _LogEvent("Upgrade", {KVP("type", method), KVP("id", id), KVP("increase", increase)});
}
void Analytics::SocialEvent(const std::string& network, const std::string& action) {
    _LogEvent("SocialEvent", {KVP("network", network), KVP("action", action)});
}
void Analytics::xPromoResponded(bool accepted, const std::string& GameNameStr) {
    _LogEvent("xPromo", {KVP("game", GameNameStr), KVP("result", Answer(accepted))});
}
void Analytics::QuibixScreenBanner(const std::string& bannerName, bool accepted) {
    _LogEvent("QuibixScreenBanner", {KVP("game", bannerName), KVP("result", Answer(accepted))});
}
void Analytics::GameOverBannerDisplayed(const std::string& bannerName) {
    _LogEvent("GameOverBanner_shown", {KVP("banner", bannerName)});
}
void Analytics::GameOverBanner(const std::string& bannerName, bool accepted) {
    _LogEvent("GameOverBanner", {KVP("banner", bannerName), KVP("result", Answer(accepted))});
}
void Analytics::NotificationOffer(const std::string& bannerName, bool accepted) {
    _LogEvent("NotificationOffer", {KVP("offer", bannerName), KVP("result", Answer(accepted))});
}

void Analytics::ResetForTests() {
    State& s = S();
    // The handler must be removed while its token is still known. If the state were wiped first,
    // the next OpenScreen would add a second handler and each pause would be subtracted twice.
    if (s.pauseToken) GameManager::onApplicationPause.Remove(s.pauseToken);
    s = State{};
}
