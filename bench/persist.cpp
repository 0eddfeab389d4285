// Save-file engine: costs of saving and loading a small record (1 KiB), plain and encrypted, at
// once and in the background. The background figures are the main thread's share (the snapshot
// and queueing) and the whole round trip to the hand-back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/persist.h"
#include "foundation/waiters.h"
#include "platform/threads/worker_pool.h"

namespace {

// Times Persist calls against a temporary folder that each benchmark creates for itself and that
// is deleted when the benchmark returns. One fixed record feeds the saves through a stream
// callback and also gives the load its expected size. The background benchmarks lend Persist a
// one-thread pool and a Waiters object, both locals, and take them back before returning so that
// Persist keeps no pointer to a destroyed object.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tr-bench-persist-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern holds the real name
        // afterwards; on failure path stays empty.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports failure through its argument, so a folder that cannot be
        // removed does not throw out of the destructor.
        std::filesystem::remove_all(path, ignored);
    }
};

const Persist::Bytes& Record() {
    static const Persist::Bytes record = [] {
        Persist::Bytes r(1024);
        // The cast keeps the low byte: i = 9 gives 279, stored as 23. The pattern repeats every
        // 256 bytes.
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 31);
        return r;
    }();
    return record;
}

void Write(std::ostream& out) {
    out.write(reinterpret_cast<const char*>(Record().data()), static_cast<std::streamsize>(Record().size()));
}

void BM_SaveSync(benchmark::State& state) {
    Folder dir;
    const bool encrypted = state.range(0) != 0;
    const std::string base = dir.path + "/save";
    for (auto _ : state)
        benchmark::DoNotOptimize(Persist::SaveDataWithBackupSync(base + ".dat", base + ".tmp", base + ".old", Write, encrypted));
}
BENCHMARK(BM_SaveSync)->Arg(0)->Arg(1)->ArgName("encrypted");

void BM_Load(benchmark::State& state) {
    Folder dir;
    const bool encrypted = state.range(0) != 0;
    const std::string base = dir.path + "/save";
    // Saved once before the loop, so the loop times loading only.
    Persist::SaveDataWithBackupSync(base + ".dat", base + ".tmp", base + ".old", Write, encrypted);
    Persist::Bytes loaded;
    for (auto _ : state) {
        const bool ok = Persist::LoadDataOrBackup(base + ".dat", base + ".tmp", base + ".old",
                                                  [&](std::istream& in) {
                                                      loaded.assign(std::istreambuf_iterator<char>(in), {});
                                                      // Accepts the file only at the full 1024 bytes; the
                                                      // contents are not compared.
                                                      return loaded.size() == Record().size();
                                                  },
                                                  encrypted);
        if (!ok) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->ArgName("encrypted");

// The main thread's cost of a background save while a write of the file is in flight: the
// snapshot replaces the held-back one.
void BM_SaveBackgroundMainThread(benchmark::State& state) {
    Folder dir;
    platform::WorkerPool pool(1);
    Waiters waiters;
    Persist::UseWorkerPool(&pool);
    Persist::UseWaiters(&waiters);
    const std::string base = dir.path + "/save";
    for (auto _ : state)
        benchmark::DoNotOptimize(Persist::SaveDataWithBackup(base + ".dat", base + ".tmp", base + ".old", Write, true));
    // The loop never waits for the worker, so a write can still be pending here; it must finish
    // while the pool and the waiters are still attached.
    Persist::FinishPendingWrites();
    Persist::UseWorkerPool(nullptr);
    Persist::UseWaiters(nullptr);
}
BENCHMARK(BM_SaveBackgroundMainThread);

// A background save from the call to the hand-back on the main thread.
void BM_SaveBackgroundRoundTrip(benchmark::State& state) {
    Folder dir;
    platform::WorkerPool pool(1);
    Waiters waiters;
    Persist::UseWorkerPool(&pool);
    Persist::UseWaiters(&waiters);
    const std::string base = dir.path + "/save";
    for (auto _ : state) {
        Persist::SaveDataWithBackup(base + ".dat", base + ".tmp", base + ".old", Write, state.range(0) != 0);
        // The order matters: the worker finishes first, then Poll runs the hand-back on this
        // thread. Polling first could find nothing ready and push the hand-back into a later
        // iteration.
        pool.WaitForIdle();
        waiters.Poll();
    }
    Persist::UseWorkerPool(nullptr);
    Persist::UseWaiters(nullptr);
}
BENCHMARK(BM_SaveBackgroundRoundTrip)->Arg(0)->Arg(1)->ArgName("encrypted");

void BM_ReadAllBytesAsyncRoundTrip(benchmark::State& state) {
    Folder dir;
    platform::WorkerPool pool(1);
    Waiters waiters;
    Persist::UseWorkerPool(&pool);
    Persist::UseWaiters(&waiters);
    const std::string path = dir.path + "/file";
    Persist::WriteAllBytes(path, Record(), true);
    std::size_t got = 0;
    for (auto _ : state) {
        // The callback writes to got by reference, which is valid because Poll runs inside the
        // same iteration. An empty result counts as 0 bytes.
        Persist::ReadAllBytesAsync(path, [&](std::optional<Persist::Bytes> b) { got = b ? b->size() : 0; }, true);
        pool.WaitForIdle();
        waiters.Poll();
    }
    benchmark::DoNotOptimize(got);
    Persist::UseWorkerPool(nullptr);
    Persist::UseWaiters(nullptr);
}
BENCHMARK(BM_ReadAllBytesAsyncRoundTrip);

}  // namespace

BENCHMARK_MAIN();
