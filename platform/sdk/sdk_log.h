// Stand-ins for the outside SDKs record every call they receive here, so tests can read what
// was sent and the game can keep a local log of it (one line per call) instead of a network.
#pragma once

#include <mutex>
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
    static void Record(SdkCall call);
    static std::vector<SdkCall> Calls();
    // Calls of one service, in order.
    static std::vector<SdkCall> Calls(std::string_view service);
    static void Clear();
    // Also append each call as one line to this file (empty: no file). The game sets it.
    static void SetFile(std::string path);

private:
    static std::mutex& Mutex();
};

}  // namespace platform::sdk
