// The game's executable. Headless by default: runs the engine at a fixed frame time without a
// display. Options: --frames N (stop after N frames), --assets DIR (the packaged resources).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

struct Options {
    long frames = 600;
    std::string assets = TR_ASSET_DIR;
};

bool ParseLong(const char* text, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

int Usage(const char* message) {
    std::fprintf(stderr, "tumbo_rocket: %s\nusage: tumbo_rocket [--frames N] [--assets DIR]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const char* env = std::getenv("TR_ASSETS")) options.assets = env;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--frames") {
            const char* v = next();
            if (!v || !ParseLong(v, options.frames)) return Usage("--frames takes a whole number");
        } else if (arg == "--assets") {
            const char* v = next();
            if (!v) return Usage("--assets takes a folder");
            options.assets = v;
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assets, ec)) {
        std::fprintf(stderr, "tumbo_rocket: cannot read the asset folder '%s'\n", options.assets.c_str());
        return 1;
    }

    platform::Engine engine;
    const double frameTime = 1.0 / 60.0;
    for (long frame = 0; frame < options.frames && !engine.quitRequested(); ++frame) engine.Frame(frameTime);
    engine.Quit();
    platform::Log("tumbo_rocket: ran " + std::to_string(engine.time().frameCount) + " frames");
    return 0;
}
