/*
 * Runs short byte codes directly on a VM and checks each group of opcodes: arithmetic,
 * comparisons, texts, conversions, maps, lists, jumps, JSON and the limits on work, stack depth
 * and size. The host pushes operands where needed, Execute runs the code with its constant pools,
 * and results are popped or read from the locals. Each type of value has its own stack, so order
 * matters within a type and not across types. Stacks and locals outlive a run, which lets one VM
 * serve several codes in a row. RunError gives the error text, or an empty string when the code
 * ends normally.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/script/vm_test_support.h"

namespace {

using namespace vmtest;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// pool feeds I_CONST, which the cases need for values outside the 0 to 255 that an I_U8 operand
// byte can hold.
struct IntCase {
  const char* name;
  std::vector<uint8_t> code;
  std::vector<int32_t> pool;
  int32_t expected;
};

// Division by zero gives 0 and quotients are cut toward zero, so -7/2 is -3. Signed overflow is
// undefined in C++ and min/-1 can trap in hardware, so the results are pinned to 32-bit wrapping:
// max*max is 2^62 - 2^32 + 1, whose low 32 bits are 1.
TEST(VmIntegers, ArithmeticWrapsAndDivisionNeverTraps) {
  const IntCase cases[] = {
      {"7/0", Code({Op::I_U8, 7, Op::I_U8, 0, Op::I_DIV}), {}, 0},
      {"-7/2", Code({Op::I_CONST, 0, Op::I_U8, 2, Op::I_DIV}), {-7}, -3},
      {"7/-2", Code({Op::I_U8, 7, Op::I_CONST, 0, Op::I_DIV}), {-2}, -3},
      {"min/-1", Code({Op::I_CONST, 0, Op::I_CONST, 1, Op::I_DIV}), {kMin, -1}, kMin},
      {"min/0", Code({Op::I_CONST, 0, Op::I_U8, 0, Op::I_DIV}), {kMin}, 0},
      {"max+1", Code({Op::I_CONST, 0, Op::I_U8, 1, Op::I_ADD}), {kMax}, kMin},
      {"min-1", Code({Op::I_CONST, 0, Op::I_U8, 1, Op::I_SUB}), {kMin}, kMax},
      {"min*-1", Code({Op::I_CONST, 0, Op::I_CONST, 1, Op::I_MUL}), {kMin, -1}, kMin},
      {"max*max", Code({Op::I_CONST, 0, Op::I_CONST, 0, Op::I_MUL}), {kMax}, 1},
      {"-min", Code({Op::I_CONST, 0, Op::I_NEG}), {kMin}, kMin},
      {"6*7", Code({Op::I_U8, 6, Op::I_U8, 7, Op::I_MUL}), {}, 42},
      {"3-10", Code({Op::I_U8, 3, Op::I_U8, 10, Op::I_SUB}), {}, -7},
      {"u8 255", Code({Op::I_U8, 255}), {}, 255},
  };
  for (const IntCase& c : cases) {
    VM vm;
    ValueSet pools = Pools(c.pool);
    vm.Execute(c.code, pools, {});
    ASSERT_EQ(vm.StackCount(ValueType::Int), 1) << c.name;
    EXPECT_EQ(vm.PopInt(), c.expected) << c.name;
  }
}

struct BoolCase {
  const char* name;
  std::vector<uint8_t> code;
  bool expected;
};

// Operands are pushed left then right, so 2<3 pushes 2 first. The prefix and suffix cases push the
// text first and the part to look for second.
TEST(VmComparisons, BooleanResults) {
  const BoolCase cases[] = {
      {"not", Code({Op::B_FALSE, Op::B_NOT}), true},
      {"and", Code({Op::B_TRUE, Op::B_FALSE, Op::B_AND}), false},
      {"or", Code({Op::B_TRUE, Op::B_FALSE, Op::B_OR}), true},
      {"xor", Code({Op::B_TRUE, Op::B_TRUE, Op::B_XOR}), false},
      {"beq", Code({Op::B_FALSE, Op::B_FALSE, Op::B_EQ}), true},
      {"2<3", Code({Op::I_U8, 2, Op::I_U8, 3, Op::I_LT}), true},
      {"2>3", Code({Op::I_U8, 2, Op::I_U8, 3, Op::I_GT}), false},
      {"3==3", Code({Op::I_U8, 3, Op::I_U8, 3, Op::I_EQ}), true},
      {"f 1.5<2.5", Code({Op::F_CONST, 0, Op::F_CONST, 1, Op::F_LT}), true},
      {"f 1.5>2.5", Code({Op::F_CONST, 0, Op::F_CONST, 1, Op::F_GT}), false},
      {"f 1.5==1.5", Code({Op::F_CONST, 0, Op::F_CONST, 0, Op::F_EQ}), true},
      {"s a==a", Code({Op::S_CONST, 0, Op::S_CONST, 0, Op::S_EQ}), true},
      {"s a==b", Code({Op::S_CONST, 0, Op::S_CONST, 1, Op::S_EQ}), false},
      {"startswith", Code({Op::S_CONST, 2, Op::S_CONST, 0, Op::S_STARTSWITH}), true},
      {"endswith", Code({Op::S_CONST, 2, Op::S_CONST, 1, Op::S_ENDSWITH}), true},
      {"endswith no", Code({Op::S_CONST, 2, Op::S_CONST, 0, Op::S_ENDSWITH}), false},
  };
  ValueSet pools = Pools({}, {1.5f, 2.5f}, {"a", "b", "ab"});
  for (const BoolCase& c : cases) {
    VM vm;
    vm.Execute(c.code, pools, {});
    ASSERT_EQ(vm.StackCount(ValueType::Bool), 1) << c.name;
    EXPECT_EQ(vm.PopBool(), c.expected) << c.name;
  }
}

TEST(VmFloats, IeeeArithmetic) {
  ValueSet pools = Pools({}, {1.5f, 0.0f, 4.0f});
  VM vm;
  vm.Execute(Code({Op::F_CONST, 0, Op::F_CONST, 2, Op::F_MUL, Op::F_CONST, 2, Op::F_SUB, Op::F_NEG}), pools, {});
  EXPECT_FLOAT_EQ(vm.PopFloat(), -2.0f);
  // Unlike int division, which answers 0, a float divided by zero gives infinity, and 0/0 gives
  // NaN; neither raises.
  vm.Execute(Code({Op::F_CONST, 0, Op::F_CONST, 1, Op::F_DIV}), pools, {});
  EXPECT_TRUE(std::isinf(vm.PopFloat()));
  vm.Execute(Code({Op::F_CONST, 1, Op::F_CONST, 1, Op::F_DIV}), pools, {});
  EXPECT_TRUE(std::isnan(vm.PopFloat()));
}

TEST(VmStrings, NullTextsAndNulls) {
  VM vm;
  ValueSet pools = Pools({}, {}, {"ab"});
  // null + "ab"; two nulls are equal; a null and "" are not
  vm.StackPush(Text());
  // Pushed before the code runs, the null is the left operand of S_ADD and counts as empty text.
  vm.Execute(Code({Op::S_CONST, 0, Op::S_ADD}), pools, {});
  EXPECT_EQ(vm.PopString(), Text("ab"));
  vm.StackPush(Text());
  vm.StackPush(Text());
  vm.Execute(Code({Op::S_EQ}));
  EXPECT_TRUE(vm.PopBool());
  vm.StackPush(Text());
  vm.StackPush(Text(""));
  vm.Execute(Code({Op::S_EQ}));
  EXPECT_FALSE(vm.PopBool());
  vm.StackPush(Text());
  vm.Execute(Code({Op::S_LEN}));
  EXPECT_EQ(vm.PopInt(), 0);
  vm.StackPush(Text());
  EXPECT_NE(RunError(vm, Code({Op::S_TOLOWER})), "");
}

TEST(VmStrings, LengthsCountUtf16Units) {
  VM vm;
  vm.StackPush("h\xC3\xA9llo \xF0\x9F\x98\x80");  // é is one unit, the emoji two
  vm.Execute(Code({Op::S_LEN}));
  EXPECT_EQ(vm.PopInt(), 8);
}

struct SubCase {
  Text text;
  int32_t start, count;
  std::string expected;
};

// A negative start counts from the end: -2 in "hello" is index 3, and the count of 9 is cut at the
// end, giving "lo". A start before the beginning, such as -9, becomes 0. A negative count or a
// null text gives an empty text, not null. Positions are UTF-16 units, so the emoji after "a"
// needs a count of 2.
TEST(VmStrings, SubstringAlwaysPopsBothIntegers) {
  const SubCase cases[] = {
      {"hello", -2, 9, "lo"}, {"hello", 5, 1, ""},  {"hello", 1, 3, "ell"}, {"hello", 0, 0, ""},
      {"hello", -9, 2, "he"}, {"hello", 2, -1, ""}, {Text(), 0, 3, ""},     {"h\xC3\xA9llo", 1, 2, "\xC3\xA9l"},
      {"a\xF0\x9F\x98\x80", 1, 2, "\xF0\x9F\x98\x80"},
  };
  for (const SubCase& c : cases) {
    VM vm;
    vm.StackPush(c.text);
    vm.StackPush(c.start);
    vm.StackPush(c.count);
    vm.Execute(Code({Op::S_SUB}));
    EXPECT_EQ(vm.StackCount(ValueType::Int), 0);
    EXPECT_EQ(vm.PopString(), Text(c.expected)) << c.start << " " << c.count;
  }
}

TEST(VmStrings, CaseMapping) {
  VM vm(std::array<int32_t, 7>{0, 0, 0, 1, 0, 0, 0});
  vm.StackPush("Hello \xC3\x89t\xC3\xA9 I");
  // S_DUP is needed because each mapping consumes its text: the lower case copy goes to the local,
  // and the original below it is then mapped to upper case. Accented letters are mapped as well as
  // ASCII.
  vm.Execute(Code({Op::S_DUP, Op::S_TOLOWER, Op::S_STORE, 0, Op::S_TOUPPER}));
  EXPECT_EQ(vm.PopString(), Text("HELLO \xC3\x89T\xC3\x89 I"));
  EXPECT_EQ(vm.locals.s[0], Text("hello \xC3\xA9t\xC3\xA9 i"));
}

struct ConversionCase {
  const char* name;
  Var input;
  Op op;
  Var expected;  // compared through the result's own stack
};

// Int conversion rounds to nearest with ties to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
// For that reason -2147483648.5 still fits, as it rounds to the smallest int. Int and bool text
// may have blanks around it, bool words ignore case, and float text may carry thousands
// separators.
TEST(VmConversions, FromDynamicValues) {
  MapRef map = NewMap();
  const ConversionCase cases[] = {
      {"int of ' 42 '", Var(" 42 "), Op::V_TO_I, Var(42)},
      {"int of 2.5f", Var(2.5f), Op::V_TO_I, Var(2)},
      {"int of 3.5f", Var(3.5f), Op::V_TO_I, Var(4)},
      {"int of -2.5", Var(-2.5), Op::V_TO_I, Var(-2)},
      {"int of -3.7", Var(-3.7), Op::V_TO_I, Var(-4)},
      {"int of -2147483648.5", Var(-2147483648.5), Op::V_TO_I, Var(std::numeric_limits<int32_t>::min())},
      {"int of null", Var(), Op::V_TO_I, Var(0)},
      {"int of true", Var(true), Op::V_TO_I, Var(1)},
      {"int of long", Var(int64_t{-5}), Op::V_TO_I, Var(-5)},
      {"bool of ' TRUE '", Var(" TRUE "), Op::V_TO_B, Var(true)},
      {"bool of 'False'", Var("False"), Op::V_TO_B, Var(false)},
      {"bool of 0", Var(0), Op::V_TO_B, Var(false)},
      {"bool of 0.5", Var(0.5), Op::V_TO_B, Var(true)},
      {"bool of null", Var(), Op::V_TO_B, Var(false)},
      {"float of '1,234.5'", Var("1,234.5"), Op::V_TO_F, Var(1234.5f)},
      {"float of 7", Var(7), Op::V_TO_F, Var(7.0f)},
      {"float of true", Var(true), Op::V_TO_F, Var(1.0f)},
      {"float of 1e300", Var(1e300), Op::V_TO_F, Var(std::numeric_limits<float>::infinity())},
      {"string of true", Var(true), Op::V_TO_S, Var("True")},
      {"string of false", Var(false), Op::V_TO_S, Var("False")},
      {"string of 7", Var(7), Op::V_TO_S, Var("7")},
      {"string of 0.1f", Var(0.1f), Op::V_TO_S, Var("0.1")},
      {"string of 7.0f", Var(7.0f), Op::V_TO_S, Var("7")},
      {"string of -1.5", Var(-1.5), Op::V_TO_S, Var("-1.5")},
      {"string of long", Var(int64_t{1} << 40), Op::V_TO_S, Var("1099511627776")},
      {"string of null", Var(), Op::V_TO_S, Var("")},
      {"string of map", Var(map), Op::V_TO_S, Var("[Object]")},
  };
  for (const ConversionCase& c : cases) {
    VM vm;
    vm.StackPush(c.input);
    vm.Execute(Code({c.op, Op::NOP}));
    EXPECT_EQ(vm.StackCount(ValueType::Var), 0) << c.name;
    switch (c.op) {
      case Op::V_TO_I: EXPECT_EQ(Var(vm.PopInt()), c.expected) << c.name; break;
      case Op::V_TO_B: EXPECT_EQ(Var(vm.PopBool()), c.expected) << c.name; break;
      case Op::V_TO_F: EXPECT_EQ(Var(vm.PopFloat()), c.expected) << c.name; break;
      default: EXPECT_EQ(Var(vm.PopString()), c.expected) << c.name; break;
    }
  }
}

// 2147483647.5 ties to the even 2147483648, one past the largest int. The text "4.2" is refused
// although a fractional number would be rounded, because int text must be whole.
TEST(VmConversions, FailuresRaise) {
  const std::pair<Var, Op> cases[] = {
      {Var("abc"), Op::V_TO_I},  {Var(2147483647.5), Op::V_TO_I},  {Var("4.2"), Op::V_TO_I},         {Var(3e9f), Op::V_TO_I},
      {Var(int64_t{1} << 40), Op::V_TO_I}, {Var(std::nan("")), Op::V_TO_I}, {Var(NewMap()), Op::V_TO_I},
      {Var("yes"), Op::V_TO_B},  {Var(NewList()), Op::V_TO_B},     {Var("1.2.3"), Op::V_TO_F},
      {Var(NewMap()), Op::V_TO_F},
  };
  for (const auto& [input, op] : cases) {
    VM vm;
    vm.StackPush(input);
    EXPECT_NE(RunError(vm, Code({op})), "") << OpName(op) << " " << VarToString(input);
  }
}

TEST(VmConversions, MapAndListConversionsKeepReferences) {
  VM vm(std::array<int32_t, 7>{0, 0, 0, 0, 1, 1, 0});
  MapRef map = NewMap();
  ListRef list = NewList();
  vm.StackPush(Var(map));
  vm.StackPush(Var(list));
  vm.StackPush(Var(5));
  vm.StackPush(Var(5));
  // a number becomes a fresh map and a fresh list; a map and a list stay themselves
  vm.Execute(Code({Op::V_TO_O, Op::O_STORE, 0, Op::V_TO_A, Op::A_STORE, 0, Op::V_TO_A, Op::V_TO_O}));
  ASSERT_TRUE(vm.locals.o[0]);
  EXPECT_TRUE(vm.locals.o[0]->empty());
  EXPECT_NE(vm.locals.o[0], map);
  ASSERT_TRUE(vm.locals.a[0]);
  EXPECT_EQ(vm.PopObject(), map);
  EXPECT_EQ(vm.PopArray(), list);
  // X_TO_V of nulls are null dynamic values
  vm.StackPush(Text());
  vm.StackPush(MapRef());
  vm.Execute(Code({Op::S_TO_V, Op::O_TO_V, Op::B_TRUE, Op::B_TO_V}));
  EXPECT_EQ(vm.PopVar(), Var(true));
  EXPECT_TRUE(vm.PopVar().IsNull());
  EXPECT_TRUE(vm.PopVar().IsNull());
}

TEST(VmMaps, Operations) {
  VM vm(std::array<int32_t, 7>{0, 0, 0, 0, 1, 0, 0});
  ValueSet pools = Pools({}, {}, {"a", "b", "c"});
  // {a: 1, b: "x"}, then m.c = true, m.a = 2 (replaced in place), delete b
  vm.StackPush(Var(1));
  vm.StackPush(Var("x"));
  // O_NEW 2 takes two keys and two values and pairs them by position. Each later operation
  // consumes the map handle it works on, so O_LOAD has to come back before every one of them.
  vm.Execute(Code({Op::S_CONST, 0, Op::S_CONST, 1, Op::O_NEW, 2, Op::O_STORE, 0,
                   Op::O_LOAD, 0, Op::S_CONST, 2, Op::B_TRUE, Op::B_TO_V, Op::O_SET,
                   Op::O_LOAD, 0, Op::S_CONST, 0, Op::I_U8, 2, Op::I_TO_V, Op::O_SET,
                   Op::O_LOAD, 0, Op::S_CONST, 1, Op::O_HAS,
                   Op::O_LOAD, 0, Op::S_CONST, 1, Op::O_DEL,
                   Op::O_LOAD, 0, Op::S_CONST, 1, Op::O_HAS,
                   Op::O_LOAD, 0, Op::S_CONST, 1, Op::O_GET,
                   Op::O_LOAD, 0, Op::O_KEYS}),
             pools, {});
  EXPECT_EQ(vm.StackCount(ValueType::String), 0);
  EXPECT_TRUE(vm.PopVar().IsNull());  // absent key
  EXPECT_FALSE(vm.PopBool());
  EXPECT_TRUE(vm.PopBool());
  ListRef keys = vm.PopArray();
  ASSERT_EQ(keys->size(), 2u);
  EXPECT_EQ((*keys)[0], Var("a"));
  EXPECT_EQ((*keys)[1], Var("c"));
  EXPECT_EQ(vm.locals.o[0]->Get("a"), Var(2));
  // Setting a again keeps its place, so it is still written before c.
  EXPECT_EQ(VarToJson(Var(vm.locals.o[0])), R"({"a":2,"c":true})");
}

TEST(VmMaps, Faults) {
  ValueSet pools = Pools({}, {}, {"a"});
  {
    VM vm;
    vm.StackPush(Var(1));
    vm.StackPush(Var(2));
    EXPECT_NE(RunError(vm, Code({Op::S_CONST, 0, Op::S_CONST, 0, Op::O_NEW, 2}), pools), "");  // repeated key
  }
  {
    VM vm;
    vm.StackPush(MapRef());
    // Reading through a null map raises, unlike an absent key, which reads as null.
    EXPECT_NE(RunError(vm, Code({Op::S_CONST, 0, Op::O_GET}), pools), "");  // null map
  }
  {
    VM vm;
    vm.StackPush(NewMap());
    vm.StackPush(Text());
    EXPECT_NE(RunError(vm, Code({Op::O_HAS})), "");  // null key
  }
  {
    VM vm;
    vm.StackPush(Var(1));
    EXPECT_NE(RunError(vm, Code({Op::O_NEW, 1})), "");  // a key missing on the string stack
  }
}

TEST(VmLists, Operations) {
  VM vm(std::array<int32_t, 7>{0, 0, 0, 0, 0, 1, 0});
  // [10, 11, 12]; l[5] = 15 grows with nulls; l[-1] = 9 changes nothing
  vm.Execute(Code({Op::I_U8, 10, Op::I_TO_V, Op::I_U8, 11, Op::I_TO_V, Op::I_U8, 12, Op::I_TO_V, Op::A_NEW, 3,
                   Op::A_STORE, 0,
                   Op::A_LOAD, 0, Op::I_U8, 5, Op::I_U8, 15, Op::I_TO_V, Op::A_SET,
                   Op::A_LOAD, 0, Op::I_CONST, 0, Op::I_U8, 9, Op::I_TO_V, Op::A_SET,
                   Op::A_LOAD, 0, Op::I_U8, 6, Op::A_GET,
                   Op::A_LOAD, 0, Op::I_CONST, 0, Op::A_GET,
                   Op::A_LOAD, 0, Op::I_U8, 1, Op::A_GET,
                   Op::A_LOAD, 0, Op::A_LEN}),
             Pools({-1}), {});
  // Results come back newest first: the length 6, item 1, then null for index -1 and null for
  // index 6.
  EXPECT_EQ(vm.PopInt(), 6);
  EXPECT_EQ(vm.PopVar(), Var(11));
  EXPECT_TRUE(vm.PopVar().IsNull());
  EXPECT_TRUE(vm.PopVar().IsNull());
  EXPECT_EQ(vm.StackCount(ValueType::Var), 0);
  EXPECT_EQ(VarToJson(Var(vm.locals.a[0])), "[10,11,12,null,null,15]");

  // push, pop, pop of an empty list
  vm.Execute(Code({Op::A_LOAD, 0, Op::B_TRUE, Op::B_TO_V, Op::A_PUSH_V, Op::A_LOAD, 0, Op::A_POP_V,
                   Op::A_NEW, 0, Op::A_POP_V}));
  EXPECT_TRUE(vm.PopVar().IsNull());
  EXPECT_EQ(vm.PopVar(), Var(true));

  // slice [1, 3) ; remove 2 from 0 ; insert the slice at 1
  vm.Execute(Code({Op::A_LOAD, 0, Op::I_U8, 1, Op::I_U8, 2, Op::A_SLICE, Op::A_STORE, 0,
                   Op::A_LOAD, 0, Op::A_DUP, Op::I_U8, 0, Op::A_INSERT_AT}));
  // A_SLICE takes a start and a count: 1 and 2 give [11,12], which replaces the local. That list
  // is then inserted into itself at 0, so the insert must not read its source while the target is
  // changing.
  EXPECT_EQ(VarToJson(Var(vm.locals.a[0])), "[11,12,11,12]");
  vm.Execute(Code({Op::A_LOAD, 0, Op::I_U8, 1, Op::I_U8, 2, Op::A_REMOVE_AT}));
  EXPECT_EQ(VarToJson(Var(vm.locals.a[0])), "[11,12]");
  EXPECT_EQ(vm.StackCount(ValueType::Int), 0);
  EXPECT_EQ(vm.StackCount(ValueType::Array), 0);
}

TEST(VmLists, SetOnEmptyList) {
  VM vm;
  // A_SET consumes its list, so A_DUP keeps a second handle to look at. Writing index 2 of an
  // empty list fills 0 and 1 with null.
  vm.Execute(Code({Op::A_NEW, 0, Op::A_DUP, Op::I_U8, 2, Op::S_CONST, 0, Op::S_TO_V, Op::A_SET}), Pools({}, {}, {"x"}), {});
  EXPECT_EQ(VarToJson(Var(vm.PopArray())), R"([null,null,"x"])");
  vm.Execute(Code({Op::A_NEW, 0, Op::A_DUP, Op::I_CONST, 0, Op::V_NULL, Op::A_SET}), Pools({-1}), {});
  EXPECT_TRUE(vm.PopArray()->empty());
  EXPECT_EQ(vm.StackCount(ValueType::Var), 0);
}

// A_GET answers null outside the list, but ranges are strict: start and count must lie within it,
// and even a count of 0 fails when the start 1 is past the end of an empty list. A_SET at the
// largest int would need 2^31 items.
TEST(VmLists, RangeFaults) {
  const std::vector<uint8_t> cases[] = {
      Code({Op::A_NEW, 0, Op::I_U8, 0, Op::I_U8, 1, Op::A_SLICE}),
      Code({Op::A_NEW, 0, Op::I_CONST, 0, Op::I_U8, 0, Op::A_SLICE}),
      Code({Op::A_NEW, 0, Op::I_U8, 1, Op::I_U8, 0, Op::A_REMOVE_AT}),
      Code({Op::A_NEW, 0, Op::I_U8, 0, Op::I_CONST, 0, Op::A_REMOVE_AT}),
      Code({Op::A_NEW, 0, Op::A_NEW, 0, Op::I_U8, 1, Op::A_INSERT_AT}),
      Code({Op::A_NEW, 0, Op::A_NEW, 0, Op::I_CONST, 0, Op::A_INSERT_AT}),
      Code({Op::A_NEW, 0, Op::I_CONST, 1, Op::V_NULL, Op::A_SET}),  // grows too large
  };
  ValueSet pools = Pools({-1, std::numeric_limits<int32_t>::max()});
  for (const auto& code : cases) {
    VM vm;
    EXPECT_NE(RunError(vm, code, pools), "") << OpName(static_cast<Op>(code.back()));
  }
  VM vm;
  vm.StackPush(ListRef());
  EXPECT_NE(RunError(vm, Code({Op::A_LEN})), "");
}

// IF, ELSE and LONG_JUMP go to their own position plus 3 plus the operand. IF at 1 with 0 goes to
// 4, and ELSE at 0 with 2 goes to 5. The long form has a signed 16-bit operand, low byte first, so
// 1, 0 means 1 and the jump from 0 lands at 4, past the RETURN.
TEST(VmJumps, Offsets) {
  VM vm;
  // false: continues three bytes after the IF, skipping the B_TRUE
  vm.Execute(Code({Op::B_FALSE, Op::IF, 0, Op::B_TRUE, Op::I_U8, 1}));
  EXPECT_EQ(vm.StackCount(ValueType::Bool), 0);
  EXPECT_EQ(vm.PopInt(), 1);
  // true: continues right after the IF
  vm.Execute(Code({Op::B_TRUE, Op::IF, 0, Op::B_TRUE, Op::I_U8, 1}));
  EXPECT_TRUE(vm.PopBool());
  EXPECT_EQ(vm.PopInt(), 1);
  // ELSE 2 skips three bytes
  vm.Execute(Code({Op::ELSE, 2, Op::I_U8, 7, Op::NOP, Op::I_U8, 9}));
  EXPECT_EQ(vm.StackCount(ValueType::Int), 1);
  EXPECT_EQ(vm.PopInt(), 9);
  // LONG_JUMP over a byte, LONG_IF back with a negative offset
  vm.Execute(Code({Op::LONG_JUMP, 1, 0, Op::RETURN, Op::I_U8, 4}));
  EXPECT_EQ(vm.PopInt(), 4);
  // a jump to or past the end ends the code normally
  EXPECT_EQ(RunError(vm, Code({Op::ELSE, 200, Op::I_U8, 1})), "");
  EXPECT_EQ(vm.StackCount(ValueType::Int), 0);
}

TEST(VmJumps, ContinueLandsFiveBytesBeforeItsOperand) {
  // 0: I_U8 0, NOPs to 14; 15: I_U8 1; 17: I_ADD; 18, 19: NOP; 20: CONTINUE 0 -> 15.
  // 14 instructions before the loop, 5 per pass: the budget of 2001 ends after 397
  // passes and the I_U8, I_ADD of the 398th.
  std::vector<uint8_t> code = Code({Op::I_U8, 0});
  while (code.size() < 15) code.push_back(static_cast<uint8_t>(Op::NOP));
  for (Byte b : {Byte(Op::I_U8), Byte(1), Byte(Op::I_ADD), Byte(Op::NOP), Byte(Op::NOP), Byte(Op::CONTINUE), Byte(0)})
    code.push_back(b.value);
  ASSERT_EQ(code[20], static_cast<uint8_t>(Op::CONTINUE));
  VM vm;
  EXPECT_EQ(RunError(vm, code), "script failed to halt");
  ASSERT_EQ(vm.StackCount(ValueType::Int), 1);
  // 14 + 397 * 5 = 1999 instructions leave two for the next pass, just enough to add once more.
  EXPECT_EQ(vm.PopInt(), 398);
}

// Byte code is not assumed to be well formed: jump targets before the start, cut-off operands and
// indexes outside a pool, callee table or frame must each raise. The operand 0, 0x80 reads as
// -32768.
TEST(VmJumps, MalformedTargetsAndOperands) {
  const std::vector<uint8_t> cases[] = {
      Code({Op::CONTINUE, 0}),             // before the start
      Code({Op::NOP, Op::LONG_JUMP, 0, -1}),  // 1 + 3 - 256
      Code({Op::B_FALSE, Op::LONG_IF, 0, 0x80}),
      Code({Op::I_U8}),                    // operand missing
      Code({Op::B_TRUE, Op::IF}),
      Code({Op::LONG_JUMP, 1}),
      Code({Op::I_CONST, 0}),              // empty pool
      Code({Op::S_CONST, 3}),
      Code({Op::F_CONST, 0}),
      Code({Op::CALL, 0}),                 // empty callee table
      Code({Op::I_LOAD, 0}),               // no locals
      Code({Op::B_TRUE, Op::B_STORE, 0}),
  };
  for (const auto& code : cases) {
    VM vm;
    EXPECT_NE(RunError(vm, code), "") << OpName(static_cast<Op>(code[code.size() > 1 ? 1 : 0]));
  }
  VM vm(std::array<int32_t, 7>{1, 1, 1, 1, 1, 1, 1});
  EXPECT_NE(RunError(vm, Code({Op::I_LOAD, 1})), "");
  EXPECT_EQ(RunError(vm, Code({Op::I_LOAD, 0, Op::V_LOAD, 0, Op::S_LOAD, 0})), "");
}

TEST(VmBudget, TwoThousandAndOneInstructionsPassTheNextOneFails) {
  VM vm;
  std::vector<uint8_t> code(2001, static_cast<uint8_t>(Op::NOP));
  EXPECT_EQ(RunError(vm, code), "");
  code.push_back(static_cast<uint8_t>(Op::NOP));
  EXPECT_EQ(RunError(vm, code), "script failed to halt");
  // an endless loop
  EXPECT_EQ(RunError(vm, Code({Op::NOP, Op::NOP, Op::NOP, Op::NOP, Op::NOP, Op::CONTINUE, 0})), "script failed to halt");
  // values 101 to 255 are single-byte no-ops and count
  std::vector<uint8_t> unknown(2001, 200);
  // The budget starts anew with each run from the host; otherwise these 2001 bytes could not pass
  // on a machine that has already spent it in the runs above.
  EXPECT_EQ(RunError(vm, unknown), "");
}

TEST(VmStacks, ThirtyThirdPushAndEmptyPopsRaise) {
  const Op pushes[] = {Op::B_TRUE, Op::I_U8, Op::F_CONST, Op::S_CONST, Op::A_NEW, Op::V_NULL};
  ValueSet pools = Pools({}, {1.0f}, {"s"});
  for (Op push : pushes) {
    bool hasOperand = OpHelper::OperandBytes(push) == 1;
    std::vector<uint8_t> code;
    for (int k = 0; k < 32; ++k) {
      code.push_back(static_cast<uint8_t>(push));
      if (hasOperand) code.push_back(0);
    }
    VM vm;
    EXPECT_EQ(RunError(vm, code, pools), "") << OpName(push);
    // A prefix holding one push, run on the still full machine, is the 33rd push.
    EXPECT_NE(RunError(vm, std::vector<uint8_t>(code.begin(), code.begin() + (hasOperand ? 2 : 1)), pools), "")
        << OpName(push);
  }
  VM objects;
  for (int k = 0; k < 32; ++k) objects.StackPush(NewMap());
  EXPECT_THROW(objects.StackPush(NewMap()), ScriptError);

  // 1 to 7 are the enum numbers of the seven types with a stack; Op4Type turns the Bool opcode
  // into the one for each.
  for (int t = 1; t <= 7; ++t) {
    VM vm;
    ValueType type = static_cast<ValueType>(t);
    EXPECT_NE(RunError(vm, Code({OpHelper::Op4Type(Op::B_POP, type)})), "") << ValueTypeName(type);
    EXPECT_NE(RunError(vm, Code({OpHelper::Op4Type(Op::B_DUP, type)})), "") << ValueTypeName(type);
    EXPECT_THROW(vm.StackPop(type), ScriptError);
  }
  VM vm;
  EXPECT_NE(RunError(vm, Code({Op::I_ADD})), "");
  EXPECT_NE(RunError(vm, Code({Op::A_NEW, 1})), "");
}

TEST(VmStacks, PopsClearTheFreedSlot) {
  VM vm;
  MapRef map = NewMap();
  vm.StackPush(map);
  vm.StackPush("text");
  vm.StackPush(Var(map));
  vm.Execute(Code({Op::O_POP, Op::S_POP, Op::V_POP}));
  // The VM held the map twice, as an object and inside a dynamic value. A slot that kept its old
  // handle after the pop would keep the map alive until overwritten, and the count would stay
  // above 1.
  EXPECT_EQ(map.use_count(), 1);
  EXPECT_FALSE(vm.stack.s[0].has_value());
}

TEST(VmLocals, LoadStoreAndDupCopiesReferences) {
  VM vm(std::array<int32_t, 7>{1, 1, 1, 1, 1, 1, 1});
  ValueSet pools = Pools({}, {2.5f}, {"t"});
  // Index 0 is used in each type's own locals, so the seven stores do not disturb one another.
  // O_DUP leaves one handle on the stack after O_STORE takes the other.
  vm.Execute(Code({Op::B_TRUE, Op::B_STORE, 0, Op::I_U8, 9, Op::I_STORE, 0, Op::F_CONST, 0, Op::F_STORE, 0,
                   Op::S_CONST, 0, Op::S_STORE, 0, Op::O_NEW, 0, Op::O_DUP, Op::O_STORE, 0,
                   Op::A_NEW, 0, Op::A_STORE, 0, Op::I_U8, 1, Op::I_TO_V, Op::V_STORE, 0,
                   Op::B_LOAD, 0, Op::I_LOAD, 0, Op::F_LOAD, 0, Op::S_LOAD, 0, Op::A_LOAD, 0, Op::V_LOAD, 0}),
             pools, {});
  EXPECT_EQ(vm.PopVar(), Var(1));
  EXPECT_EQ(vm.PopArray(), vm.locals.a[0]);
  EXPECT_EQ(vm.PopString(), Text("t"));
  EXPECT_EQ(vm.PopFloat(), 2.5f);
  EXPECT_EQ(vm.PopInt(), 9);
  EXPECT_TRUE(vm.PopBool());
  EXPECT_EQ(vm.PopObject(), vm.locals.o[0]);  // the duplicate is the same map
}

TEST(VmJson, WritesAndReads) {
  VM vm;
  ValueSet pools = Pools({}, {0.1f}, {R"({"b":[1,2.5,"x",null,true],"a":{"c":-3}})", "not json", "[[1]]"});
  vm.Execute(Code({Op::S_CONST, 0, Op::S_PARSE_JSON, Op::V_TO_JSON}), pools, {});
  EXPECT_EQ(vm.PopString(), Text(R"({"b":[1,2.5,"x",null,true],"a":{"c":-3}})"));  // key order kept
  vm.Execute(Code({Op::S_CONST, 1, Op::S_PARSE_JSON}), pools, {});
  // Malformed text parses to null instead of raising, and so does a null text.
  EXPECT_TRUE(vm.PopVar().IsNull());
  vm.StackPush(Text());
  vm.Execute(Code({Op::S_PARSE_JSON}));
  EXPECT_TRUE(vm.PopVar().IsNull());
  vm.Execute(Code({Op::F_CONST, 0, Op::F_TO_V, Op::V_TO_JSON, Op::V_NULL, Op::V_TO_JSON}), pools, {});
  EXPECT_EQ(vm.PopString(), Text("null"));
  EXPECT_EQ(vm.PopString(), Text("0.1"));
  // JSON integers are 64-bit and convert to Int when they fit
  vm.StackPush("4294967296");
  // 2^32 fits in 64 bits but not in an int, so the text form is exact while V_TO_I raises on the
  // copy kept by V_DUP.
  vm.Execute(Code({Op::S_PARSE_JSON, Op::V_DUP, Op::V_TO_S}));
  EXPECT_EQ(vm.PopString(), Text("4294967296"));
  EXPECT_NE(RunError(vm, Code({Op::V_TO_I})), "");
  vm.StackPush("[7]");
  vm.Execute(Code({Op::S_PARSE_JSON, Op::V_TO_A, Op::I_U8, 0, Op::A_GET, Op::V_TO_I}));
  EXPECT_EQ(vm.PopInt(), 7);
}

TEST(VmJson, SelfContainingValuesRaiseInsteadOfRecursing) {
  VM vm;
  ListRef list = NewList();
  vm.StackPush(list);
  // l.push(l)
  vm.Execute(Code({Op::A_DUP, Op::A_TO_V, Op::A_PUSH_V}));
  vm.StackPush(Var(list));
  // A writer that simply followed the handles would recurse until the native stack ran out.
  EXPECT_NE(RunError(vm, Code({Op::V_TO_JSON})), "");
  MapRef map = NewMap();
  map->Set("self", Var(map));
  vm.StackPush(Var(map));
  EXPECT_NE(RunError(vm, Code({Op::V_TO_JSON})), "");
  vm.StackPush(Var(map));
  vm.Execute(Code({Op::V_TO_S}));
  // V_TO_S gives a fixed text for a map and does not walk its contents, so a cycle does no harm.
  EXPECT_EQ(vm.PopString(), Text("[Object]"));
  list->clear();  // break the cycles so that the values are freed
  map->Set("self", Var());
}

TEST(VmContainers, CyclesBuiltByCodeAreFreedWithTheMachine) {
  std::weak_ptr<List> dropped, kept;
  ListRef held;
  {
    VM vm;
    // two lists that hold themselves; the second one is handed to the host
    vm.Execute(Code({Op::A_NEW, 0, Op::A_DUP, Op::A_DUP, Op::A_TO_V, Op::A_PUSH_V,
                     Op::A_NEW, 0, Op::A_DUP, Op::A_DUP, Op::A_TO_V, Op::A_PUSH_V}));
    held = vm.PopArray();
    kept = held;
    // The popped handle is gone at the end of this statement, so the first list now survives just
    // by the reference to itself. Counting alone would leak it; the VM has to break the cycle when
    // it is destroyed.
    dropped = vm.PopArray();
  }
  EXPECT_TRUE(dropped.expired());
  ASSERT_FALSE(kept.expired());
  EXPECT_EQ((*held)[0].AsArray(), held);  // what the host holds is untouched
  // The host owns this cycle and breaks it itself, or the list would leak.
  held->clear();
}

TEST(VmContainers, FreeingDeepNestingDoesNotRecurse) {
  ListRef outer = NewList();
  for (int k = 0; k < 1000000; ++k) {
    List items(1);
    items[0] = Var(outer);
    // After this the inner list is owned by the new one alone, so dropping the outermost handle
    // frees a chain of a million lists. Destructors that nested once per level would overflow the
    // native stack.
    outer = NewList(std::move(items));
  }
  std::weak_ptr<List> watch = outer;
  outer.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(VmJson, SharedPartsCannotExpandWithoutEnd) {
  // L(k+1) = [Lk, Lk] for 400 levels: 2^400 values once written out
  std::vector<uint8_t> code = Code({Op::A_NEW, 0});
  // Each level turns both handles to the current list into dynamic values and packs them in a new
  // list. That costs 4 instructions, so 400 levels stay under the budget of 2001 with 1603 in
  // total, and the error has to come from V_TO_JSON.
  for (int k = 0; k < 400; ++k)
    for (Byte b : {Byte(Op::A_DUP), Byte(Op::A_TO_V), Byte(Op::A_TO_V), Byte(Op::A_NEW), Byte(2)}) code.push_back(b.value);
  code.push_back(static_cast<uint8_t>(Op::A_TO_V));
  code.push_back(static_cast<uint8_t>(Op::V_TO_JSON));
  VM vm;
  EXPECT_NE(RunError(vm, code), "");
}

TEST(VmJson, DeepNestingIsRefused) {
  VM vm;
  vm.StackPush(std::string(100000, '[') + std::string(100000, ']'));
  // Malformed JSON gives null, but these 100000 balanced brackets are valid, so the depth is
  // reported as an error before a recursive parser could exhaust the native stack.
  EXPECT_NE(RunError(vm, Code({Op::S_PARSE_JSON})), "");
}

TEST(VmTexts, GrowthIsBounded) {
  VM vm;
  vm.StackPush("0123456789abcdef");
  // doubling the text 2000 times would need 2^2000 bytes
  std::vector<uint8_t> code;
  // Each S_DUP, S_ADD pair doubles the text. 900 pairs take 1800 instructions, within the budget,
  // so the error comes from a size limit long before 16 * 2^900 bytes.
  for (int k = 0; k < 900; ++k) code.insert(code.end(), {static_cast<uint8_t>(Op::S_DUP), static_cast<uint8_t>(Op::S_ADD)});
  EXPECT_NE(RunError(vm, code), "");
}

}  // namespace
