// Localisation: the cost of a look-up (a key the French table holds, a missing key, which also
// tries the English fallback) and of a formatted text, on a French device with the packaged tables.
// Goal: a look-up is one or two map look-ups, well under a microsecond.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "foundation/global.h"
#include "foundation/translation.h"
#include "platform/testing/test_engine.h"

namespace {

struct French {
    platform::testing::TestEngine engine;
    French() {
        ::unsetenv("LC_ALL");
        ::setenv("LANG", "fr_FR.UTF-8", 1);
        Global::ResetStaticsForTests();
        Translation::ResetForTests();
        // No network: the master configuration answers none.
        Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); }, {});
        Translation::instance();
    }
    ~French() { Translation::ResetForTests(); }
};

void BM_GetFromTheFrenchTable(benchmark::State& state) {
    French device;
    for (auto _ : state) benchmark::DoNotOptimize(Translation::Get("updatenag.title"));
}
BENCHMARK(BM_GetFromTheFrenchTable);

void BM_GetMissingKey(benchmark::State& state) {
    French device;
    for (auto _ : state) benchmark::DoNotOptimize(Translation::Get("no.such.key"));
}
BENCHMARK(BM_GetMissingKey);

void BM_FormatVersion(benchmark::State& state) {
    French device;
    for (auto _ : state) benchmark::DoNotOptimize(Translation::Format("common.version", "1.4.0"));
}
BENCHMARK(BM_FormatVersion);

}  // namespace

BENCHMARK_MAIN();
