// The replay module's links to the rest of the program, each settable by the host: the game
// clock and the frame's duration, the non-fatal exception report, translation of error keys,
// packaged resources, and the decompression bound. Tests inject their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace replay {

class ReplayHooks {
public:
    using Clock = std::function<double()>;
    using ExceptionReporter = std::function<void(const std::exception&)>;
    using Translator = std::function<std::string(const std::string& key)>;
    using ResourceReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;

    // Game clock: scaled seconds since the app started. Frame duration: the current frame's
    // scaled length. Both read the engine's time unless replaced; an empty function restores that.
    static void SetGameClock(Clock clock);
    static void SetFrameDuration(Clock duration);
    static double GameTime();
    static double FrameDuration();

    // Non-fatal reports of failed saves and loads; unset, they go to Analytics::LogException.
    static void SetExceptionReporter(ExceptionReporter reporter);
    static void ReportException(const std::exception& e);

    // Translation of the load-error keys; unset, Translation::Get answers (the key itself when
    // no table holds it).
    static void SetTranslator(Translator translator);
    static std::string Translate(const std::string& key);

    // Raw bytes of a packaged resource by path without extension; none when it does not exist.
    // Unset, the engine's packaged resources are read (platform::Resources).
    static void SetResourceReader(ResourceReader reader);
    static std::optional<std::vector<std::uint8_t>> ReadResource(const std::string& path);

    // Restores every hook to its default.
    static void ResetAll();
};

class ReplaySettings {
public:
    static constexpr std::size_t DEFAULT_MAX_DECOMPRESSED_BYTES = 64u * 1024u * 1024u;
    // Largest body a load decompresses (and largest container it reads); larger ones fail
    // before anything is allocated.
    static std::size_t maxDecompressedBytes();
    static void SetMaxDecompressedBytes(std::size_t bytes);
};

}  // namespace replay
