// Costs of the math module's hot paths: rotating vectors, composing and blending rotations,
// curve evaluation and the shared generator.
#include <benchmark/benchmark.h>

#include "platform/math/math.h"
#include "run/quibix_math.h"

using namespace platform;

// Each result is the next input, so the rotations form a chain and cannot overlap. A rotation
// keeps the length, so v stays near 0.71 apart from rounding.
static void BM_QuaternionRotateVector(benchmark::State& state) {
    Quaternion q = Quaternion::Euler(12, 34, 56);
    Vector3 v(0.3f, 0.4f, 0.5f);
    for (auto _ : state) {
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuaternionRotateVector);

static void BM_QuaternionEulerRoundTrip(benchmark::State& state) {
    float y = 0;
    for (auto _ : state) {
        Vector3 e = Quaternion::Euler(30, y, 10).eulerAngles();
        benchmark::DoNotOptimize(e);
        // The angle moves half a degree per pass, so the conversion does not see one constant
        // input.
        y += 0.5f;
    }
}
BENCHMARK(BM_QuaternionEulerRoundTrip);

static void BM_QuaternionSlerp(benchmark::State& state) {
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(40, 80, 20);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quaternion::Slerp(a, b, t));
        // Sweeps t from 0 in steps of 0.01. The reset comes only after a value above 1 has been
        // used, so each sweep ends with one call slightly past the end.
        t = t > 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_QuaternionSlerp);

static void BM_CurveEvaluate(benchmark::State& state) {
    std::vector<Keyframe> keys;
    // Keys sit one unit apart with values cycling 0, 1, 2: four keys give times 0 to 3 and values
    // 0, 1, 2, 0.
    for (int i = 0; i < state.range(0); ++i) keys.emplace_back(static_cast<float>(i), static_cast<float>(i % 3), 1, -1);
    AnimationCurve curve(keys);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.37f;
        // The limit is the key count, one past the last key's time. With four keys, t reaches 3.33
        // and 3.7, beyond the key at 3, before 4.07 wraps to 0.
        if (t > static_cast<float>(state.range(0))) t = 0;
    }
}
BENCHMARK(BM_CurveEvaluate)->Arg(4)->Arg(64);

static void BM_RandomRange(benchmark::State& state) {
    Random r(1);
    for (auto _ : state) benchmark::DoNotOptimize(r.Range(0, 1000));
}
BENCHMARK(BM_RandomRange);

static void BM_SmoothMoveFrame(benchmark::State& state) {
    float current = 0, velocity = 0, target = 1;
    for (auto _ : state) {
        QuibixMath::SmoothMove(target, current, velocity, 4, 10, 1.0f / 60.0f);
        // On arrival the target flips between 1 and 0, so the loop keeps timing a value in motion
        // and not one at rest.
        if (current == target && velocity == 0) target = 1 - target;
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_SmoothMoveFrame);

BENCHMARK_MAIN();
