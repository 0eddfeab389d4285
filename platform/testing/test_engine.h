// A test engine: steps frames at a fixed frame time with scripted clocks, so every timing can be
// tested exactly. Real time advances by the frame time each frame unless a test moves it itself.
// The engine's data and cache folders are fresh temporary folders, removed with the test engine.
#pragma once

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/testing/temp_folder.h"

namespace platform::testing {

class TestEngine {
public:
    explicit TestEngine(double frameTime = 1.0 / 60.0, std::int64_t utcStartMicros = 1'700'000'000'000'000LL);

    Engine& engine() { return engine_; }
    Engine* operator->() { return &engine_; }

    // Runs `count` frames of the fixed frame time (or `frameTime` when given).
    void Step(int count = 1);
    void StepFrame(double frameTime);
    // Runs frames until at least `seconds` of unscaled time have passed.
    void StepSeconds(double seconds);

    void SetFrameTime(double frameTime) { frameTime_ = frameTime; }
    double frameTime() const { return frameTime_; }

    // Scripted clocks.
    double realSeconds() const { return real_; }
    void AdvanceReal(double seconds) { real_ += seconds; }
    void AdvanceUtc(double seconds) { utc_ += static_cast<std::int64_t>(seconds * 1e6); }
    void SetUtcMicros(std::int64_t micros) { utc_ = micros; }
    std::int64_t utcMicros() const { return utc_; }
    void SetLocalOffsetMinutes(int minutes) { localOffset_ = minutes; }

    // The folders behind Application::persistentDataPath() and temporaryCachePath().
    std::string dataPath() const { return folder_.path() + "/data"; }
    std::string cachePath() const { return folder_.path() + "/cache"; }

private:
    static Clocks MakeClocks(TestEngine* self);

    double frameTime_;
    double real_ = 100.0;
    std::int64_t utc_;
    int localOffset_ = 0;
    TempFolder folder_;  // outlives the engine, which saves preferences when it goes
    Engine engine_;
};

}  // namespace platform::testing
