// The world grammar: reading the packaged level grammar, and handing out level sections one at a
// time (lazy expansion on a flat stack; the cost per section must stay constant however long the
// run goes).
#include <benchmark/benchmark.h>

#include "platform/resources/resources.h"
#include "run/generation_rules.h"

static void BM_ParseLevelGrammar(benchmark::State& state) {
    const std::string text = platform::Resources::LoadText("rules").value_or("Level\nA Level\n");
    for (auto _ : state) {
        auto rules = GenerationRules::FromText(text);
        benchmark::DoNotOptimize(rules);
    }
}
BENCHMARK(BM_ParseLevelGrammar);

static void BM_NextLevelSection(benchmark::State& state) {
    auto rules = GenerationRules::FromResource("rules");
    SequenceProducer producer(rules, "Level", std::make_shared<GrammarRandom>(1), 0);
    for (auto _ : state) {
        auto symbol = producer.GetNextSymbol();
        benchmark::DoNotOptimize(symbol);
    }
}
BENCHMARK(BM_NextLevelSection);

static void BM_FirstPropOfAFreshProducer(benchmark::State& state) {
    const auto rules = GenerationRules::FromText("AnyProp\n%3 Obstacle\n%1 Pickup\n\nObstacle\n%3 Bird\n%2 Plane\n\nPickup\nPickupSlot\n");
    auto rng = std::make_shared<GrammarRandom>(2);
    for (auto _ : state) {
        auto symbol = SequenceProducer(rules, "AnyProp", rng, 0).GetNextSymbol();
        benchmark::DoNotOptimize(symbol);
    }
}
BENCHMARK(BM_FirstPropOfAFreshProducer);

BENCHMARK_MAIN();
