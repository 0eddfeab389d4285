// Script compiler and compiled programs: compile time per kilobyte of source, and the run time
// of compiled programs (an arithmetic loop, string building, map and list work).
#include <benchmark/benchmark.h>

#include <string>

#include "script/compiler.h"
#include "script/vm.h"

namespace {

using QuibixScript::Compiler;
using QuibixScript::FunctionRef;

// A module of representative statements, repeated until it is at least `bytes` long.
std::string MakeSource(std::size_t bytes) {
    std::string source;
    for (int k = 0; source.size() < bytes; ++k) {
        const std::string n = std::to_string(k);
        source += "int sum" + n + "(int a, int b) { int s; int i; for (i = a; i < b; i = i + 1) s = s + i * 3 - s / 7; return s; }\n";
        source += "var v" + n + " = {name: \"item" + n + "\", list: [1, 2.5, true, null], n: " + n + "};\n";
        source += "v" + n + "[\"n\"] = (sum" + n + "(1, 10) as int) + 300 * 2;\n";
        source += "string t" + n + " = JsonStringify(v" + n + ") + (\"tail\".length as string);\n";
        source += "if (1 < 2 & !false) t" + n + " = t" + n + " + \"x\"; else t" + n + " = \"\";\n";
    }
    return source;
}

void BM_CompileSource(benchmark::State& state) {
    const std::string source = MakeSource(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) {
        FunctionRef module = Compiler::FromSource(source);
        benchmark::DoNotOptimize(module);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
    // Seconds of compile time per kilobyte of source (shown with an SI prefix, "u" for microseconds).
    state.counters["s_per_KB"] = benchmark::Counter(static_cast<double>(state.iterations()) * source.size() / 1024.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileSource)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// Compiles a module whose function r is then evaluated once per iteration.
void RunProgram(benchmark::State& state, const char* source) {
    FunctionRef module = Compiler::FromSource(std::string(source) + " r();");
    FunctionRef r;
    for (const FunctionRef& f : module->functions) {
        if (f->name == "r") r = f;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->Eval<std::string>());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvalArithmeticLoop(benchmark::State& state) {
    RunProgram(state,
               "int r() { int s; int i; for (i = 0; i < 90; i = i + 1) s = s + i * 3 - s / 7; return s; }");
}
BENCHMARK(BM_EvalArithmeticLoop)->Unit(benchmark::kMicrosecond);

void BM_EvalStringBuilding(benchmark::State& state) {
    RunProgram(state,
               "string r() { string s; int i; for (i = 0; i < 100; i = i + 1) s = s + (i as string) + \",\"; "
               "return s; }");
}
BENCHMARK(BM_EvalStringBuilding)->Unit(benchmark::kMicrosecond);

void BM_EvalMapAndListWork(benchmark::State& state) {
    RunProgram(state,
               "int r() { array a = []; object o = {}; int i; for (i = 0; i < 60; i = i + 1) { a[i] = i; "
               "o[i as string] = a[i]; } var v = {items: a, index: o}; return (a.length as int) + (v[\"index\"][\"7\"] as int); }");
}
BENCHMARK(BM_EvalMapAndListWork)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
