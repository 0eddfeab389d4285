// TimeChecker: how far the device clock is off from a network clock. Once an hour it asks the
// time server (the setting "time_server_url") for its page and reads the "date" response header;
// network time minus device UTC time becomes the offset, except that less than 120 seconds counts
// as none. The offset is kept in "time.dat" in the temporary cache folder (one little-endian
// 64-bit count of 100 ns ticks) and is in effect from creation on, before the first check.
// Nothing in the game creates the checker; a host calls Create().
// Depends on: services (QuibixHttp, analytics), foundation (global, quibix_io).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/core/component.h"

class TimeChecker : public platform::Component {
public:
    // 100 ns ticks.
    using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    static constexpr int THRESHOLD_IN_SECONDS = 120;
    static constexpr const char* kFileName = "time.dat";
    static constexpr const char* kServerSetting = "time_server_url";

    static TimeChecker* instance;
    TimeSpan cachedDifference{0};
    std::int64_t expiry = 0;  // UTC microseconds: the next check is due after it

    // Adds the checker to the application object's scene object; none without one.
    static TimeChecker* Create();
    // The running checker's offset; zero without one.
    static TimeSpan GetDifference();
    // One request for the network time; the callback gets the server's time (UTC microseconds)
    // only for a 200 answer with an exact RFC 1123 "date" header.
    static void GetNistTime(std::function<void(std::int64_t utcMicros)> callback);
    static std::string FilePath();
    // The offset file's content; none unless it is exactly eight bytes.
    static std::optional<TimeSpan> Decode(std::span<const std::uint8_t> bytes);

    bool LoadData();
    bool SaveData();
    // The hourly check's result: the offset from the network time, then saved.
    void OnNetworkTime(std::int64_t networkUtcMicros);

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
};
