// Replay benchmarks: save and load of a 60 s replay of 20 rigid bodies and one ragdoll at level
// 20, beside compressing the same payload with libzstd alone; recording and playing one frame.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cmath>
#include <memory>
#include <vector>

#include "replay/base_replay.h"
#include "replay/ragdoll_recording_stream.h"
#include "replay/replay_hooks.h"
#include "replay/rigidbody_recording_stream.h"

namespace {

using namespace replay;

constexpr int kBodies = 20;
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
    SceneReplay() {
        for (int i = 0; i < kBodies; ++i) {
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
        for (int i = 0; i < kBodies; ++i) {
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
    LoadTarget() {
        for (auto& s : recorderObjects) {
            s->startStopFrames.clear();
            s->frames.clear();
        }
    }
};

SceneReplay& Recorded() {
    static SceneReplay* replay = [] {
        UseBenchClock();
        auto* r = new SceneReplay();
        r->Record();
        return r;
    }();
    return *replay;
}

void BM_ReplaySave(benchmark::State& state) {
    auto& replay = Recorded();
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = replay.SaveDataToMemory();
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    ByteWriter payload;
    replay.SaveData(payload);
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
    state.counters["container_bytes"] = static_cast<double>(size);
    state.counters["ratio"] = static_cast<double>(payload.size()) / static_cast<double>(size);
}
BENCHMARK(BM_ReplaySave)->Unit(benchmark::kMillisecond);

void BM_ZstdAloneSamePayload(benchmark::State& state) {
    auto& replay = Recorded();
    ByteWriter payload;
    replay.SaveData(payload);
    std::vector<std::uint8_t> out(ZSTD_compressBound(payload.size()));
    std::size_t written = 0;
    for (auto _ : state) {
        written = ZSTD_compress(out.data(), out.size(), payload.bytes().data(), payload.size(), 20);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
    state.counters["compressed_bytes"] = static_cast<double>(written);
    state.counters["ratio"] = static_cast<double>(payload.size()) / static_cast<double>(written);
}
BENCHMARK(BM_ZstdAloneSamePayload)->Unit(benchmark::kMillisecond);

void BM_ReplayLoad(benchmark::State& state) {
    const auto bytes = *Recorded().SaveDataToMemory();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<LoadTarget>();
        state.ResumeTiming();
        bool ok = target->LoadDataFromMemory(bytes, false);
        if (!ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplayLoad)->Unit(benchmark::kMillisecond);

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
    auto& replay = Recorded();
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

}  // namespace

BENCHMARK_MAIN();
