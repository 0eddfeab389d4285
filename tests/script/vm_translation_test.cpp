// The machine's translated form against the byte-code interpreter: the same
// code from the same state must end in the same state, the same error and the
// same instruction count, including at full stacks and at the end of the budget.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "script/compiler.h"
#include "tests/script/vm_test_support.h"

namespace {

using namespace vmtest;

// Everything a host can observe of a machine after a run.
std::string Snapshot(VM& vm, const std::string& error) {
  std::string out = "error=" + error + " instructions=" + std::to_string(vm.InstructionsExecuted()) + "\n";
  auto text = [](const Text& t) { return t ? "'" + *t + "'" : std::string("null"); };
  out += "b:";
  for (int k = 0; k <= vm.spb; ++k) out += vm.stack.b[static_cast<size_t>(k)] ? " 1" : " 0";
  out += "\ni:";
  for (int k = 0; k <= vm.spi; ++k) out += " " + std::to_string(vm.stack.i[static_cast<size_t>(k)]);
  out += "\nf:";
  for (int k = 0; k <= vm.spf; ++k) out += " " + std::to_string(vm.stack.f[static_cast<size_t>(k)]);
  out += "\ns:";
  for (int k = 0; k <= vm.sps; ++k) out += " " + text(vm.stack.s[static_cast<size_t>(k)]);
  out += "\no: " + std::to_string(vm.spo) + " a: " + std::to_string(vm.spa) + "\nv:";
  for (int k = 0; k <= vm.spv; ++k) out += " " + VarToJson(vm.stack.v[static_cast<size_t>(k)]);
  out += "\nlocals:";
  for (bool b : vm.locals.b) out += b ? " 1" : " 0";
  for (int32_t i : vm.locals.i) out += " " + std::to_string(i);
  for (const Text& s : vm.locals.s) out += " " + text(s);
  for (const Var& v : vm.locals.v) out += " " + VarToJson(v);
  return out;
}

// Runs the code from a state with `ints` integers and `bools` booleans already
// on the stacks, translated or not.
std::string RunFrom(bool translate, const std::vector<uint8_t>& code, const ValueSet& pools, int ints, int bools,
                    int texts, const std::vector<FunctionRef>& funcs = {}) {
  VM vm(std::array<int32_t, 7>{2, 3, 1, 2, 1, 1, 1});
  vm.translate = translate;
  vm.locals.i = {7, -3, 100};
  vm.locals.b = {true, false};
  vm.locals.s = {Text("ab"), Text()};
  vm.locals.o[0] = NewMap();
  for (int k = 0; k < ints; ++k) vm.StackPush(int32_t{k * 5 - 40});
  for (int k = 0; k < bools; ++k) vm.StackPush(k % 3 == 0);
  for (int k = 0; k < texts; ++k) vm.StackPush(k % 4 == 0 ? Text() : Text(std::to_string(k)));
  std::string error;
  try {
    vm.Execute(code, pools, funcs);
  } catch (const ScriptError& e) {
    error = e.what();
  }
  return Snapshot(vm, error);
}

TEST(VmTranslation, RandomCodeEndsAsTheInterpreterEnds) {
  std::mt19937 rng(20261229);
  auto pick = [&](int limit) { return std::uniform_int_distribution<int>(0, limit)(rng); };
  const ValueSet pools = Pools({-1, 300}, {0.5f}, {"", "xyz", "0123456789abcdef0123"});
  // Instructions that the translation fuses, with operands near the edges of their tables.
  const Op ops[] = {Op::I_LOAD, Op::I_LOAD, Op::I_U8, Op::I_U8, Op::I_STORE, Op::I_ADD, Op::I_SUB, Op::I_MUL,
                    Op::I_DIV, Op::I_LT, Op::I_GT, Op::I_EQ, Op::IF, Op::IF, Op::ELSE, Op::CONTINUE, Op::B_LOAD,
                    Op::S_LOAD, Op::S_STORE, Op::S_CONST, Op::S_ADD, Op::I_TO_V, Op::V_TO_S, Op::O_LOAD,
                    Op::RETURN, Op::NOP, Op::LONG_IF, Op::LONG_JUMP, Op::I_CONST, Op::V_POP, Op::CALL};
  // callees: a script function with parameters, a native one, one without code, one with a faulty parameter
  auto sum = Script("sum", ValueType::Int, {ValueType::Int, ValueType::String, ValueType::Int},
                    Code({Op::I_LOAD, 0, Op::I_LOAD, 1, Op::I_SUB, Op::S_LOAD, 0, Op::S_LEN, Op::I_ADD, Op::RETURN}), {},
                    {0, 2, 0, 1, 0, 0, 0});
  auto native = std::make_shared<Function>();
  native->name = "native";
  native->resultType = ValueType::Int;
  native->arguments = {ValueType::Int};
  native->localCounts = {0, 1, 0, 0, 0, 0, 0};
  native->execute = [](Function&, VM& vm) {
    vm.StackPush(static_cast<int32_t>(static_cast<uint32_t>(vm.locals.i[0]) * 3u));  // wrapping, as the machine does
  };
  auto unbound = std::make_shared<Function>();
  unbound->name = "unbound";
  auto faulty = Script("faulty", ValueType::Void, {ValueType::Float}, Code({Op::NOP}), {}, {0, 1, 0, 0, 0, 0, 0});
  // Int parameters only and no calls: a local the previous call wrote must read 0, a Bool may be missing,
  // and the loop runs out of the callee's budget
  auto leaf = Script("leaf", ValueType::Int, {ValueType::Int, ValueType::Int},
                     Code({Op::I_LOAD, 2, Op::I_LOAD, 0, Op::I_STORE, 2, Op::I_LOAD, 1, Op::I_SUB, Op::B_LOAD, 0,
                           Op::IF, 1, Op::B_POP, Op::RETURN}),
                     {}, {1, 3, 0, 0, 0, 0, 0});
  auto spin = Script("spin", ValueType::Void, {ValueType::Int},
                     Code({Op::I_LOAD, 0, Op::I_U8, 1, Op::I_ADD, Op::I_STORE, 0, Op::CONTINUE, 2}), {},
                     {0, 1, 0, 0, 0, 0, 0});
  const std::vector<FunctionRef> callees = {sum, native, unbound, faulty, leaf, spin};
  int completed = 0, failed = 0;
  for (int run = 0; run < 6000; ++run) {
    std::vector<uint8_t> code;
    const int length = 8 + pick(60);
    while (static_cast<int>(code.size()) < length) {
      const Op op = ops[pick(static_cast<int>(std::size(ops)) - 1)];
      code.push_back(static_cast<uint8_t>(op));
      const int operands = OpHelper::OperandBytes(op);
      for (int k = 0; k < operands; ++k) {
        if (op == Op::I_U8) code.push_back(static_cast<uint8_t>(pick(4) == 0 ? 255 : pick(9)));
        else if (op == Op::IF || op == Op::ELSE || op == Op::CONTINUE || op == Op::LONG_IF || op == Op::LONG_JUMP)
          code.push_back(static_cast<uint8_t>(pick(12)));
        else if (op == Op::CALL) code.push_back(static_cast<uint8_t>(pick(6)));
        else code.push_back(static_cast<uint8_t>(pick(3)));
      }
    }
    if (pick(3) == 0) code.pop_back();  // an operand missing at the end
    const int ints = pick(5) == 0 ? 28 + pick(4) : pick(4);
    const int bools = pick(5) == 0 ? 30 + pick(2) : pick(2);
    const int texts = pick(5) == 0 ? 30 + pick(2) : pick(3);
    const std::string reference = RunFrom(false, code, pools, ints, bools, texts, callees);
    ASSERT_EQ(RunFrom(true, code, pools, ints, bools, texts, callees), reference) << "run " << run;
    ++(reference.find("error= ") == std::string::npos ? failed : completed);
  }
  // both kinds of ending are well represented (the budget's end: see the next test)
  EXPECT_GT(completed, 1000);
  EXPECT_GT(failed, 1000);
}

// The budget ends in every position of a fused loop: the last instruction that
// runs and the count stay those of the byte code.
TEST(VmTranslation, BudgetEndsInsideFusedSteps) {
  for (int prefix = 0; prefix < 24; ++prefix) {
    // prefix NOPs; L: I_LOAD 0, I_U8 1, I_ADD, I_STORE 0, I_LOAD 0, I_U8 0, I_GT, IF 1, NOP, CONTINUE
    std::vector<uint8_t> code(static_cast<size_t>(prefix), static_cast<uint8_t>(Op::NOP));
    const size_t loop = code.size();
    for (Byte b : {Byte(Op::I_LOAD), Byte(0), Byte(Op::I_U8), Byte(1), Byte(Op::I_ADD), Byte(Op::I_STORE), Byte(0),
                   Byte(Op::I_LOAD), Byte(0), Byte(Op::I_U8), Byte(0), Byte(Op::I_GT), Byte(Op::IF), Byte(1),
                   Byte(Op::NOP)})
      code.push_back(b.value);
    code.push_back(static_cast<uint8_t>(Op::CONTINUE));
    code.push_back(static_cast<uint8_t>(code.size() - 1 - 5 - loop));
    const std::string reference = RunFrom(false, code, VM::NoConsts(), 0, 0, 0);
    EXPECT_NE(reference.find("failed to halt"), std::string::npos);
    EXPECT_EQ(RunFrom(true, code, VM::NoConsts(), 0, 0, 0), reference) << prefix;
  }
}

// Compiled programs give the same results translated and not, and a call's
// callee runs translated too.
TEST(VmTranslation, CompiledProgramsAgree) {
  const char* sources[] = {
      "int r() { int s; int i; for (i = 0; i < 90; i = i + 1) s = s + i * 3 - s / 7; return s; } r();",
      "string r() { string s; int i; for (i = 0; i < 100; i = i + 1) s = s + (i as string) + \",\"; return s; } r();",
      "int r() { int s; int i; for (i = 0; i < 300; i = i + 1) s = s - i * i; return s; } r();",  // runs out of budget
      "int r() { int i; int n = 5; for (i = 10; 3 > i - n; i = i - 1) n = n * 2 / (i - 9); return n; } r();",
      "int add(int a, int b) { return a + b; } int s; int i; for (i = 0; i < 90; i = i + 1) s = add(s, i); return s;",
  };
  std::vector<std::string> programs(std::begin(sources), std::end(sources));
  // every pair of operations in the fused two-operation steps, with wrapping and division by zero
  for (const char* op1 : {"+", "-", "*", "/"})
    for (const char* op2 : {"+", "-", "*", "/"})
      programs.push_back(std::string("int r() { int s = 1000; int t = 7; int i; for (i = -40; i < 40; i = i + 1) { ") +
                         "s = s " + op2 + " (i " + op1 + " 3); t = t " + op2 + " (i " + op1 + " s); " +
                         "s = (t " + op2 + " (s " + op1 + " i)) - s * 65535; } return s + t; } r();");
  for (const std::string& source : programs) {
    FunctionRef module = Compiler::FromSource(source);
    FunctionRef r = module;
    for (const FunctionRef& f : module->functions)
      if (f->name == "r") r = f;
    std::string results[2];
    for (bool translate : {false, true}) {
      VM vm(r->localCounts);
      vm.translate = translate;
      std::string error;
      try {
        vm.Execute(*r);
      } catch (const ScriptError& e) {
        error = e.what();
      }
      results[translate] = Snapshot(vm, error);
    }
    EXPECT_EQ(results[1], results[0]) << source;
  }
}

// A script function's calls follow its fields when a host changes them between
// runs, and faulty fields raise what they raise without the translation.
TEST(VmTranslation, CallsFollowTheCalleesFields) {
  auto callee = Script("f", ValueType::Int, {ValueType::Int, ValueType::Int},
                       Code({Op::I_LOAD, 0, Op::I_LOAD, 1, Op::I_SUB, Op::RETURN}), {}, {0, 2, 0, 0, 0, 0, 0});
  auto module = Script("__module", ValueType::Int, {}, Code({Op::I_U8, 9, Op::I_U8, 4, Op::CALL, 0}));
  module->functions = {callee};
  auto run = [&](bool translate) {
    VM vm;
    vm.translate = translate;
    std::string error;
    try {
      vm.Execute(*module);
    } catch (const ScriptError& e) {
      error = e.what();
    }
    return Snapshot(vm, error);
  };
  auto expectSame = [&](const char* what) {
    const std::string reference = run(false);
    EXPECT_EQ(run(true), reference) << what;
    EXPECT_EQ(run(true), reference) << what << ", run again";
  };
  expectSame("as built");
  (*callee->op)[5] = static_cast<uint8_t>(Op::I_ADD);  // the code changed in place
  expectSame("code changed");
  callee->localCounts = {0, 3, 0, 0, 0, 0, 0};
  expectSame("more locals");
  callee->arguments = {ValueType::Int};
  expectSame("one parameter");
  callee->arguments = {ValueType::Int, ValueType::Int, ValueType::Int, ValueType::Int};
  expectSame("a parameter without a slot");
  callee->arguments = {ValueType::Void};
  expectSame("a parameter without a type");
  callee->arguments = {ValueType::Int};
  callee->localCounts = {0, 5000, 0, 0, 0, 0, 0};
  expectSame("too many locals");
  callee->localCounts = {};
  callee->arguments = {};
  expectSame("no locals");
  callee->localCounts = {0, 2, 0, 0, 0, 0, 0};
  callee->arguments = {ValueType::Int, ValueType::Int};
  module->op = Code({Op::I_U8, 9, Op::CALL, 0});
  expectSame("an argument missing");
  EXPECT_NE(run(true).find("pop from empty Int stack"), std::string::npos);
}

// Host code run by the caller may change a callee between two of its calls in one run.
TEST(VmTranslation, ACalleeChangedDuringTheRunIsFollowed) {
  auto leaf = Script("leaf", ValueType::Int, {ValueType::Int}, Code({Op::I_LOAD, 0, Op::I_U8, 3, Op::I_SUB, Op::RETURN}),
                     {}, {0, 1, 0, 0, 0, 0, 0});
  auto change = std::make_shared<Function>();
  change->name = "change";
  change->execute = [leaf](Function&, VM&) {
    (*leaf->op)[4] = static_cast<uint8_t>(Op::I_MUL);
    leaf->localCounts = {0, 2, 0, 0, 0, 0, 0};
  };
  auto module = Script("__module", ValueType::Void, {},
                       Code({Op::I_U8, 10, Op::CALL, 0, Op::CALL, 1, Op::I_U8, 10, Op::CALL, 0, Op::I_U8, 7, Op::CALL, 0}));
  module->functions = {leaf, change};
  std::string results[2];
  for (bool translate : {false, true}) {
    *leaf->op = Code({Op::I_LOAD, 0, Op::I_U8, 3, Op::I_SUB, Op::RETURN});
    leaf->localCounts = {0, 1, 0, 0, 0, 0, 0};
    VM vm;
    vm.translate = translate;
    vm.Execute(*module);
    results[translate] = Snapshot(vm, "");
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(results[1].find("i: 7 30 21"), std::string::npos) << results[1];
}

// A call with Int parameters that ends, faults or runs out of budget leaves its
// depth as it found it, and the next call at that depth starts from zeroed locals.
TEST(VmTranslation, IntCallsLeaveNoLocalsBehind) {
  auto fails = Script("fails", ValueType::Void, {ValueType::Int}, Code({Op::I_LOAD, 0, Op::I_STORE, 1, Op::B_POP}), {},
                      {0, 2, 0, 0, 0, 0, 0});
  auto spins = Script("spins", ValueType::Void, {ValueType::Int}, Code({Op::I_LOAD, 0, Op::I_STORE, 1, Op::NOP, Op::NOP, Op::NOP, Op::NOP, Op::NOP,
                                                                 Op::CONTINUE, 0}),
                      {}, {0, 2, 0, 0, 0, 0, 0});
  auto keeps = Script("keeps", ValueType::Void, {ValueType::Int}, Code({Op::I_LOAD, 0, Op::I_STORE, 1}), {},
                      {0, 2, 0, 0, 0, 0, 0});
  auto reads = Script("reads", ValueType::Int, {ValueType::Int}, Code({Op::I_LOAD, 1, Op::RETURN}), {}, {0, 2, 0, 0, 0, 0, 0});
  const std::vector<FunctionRef> callees = {fails, spins, reads, keeps};
  std::string results[2];
  for (bool translate : {false, true}) {
    VM vm;
    vm.translate = translate;
    std::string out;
    for (const auto& code : {Code({Op::I_U8, 5, Op::CALL, 0}), Code({Op::I_U8, 6, Op::CALL, 2}),
                             Code({Op::I_U8, 8, Op::CALL, 1}), Code({Op::I_U8, 9, Op::CALL, 2}),
                             Code({Op::I_U8, 4, Op::CALL, 3, Op::I_U8, 1, Op::CALL, 2})}) {
      out += RunError(vm, code, VM::NoConsts(), callees) + " depth " + std::to_string(vm.CallDepth()) + "; ";
    }
    EXPECT_EQ(out, "pop from empty Bool stack depth 0;  depth 0; script failed to halt depth 0;  depth 0;  depth 0; ");
    results[translate] = Snapshot(vm, out);
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(results[1].find("i: 0 0 0\n"), std::string::npos) << results[1];  // not 5, 8 and 4
}

// A call that faults leaves nothing in the callee locals that the next call at
// its depth could see.
TEST(VmTranslation, AFaultLeavesNoLocalsForTheNextCall) {
  auto fails = Script("fails", ValueType::Void, {ValueType::String}, Code({Op::S_LOAD, 0, Op::S_STORE, 1, Op::B_POP}), {},
                      {0, 0, 0, 2, 0, 0, 0});
  auto reads = Script("reads", ValueType::String, {}, Code({Op::S_LOAD, 1}), {}, {0, 1, 0, 0, 0, 0, 0});
  const std::vector<FunctionRef> callees = {fails, reads};
  std::string results[2];
  for (bool translate : {false, true}) {
    VM vm;
    vm.translate = translate;
    const ValueSet pools = Pools({}, {}, {"x"});
    std::string first = RunError(vm, Code({Op::S_CONST, 0, Op::CALL, 0}), pools, callees);
    std::string second = RunError(vm, Code({Op::CALL, 1}), pools, callees);
    EXPECT_EQ(first, "pop from empty Bool stack");
    EXPECT_EQ(second, "S_LOAD at 0: local index outside the locals");
    results[translate] = Snapshot(vm, first + " / " + second);
  }
  EXPECT_EQ(results[1], results[0]);
}

}  // namespace
