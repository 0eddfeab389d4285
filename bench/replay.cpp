// Replay benchmarks: save and load of the container beside the libraries alone on the same bytes,
// for a 60 s replay of 20 rigid bodies and one ragdoll (about 320 KB of payload) and a 60 s one
// of 325 bodies (about 4 MB). Saving is compared with libzstd at level 20 through a reused
// context, the fastest of several runs of each; loading with the HMAC-SHA256 of the container
// plus the decompression of its body through a reused context. The ratios print at the end.
// Recording and playing one frame too.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "replay/base_replay.h"
#include "replay/quibix_compression.h"
#include "replay/ragdoll_recording_stream.h"
#include "replay/replay_hooks.h"
#include "replay/rigidbody_recording_stream.h"

namespace {

using namespace replay;

constexpr int kBodies = 20;       // the 60 s replay
constexpr int kLargeBodies = 325;  // the same minute with a payload of about 4 MB
constexpr int kLimbs = 11;
constexpr int kFrames = 600;  // 60 s at 10 frames per second

class Body : public ReplayBody {
public:
    Vector3 position() const override { return pos; }
    void SetPosition(Vector3 p) override { pos = p; }
    Quaternion rotation() const override { return rot; }
    void SetRotation(Quaternion q) override { rot = q; }
    Vector3 worldCenterOfMass() const override { return pos; }
    Vector3 localCenterOfMass() const override { return {}; }
    Vector3 velocity() const override { return vel; }
    void SetVelocity(Vector3 v) override { vel = v; }
    Vector3 angularVelocity() const override { return angVel; }
    void SetAngularVelocity(Vector3 w) override { angVel = w; }
    bool isKinematic() const override { return kinematic; }
    void SetKinematic(bool k) override { kinematic = k; }
    void EnableColliders() override {}

    Vector3 pos, vel, angVel;
    Quaternion rot;
    bool kinematic = false;
};

double gNow = 0;

class SceneReplay : public BaseReplay {
public:
    explicit SceneReplay(int bodyCount = kBodies) {
        for (int i = 0; i < bodyCount; ++i) {
            bodies.push_back(std::make_shared<Body>());
            auto s = std::make_shared<RigidBodyRecordingStream>(kFrames);
            s->SetTargets(bodies.back());
            rigid.push_back(s);
            AddRecorder(s);
        }
        root = std::make_shared<Body>();
        std::vector<std::shared_ptr<ReplayBody>> limbTargets;
        for (int i = 0; i < kLimbs; ++i) {
            limbs.push_back(std::make_shared<Body>());
            limbTargets.push_back(limbs.back());
        }
        ragdoll = std::make_shared<RagdollRecordingStream>(kFrames);
        ragdoll->SetTargets(root, limbTargets);
        AddRecorder(ragdoll);
    }

    void Pose(int frame) {
        const float t = 0.1f * frame;
        for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
            auto& b = *bodies[i];
            b.pos = {std::sin(t + i) * 4, 1 + 0.5f * i + std::cos(t * 0.3f), t * (1 + 0.1f * i)};
            b.rot = Quaternion::Euler(30 * t + i, 45 * t, 10 * i);
            b.vel = {std::cos(t + i) * 4, -std::sin(t * 0.3f) * 0.3f, 1 + 0.1f * i};
            b.angVel = {0.5f, std::sin(t), 0.1f * i};
        }
        root->pos = {0, 2 + std::sin(t), t * 3};
        root->vel = {0, std::cos(t), 3};
        for (int l = 0; l < kLimbs; ++l) {
            limbs[l]->rot = Quaternion::Euler(20 * std::sin(t + l), 15 * t, 5 * l);
            limbs[l]->angVel = {std::sin(t * 2 + l), 0.3f * l, std::cos(t)};
            limbs[l]->vel = {0.1f * l, std::cos(t + l), 3};
        }
    }

    void Record() {
        state = State::RECORDING;
        Begin(0);
        for (auto& s : recorderObjects) s->StartRecording();
        for (int f = 0; f < kFrames; ++f) {
            Pose(f);
            RecordFrame();
            gNow += 0.1;
        }
        for (auto& s : recorderObjects) s->EndRecording();
        Stop();
    }

    void SaveHeader(ByteWriter& w) override {
        w.WriteUInt32(0x52504C59);
        w.WriteUInt16(1);
        w.WriteUInt16(0);
    }
    void SaveData(ByteWriter& w) override {
        WriteTimeStamps(w);
        for (auto& s : recorderObjects) s->Write(w);
    }
    void SaveFooter(ByteWriter& w) override { w.WriteUInt32(0x454E4421); }
    bool LoadHeader(ByteReader& r, std::uint16_t& major, std::uint16_t& minor) override {
        if (r.ReadUInt32() != 0x52504C59) return false;
        major = r.ReadUInt16();
        minor = r.ReadUInt16();
        return true;
    }
    bool LoadData(ByteReader& r, std::uint16_t, std::uint16_t) override {
        frameTimestamps.clear();
        ReadTimeStamps(r);
        for (auto& s : recorderObjects) s->Read(r);
        return true;
    }
    bool LoadFooter(ByteReader& r, std::uint16_t, std::uint16_t) override { return r.ReadUInt32() == 0x454E4421; }
    using BaseReplay::LoadData;

