// Speed of the script virtual machine: instructions per second of Execute on
// hand-assembled loops, and the fixed cost of one Function::Eval.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "script/function.h"
#include "script/opcodes.h"
#include "script/vm.h"

namespace {

using namespace QuibixScript;

// The implicit constructors let one braced list mix opcodes and operands. Only the low eight bits
// are kept, so an operand of 300 would become 44.
struct Byte {
  uint8_t value;
  Byte(Op op) : value(static_cast<uint8_t>(op)) {}
  Byte(int operand) : value(static_cast<uint8_t>(operand)) {}
};

void Append(std::vector<uint8_t>& code, std::initializer_list<Byte> bytes) {
  for (Byte b : bytes) code.push_back(b.value);
}

// prefix; i0 = passes; L: while (i0 > 0) { body; i0 = i0 - 1; }
std::vector<uint8_t> Loop(int passes, std::initializer_list<Byte> prefix, std::initializer_list<Byte> body) {
  std::vector<uint8_t> code;
  Append(code, prefix);
  // The pass count is a one-byte operand, so 255 is the most a loop can make. The test comes
  // first, so 0 passes skip the body.
  Append(code, {Op::I_U8, passes, Op::I_STORE, 0});
  const size_t loop = code.size();
  Append(code, {Op::I_LOAD, 0, Op::I_U8, 0, Op::I_GT});
  const size_t branch = code.size();
  // The operand is a placeholder, filled in below once the length of the body is known.
  Append(code, {Op::IF, 0});
  Append(code, body);
  Append(code, {Op::I_LOAD, 0, Op::I_U8, 1, Op::I_SUB, Op::I_STORE, 0});
  const size_t back = code.size();
  // Both jumps are one-byte distances, which bounds the body's length. For BM_IntegerLoop the loop
  // starts at 4, IF is at 9 and CONTINUE at 28: CONTINUE gets 28 - 5 - 4 = 19, and IF in the
  // finished 30 bytes gets 30 - 9 - 3 = 18.
  Append(code, {Op::CONTINUE, static_cast<int>(back - 5 - loop)});
  code[branch + 1] = static_cast<uint8_t>(code.size() - branch - 3);
  return code;
}

void RunLoop(benchmark::State& state, const std::vector<uint8_t>& code, const ValueSet& consts) {
  // The count of 2 is for the integers: slot 0 holds the pass counter of Loop, slot 1 the value
  // read back below.
  const std::array<int32_t, 7> locals{1, 2, 1, 1, 1, 1, 1};
  int64_t instructions = 0;
  for (auto _ : state) {
    // Each iteration builds a new machine, so its set-up is in the time, while only executed
    // instructions count as items.
    VM vm(locals);
    vm.Execute(code, consts, {});
    instructions += vm.InstructionsExecuted();
    benchmark::DoNotOptimize(vm.locals.i[1]);
  }
  state.SetItemsProcessed(instructions);
}

void BM_IntegerLoop(benchmark::State& state) {
  // Each pass computes i1 = i1 * 3 + 7 from the result of the last one.
  auto code = Loop(120, {}, {Op::I_LOAD, 1, Op::I_U8, 3, Op::I_MUL, Op::I_U8, 7, Op::I_ADD, Op::I_STORE, 1});
  RunLoop(state, code, VM::NoConsts());
}
BENCHMARK(BM_IntegerLoop);

void BM_StringLoop(benchmark::State& state) {
  ValueSet consts;
  consts.s = {Text("hello "), Text("world")};
  // S_LEN uses up the duplicate and its result is dropped, which leaves the joined string for
  // S_SUB.
  auto code = Loop(100, {}, {Op::S_CONST, 0, Op::S_CONST, 1, Op::S_ADD, Op::S_DUP, Op::S_LEN, Op::I_POP, Op::I_U8, 1,
                             Op::I_U8, 3, Op::S_SUB, Op::S_STORE, 0});
  RunLoop(state, code, consts);
}
BENCHMARK(BM_StringLoop);

void BM_MapAndListLoop(benchmark::State& state) {
  ValueSet consts;
  consts.s = {Text("key")};
  // The map and the list are made once, in the prefix. Each pass overwrites the same key, so the
  // map stays at one entry, while the list grows to 80.
  auto code = Loop(80, {Op::O_NEW, 0, Op::O_STORE, 0, Op::A_NEW, 0, Op::A_STORE, 0},
                   {Op::O_LOAD, 0, Op::S_CONST, 0, Op::I_LOAD, 0, Op::I_TO_V, Op::O_SET, Op::A_LOAD, 0, Op::O_LOAD, 0,
                    Op::S_CONST, 0, Op::O_GET, Op::A_PUSH_V, Op::A_LOAD, 0, Op::I_U8, 0, Op::A_GET, Op::V_POP});
  RunLoop(state, code, consts);
}
BENCHMARK(BM_MapAndListLoop);

// The fixed cost of one Eval: a machine in its fresh state, a two-instruction program, the result.
void BM_EvalFixedCost(benchmark::State& state) {
  Function f;
  f.name = "one";
  f.resultType = ValueType::Int;
  // Two instructions in three bytes, as I_U8 carries its operand 1.
  f.op = std::vector<uint8_t>{static_cast<uint8_t>(Op::I_U8), 1, static_cast<uint8_t>(Op::RETURN)};
  f.localCounts = {0, 1, 0, 0, 0, 0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(f.Eval<int32_t>());
}
BENCHMARK(BM_EvalFixedCost);

}  // namespace

BENCHMARK_MAIN();
