// Default links of the replay module and their setters.
#include "replay/replay_hooks.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

#include <fstream>
#include <iterator>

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

std::optional<std::vector<std::uint8_t>> ReadAssetFile(const std::string& path) {
#ifdef TR_ASSET_DIR
    for (const char* ext : {"", ".bytes", ".txt"}) {
        std::ifstream in(std::string(TR_ASSET_DIR) + "/" + path + ext, std::ios::binary);
        if (!in) continue;
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
#endif
    (void)path;
    return std::nullopt;
}

}  // namespace

void ReplayHooks::SetGameClock(Clock clock) { gGameClock = std::move(clock); }
void ReplayHooks::SetFrameDuration(Clock duration) { gFrameDuration = std::move(duration); }
double ReplayHooks::GameTime() { return gGameClock ? gGameClock() : EngineGameTime(); }
double ReplayHooks::FrameDuration() { return gFrameDuration ? gFrameDuration() : EngineFrameDuration(); }

void ReplayHooks::SetExceptionReporter(ExceptionReporter reporter) { gReporter = std::move(reporter); }
void ReplayHooks::ReportException(const std::exception& e) {
    if (gReporter) gReporter(e);
}

void ReplayHooks::SetTranslator(Translator translator) { gTranslator = std::move(translator); }
std::string ReplayHooks::Translate(const std::string& key) { return gTranslator ? gTranslator(key) : key; }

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
