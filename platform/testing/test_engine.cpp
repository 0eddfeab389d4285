/*
 * Drives an engine whose clocks read this object's own fields, so time moves only when a test
 * steps or sets it.
 */
#include "platform/testing/test_engine.h"

#include <filesystem>

#include "platform/app/application.h"

namespace platform::testing {

// The clocks hold a pointer to the test engine and read its fields at each call, so it must stay
// at one address.
Clocks TestEngine::MakeClocks(TestEngine* self) {
    Clocks c;
    c.realSeconds = [self] { return self->real_; };
    c.utcMicros = [self] { return self->utc_; };
    c.localOffsetMinutes = [self] { return self->localOffset_; };
    return c;
}

TestEngine::TestEngine(double frameTime, std::int64_t utcStartMicros)
    : frameTime_(frameTime), utc_(utcStartMicros), engine_(MakeClocks(this)) {
    std::filesystem::create_directories(dataPath());
    std::filesystem::create_directories(cachePath());
    auto& info = engine_.Service<AppInfo>();
    info.SetPersistentDataPath(dataPath());
    info.SetTemporaryCachePath(cachePath());
}

void TestEngine::Step(int count) {
    for (int i = 0; i < count; ++i) StepFrame(frameTime_);
}

void TestEngine::StepFrame(double frameTime) {
    // Both clocks move before the frame runs, so code inside the frame already sees the new time.
    real_ += frameTime;
    utc_ += static_cast<std::int64_t>(frameTime * 1e6);
    engine_.Frame(frameTime);
}

void TestEngine::StepSeconds(double seconds) {
    // The small tolerance stops rounding in the summed frame times from causing one extra frame.
    double start = engine_.time().unscaledTime;
    while (engine_.time().unscaledTime - start + 1e-9 < seconds) StepFrame(frameTime_);
}

}  // namespace platform::testing
