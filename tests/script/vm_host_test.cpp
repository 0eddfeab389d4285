/*
 * Checks the VM from the host's side: typed value sets, the mapping from types to opcodes, Eval on
 * a function, calls between functions and the limits that stop runaway scripts. Functions are
 * assembled by hand from a result type, argument types, byte code, constant pools and seven local
 * counts. A caller reaches a callee through its functions table, so that table is filled before
 * the caller runs. Most tests need just a result and use Eval; those that look at the stacks build
 * a VM themselves. Failures surface as ScriptError.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/host.h"
#include "tests/script/vm_test_support.h"

namespace {

using namespace vmtest;

TEST(ScriptValueSet, SizesByType) {
  // The seven counts run in the order bool, int, float, string, object, array, dynamic value; the
  // other arrays of seven numbers below use the same order.
  ValueSet set(std::array<int32_t, 7>{0, 2, 0, 0, 0, 0, 0});
  ASSERT_EQ(set.i.size(), 2u);
  EXPECT_EQ(set.i[0], 0);
  EXPECT_EQ(set.i[1], 0);
  EXPECT_TRUE(set.b.empty() && set.f.empty() && set.s.empty() && set.o.empty() && set.a.empty() && set.v.empty());
  ValueSet defaults(std::array<int32_t, 7>{1, 0, 1, 1, 1, 1, 1});
  EXPECT_FALSE(defaults.b[0]);
  EXPECT_EQ(defaults.f[0], 0.0f);
  EXPECT_FALSE(defaults.s[0].has_value());
  EXPECT_FALSE(defaults.o[0]);
  EXPECT_FALSE(defaults.a[0]);
  EXPECT_TRUE(defaults.v[0].IsNull());
}

TEST(ScriptHost, TypeOfAndOpFamilies) {
  static_assert(VM::TypeOf<bool>() == ValueType::Bool);
  static_assert(VM::TypeOf<int32_t>() == ValueType::Int);
  static_assert(VM::TypeOf<float>() == ValueType::Float);
  static_assert(VM::TypeOf<std::string>() == ValueType::String);
  static_assert(VM::TypeOf<MapRef>() == ValueType::Object);
  static_assert(VM::TypeOf<ListRef>() == ValueType::Array);
  static_assert(VM::TypeOf<Var>() == ValueType::Var);
  static_assert(VM::TypeOf<double>() == ValueType::Void);
  // An opcode family is named by its Bool member and the type picks the sibling: B_TO_V with Array
  // gives A_TO_V.
  EXPECT_EQ(OpHelper::Op4Type(Op::B_LOAD, ValueType::Int), Op::I_LOAD);
  EXPECT_EQ(OpHelper::Op4Type(Op::B_TO_V, ValueType::Array), Op::A_TO_V);
  EXPECT_EQ(OpHelper::Op4Type(Op::V_TO_B, ValueType::String), Op::V_TO_S);
  EXPECT_TRUE(OpHelper::IsConstOp(Op::S_CONST));
  EXPECT_TRUE(OpHelper::IsArgOp(Op::V_STORE));
  EXPECT_TRUE(OpHelper::IsArgOp(Op::A_NEW));
  EXPECT_FALSE(OpHelper::IsArgOp(Op::I_CONST));
  EXPECT_FALSE(OpHelper::IsArgOp(Op::B_POP));
  EXPECT_TRUE(OpHelper::IsArg2Op(Op::LONG_IF));
  EXPECT_STREQ(OpName(Op::S_PARSE_JSON), "S_PARSE_JSON");
  EXPECT_STREQ(ValueTypeName(ValueType::Object), "Object");
}

TEST(ScriptHost, EvalPopsExactlyOneResult) {
  // int f() { return 3; } leaves 3 on the integer stack
  auto f = Script("f", ValueType::Int, {}, Code({Op::I_U8, 3, Op::RETURN}));
  EXPECT_EQ(f->Eval<int32_t>(), 3);
  EXPECT_FLOAT_EQ(f->Eval<float>(), 3.0f);
  EXPECT_EQ(f->Eval<std::string>(), "3");
  EXPECT_EQ(f->Eval<bool>(), true);
  EXPECT_NO_THROW(f->Eval());
  // No RETURN here: running off the end of the code finishes it normally.
  auto seven = Script("seven", ValueType::Int, {}, Code({Op::I_U8, 7}));
  EXPECT_FLOAT_EQ(seven->Eval<float>(), 7.0f);
  EXPECT_EQ(seven->Eval<std::string>(), "7");
  // two values left: the top one is the result
  auto two = Script("two", ValueType::Int, {}, Code({Op::I_U8, 1, Op::I_U8, 2}));
  EXPECT_EQ(two->Eval<int32_t>(), 2);
  // a Void module answers the default; an Object result is not popped
  auto module = Script("__module", ValueType::Void, {}, Code({Op::I_U8, 1, Op::I_U8, 2, Op::I_ADD}));
  EXPECT_EQ(module->Eval<int32_t>(), 0);
  auto object = Script("o", ValueType::Object, {}, Code({Op::O_NEW, 0}));
  EXPECT_EQ(object->Eval<int32_t>(), 0);
  auto text = Script("t", ValueType::String, {}, Code({Op::S_CONST, 0}), Pools({}, {}, {" 12 "}));
  EXPECT_EQ(text->Eval<int32_t>(), 12);
  // Eval of a function that leaves no result raises (pop from an empty stack)
  auto nothing = Script("n", ValueType::Int, {}, Code({Op::NOP}));
  EXPECT_THROW(nothing->Eval<int32_t>(), ScriptError);
  EXPECT_THROW(nothing->Eval(), ScriptError);
}

// Eval needs byte code: a function that has just a native handler is refused by name, before the
// handler can run.
TEST(ScriptHost, EvalRunsOnlyByteCode) {
  Function native;
  native.name = "native";
  native.resultType = ValueType::Int;
  bool called = false;
  native.execute = [&](Function&, VM& vm) {
    called = true;
    vm.StackPush(int32_t{1});
  };
  try {
    native.Eval<int32_t>();
    FAIL() << "expected an error";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Failed to invoke QuibixScrip function: native");
  }
  EXPECT_FALSE(called);
  // locals start at their defaults
  auto locals = Script("l", ValueType::String, {}, Code({Op::S_LOAD, 0, Op::S_LEN, Op::I_TO_V, Op::V_TO_S}), {},
                       {0, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(locals->Eval<std::string>(), "0");
}

// StackPopAs takes the value from the stack named by its argument and then converts it to the
// template type.
TEST(ScriptHost, StackPopAsConverts) {
  VM vm;
  vm.StackPush(true);
  vm.StackPush(2.5f);
  vm.StackPush("x");
  EXPECT_EQ(vm.StackPopAs<std::string>(ValueType::String), "x");
  EXPECT_EQ(vm.StackPopAs<int32_t>(ValueType::Float), 2);
  EXPECT_EQ(vm.StackPopAs<std::string>(ValueType::Bool), "True");
  vm.StackPush(NewList());
  // An array has no int form: the answer is the default 0 and the array stays on its stack, as the
  // count of 1 shows.
  EXPECT_EQ(vm.StackPopAs<int32_t>(ValueType::Array), 0);
  EXPECT_EQ(vm.StackCount(ValueType::Array), 1);
  vm.StackPush(Text());
  EXPECT_FALSE(vm.StackPopAs<Text>(ValueType::String).has_value());
}

TEST(ScriptCalls, ArgumentsLandByPositionPerType) {
  // int sub(int a, int b) { return a - b; }
  auto sub = Script("sub", ValueType::Int, {ValueType::Int, ValueType::Int},
                    Code({Op::I_LOAD, 0, Op::I_LOAD, 1, Op::I_SUB, Op::RETURN}), {}, {0, 2, 0, 0, 0, 0, 0});
  auto module = Script("__module", ValueType::Int, {}, Code({Op::I_U8, 5, Op::I_U8, 3, Op::CALL, 0}));
  module->functions = {sub};
  // Arguments are pushed left to right, so 5 lands in int local 0 and 3 in int local 1; swapped
  // they would give -2.
  EXPECT_EQ(module->Eval<int32_t>(), 2);

  // float mix(int a, float x, int b) = a * 10 + b + x
  auto mix = Script("mix", ValueType::Float, {ValueType::Int, ValueType::Float, ValueType::Int},
                    Code({Op::I_LOAD, 0, Op::I_U8, 10, Op::I_MUL, Op::I_LOAD, 1, Op::I_ADD, Op::I_TO_V, Op::V_TO_F,
                          Op::F_LOAD, 0, Op::F_ADD}),
                    {}, {0, 2, 1, 0, 0, 0, 0});
  auto caller = Script("__module", ValueType::Float, {}, Code({Op::I_U8, 4, Op::F_CONST, 0, Op::I_U8, 2, Op::CALL, 0}),
                       Pools({}, {0.5f}));
  caller->functions = {mix};
  // Locals are numbered per type: a=4 is int 0, b=2 is int 1 and x=0.5 is float 0, giving 4 * 10 +
  // 2 + 0.5. Swapping the ints would give 24.5.
  EXPECT_FLOAT_EQ(caller->Eval<float>(), 42.5f);
}

TEST(ScriptCalls, NativeHandlersAndLocalsRestore) {
  // import string greet(string name, int times);
  auto greet = std::make_shared<Function>();
  greet->name = "greet";
  greet->resultType = ValueType::String;
  greet->arguments = {ValueType::String, ValueType::Int};
  greet->localCounts = {0, 1, 0, 1, 0, 0, 0};
  int calls = 0;
  // A handler finds its arguments in vm.locals, sized by localCounts just as for byte code, and
  // returns its result by pushing it.
  greet->execute = [&](Function& self, VM& vm) {
    ++calls;
    EXPECT_EQ(&self, greet.get());
    std::string out;
    for (int k = 0; k < vm.locals.i[0]; ++k) out += *vm.locals.s[0];
    vm.StackPush(out);
  };
  // the caller's locals survive the call
  auto module = Script("__module", ValueType::String, {},
                       Code({Op::I_U8, 77, Op::I_STORE, 0, Op::S_CONST, 0, Op::I_U8, 3, Op::CALL, 0, Op::I_LOAD, 0}),
                       Pools({}, {}, {"ab"}), {0, 1, 0, 0, 0, 0, 0});
  module->functions = {greet};
  VM vm(module->localCounts);
  vm.Execute(*module->op, module->consts, module->functions);
  // During the call int local 0 held the callee's 3; reading 77 afterwards shows the caller's
  // frame came back.
  EXPECT_EQ(vm.PopInt(), 77);
  EXPECT_EQ(vm.PopString(), Text("ababab"));
  EXPECT_EQ(vm.StackCount(ValueType::Int), 0);
  EXPECT_EQ(calls, 1);
}

// An import starts with neither byte code nor handler, so the module can be built and fails just
// when the CALL is reached.
TEST(ScriptCalls, UnboundImportRaisesAtTheCall) {
  auto import = std::make_shared<Function>();
  import->name = "log";
  import->arguments = {ValueType::Int};
  import->localCounts = {0, 1, 0, 0, 0, 0, 0};
  auto module = Script("__module", ValueType::Void, {}, Code({Op::I_U8, 1, Op::CALL, 0}));
  module->functions = {import};
  try {
    module->Eval();
    FAIL() << "expected an error";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Failed to invoke QuibixScrip function: log");
  }
  int32_t logged = 0;
  // BindImport looks the name up in the module's function table and reports whether it was found.
  // The handler captures logged by reference, so it must not run after this test ends.
  EXPECT_TRUE(BindImport(*module, "log", [&](Function&, VM& vm) { logged = vm.locals.i[0]; }));
  EXPECT_FALSE(BindImport(*module, "missing", [](Function&, VM&) {}));
  EXPECT_EQ(FindFunction(*module, "log"), import);
  EXPECT_NO_THROW(module->Eval());
  EXPECT_EQ(logged, 1);
}

TEST(ScriptCalls, ParametersWithoutSlotsRaise) {
  auto bad = Script("bad", ValueType::Void, {ValueType::Int}, Code({Op::NOP}));  // no local counts
  auto module = Script("__module", ValueType::Void, {}, Code({Op::I_U8, 1, Op::CALL, 0}));
  module->functions = {bad};
  EXPECT_THROW(module->Eval(), ScriptError);
  // Slots exist for every type here, yet a Void parameter has no stack to come from and is still
  // refused.
  auto voidParam = Script("v", ValueType::Void, {ValueType::Void}, Code({Op::NOP}), {}, {1, 1, 1, 1, 1, 1, 1});
  module->functions = {voidParam};
  EXPECT_THROW(module->Eval(), ScriptError);
}

TEST(ScriptCalls, OversizedLocalCountsRaise) {
  // 2^30 ints would take 4 GiB, so the counts have to be checked before the frame is allocated,
  // both in Eval and in CALL.
  auto huge = Script("huge", ValueType::Void, {}, Code({Op::NOP}), {}, {0, 1 << 30, 0, 0, 0, 0, 0});
  EXPECT_THROW(huge->Eval(), ScriptError);
  auto module = Script("__module", ValueType::Void, {}, Code({Op::CALL, 0}));
  module->functions = {huge};
  EXPECT_THROW(module->Eval(), ScriptError);
}

TEST(ScriptCalls, NestingIsBounded) {
  // a function whose callee table holds itself
  auto self = Script("again", ValueType::Void, {}, Code({Op::CALL, 0}));
  self->functions = {self};
  VM vm;
  try {
    vm.Call(*self);
    FAIL() << "expected an error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("nested calls"), std::string::npos) << e.what();
  }
  self->functions.clear();  // break the reference cycle
  // a native handler that re-enters the machine counts too
  Function reenter;
  reenter.name = "reenter";
  // No CALL opcode takes part here, so the depth cannot be counted in that instruction alone.
  reenter.execute = [](Function& f, VM& vm) { vm.Call(f); };
  VM other;
  EXPECT_THROW(other.Call(reenter), ScriptError);
}

TEST(ScriptCalls, WorkOfOneMachineIsBounded) {
  // each level calls the next 2000 times: far beyond any compiled script
  auto leaf = Script("leaf", ValueType::Void, {}, std::vector<uint8_t>(2000, static_cast<uint8_t>(Op::NOP)));
  std::vector<uint8_t> calls;
  for (int k = 0; k < 1000; ++k) calls.insert(calls.end(), {static_cast<uint8_t>(Op::CALL), 0});
  auto middle = Script("middle", ValueType::Void, {}, calls);
  middle->functions = {leaf};
  auto top = Script("top", ValueType::Void, {}, calls);
  top->functions = {middle};
  try {
    top->Eval();
    FAIL() << "expected an error";
  } catch (const ScriptError& e) {
    // Run to the end this would take 1000 * 1000 * 2000 = 2 billion NOPs, while each code on its
    // own is short enough to pass. The limit therefore has to add up work across calls.
    EXPECT_STREQ(e.what(), "script failed to halt");
  }
}

}  // namespace
