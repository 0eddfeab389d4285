// Mixing cost: 32 playing sources (mono 22,050 Hz clips, mixed pitches, pans, some 3D, some
// looping) mixed into one second of 48 kHz stereo, beside the floor: a plain loop that only
// sums the same samples into the same buffer, one clip sample per output frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"

namespace {

using namespace platform;

constexpr int kSources = 32;
constexpr int kDeviceRate = 48000;
constexpr int kClipRate = 22050;

// Three seconds at 22,050 Hz is 66,150 frames. The highest pitch is 0.5 + 0.05 * 31 = 2.05, so one
// mixed second uses about 45,200 of them. The floor loop sets a second lower bound: it reads the
// first 48,000 samples of each clip without a bounds check, so a shorter clip would be read past
// its end.
std::shared_ptr<AudioClip> MakeClip(int index) {
    const int frames = kClipRate * 3;  // longer than a second at the highest pitch
    auto clip = AudioClip::Create("clip", frames, 1, kClipRate);
    std::vector<float> data(static_cast<std::size_t>(frames));
    // The index sets the sine's step per frame, 0.01 rad for clip 0 and 0.32 rad for clip 31, so
    // no two clips hold the same data.
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.01f * (index + 1) * i);
    clip->SetData(std::move(data));
    return clip;
}

// The clips are kept here as well as on the sources, because the floor benchmark reads their
// samples directly.
struct Scene {
    testing::TestEngine t;
    std::vector<std::shared_ptr<AudioClip>> clips;
    Scene() {
        t->CreateObject("Ears")->AddComponent<AudioListener>();
        for (int i = 0; i < kSources; ++i) {
            clips.push_back(MakeClip(i));
            SceneObject* object = t->CreateObject("Source");
            // x runs from -16 to 15 at a constant depth of 5, which spreads the sources to both
            // sides.
            object->SetPosition({static_cast<float>(i - kSources / 2), 0, 5});
            auto* s = object->AddComponent<AudioSource>();
            s->playOnAwake = false;
            s->clip = clips.back();
            s->pitch = 0.5f + 0.05f * i;
            // Pan goes from -1 at source 0 through 0 at source 16 to 0.9375 at source 31.
            s->panStereo = -1 + 2.0f * i / kSources;
            // Odd sources are fully 3D and even ones fully 2D, 16 of each. Every third source
            // loops, 11 in all, so the two settings occur in all four combinations.
            s->spatialBlend = i % 2 ? 1.0f : 0.0f;
            s->loop = i % 3 == 0;
            s->Play();
        }
    }
};

void BM_Mix32Sources(benchmark::State& state) {
    Scene scene;
    AudioMixer mixer(kDeviceRate);
    // Interleaved stereo takes two floats per frame, 96,000 in all, while Mix below is given the
    // length in frames.
    std::vector<float> out(2 * kDeviceRate);
    const AudioService& service = scene.t->Service<AudioService>();
    for (auto _ : state) {
        mixer.Mix(service, out.data(), kDeviceRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mix32Sources)->Unit(benchmark::kMicrosecond);

void BM_SumSamplesFloor(benchmark::State& state) {
    Scene scene;
    std::vector<float> out(2 * kDeviceRate);
    for (auto _ : state) {
        // Without the clearing, each iteration would add to the sums of the one before.
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& clip : scene.clips) {
            const float* data = clip->data().data();
            for (int i = 0; i < kDeviceRate; ++i) {
                out[2 * static_cast<std::size_t>(i)] += data[i];
                out[2 * static_cast<std::size_t>(i) + 1] += data[i];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SumSamplesFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
