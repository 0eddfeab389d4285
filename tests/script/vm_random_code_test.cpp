#include <gtest/gtest.h>

#include <random>

#include "tests/script/vm_test_support.h"

namespace {

using namespace vmtest;

// Random byte code handed to the machine either runs or raises ScriptError; it
// never crashes, reads outside a table or raises anything else (the sanitizers
// watch the reads).
TEST(VmRandomCode, RaisesErrorsAndNeverCrashes) {
  std::mt19937 rng(20261226);
  auto byte = [&](int limit) { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, limit)(rng)); };

  ValueSet pools = Pools({-1, 300, std::numeric_limits<int32_t>::min()}, {0.5f, -0.0f},
                         {"", "a", "[1,{\"k\":2}]", " 7 ", "true"});
  auto native = std::make_shared<Function>();
  native->name = "native";
  native->resultType = ValueType::Int;
  native->arguments = {ValueType::Int, ValueType::String};
  native->localCounts = {0, 1, 0, 1, 0, 0, 0};
  native->execute = [](Function&, VM& vm) { vm.StackPush(vm.locals.i[0]); };
  auto unbound = std::make_shared<Function>();
  unbound->name = "unbound";

  int completed = 0, raised = 0;
  for (int run = 0; run < 20000; ++run) {
    std::vector<uint8_t> code(1 + byte(95));
    for (uint8_t& b : code) b = byte(9) < 8 ? byte(100) : byte(255);
    auto self = Script("self", static_cast<ValueType>(byte(7)), {}, code, pools, {2, 2, 2, 2, 2, 2, 2});
    auto callee = Script("callee", ValueType::Var, {ValueType::Var, ValueType::Int}, std::vector<uint8_t>(code.rbegin(), code.rend()),
                         pools, {0, 1, 0, 0, 0, 0, 1});
    self->functions = {native, callee, unbound, self};
    try {
      VM vm(self->localCounts);
      // a few values of every type, so that the code gets past its first pops
      for (int k = 0; k < 3; ++k) {
        vm.StackPush(k == 1);
        vm.StackPush(int32_t{k - 1});
        vm.StackPush(0.5f * static_cast<float>(k));
        vm.StackPush(k == 0 ? Text() : Text("t"));
        vm.StackPush(k == 0 ? MapRef() : NewMap());
        vm.StackPush(k == 0 ? ListRef() : NewList());
        vm.StackPush(k == 0 ? Var() : Var(k));
      }
      vm.Execute(*self->op, self->consts, self->functions);
      ++completed;
    } catch (const ScriptError&) {
      ++raised;
    }
    self->functions.clear();  // the table holds the function itself
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(raised, 0);
}

}  // namespace
