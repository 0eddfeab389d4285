// Missions engine: the evaluation pass over 1,000 stats and 200 achievements in 10 sets, applying
// one queued stat change with its companions, and serialising the progress record for a save.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "missions/missions_config.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"

namespace {

using missions::MissionsSystem;

// Builds the JSON by hand, with a comma before each element except the first. Achievement ids a0
// to a19 repeat in each set, so only the set id tells them apart.
std::string ConfigText() {
    std::string json = R"({"stats":[)";
    for (int s = 0; s < 1000; ++s) json += (s ? ",\"s" : "\"s") + std::to_string(s) + "\"";
    json += R"(],"achSets":[)";
    for (int set = 0; set < 10; ++set) {
        json += (set ? ",{" : "{") + std::string(R"("id":"set)") + std::to_string(set) + R"(","achievements":[)";
        for (int a = 0; a < 20; ++a) {
            // Gives each achievement its own pair of stats: set 3, achievement 7 gets (60 + 7) * 5
            // = 335, so it reads s335 and s336_days. The largest is 995, which keeps both names
            // inside the 1,000 declared stats.
            const int stat = (set * 20 + a) * 5;
            // Setup leaves the plain stats at 0 to 999, far below this threshold, so the first
            // condition stays unmet while passes are timed.
            json += (a ? ",{" : "{") + std::string(R"("id":"a)") + std::to_string(a) + R"(","conditions":[)" +
                    R"({"stat":"s)" + std::to_string(stat) + R"(","comparison":"GreaterEqual","value":1000000000},)" +
                    R"({"stat":"s)" + std::to_string(stat + 1) + R"(_days","comparison":"GreaterEqual","value":1000000}]})";
        }
        json += "]}";
    }
    return json + "]}";
}

// The system's state is static and shared by the benchmarks, so each one rebuilds it here and
// resets it when done. The config and user must be in place before stats are queued, and the queue
// must be applied before Process can see the values.
void Setup() {
    MissionsSystem::ResetState();
    auto config = std::make_shared<MissionsSystem::Config>();
    config->Setup(ConfigText());
    MissionsSystem::config_ = config;
    MissionsSystem::user_ = MissionsSystem::NewUser();
    for (int s = 0; s < 1000; ++s) MissionsSystem::AddStatMod("s" + std::to_string(s), MissionsSystem::StatOp::Add, s);
    MissionsSystem::ApplyStatMods();  // 1,000 stats and their companions
    MissionsSystem::Process();        // records and bases in place
}

void BM_Process(benchmark::State& state) {
    Setup();
    for (auto _ : state) MissionsSystem::Process();
    // Set by hand as 10 sets of 20, so it must change along with the loops in ConfigText.
    state.counters["achievements"] = 200;
    MissionsSystem::ResetState();
}
BENCHMARK(BM_Process);

void BM_ApplyOneStatChange(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        // s500 is read by a condition, that of achievement a0 in set 5. The time covers queuing
        // the change as well as applying it, and the stat grows by one per iteration.
        MissionsSystem::AddStatMod("s500", MissionsSystem::StatOp::Add, 1);
        MissionsSystem::ApplyStatMods();
    }
    MissionsSystem::ResetState();
}
BENCHMARK(BM_ApplyOneStatChange);

void BM_SerialiseForSave(benchmark::State& state) {
    Setup();
    // Declared outside the loop so that the last record's size is still there for the counter.
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = MissionsSystem::SerialiseUser(*MissionsSystem::user_);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    MissionsSystem::ResetState();
}
BENCHMARK(BM_SerialiseForSave);

}  // namespace

BENCHMARK_MAIN();
