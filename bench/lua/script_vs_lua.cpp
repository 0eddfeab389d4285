// The script machine beside Lua 5.4: the same small programs in both languages,
// each evaluated once per iteration, and the fixed cost of one evaluation of a
// one-line function. After the runs it prints, for each pair, Lua's time over
// ours (above 1.0: the script machine is the faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/vm.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

using QuibixScript::Compiler;
using QuibixScript::FunctionRef;

struct Program {
  const char* name;
  const char* quibix;  // a module whose code calls the function "r" (or the module itself when it has none)
  const char* lua;     // a chunk that returns the function r
};

const Program kPrograms[] = {
    {"IntegerArithmetic",
     "int r() { int s; int i; for (i = 0; i < 90; i = i + 1) s = s + i * 3 - s / 7; return s; } r();",
     "return function() local s = 0 for i = 0, 89 do s = s + i * 3 - s // 7 end return s end"},
    {"StringBuilding",
     "string r() { string s; int i; for (i = 0; i < 100; i = i + 1) s = s + (i as string) + \",\"; return s; } r();",
     "return function() local s = '' for i = 0, 99 do s = s .. i .. ',' end return s end"},
    {"Map",
     "int r() { object o = {}; int i; for (i = 0; i < 50; i = i + 1) o[i as string] = i; int s; "
     "for (i = 0; i < 50; i = i + 1) s = s + (o[i as string] as int); return s; } r();",
     "return function() local o = {} for i = 0, 49 do o[tostring(i)] = i end local s = 0 "
     "for i = 0, 49 do s = s + o[tostring(i)] end return s end"},
    // Only the module may call functions: the module itself is the program here.
    {"FunctionCalls",
     "int add(int a, int b) { return a + b; } int s; int i; for (i = 0; i < 90; i = i + 1) s = add(s, i);",
     "local function add(a, b) return a + b end "
     "return function() local s = 0 for i = 0, 89 do s = add(s, i) end return s end"},
    {"OneLineFunction", "int r(int x) { return x * 2 + 1; } r(0);",
     "return function(x) return x * 2 + 1 end"},
};

const Program& Find(const std::string& name) {
  for (const Program& p : kPrograms)
    if (name == p.name) return p;
  throw std::logic_error("no program " + name);
}

// The function r of the module, or the module itself when it calls no r.
FunctionRef Entry(const FunctionRef& module) {
  for (const FunctionRef& f : module->functions)
    if (f->name == "r") return f;
  return module;
}

void BM_Quibix(benchmark::State& state, std::string name) {
  FunctionRef module = Compiler::FromSource(Find(name).quibix);
  FunctionRef r = Entry(module);
  for (auto _ : state) {
    if (r->resultType == QuibixScript::ValueType::String) benchmark::DoNotOptimize(r->Eval<std::string>());
    else benchmark::DoNotOptimize(r->Eval<int32_t>());
  }
}

void BM_Lua(benchmark::State& state, std::string name) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, Find(name).lua) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  const bool takesArgument = name == "OneLineFunction";
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (takesArgument) lua_pushinteger(L, 0);
    if (lua_pcall(L, takesArgument ? 1 : 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    if (lua_type(L, -1) == LUA_TSTRING) {
      size_t length = 0;
      benchmark::DoNotOptimize(std::string(lua_tolstring(L, -1, &length), length));
    } else {
      benchmark::DoNotOptimize(lua_tointeger(L, -1));
    }
    lua_pop(L, 1);
  }
  lua_close(L);
}

// Console output as usual, then Lua's time over ours for each program.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // with repetitions, the medians
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
      if (run.run_type != Run::RT_Aggregate && run.repetitions > 1) continue;
      const std::string name = run.run_name.str();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nLua 5.4 time / script machine time (1.0 or more: at least as fast as Lua)\n");
    for (const auto& [program, times] : times_) {
      auto ours = times.find("BM_Quibix"), lua = times.find("BM_Lua");
      if (ours == times.end() || lua == times.end() || ours->second <= 0) continue;
      std::printf("  %-18s %6.2fx   (script %9.1f ns, Lua %9.1f ns)\n", program.c_str(), lua->second / ours->second,
                  ours->second, lua->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Program& p : kPrograms) {
    benchmark::RegisterBenchmark((std::string("BM_Quibix/") + p.name).c_str(), BM_Quibix, std::string(p.name));
    benchmark::RegisterBenchmark((std::string("BM_Lua/") + p.name).c_str(), BM_Lua, std::string(p.name));
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