    std::vector<std::shared_ptr<Body>> bodies, limbs;
    std::shared_ptr<Body> root;
    std::vector<std::shared_ptr<RigidBodyRecordingStream>> rigid;
    std::shared_ptr<RagdollRecordingStream> ragdoll;
};

void UseBenchClock() {
    ReplayHooks::SetGameClock([] { return gNow; });
    ReplayHooks::SetFrameDuration([] { return 1.0 / 60.0; });
}

// A fresh replay for loading: the same streams, no frame lists yet.
struct LoadTarget : SceneReplay {
    explicit LoadTarget(int bodyCount) : SceneReplay(bodyCount) {
        for (auto& s : recorderObjects) s->startStopFrames.clear();
        for (auto& s : rigid) s->frames.clear();
        ragdoll->frames.clear();
        ragdoll->bones.clear();
    }
};

// One recorded replay of each size, its payload and its saved container.
struct Recording {
    std::unique_ptr<SceneReplay> replay;
    std::vector<std::uint8_t> payload;
    std::vector<std::uint8_t> container;
};

const Recording& Recorded(int bodyCount) {
    static std::map<int, Recording> recordings;
    auto [it, made] = recordings.try_emplace(bodyCount);
    if (made) {
        UseBenchClock();
        gNow = 0;  // the same recording whichever benchmark asks first
        it->second.replay = std::make_unique<SceneReplay>(bodyCount);
        it->second.replay->Record();
        ByteWriter payload;
        it->second.replay->SaveData(payload);
        it->second.payload = payload.Take();
        it->second.container = *it->second.replay->SaveDataToMemory();
    }
    return it->second;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// How a paired benchmark sums up each side's times: their mean, or their minimum (for runs too
// long to repeat often, where one disturbed run would move a mean).
enum class Summary { Mean, Minimum };

// Runs the container's operation and its floor in turn every iteration, so that the machine's
// drift falls on both, and swaps which goes first every other iteration, since the second of a
// pair runs measurably faster. The benchmark's time is the container's; the floor's time and
// the ratio, both summed up alike, are counters. Its CPU column is the process's over the whole
// iteration: both sides and the set-up between them, all on this one thread, so about the sum of
// the two times, twice the time column for sides of like length (neither side starts a thread:
// libzstd compresses with no workers unless asked for them).
template <typename Container, typename Floor>
void Paired(benchmark::State& state, Summary summary, Container container, Floor floor) {
    double containerSeconds = 0, floorSeconds = 0;
    double containerMin = std::numeric_limits<double>::infinity(), floorMin = containerMin;
    bool containerFirst = true;
    for (auto _ : state) {
        double c = 0, f = 0;
        if (containerFirst) {
            c = container();
            f = floor();
        } else {
            f = floor();
            c = container();
        }
        containerFirst = !containerFirst;
        containerSeconds += c;
        floorSeconds += f;
        containerMin = std::min(containerMin, c);
        floorMin = std::min(floorMin, f);
        state.SetIterationTime(c);
    }
    const double n = static_cast<double>(state.iterations());
    if (summary == Summary::Minimum) {
        state.counters["container_min_ms"] = containerMin * 1e3;
        state.counters["floor_ms"] = floorMin * 1e3;
        state.counters["ratio"] = floorMin > 0 ? containerMin / floorMin : 0;
    } else {
        state.counters["floor_ms"] = floorSeconds / n * 1e3;
        state.counters["ratio"] = floorSeconds > 0 ? containerSeconds / floorSeconds : 0;
        // The fastest of each side beside the means: on a busy machine a side that lost the CPU
        // for a while moves a mean but not a minimum.
        state.counters["container_min_ms"] = containerMin * 1e3;
        state.counters["floor_min_ms"] = floorMin * 1e3;
    }
}

// A save beside libzstd at the container's level through a context made once; the fastest of
// each side's runs are compared.
void BM_Save(benchmark::State& state, int bodyCount) {
    const auto& rec = Recorded(bodyCount);
    ByteWriter now;
    rec.replay->SaveData(now);
    if (now.bytes() != rec.payload) state.SkipWithError("the replay no longer writes the recorded payload");
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> ctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    std::vector<std::uint8_t> out(ZSTD_compressBound(rec.payload.size()));
    std::size_t containerBytes = 0, zstdBytes = 0;
    Paired(
        state, Summary::Minimum,
        [&] {
            const auto start = Clock::now();
            auto bytes = rec.replay->SaveDataToMemory();
            const double s = SecondsSince(start);
            if (!bytes) state.SkipWithError("save failed");
            containerBytes = bytes ? bytes->size() : 0;
            return s;
        },
        [&] {
            const auto start = Clock::now();
            zstdBytes = ZSTD_compressCCtx(ctx.get(), out.data(), out.size(), rec.payload.data(), rec.payload.size(),
                                          QuibixCompression::COMPRESSION_LEVEL);
            benchmark::DoNotOptimize(out.data());
            return SecondsSince(start);
        });
    if (ZSTD_isError(zstdBytes)) state.SkipWithError("compression failed");
    state.counters["payload_bytes"] = static_cast<double>(rec.payload.size());
    state.counters["container_bytes"] = static_cast<double>(containerBytes);
}

// A load into a fresh replay beside the MAC over the signed bytes plus the body decompressed
// through a context made once into a buffer made once.
void BM_Load(benchmark::State& state, int bodyCount) {
    const auto& rec = Recorded(bodyCount);
    const auto key = BaseReplay::GetCryptoKey();
    const std::size_t signedBytes = rec.container.size() - BaseReplay::MAC_BYTES;
    const std::size_t bodyStart = 8;  // SceneReplay's header
    const std::size_t bodyBytes = signedBytes - BaseReplay::FOOTER_BYTES - bodyStart;
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    std::vector<std::uint8_t> out(rec.payload.size());
    Paired(
        state, Summary::Mean,
        [&] {
            auto target = std::make_unique<LoadTarget>(bodyCount);
            const auto start = Clock::now();
            const bool ok = target->LoadDataFromMemory(rec.container, false);
            const double s = SecondsSince(start);
            if (!ok) state.SkipWithError("load failed");
            return s;
        },
        [&] {
            const auto start = Clock::now();
            unsigned char mac[EVP_MAX_MD_SIZE];
            unsigned int macBytes = 0;
            HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), rec.container.data(), signedBytes, mac,
                 &macBytes);
            benchmark::DoNotOptimize(mac);
            const std::size_t n =
                ZSTD_decompressDCtx(ctx.get(), out.data(), out.size(), rec.container.data() + bodyStart, bodyBytes);
            benchmark::DoNotOptimize(out.data());
            const double s = SecondsSince(start);
            if (n != out.size()) state.SkipWithError("decompression failed");
            return s;
        });
}

