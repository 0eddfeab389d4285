// A host of the scripting language: a level script compiled from text, its imports bound to
// native handlers, a script function evaluated for its result, a JSON configuration handed in
// as text, and the errors a host catches. Exits non-zero on a fault.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "example_check.h"
#include "script/compiler.h"
#include "script/errors.h"
#include "script/function.h"
#include "script/host.h"
#include "script/vm.h"

using namespace QuibixScript;

using example::Check;

namespace {

// The language has no comments and no escapes in its string literals: JSON comes in from the
// host. A call is typed only when it is compiled, so "as" gives JsonParse its String.
constexpr const char* kLevelScript = R"(
import void award(string, int);
import int level();
import string tuning();

const BASE = 100;

int bonus(int lvl) {
    if (lvl > 3) return lvl * 20;
    return lvl * 10 + 5;
}

int fuel() { return 250; }

var cfg = JsonParse(tuning() as string);
int lv = level();
award("coins", BASE + (bonus(lv) as int));
award("speed", cfg["speed"] as int);
award("fuel", fuel());
int i;
for (i = 0; i < 3; i = i + 1) {
    award("tick", i);
}
)";

// The error message a compile or a run of `source` raises; "" when none.
std::string ErrorOf(const char* source) {
    try {
        auto module = Compiler::FromSource(source);
        module->Eval();
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

int main() {
    example::Start();
    std::map<std::string, int> awarded;
    int ticks = 0;

    auto module = Compiler::FromSource(kLevelScript);
    // A handler finds its arguments in the VM's locals, one array per type, in parameter order,
    // and pushes exactly one result unless it returns void.
    BindImport(*module, "award", [&](Function&, VM& vm) {
        const std::string what = vm.locals.s[0].value_or("");
        if (what == "tick") {
            ++ticks;
        } else {
            awarded[what] += vm.locals.i[0];
        }
    });
    BindImport(*module, "level", [](Function&, VM& vm) { vm.StackPush(int32_t{2}); });
    BindImport(*module, "tuning", [](Function&, VM& vm) { vm.StackPush(R"({"speed": 14, "name": "calm"})"); });
    module->Eval();
    Check(awarded["coins"] == 125, "the level's coins: BASE + bonus(2)");
    Check(awarded["speed"] == 14, "the JSON tuning reads by element access");
    Check(awarded["fuel"] == 250, "a script function's result");
    Check(ticks == 3, "a loop of three rounds");

    // A script function the module calls can also be evaluated on its own.
    FunctionRef fuel = FindFunction(*module, "fuel");
    Check(fuel && fuel->Eval<int>() == 250 && fuel->Eval<std::string>() == "250", "Eval<T> converts the result");
    Check(module->Eval<int>() == 0, "the module itself has no result");
    FunctionRef bonus = FindFunction(*module, "bonus");
    Check(bonus && bonus->Eval<int>() == 5, "a function run on its own sees its parameters at their defaults");

    // Every fault is a ScriptError with a fixed message.
    Check(ErrorOf("int x = \"seven\";") == "can't convert 'seven' to Int", "a text becomes an int only when it is one");
    Check(ErrorOf("bool b = 1 & 2;") == "Bad LHS type for operator: &", "operators check their operand types");
    Check(ErrorOf("int i; for (i = 0; i < 1; i = i) { }") == "script failed to halt", "the instruction budget ends a loop");
    Check(ErrorOf("import int score(); int s = score();") == "Failed to invoke QuibixScrip function: score",
          "an import without a handler fails at the call");
    Check(ErrorOf("int f() { return y; } int y = 1; f();") == "Reference error: y is not defined",
          "a function sees only its own parameters and variables");
    return example::Result();
}
