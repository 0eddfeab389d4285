// The game's executable. Headless by default: runs the engine at a fixed frame time without a
// display, from the first scene (the splash) to "Main".
// Options: --frames N (stop after N frames), --assets DIR (the packaged resources),
// --runs N (play N runs, one after another, with a scripted pilot; one line per run),
// --seed S (the pilot's and the game's random seed), --age N (the age the headless player enters
// when the age prompt asks; default 30), --scene NAME (start in that scene of the build list, such
// as "Showcase", with the application object the splash would make).
// --window: plays in a portrait window (540 x 960, resizable) with sound, mouse, touch and keys,
// in real time until the window closes (or --frames N frames); with --scene too.
// --play-script FILE: plays the steps of FILE through the screens by pointer presses (see
// app/play_script.h); exit status 2 when a step fails.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/persist.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/app/application.h"
#include "platform/app/folder_lock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/frontend/window.h"
#include "platform/audio/audio_recorder.h"
#include "platform/resources/resources.h"
#include "platform/scenes/scene_manager.h"
#include "platform/sdk/sdk_log.h"
#include "platform/ui/button.h"
#include "platform/input/input.h"
#include "platform/math/random.h"
#include "run/audio_helpers.h"
#include "run/game_components.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/generation_rules.h"
#include "run/grading_system.h"
#include "run/tumbo_rocket_global.h"
#include "screens/game_screens.h"
#include "services/age_entry.h"
#include "services/quibix_messages.h"
#include "ui_toolkit/dynamic_dialog.h"
#include "ui_toolkit/popup_dialog.h"
#include "app/play_script.h"
#include "app/scripted_pilot.h"

namespace {

struct Options {
    long frames = 600;
    bool framesGiven = false;
    long runs = 0;
    long seed = 1;
    std::string audioOut;  // a WAV file of what the session sounds like
    long age = 30;  // entered by the headless player when the age prompt asks
    // --realtime: each frame lasts at least its frame time on the wall clock, so the answers of
    // servers arrive as on a device.
    bool realtime = false;
    std::string assets;
    std::string scene;
    bool window = false;
    std::string playScript;
};

bool ParseLong(const char* text, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

int Usage(const char* message) {
    std::fprintf(stderr, "tumbo_rocket: %s\nusage: tumbo_rocket [--frames N] [--runs N] [--seed S] [--age N] [--assets DIR] [--scene NAME]\n",
                 message);
    std::fputs("       options of the sound: [--audio-out FILE]\n", stderr);
    std::fputs("       in a window: [--window]\n", stderr);
    std::fputs("       played by a script: [--play-script FILE]\n", stderr);
    return 2;
}

// --window: frames of the wall clock's length until the window closes (or --frames N frames).
void PlayInWindow(platform::Engine& engine, platform::frontend::Window& window, const Options& options) {
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; (!options.framesGiven || frame < options.frames) && !engine.quitRequested(); ++frame) {
        if (!window.PumpEvents()) break;
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Frame(std::clamp(elapsed, 1.0 / 240.0, 0.1));
        window.Present();
    }
}

// --scene: steps the named scene of the build list in place of the splash, with the application
// object that the splash would make.
int RunScene(platform::Engine& engine, const Options& options, platform::frontend::Window* window) {
    TumboRocketGlobal::Create();
    auto& scenes = platform::SceneManager::Current();
    scenes.sceneLoaded.Add([](const platform::SceneInfo& scene) { std::printf("scene %s loaded\n", scene.name.c_str()); });
    if (!scenes.LoadScene(options.scene)) {
        std::fprintf(stderr, "tumbo_rocket: no scene '%s' in the build list\n", options.scene.c_str());
        return 1;
    }
    if (window) PlayInWindow(engine, *window, options);
    else for (long frame = 0; frame < options.frames && !engine.quitRequested(); ++frame) engine.Frame(1.0 / 60.0);
    engine.Quit();
    Persist::FinishPendingWrites();
    std::printf("ran %lld frames\n", static_cast<long long>(engine.time().frameCount));
    return 0;
}

}  // namespace

