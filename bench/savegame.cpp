// Save game: costs of saving and loading the player's record ("savegame", encrypted, with its
// .tmp/.old rotation) at once and in the background. The background figures are the main
// thread's share (snapshot and hand-over) and the whole round trip until the write is on disk.
#include <benchmark/benchmark.h>

#include "foundation/persist.h"
#include "platform/testing/test_engine.h"
#include "run/game_data.h"

namespace {

// A test engine (fresh data folder) with a loaded, lived-in record.
struct SaveGameSetup {
    platform::testing::TestEngine engine;
    SaveGameSetup() {
        GameData::ResetForTests();
        GameData::Load();
        GameData::AddCollectedCoins(12345);
        GameData::SetUpgradeRankThrust(4);
        GameData::CompleteRun(850);
        GameData::SetCostumeUnlocked(7);
        GameData::Save(true);
    }
    ~SaveGameSetup() {
        GameData::Flush();
        GameData::ResetForTests();
    }
};

void BM_SaveGameSerialise(benchmark::State& state) {
    SaveGameSetup setup;
    for (auto _ : state) benchmark::DoNotOptimize(GameData::current->Serialise());
}
BENCHMARK(BM_SaveGameSerialise);

void BM_SaveGameSaveAtOnce(benchmark::State& state) {
    SaveGameSetup setup;
    for (auto _ : state) benchmark::DoNotOptimize(GameData::Save(true));
}
BENCHMARK(BM_SaveGameSaveAtOnce)->Unit(benchmark::kMicrosecond);

// The main thread's share: the snapshot is taken and handed to a worker; later saves while a
// write is in flight only replace the held-back snapshot (written when the setup goes).
void BM_SaveGameSaveInBackgroundMainThread(benchmark::State& state) {
    SaveGameSetup setup;
    for (auto _ : state) benchmark::DoNotOptimize(GameData::Save(false));
}
BENCHMARK(BM_SaveGameSaveInBackgroundMainThread)->Unit(benchmark::kMicrosecond);

void BM_SaveGameSaveInBackgroundUntilOnDisk(benchmark::State& state) {
    SaveGameSetup setup;
    for (auto _ : state) {
        GameData::Save(false);
        GameData::Flush();
    }
}
BENCHMARK(BM_SaveGameSaveInBackgroundUntilOnDisk)->Unit(benchmark::kMicrosecond);

void BM_SaveGameLoad(benchmark::State& state) {
    SaveGameSetup setup;
    for (auto _ : state) benchmark::DoNotOptimize(GameData::Load());
}
BENCHMARK(BM_SaveGameLoad)->Unit(benchmark::kMicrosecond);

// The worst load: the current file is damaged, the temporary one missing, the backup read.
void BM_SaveGameLoadFromBackup(benchmark::State& state) {
    SaveGameSetup setup;
    GameData::Save(true);  // the first save's file becomes the backup
    const std::string base = GameData::GetSaveGamePath() + "/savegame";
    const Persist::Bytes damaged(83, 0xAB);
    Persist::WriteAllBytes(base + ".dat", damaged, true);
    for (auto _ : state) benchmark::DoNotOptimize(GameData::Load());
}
BENCHMARK(BM_SaveGameLoadFromBackup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
