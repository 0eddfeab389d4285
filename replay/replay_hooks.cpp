// Default links of the replay module and their setters.
#include "replay/replay_hooks.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/resources/resources.h"
#include "foundation/translation.h"
#include "services/analytics.h"

namespace replay {

namespace {

ReplayHooks::Clock gGameClock;
ReplayHooks::Clock gFrameDuration;
ReplayHooks::ExceptionReporter gReporter;
ReplayHooks::Translator gTranslator;
ReplayHooks::ResourceReader gResourceReader;
std::size_t gMaxDecompressed = ReplaySettings::DEFAULT_MAX_DECOMPRESSED_BYTES;

// Without a running engine there is no clock: time stands still at 0.
double EngineGameTime() { return platform::Engine::CurrentOrNull() ? platform::Time::time() : 0.0; }
double EngineFrameDuration() { return platform::Engine::CurrentOrNull() ? platform::Time::deltaTime() : 0.0; }

// Packaged resources by path without extension, from the engine's resource folder.
std::optional<std::vector<std::uint8_t>> ReadAssetFile(const std::string& path) {
    if (!platform::Resources::Exists(path)) return std::nullopt;
    return platform::Resources::LoadBytes(path);
}

}  // namespace

void ReplayHooks::SetGameClock(Clock clock) { gGameClock = std::move(clock); }
void ReplayHooks::SetFrameDuration(Clock duration) { gFrameDuration = std::move(duration); }
double ReplayHooks::GameTime() { return gGameClock ? gGameClock() : EngineGameTime(); }
double ReplayHooks::FrameDuration() { return gFrameDuration ? gFrameDuration() : EngineFrameDuration(); }

void ReplayHooks::SetExceptionReporter(ExceptionReporter reporter) { gReporter = std::move(reporter); }
// Unset, failures go to the analytics' non-fatal reports.
void ReplayHooks::ReportException(const std::exception& e) {
    if (gReporter) {
        gReporter(e);
    } else {
        Analytics::LogException(e, false);
    }
}

void ReplayHooks::SetTranslator(Translator translator) { gTranslator = std::move(translator); }
// Unset, the game's translation tables answer (the key itself when they hold no text for it).
std::string ReplayHooks::Translate(const std::string& key) { return gTranslator ? gTranslator(key) : Translation::Get(key); }

void ReplayHooks::SetResourceReader(ResourceReader reader) { gResourceReader = std::move(reader); }
std::optional<std::vector<std::uint8_t>> ReplayHooks::ReadResource(const std::string& path) {
    return gResourceReader ? gResourceReader(path) : ReadAssetFile(path);
}

void ReplayHooks::ResetAll() {
    gGameClock = nullptr;
    gFrameDuration = nullptr;
    gReporter = nullptr;
    gTranslator = nullptr;
    gResourceReader = nullptr;
    gMaxDecompressed = ReplaySettings::DEFAULT_MAX_DECOMPRESSED_BYTES;
}

std::size_t ReplaySettings::maxDecompressedBytes() { return gMaxDecompressed; }
void ReplaySettings::SetMaxDecompressedBytes(std::size_t bytes) { gMaxDecompressed = bytes; }

}  // namespace replay