// Exit status: 0 done, 1 the assets cannot be read, 2 a bad option, 3 the progress was not saved,
// 4 another game is running on the same data folder.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--window") {
            options.window = true;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--frames") {
            const char* v = next();
            if (!v || !ParseLong(v, options.frames)) return Usage("--frames takes a whole number");
            options.framesGiven = true;
        } else if (arg == "--runs") {
            const char* v = next();
            if (!v || !ParseLong(v, options.runs)) return Usage("--runs takes a whole number");
        } else if (arg == "--seed") {
            const char* v = next();
            if (!v || !ParseLong(v, options.seed)) return Usage("--seed takes a whole number");
        } else if (arg == "--age") {
            const char* v = next();
            if (!v || !ParseLong(v, options.age) || options.age < 1 || options.age > 120) {
                return Usage("--age takes a whole number from 1 to 120");
            }
        } else if (arg == "--scene") {
            const char* v = next();
            if (!v || !*v) return Usage("--scene takes a scene name");
            options.scene = v;
        } else if (arg == "--assets") {
            const char* v = next();
            if (!v) return Usage("--assets takes a folder");
            options.assets = v;
        } else if (arg == "--play-script") {
            const char* v = next();
            if (!v || !*v) return Usage("--play-script takes a file");
            options.playScript = v;
        } else if (arg == "--audio-out") {
            const char* v = next();
            if (!v) return Usage("--audio-out takes a file");
            options.audioOut = v;
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    std::optional<PlayScript> playScript;
    if (!options.playScript.empty()) {
        if (options.runs > 0) return Usage("--play-script and --runs do not go together");
        std::string error;
        playScript = PlayScript::Load(options.playScript, error);
        if (!playScript) return Usage(error.c_str());
    }
    if (!options.assets.empty()) platform::Resources::SetRoot(options.assets);
    std::error_code ec;
    auto root = platform::Resources::Root();
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "tumbo_rocket: cannot read the asset folder '%s'\n", root.string().c_str());
        return 1;
    }

    platform::Engine engine;
    // One game per data folder: a second one would overwrite the first one's progress.
    platform::FolderLock::Refusal refusal{};
    std::string lockError;
    auto folderLock = platform::FolderLock::Acquire(platform::Application::persistentDataPath(), &refusal, &lockError);
    if (refusal == platform::FolderLock::Refusal::HeldElsewhere) {
        std::fprintf(stderr, "tumbo_rocket: the game is already running on the data folder '%s'\n",
                     platform::Application::persistentDataPath().c_str());
        return 4;
    }
    if (!folderLock) std::fprintf(stderr, "tumbo_rocket: playing without the data folder lock (%s)\n", lockError.c_str());
    platform::sdk::SdkLog::SetFile(platform::Application::persistentDataPath() + "/sdk-calls.log");
    RegisterGameComponents();
    std::unique_ptr<platform::AudioRecorder> recorder;
    if (!options.audioOut.empty()) {
        recorder = std::make_unique<platform::AudioRecorder>(engine, options.audioOut);
        if (!recorder->ok()) return Usage(("cannot write " + options.audioOut).c_str());
    }
    std::unique_ptr<platform::frontend::Window> window;
    if (options.window) {
        window = std::make_unique<platform::frontend::Window>(engine);
        if (!window->ok()) {
            std::fprintf(stderr, "tumbo_rocket: %s\n", window->error().c_str());
            return 5;
        }
        std::printf("playing in a %dx%d window\n", window->width(), window->height());
        std::fflush(stdout);
    }
    if (!options.scene.empty()) return RunScene(engine, options, window.get());
    auto& scenes = platform::SceneManager::Current();
    scenes.sceneLoaded.Add([](const platform::SceneInfo& scene) {
        std::printf("scene %s (build index %d) loaded\n", scene.name.c_str(), scene.buildIndex);
        std::fflush(stdout);
    });
    // What the online services decided, as a player would see it.
    QuibixMessages::notificationAdded().Add([](const QuibixMessages::NotificationPtr& note) {
        std::printf("notification %s: %s\n", note->id.c_str(), note->GetTitle().c_str());
        std::fflush(stdout);
    });
    Translation::onUpdateTranslationTable.Add([] {
        std::printf("translations updated from the remote patch\n");
        std::fflush(stdout);
    });
    if (options.realtime) {
        auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        engine.AddStageHook(platform::Stage::Input, [next] {
            const auto now = std::chrono::steady_clock::now();
            *next += std::chrono::microseconds(16667);
            if (*next < now) *next = now;  // a slow frame is not made up for by faster ones
            else std::this_thread::sleep_until(*next);
        });
    }
    // The headless player answers the age prompt when it shows, as a person would (a play
    // script answers it with its own presses).
    engine.AddStageHook(platform::Stage::Input, [age = static_cast<int>(options.age), scripted = playScript.has_value()] {
        if (scripted || !AgeEntry::CurrentlyShowing()) return;
        AgeEntry::instance->age = age;
        AgeEntry::instance->DonePressed();
    });
    // Scripted runs build the same world for the same seed: the world's generators, which seed
    // themselves from the clock, read seeds drawn from it instead.
    if (options.runs > 0 || playScript) {
        GrammarRandom::SetClockSeedSource([next = static_cast<std::uint32_t>(options.seed)]() mutable { return next++; });
    }
    if (!scenes.LoadScene(0)) {
        std::fprintf(stderr, "tumbo_rocket: the first scene cannot be loaded from '%s'\n", root.string().c_str());
        return 1;
    }
    const double frameTime = 1.0 / 60.0;
    int scriptStatus = 0;
    if (playScript) {
        platform::Random::Shared().InitState(static_cast<std::uint32_t>(options.seed));
        std::function<bool(bool)> present;
        if (window) present = [&window](bool before) { return before ? window->PumpEvents() : (window->Present(), true); };
        scriptStatus = playScript->Run(engine, static_cast<std::uint32_t>(options.seed), present);
    } else if (window) {
        PlayInWindow(engine, *window, options);
    } else if (options.runs == 0) {
        for (long frame = 0; frame < options.frames && !engine.quitRequested(); ++frame) engine.Frame(frameTime);
    } else {
        // Runs: from the launch pad through flight and crash to the ragdoll's highest point and
        // the booking; the next one starts once the end-of-run card has shown its results.
        platform::Random::Shared().InitState(static_cast<std::uint32_t>(options.seed));
        ScriptedPilot pilot(static_cast<std::uint32_t>(options.seed) * 2654435761u + 1u);
        const long frameCap = options.framesGiven ? options.frames : 600 + options.runs * 60L * 240L;
        long played = 0;
        bool inRun = false;
        int bookedBefore = 0;
        for (long frame = 0; frame < frameCap && played < options.runs && !engine.quitRequested(); ++frame) {
            GameManager* manager = GameManager::instance.get();
            if (manager && !manager->first) {
                RocketController* rocket = manager->currentRocket.get();
                if (!inRun) {
                    // After a run the player waits for the card's count-up, closes an offer it
                    // shows and leaves through the card's Play button.
                    GameOverScreen* card = played > 0 && UIScreenManager::IsOnScreen<GameOverScreen>()
                                               ? GameOverScreen::instance.get() : nullptr;
                    if (card && card->sequenceDone() && card->popupRewardDialogue && card->popupRewardDialogue->active()) {
                        card->popupRewardDialogue->Hide(-1);
                    }
                    const bool cardDone = !card || (card->sequenceDone() && !PopupDialog::anInstanceIsActive());
                    if (cardDone) {
                        bookedBefore = manager->runsBooked;
                        pilot.NewRun();
                        // The first run starts from the menu's Play button, as a player's does.
                        MenuScreen* menu = UIScreenManager::IsOnScreen<MenuScreen>() ? UIScreenManager::Get<MenuScreen>() : nullptr;
                        auto* play = QuibixExtensions::Get<platform::ui::Button>(
                            card ? static_cast<platform::Component*>(card) : menu, "Navigation/PlayButton");
                        if (!(play && play->Press())) {
                            if (played > 0) manager->RestartGame();
                            else manager->StartGame();
                        }
                        inRun = true;
                    }
                } else if (manager->runsBooked > bookedBefore) {
                    inRun = false;
                    pilot.Release();
                    played++;
                    const GameManager::RunTally& met = GameManager::runTally;
                    std::printf("run %ld: height %.1f m, coins %d, crash %s, obstacles hit %d, pickups %d, boosts %d\n",
                                played, rocket ? rocket->greatestHeight : 0.0f,
                                GameData::GetTotalCoinCount() - manager->startingCoins,
                                GameManager::CrashTypeName(manager->crashType), met.obstaclesHit, met.pickupsTaken,
                                met.boosts);
                    std::fflush(stdout);
                } else if (rocket && rocket->activeState == RocketState::Flying) {
                    pilot.Fly(*rocket, platform::Time::time());
                } else {
                    pilot.Release();
                }
            }
            engine.Frame(frameTime);
        }
        if (played < options.runs) std::printf("stopped after %ld of %ld runs\n", played, options.runs);
        std::printf("best height %d m, runs completed %d, coins %d\n", GameData::GetGreatestHeightReached(),
                    GameData::GetNumberOfRunsCompleted(), GameData::GetTotalCoinCount());
        if (AudioSourcePool* pool = AudioSourcePool::instance.get()) {
            std::printf("sound effects started %lld, dropped %lld; impacts %d\n", static_cast<long long>(pool->started),
                        static_cast<long long>(pool->dropped), ImpactEffect::emitted);
        }
    }
    if (recorder) {
        const bool written = recorder->Finish();
        std::printf("audio %s %s (%.1f s)\n", written ? "written to" : "could not be written to", options.audioOut.c_str(),
                    recorder->secondsWritten());
    }
    if (GameManager::gameVersionLocked) std::printf("this version of the game is locked\n");
    engine.Quit();
    Persist::FinishPendingWrites();
    GameData::Flush();
    std::printf("ran %lld frames\n", static_cast<long long>(engine.time().frameCount));
    if (auto failure = GameData::LastSaveFailure()) {
        std::printf("the progress was not saved: %s\n", failure->c_str());
        return 3;
    }
    return scriptStatus;
}