void BM_ReplayRecordFrame(benchmark::State& state) {
    UseBenchClock();
    auto replay = std::make_unique<SceneReplay>();
    replay->state = BaseReplay::State::RECORDING;
    replay->Begin(0);
    for (auto& s : replay->recorderObjects) s->StartRecording();
    replay->Pose(3);
    for (auto _ : state) {
        if (replay->frameCount >= 20000) {
            state.PauseTiming();
            replay = std::make_unique<SceneReplay>();
            replay->state = BaseReplay::State::RECORDING;
            replay->Begin(0);
            for (auto& s : replay->recorderObjects) s->StartRecording();
            state.ResumeTiming();
        }
        gNow += 0.1;
        replay->RecordFrame();
    }
}
BENCHMARK(BM_ReplayRecordFrame);

void BM_ReplayPlayFrame(benchmark::State& state) {
    auto& replay = *Recorded(kBodies).replay;
    replay.Reset();
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    double start = gNow;
    for (auto _ : state) {
        gNow += 1.0 / 60.0;
        if (gNow - start > 59.0) {
            state.PauseTiming();
            replay.Reset();
            replay.state = BaseReplay::State::PLAYBACK;
            replay.Begin(0);
            start = gNow;
            state.ResumeTiming();
        }
        replay.PlayFrame();
    }
    replay.Stop();
}
BENCHMARK(BM_ReplayPlayFrame);

// The console report, then each paired benchmark's ratio beside its target.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto ratio = run.counters.find("ratio");
            if (!run.error_occurred && ratio != run.counters.end()) ratios_.emplace_back(run.benchmark_name(), ratio->second);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, ratio] : ratios_) {
            const bool save = name.rfind("save", 0) == 0;
            std::printf("%-22s %.3fx %s (target %.2fx)\n", name.c_str(), static_cast<double>(ratio),
                        save ? "of libzstd alone with a reused context" : "of the HMAC plus the decompression alone",
                        save ? 1.05 : 1.2);
        }
    }

private:
    std::vector<std::pair<std::string, double>> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
    for (auto [size, bodies, saves] : {std::tuple{"60 s", kBodies, 24}, std::tuple{"4 MB", kLargeBodies, 8}}) {
        const std::string s = size;
        benchmark::RegisterBenchmark(("save " + s).c_str(), BM_Save, bodies)
            ->UseManualTime()
            ->Iterations(saves)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("load " + s).c_str(), BM_Load, bodies)
            ->UseManualTime()
            ->MinTime(1.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
