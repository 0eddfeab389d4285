// Stand-ins for the outside SDKs record every call they receive here, so tests can read what
// was sent and the game can keep a local log of it (one line per call) instead of a network.
// Memory keeps the newest calls (a bounded ring); the file is kept open and, once it would pass
// its size bound, becomes "<file>.1" (replacing an older one) and a new file starts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sdk {

struct SdkCall {
    std::string service;  // e.g. "engine-analytics", "crash-reporter"
    std::string method;
    std::vector<std::pair<std::string, std::string>> args;  // in call order, values as text

    std::string Arg(std::string_view key) const;
    bool HasArg(std::string_view key) const;
};

class SdkLog {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
    // At most this many calls stay in memory; older ones drop out first.
    static constexpr std::size_t kMaxKept = 20000;

    static void Record(SdkCall call);
    // The same from views: copied into storage kept from earlier calls, so a steady stream of
    // calls needs no new memory once the ring has seen calls of its size.
    using ArgView = std::pair<std::string_view, std::string_view>;
    static void Record(std::string_view service, std::string_view method, std::span<const ArgView> args);
    static void Record(std::string_view service, std::string_view method, std::initializer_list<ArgView> args) {
        Record(service, method, std::span<const ArgView>(args.begin(), args.size()));
    }
    static std::vector<SdkCall> Calls();
    // Calls of one service, in order.
    static std::vector<SdkCall> Calls(std::string_view service);
    // Forgets every kept call (their storage stays for the next ones).
    static void Clear();
    static std::size_t KeptCount();
    // Also append each call as one line to this file (empty: no file). The game sets it.
    static void SetFile(std::string path, std::uintmax_t maxBytes = kMaxFileBytes);

private:
    static std::mutex& Mutex();
};

}  // namespace platform::sdk
