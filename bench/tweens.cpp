// Tween driver costs: a frame step over many playing tweens, and a play/stop pair (one node
// linked at the head and unlinked) amid many others.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"
#include "ui_toolkit/tween_manager.h"
#include "ui_toolkit/tweens.h"

namespace {

std::vector<TweenScale*> MakeTweens(platform::testing::TestEngine& test, int count) {
    std::vector<TweenScale*> tweens;
    for (int i = 0; i < count; ++i) {
        // The object is inactive while the component is added and set up, so mode and target are
        // in place when it becomes active. Looping keeps the tweens from finishing, however many
        // iterations are made.
        platform::SceneObject* o = test->CreateObject("t");
        o->SetActive(false);
        auto* t = o->AddComponent<TweenScale>();
        t->mode = TweenMode::Loop;
        t->to = {2, 2, 2};
        o->SetActive(true);
        tweens.push_back(t);
    }
    return tweens;
}

void BM_DriverStep(benchmark::State& state) {
    platform::testing::TestEngine test;
    // The returned pointers do not own the tweens, so the list can be dropped.
    MakeTweens(test, static_cast<int>(state.range(0)));
    for (auto _ : state) TweenManager::DoUpdate(BaseTween::UpdateType::Frame, 1.0f / 60, 1.0f / 60);
    // Items are tweens stepped, so the rate per item can be compared between 100 and 1000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DriverStep)->Arg(100)->Arg(1000);

void BM_PlayStop(benchmark::State& state) {
    platform::testing::TestEngine test;
    auto tweens = MakeTweens(test, static_cast<int>(state.range(0)));
    TweenScale* t = tweens[tweens.size() / 2];
    for (auto _ : state) {
        t->Stop();
        t->Play();
    }
}
// Two sizes a thousandfold apart show whether the cost of a pair depends on how many others play.
BENCHMARK(BM_PlayStop)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
