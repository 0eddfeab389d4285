// Engine time: scaled and unscaled frame time, the time scale, the physics step and the target
// frame rate, and the injectable clocks (real, UTC, local) behind them.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Every clock the engine and the game read. Tests replace them to make timings exact.
struct Clocks {
    // Seconds on a monotonic clock (real time, unaffected by the time scale).
    std::function<double()> realSeconds;
    // Microseconds since the Unix epoch, UTC.
    std::function<std::int64_t()> utcMicros;
    // Offset of local time from UTC in minutes.
    std::function<int()> localOffsetMinutes;

    static Clocks System();
};

struct TimeState {
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    int targetFrameRate = -1;

    std::int64_t frameCount = 0;
    double time = 0;               // scaled seconds since start (physics time inside a step)
    double unscaledTime = 0;
    double deltaTime = 0;          // scaled frame time (the step length inside a physics step)
    double unscaledDeltaTime = 0;
    double fixedTime = 0;
    double frameStartTime = 0;     // scaled time at the start of the current frame
    bool inPhysicsStep = false;
};

// Static facade over the current engine's time, in the words the game uses.
struct Time {
    static double timeScale();
    static void SetTimeScale(double scale);
    static double deltaTime();
    static double unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static double fixedDeltaTime();
    static void SetFixedDeltaTime(double step);
    static double maximumDeltaTime();
    static void SetMaximumDeltaTime(double cap);
    static double realtimeSinceStartup();
    static std::int64_t frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool inPhysicsStep();
    // UTC now in microseconds since the epoch, and the local offset, from the engine's clocks
    // (the system's when no engine exists).
    static std::int64_t utcNowMicros();
    static int localOffsetMinutes();
};

}  // namespace platform
