// Frames in the window under Xvfb with Mesa's software renderer: the main menu standing and a run
// in flight (restarted after each crash, with a pilot that swings from side to side), each frame
// split into the engine's part (logic, physics, UI model) and the drawing (the world, the
// canvases and the buffer swap). Skips with a message where there is no Xvfb.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "foundation/persist.h"
#include "platform/frontend/window.h"
#include "platform/input/input.h"
#include "platform/scenes/scene_manager.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "ratio_report.h"
#include "run/game_components.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "screens/game_screens.h"
#include "xvfb_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// One frame and its swap, adding its seconds to `total` and those of the swap to `swap`.
void TimedFrame(platform::Engine& engine, platform::frontend::Window& window, double& total, double& swap) {
    const auto start = Clock::now();
    engine.Frame(1.0 / 60.0);
    const auto framed = Clock::now();
    window.Present();
    const auto end = Clock::now();
    total += std::chrono::duration<double>(end - start).count();
    swap += std::chrono::duration<double>(end - framed).count();
}

// The game's scene "Main" in a hidden portrait window, with the draw stage timed by hooks on
// either side of the window's own.
struct WindowedGame {
    platform::testing::TestEngine t{1.0 / 60.0};
    platform::WorkerPool pool{1};
    std::unique_ptr<platform::frontend::Window> window;
    GameManager* manager = nullptr;
    Clock::time_point drawStart;
    double drawSeconds = 0;
    std::string error;

    WindowedGame() {
        t->time().fixedDeltaTime = 1.0 / 60.0;
        Persist::UseWorkerPool(&pool);
        GameData::ResetForTests();
        RegisterGameComponents();
        t->AddStageHook(platform::Stage::Draw, [this] { drawStart = Clock::now(); });
        window = std::make_unique<platform::frontend::Window>(t.engine(), tests::HiddenWindow());
        if (!window->ok()) {
            error = window->error();
            return;
        }
        t->AddStageHook(platform::Stage::Draw,
                        [this] { drawSeconds += std::chrono::duration<double>(Clock::now() - drawStart).count(); });
        if (!platform::SceneManager::Current().LoadScene("Main")) {
            error = "the scene Main cannot be loaded";
            return;
        }
        t.Step(2);
        manager = GameManager::instance.get();
        if (!manager) error = "no game manager";
    }
    ~WindowedGame() {
        window.reset();
        Persist::FinishPendingWrites();
        pool.WaitForIdle();
        Persist::UseWorkerPool(nullptr);
        GameData::ResetForTests();
    }
    // One frame and its swap.
    void Frame() {
        t->Frame(1.0 / 60.0);
        window->Present();
    }

};

// `total`: the frames' seconds, swap included; `draw`: the draw stage's; `swapSeconds`: the swaps'.
void Report(benchmark::State& state, const std::string& name, double total, double draw, double swapSeconds) {
    const double frames = static_cast<double>(state.iterations());
    const double drawing = draw + swapSeconds;
    state.counters["engine_ms"] = 1000.0 * (total - drawing) / frames;
    state.counters["drawing_ms"] = 1000.0 * drawing / frames;
    // Per frame, so that programs of different lengths compare.
    bench::Record(name + " drawing", drawing / frames);
    bench::Record(name + " frame", total / frames);
    bench::Record("budget", 1.0 / 60.0);
}

// The floor: an empty window (no scene, no camera), its frames cleared and swapped.
void BM_EmptyWindow(benchmark::State& state) {
    std::string why;
    if (!tests::XvfbDisplay(why)) return state.SkipWithError(why.c_str());
    platform::testing::TestEngine t(1.0 / 60.0);
    Clock::time_point drawStart;
    double draw = 0;
    t->AddStageHook(platform::Stage::Draw, [&] { drawStart = Clock::now(); });
    platform::frontend::Window window(t.engine(), tests::HiddenWindow());
    if (!window.ok()) return state.SkipWithError(window.error().c_str());
    t->AddStageHook(platform::Stage::Draw, [&] { draw += std::chrono::duration<double>(Clock::now() - drawStart).count(); });
    double total = 0, swap = 0;
    for (auto _ : state) TimedFrame(t.engine(), window, total, swap);
    Report(state, "empty", total, draw, swap);
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MenuInWindow(benchmark::State& state) {
    std::string why;
    if (!tests::XvfbDisplay(why)) return state.SkipWithError(why.c_str());
    WindowedGame game;
    if (!game.error.empty()) return state.SkipWithError(game.error.c_str());
    game.manager->OpenMainMenu();
    for (int i = 0; i < 60; ++i) game.Frame();
    game.drawSeconds = 0;
    double total = 0, swap = 0;
    for (auto _ : state) {
        TimedFrame(game.t.engine(), *game.window, total, swap);
    }
    Report(state, "menu", total, game.drawSeconds, swap);
}
BENCHMARK(BM_MenuInWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RunInWindow(benchmark::State& state) {
    std::string why;
    if (!tests::XvfbDisplay(why)) return state.SkipWithError(why.c_str());
    WindowedGame game;
    if (!game.error.empty()) return state.SkipWithError(game.error.c_str());
    game.manager->OpenMainMenu();
    game.Frame();
    auto& input = platform::Input::service();
    std::int64_t frame = 0;
    bool touching = false;
    double total = 0, swap = 0;
    game.drawSeconds = 0;
    for (auto _ : state) {
        RocketController* rocket = game.manager->currentRocket.get();
        if (!game.manager->gamePlaying || !rocket || rocket->activeState == RocketState::Crashed) {
            GameOverScreen* card = GameOverScreen::instance.get();
            if (!card || !card->timerStarted || card->open) game.manager->RestartGame();
        } else if (frame % 90 == 0) {
            if (touching) input.Feed(platform::InputEvent::TouchEnded(0));
            touching = true;
            const float x = (frame / 90) % 2 ? 480.0f : 60.0f;
            input.Feed(platform::InputEvent::TouchBegan(0, {x, 300}));
        }
        TimedFrame(game.t.engine(), *game.window, total, swap);
        frame++;
    }
    Report(state, "run", total, game.drawSeconds, swap);
}
BENCHMARK(BM_RunInWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAndReport(argc, argv,
                               {{"menu in the window, the frame over the 60 Hz frame", "menu frame", "budget", 1.0},
                                {"run in the window, the frame over the 60 Hz frame", "run frame", "budget", 1.0},
                                {"menu drawing over an empty window's", "menu drawing", "empty drawing", 40.0},
                                {"run drawing over an empty window's", "run drawing", "empty drawing", 40.0}});
}
