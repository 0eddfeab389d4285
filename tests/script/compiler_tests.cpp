// Byte-code compiler: code layout, pools, compile errors and the results of compiled programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/vm.h"
#include "tests/script/parser_test_support.h"

namespace QuibixScript {
namespace {

// Takes script source through the compiler and the virtual machine and compares what comes out
// with tables of expected text. The layout tests disassemble the compiled code, the fault tests
// compare messages, and the program tests run a function and read its result as a string. ErrorOf
// turns a raised error into text and gives an empty string on success, so one comparison covers
// both outcomes. The last tests feed damaged and random sources, where any ScriptError is an
// acceptable answer and any other exception is not.
std::string Repeat(const std::string& s, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += s;
    return out;
}

// The compiled module is thrown away; an empty answer means the source compiled.
std::string CompileError(const std::string& source) {
    return ErrorOf([&] { Compiler::FromSource(source); });
}

// Each opcode and each operand takes one byte, and jumps count those bytes. IF and ELSE hold one
// less than the bytes they skip: in "IF 5" the branch is 4 bytes and its ELSE 2, so 6 - 1 = 5.
// CONTINUE holds the distance back to the loop condition less 5: the counting loop has 5 bytes of
// condition, 2 of IF and 7 of step, so 14 - 5 = 9. NOPs pad a loop shorter than that, so the
// operand never drops below 0.
TEST(ScriptCompiler, LaysOutCodeByteForByte) {
    struct Case {
        // A statement that leaves a value is followed by a pop unless it is the last of the
        // module: "f(); f();" pops the first result and keeps the second. Inside an if block even
        // the last value is popped, so both paths leave the stack at the same height.
        const char* source;
        // Integers from 0 to 254 travel in the instruction as I_U8; -1, 255 and 300 go to the pool
        // and are named by index. A value used again reuses its entry, so 300, 255, 300 gives the
        // indices 0, 1, 0. Expressions known at compile time leave only their result: the length
        // of "abc" is a plain 3, and "if (false)" leaves no code at all.
        const char* code;
    } cases[] = {
        {"int x; x = 300;", "I_CONST 0 I_STORE 0"},
        {"int x; x = -1;", "I_CONST 0 I_STORE 0"},
        {"int x; x = 254;", "I_U8 254 I_STORE 0"},
        {"int x; x = 255;", "I_CONST 0 I_STORE 0"},
        {"int x; x = 300; x = 255; x = 300;", "I_CONST 0 I_STORE 0 I_CONST 1 I_STORE 0 I_CONST 0 I_STORE 0"},
        {"bool c; int x; if (c) {} else x = 1;", "B_LOAD 0 IF 1 ELSE 3 I_U8 1 I_STORE 0"},
        {"bool c; int x; if (c) x = 1; else x = 2;", "B_LOAD 0 IF 5 I_U8 1 I_STORE 0 ELSE 3 I_U8 2 I_STORE 0"},
        {"bool c; if (c) { 1; }", "B_LOAD 0 IF 2 I_U8 1 I_POP"},
        {"bool c; if (true) c = false;", "B_FALSE B_STORE 0"},
        {"if (false) 1;", ""},
        {"float y = 2;", "I_U8 2 I_TO_V V_TO_F F_STORE 0"},
        {"int n = \"5\";", "S_CONST 0 S_TO_V V_TO_I I_STORE 0"},
        {"float f = 1.5; f = 1.5 * f;", "F_CONST 0 F_STORE 0 F_CONST 0 F_LOAD 0 F_MUL F_STORE 0"},
        {"string s = \"a\" + \"b\"; s = s + \"a\";", "S_CONST 0 S_STORE 0 S_LOAD 0 S_CONST 1 S_ADD S_STORE 0"},
        {"var v = {a: 1}; v[\"a\"] = 2;",
         "S_CONST 0 I_U8 1 I_TO_V O_NEW 1 O_TO_V V_STORE 0 V_LOAD 0 S_CONST 0 V_TO_O I_U8 2 I_TO_V O_SET"},
        {"var v; v[0];", "V_LOAD 0 I_U8 0 V_TO_A A_GET"},
        {"var v; v[0]; 1;", "V_LOAD 0 I_U8 0 V_TO_A A_GET V_POP I_U8 1"},
        {"object o; o.k = true;", "O_LOAD 0 S_CONST 0 B_TRUE B_TO_V O_SET"},
        {"array a; a[1] = a.length;", "A_LOAD 0 I_U8 1 A_LOAD 0 A_LEN I_TO_V A_SET"},
        {"[1, \"a\", null];", "I_U8 1 I_TO_V S_CONST 0 S_TO_V V_NULL A_NEW 3"},
        {"var o = {};", "O_NEW 0 O_TO_V V_STORE 0"},
        {"[];", "A_NEW 0"},
        {"\"abc\".length;", "I_U8 3"},
        {"JsonStringify(5);", "S_CONST 0"},
        {"string s; JsonParse(s);", "S_LOAD 0 S_PARSE_JSON"},
        {"int i; for (i = 0; i < 3; i = i + 1) {}",
         "I_U8 0 I_STORE 0 I_LOAD 0 I_U8 3 I_LT IF 8 I_LOAD 0 I_U8 1 I_ADD I_STORE 0 CONTINUE 9"},
        {"for (;true;) {}", "B_TRUE IF 3 NOP NOP CONTINUE 0"},
        {"bool c; for (;c;) {}", "B_LOAD 0 IF 2 NOP CONTINUE 0"},
        {"int f() { return 1; } f();", "CALL 0"},
        {"int f() { return 1; } f(); f();", "CALL 0 I_POP CALL 0"},
        {"import void log(string, int); log(\"x\", 2.5 as int);", "S_CONST 0 I_U8 2 CALL 0"},
        {"return 5;", "I_U8 5 RETURN"},
    };
    for (const Case& c : cases) {
        FunctionRef module;
        // The message is checked before the module is used, because the module stays null when
        // compilation fails.
        const std::string error = ErrorOf([&] { module = Compiler::FromSource(c.source); });
        ASSERT_EQ(error, "") << c.source;
        EXPECT_EQ(Disassemble(*module), c.code) << c.source;
    }
}

TEST(ScriptCompiler, FillsPoolsAndTheCalleeTable) {
    // The second 300 and the second "t" must not add entries. The pools list values in the order
    // they first appear, so 300 comes before -7.
    FunctionRef m = Compiler::FromSource("int x; x = 300; x = 300; x = -7; float f = 0.5; string s = \"t\"; s = \"t\";");
    EXPECT_EQ(m->consts.i, (std::vector<int32_t>{300, -7}));
    EXPECT_EQ(m->consts.f, (std::vector<float>{0.5f}));
    ASSERT_EQ(m->consts.s.size(), 1u);
    EXPECT_EQ(*m->consts.s[0], "t");
    EXPECT_TRUE(m->consts.b.empty() && m->consts.o.empty() && m->consts.a.empty() && m->consts.v.empty());
    EXPECT_EQ(m->name, "__module");
    EXPECT_EQ(m->resultType, ValueType::Void);
    EXPECT_TRUE(m->arguments.empty());
    // The counts are kept per type: one int, one float and one string. Assigning to x three times
    // does not add to them.
    EXPECT_EQ(FunctionLocalCounts(*m), (std::vector<int>{0, 1, 1, 1, 0, 0, 0}));

    // 254 still fits in the instruction, so nothing reaches the pool.
    FunctionRef small = Compiler::FromSource("int x; x = 254;");
    EXPECT_TRUE(small->consts.i.empty());

    // A module with calls and no constants still gets its callee table, in order of first call.
    FunctionRef calls = Compiler::FromSource(
        "int f() { return 1; } import int g(int); int h(float a) { return 2; } g(1); f(); g(2);");
    // h is declared but never called and takes no entry. g comes first because it is called first,
    // although f is declared before it, and its second call uses index 0 again.
    ASSERT_EQ(calls->functions.size(), 2u);
    EXPECT_EQ(calls->functions[0]->name, "g");
    EXPECT_EQ(calls->functions[1]->name, "f");
    EXPECT_TRUE(calls->consts.i.empty());
    EXPECT_EQ(Disassemble(*calls), "I_U8 1 CALL 0 I_POP CALL 1 I_POP I_U8 2 CALL 0");
    EXPECT_FALSE(calls->functions[0]->op.has_value());  // an import has no code
    EXPECT_EQ(Disassemble(*calls->functions[1]), "I_U8 1 RETURN");

    // An import that is never called has no entry.
    EXPECT_TRUE(Compiler::FromSource("import int g(int); 1;")->functions.empty());
}

// A body must leave one value of its declared type, or none for void. A return or a final
// expression is converted first, as in the float cases. A body that ends in a statement without a
// value gets a default pushed, such as I_U8 0 after the assignment to x. A void function pops what
// its last expression left, and does so before RETURN when there is one.
TEST(ScriptCompiler, FunctionBodiesLeaveExactlyTheirResult) {
    struct Case {
        const char* source;
        const char* code;  // of the function f
    } cases[] = {
        {"int f(int a, float b) { return a; } f(1, 2.0);", "I_LOAD 0 RETURN"},
        {"float f() { return 1; } f();", "I_U8 1 I_TO_V V_TO_F RETURN"},
        {"int f() { 5; } f();", "I_U8 5"},
        {"float f() { 5; } f();", "I_U8 5 I_TO_V V_TO_F"},
        {"int f() { int x = 1; } f();", "I_U8 1 I_STORE 0 I_U8 0"},
        {"string f() { } f();", "S_CONST 0"},
        {"void f() { 5; } f();", "I_U8 5 I_POP"},
        {"void f() { return 5; } f();", "I_U8 5 I_POP RETURN"},
    };
    for (const Case& c : cases) {
        FunctionRef module;
        ASSERT_EQ(ErrorOf([&] { module = Compiler::FromSource(c.source); }), "") << c.source;
        // The module lists only functions it calls, which is why each source ends with a call of
        // f.
        FunctionRef f = FindCallee(*module, "f");
        ASSERT_TRUE(f) << c.source;
        EXPECT_EQ(Disassemble(*f), c.code) << c.source;
    }
}

// Some rows fail because something is too small: an empty branch skips 0 bytes, and the operand,
// one less than that, would be -1. In the loop with 131 terms the body is empty but the condition
// alone passes 255 bytes, so the jump back to its start does not fit. The rows on void show that
// an assignment yields no value, so "x = y = 3" has nothing to give to x.
TEST(ScriptCompiler, ReportsFaultsWithTheirMessages) {
    // One repetition compiles to 7 bytes: load y, push 1, add and store x take 2 + 2 + 1 + 2. 37
    // of them are 259 bytes, too many for a one-byte jump.
    const std::string longBody = Repeat("x = y + 1; ", 37);  // 259 bytes
    // With 36 repetitions the skip operand is 251 after an if. In the loop, IF also skips the two
    // bytes of CONTINUE and holds 253, which still fits.
    const std::string fitBody = Repeat("x = y + 1; ", 36);   // 252 bytes
    struct Case {
        std::string source;
        // An empty message means that the source has to compile.
        std::string message;
    } cases[] = {
        {"bool c; if (c) {}", "'if' case size out of range."},
        {"{};", "Unexpected terminator (mismatched braces?)"},  // a block, then an empty statement
        {"bool c; int x; if (c) x = 1; else {}", "'else' case size out of range."},
        {"bool c; int x; int y; if (c) {" + longBody + "}", "'if' case size out of range."},
        {"bool c; int x; int y; if (c) {" + fitBody + "}", ""},
        {"bool c; int x; int y; if (c) x = 1; else {" + longBody + "}", "'else' case size out of range."},
        {"bool c; int x; int y; for (;c;) {" + longBody + "}", "'for' block size out of range."},
        {"bool c; int x; int y; for (;c;) {" + fitBody + "}", ""},
        {"int y; for (; " + Repeat("y + ", 130) + "y > 0;) {}", "'for' block size out of range."},
        {"object o = 5;", "Can't convert type from Int to Object."},
        {"array a; object o; o = a;", "Can't convert type from Array to Object."},
        {"array a = \"x\";", "Can't convert type from String to Array."},
        {"int x; int y; x = y = 3;", "Can't convert a void expression to type Int"},
        {"void f() {} int x = f();", "Can't convert a void expression to type Int"},
        {"void f(int a) {} f(f(1));", "Can't convert a void expression to type Int"},
        {"var v; v[1.5];", "TypeError: Cannot index an expression of type Var with an expression of type Float"},
        {"object o; o[1];", "TypeError: An expression of type 'object' can only be indexed with a string."},
        {"array a; a[\"x\"] = 1;", "TypeError: An expression of type 'array' can only be indexed with an int."},
        {"int n; n[0];", "TypeError: Cannot index an expression of type Int with an expression of type Int"},
        {"int f(int a) { return a; } f(1, 2);", "ArgumentError: 'f' called with wrong number of arguments."},
        {"import void g(int); g();", "ArgumentError: 'g' called with wrong number of arguments."},
        {"int x; x();", "TypeError: 'x' is not a function."},
        {"const k = 1; k();", "TypeError: 'k' is not a function."},
        {"bool c; for (;c;) break;", "Not yet implemented: AST_BREAK"},
        {"continue;", "Not yet implemented: AST_CONTINUE"},
        {"var v; v.x;", "Not yet implemented: AST_MEMBER"},
        {"string s; s.size;", "Not yet implemented: AST_MEMBER"},
        {"for (;;) {}", "'for' condition is a non bool value"},
        {"int i; for (;i;) {}", "'for' condition is a non bool value"},
        {"int x; if (x) x = 1;", "'if' on a non bool value"},
        {"void f() {} if (f()) 1;", "'if' on a non bool value"},
        {"int f() { return 1; } int x = f;", "TypeError: 'f' is a function, not a value."},
        {"int f() { return 1; } f = 1;", "TypeError: Can't assign to the function 'f'."},
        {"void f() {} f() as int;", "Can't convert a void expression to type Int"},
        {"object f() { return 1; } f();", "Can't convert type from Int to Object."},
    };
    for (const Case& c : cases) {
        // The source is cut to 80 characters in the failure text because some rows hold several
        // hundred.
        EXPECT_EQ(CompileError(c.source), c.message) << c.source.substr(0, 80);
    }
}

// Two kinds of limit are tried. An index runs from 0 to 255, so 256 constants, locals or callees
// pass and the 257th raises. A count is stored as it is, so 255 pairs or elements pass and 256
// raise.
TEST(ScriptCompiler, OneByteOperandsThatDoNotFitRaise) {
    auto intAssignments = [](int count) {
        std::string s = "int x; ";
        // Values from 1000 up are too large for the short push and differ from each other, so each
        // assignment adds one entry to the pool.
        for (int k = 0; k < count; ++k) s += "x = " + std::to_string(1000 + k) + "; ";
        return s;
    };
    EXPECT_EQ(CompileError(intAssignments(256)), "");
    EXPECT_EQ(CompileError(intAssignments(257)), "Too many integer constants in one function.");

    auto texts = [](int count) {
        std::string s = "string t; ";
        // Each text is different because equal texts would share one entry and never reach the
        // limit.
        for (int k = 0; k < count; ++k) s += "t = \"s" + std::to_string(k) + "\"; ";
        return s;
    };
    EXPECT_EQ(CompileError(texts(257)), "Too many string constants in one function.");

    auto object = [](int pairs) {
        std::string s = "var o = {";
        // The keys differ, and 256 of them still fit the string pool, so the fault at 256 can only
        // come from the number of pairs. The value 1 travels in the instruction and uses no pool.
        for (int k = 0; k < pairs; ++k) s += (k ? ", k" : "k") + std::to_string(k) + ": 1";
        return s + "};";
    };
    EXPECT_EQ(CompileError(object(255)), "");
    EXPECT_EQ(CompileError(object(256)), "Too many pairs in one object literal.");

    auto array = [](int count) {
        std::string s = "[";
        // The same small number is repeated so that only the element count grows and the integer
        // pool stays empty.
        for (int k = 0; k < count; ++k) s += k ? ", 1" : "1";
        return s + "];";
    };
    EXPECT_EQ(CompileError(array(255)), "");
    EXPECT_EQ(CompileError(array(256)), "Too many elements in one array literal.");

    auto locals = [](int count) {
        std::string s;
        for (int k = 0; k < count; ++k) s += "int v" + std::to_string(k) + "; ";
        // The assignment needs the index of the last variable: with 256 of them that is 255, the
        // highest one byte can hold.
        return s + "v" + std::to_string(count - 1) + " = 1;";
    };
    EXPECT_EQ(CompileError(locals(256)), "");
    EXPECT_EQ(CompileError(locals(257)), "Too many local variables of one type in one function.");

    auto callees = [](int count) {
        std::string s;
        for (int k = 0; k < count; ++k) s += "import void f" + std::to_string(k) + "(); ";
        // Declaring an import takes no entry in the callee table, so each one is also called once.
        for (int k = 0; k < count; ++k) s += "f" + std::to_string(k) + "(); ";
        return s;
    };
    EXPECT_EQ(CompileError(callees(256)), "");
    EXPECT_EQ(CompileError(callees(257)), "Too many called functions in one function.");
}

// ---- Results of compiled programs --------------------------------------------------------

// Compiles the source followed by a call of its function r and answers r's result as text, or
// "!" followed by the message of the fault.
std::string RunR(const std::string& source) {
    std::string result;
    const std::string error = ErrorOf([&] {
        // The added call puts r into the callee table, where FindCallee can reach it. The module
        // itself is not run.
        FunctionRef module = Compiler::FromSource(source + " r();");
        FunctionRef r = FindCallee(*module, "r");
        // Thrown as a ScriptError so that it travels the same way as a compile fault and appears
        // in the answer after "!".
        if (!r) throw ScriptError("no function r");
        // Asking for a string converts whatever type r returns, so one table can hold numbers,
        // truth values and texts.
        result = r->Eval<std::string>();
    });
    return error.empty() ? result : "!" + error;
}

// The rows also fix how "as" groups. It applies to everything on its left at the level of
// multiplication, so "a * 2 as string" converts the product 8, and "1 as float / 4 as float"
// divides a float by the int 4 before the second conversion and is refused. Against addition it
// binds tighter: "t as int + 1" is 1 + 1 = 2.
TEST(ScriptPrograms, ConformanceTable) {
    // Integer division cuts toward zero, so -7 / 2 is -3, and dividing by 0 gives 0. A float
    // stored in an int is rounded, with halves going to the even neighbour: 2.5 gives 2 and 3.5
    // gives 4. Variables without a value start at zero, which the summing loops rely on.
    struct Case {
        // Text length counts UTF-16 units, not bytes: an accented letter of two bytes counts 1 and
        // a character of four bytes counts 2. Objects are shared on assignment, so a change
        // through p is seen through o. Writing a[5] on a list of three stretches it to 6 elements,
        // and reading past the end does not fault. A loop of 100 rounds stays within the
        // instruction budget, while one of 1000 rounds is stopped by it.
        const char* source;
        const char* result;  // "!message" for a fault, "!*" for a fault with any message
    } cases[] = {
        // precedence and "as"
        {"int r() { return 1 + 2 * 3 - 4 / 2; }", "5"},
        {"int r() { int a = 7; return a / 0; }", "0"},
        {"int r() { int a = -7; return a / 2; }", "-3"},
        {"int r() { int a = 5; return -a * 2 - 1 - 1; }", "-12"},
        {"float r() { return (1 as float) / (4 as float); }", "0.25"},
        {"float r() { return 1 as float / 4 as float; }", "!Mismatched types to operator: Float / Int"},
        {"bool r() { int a = 1; return a < 2 & 3 > a; }", "True"},
        {"bool r() { int a = 3; return a != 3 | a >= 3; }", "True"},
        {"bool r() { bool t = true; return t ^ t == false; }", "True"},
        {"int r() { bool t = true; return t as int + 1; }", "2"},
        {"string r() { int a = 4; return a * 2 as string; }", "8"},
        // conversions on assignment
        {"float r() { float y = 2; return y; }", "2"},
        {"int r() { int n = \"5\"; return n; }", "5"},
        {"int r() { int n = \" 42 \"; return n; }", "42"},
        {"string r() { string s = 42; return s; }", "42"},
        {"string r() { string s = true; return s; }", "True"},
        {"bool r() { bool b = \" TRUE \"; return b; }", "True"},
        {"int r() { float f = 2.5; int n = f; return n; }", "2"},
        {"int r() { float f = 3.5; int n = f; return n; }", "4"},
        {"int r() { string s = \"abc\"; int n = s; return n; }", "!*"},
        {"int r() { var v = 5; int n = v; return n + 1; }", "6"},
        {"string r() { var v; string s = v; return s + \"|\"; }", "|"},
        // strings
        {"string r() { string a = \"ab\"; return a + \"cd\" + a; }", "abcdab"},
        {"int r() { string a = \"h\xC3\xA9llo\"; return a.length; }", "5"},
        {"int r() { return \"\xF0\x9F\x98\x80\".length; }", "2"},
        {"bool r() { string a = \"x\"; return a == \"x\" & !(a == \"y\"); }", "True"},
        {"string r() { string s; return s + \"a\"; }", "a"},
        // maps and lists
        {"int r() { object o = {a: 1, b: \"x\"}; o[\"c\"] = 3; return o[\"c\"] as int; }", "3"},
        {"int r() { object o = {a: 4}; return o.a as int; }", "4"},
        {"string r() { object o = {}; return o[\"missing\"] as string; }", ""},
        {"int r() { object o = {a: 1}; object p = o; p[\"a\"] = 9; return o.a as int; }", "9"},
        {"int r() { array a = [1, 2, 3]; a[5] = 1; return a.length; }", "6"},
        {"string r() { array a = [1, \"b\"]; return (a[1] as string) + (a[7] as string); }", "b"},
        {"int r() { var v = JsonParse(\"[10, 20]\"); return v[1] as int; }", "20"},
        {"string r() { var v = {k: [1, true, null, \"s\"]}; v[\"k\"][0] = 2; return JsonStringify(v); }",
         "{\"k\":[2,true,null,\"s\"]}"},
        {"string r() { return JsonStringify([1, \"a\", {}]); }", "[1,\"a\",{}]"},
        {"bool r() { var v = null; return v as bool; }", "False"},
        {"int r() { var o = {n: 2}; return o[\"n\"] as int + 1; }", "3"},
        {"int r() { object o = {a: 1, a: 2}; return 1; }", "!*"},
        // if / else
        {"int r() { int x; bool c = 1 < 2; if (c) x = 1; else x = 2; return x; }", "1"},
        {"int r() { int x = 5; if (x > 3) { x = x * 2; x = x + 1; } return x; }", "11"},
        {"int r() { int x = 1; if (x > 3) return 1; else if (x > 0) return 2; else return 3; }", "2"},
        {"int r() { int x = 2; int y; if (x == 1) y = 10; else if (x == 2) y = 20; else y = 30; return y; }", "20"},
        {"int r() { int x = 3; int y; if (x == 1) y = 10; else if (x == 2) y = 20; else y = 30; return y; }", "30"},
        // for
        {"int r() { int s; int i; int j; for (i = 0; i < 5; i = i + 1) for (j = 0; j < 5; j = j + 1) s = s + i * j; "
         "return s; }", "100"},
        {"int r() { int s; int i; for (i = 0; i < 10; i = i + 1) s = s + i; return s; }", "45"},
        {"int r() { int i; for (i = 0; i < 40; i = i + 1) { 7; } return i; }", "40"},
        {"int r() { int i; for (; i < 3;) i = i + 1; return i; }", "3"},
        {"int r() { bool f; for (; f;) {} return 1; }", "1"},
        {"int r() { int i; for (i = 0; i < 100; i = i + 1) {} return i; }", "100"},
        // const
        {"int r() { const c = 2 * 3; return c + 1; }", "7"},
        {"string r() { const n = null; return JsonStringify(n); }", "null"},
        {"string r() { const s = \"ab\"; return s + (s.length as string); }", "ab2"},
        // the instruction budget
        {"int r() { for (; true;) {} return 1; }", "!script failed to halt"},
        {"int r() { int i; for (i = 0; i < 1000; i = i + 1) {} return i; }", "!script failed to halt"},
        // results of bodies that end without return
        {"int r() { int x = 1; }", "0"},
        {"int r() { 5; }", "5"},
        {"float r() { return 1; }", "1"},
        {"string r() { return 7; }", "7"},
        {"int r() { if (false) return 1; }", "0"},
        {"int r() { int x = 2; if (x < 0) return 1; }", "0"},
    };
    for (const Case& c : cases) {
        const std::string got = RunR(c.source);
        // With "!*" only the leading mark is compared, for faults whose wording is not fixed here.
        if (std::string(c.result) == "!*") EXPECT_EQ(got.substr(0, 1), "!") << c.source << " gave " << got;
        else EXPECT_EQ(got, c.result) << c.source;
    }
}

TEST(ScriptPrograms, ModuleResultIsVoidAndScriptFunctionsAnswer) {
    FunctionRef module = Compiler::FromSource("int f() { return 3; } f(); 1 + 2;");
    // The last expression is worth 3, but a module has no result type and answers 0.
    EXPECT_EQ(module->Eval<int32_t>(), 0);
    FunctionRef f = FindCallee(*module, "f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Eval<int32_t>(), 3);
    // The int result is converted to whatever type the caller asks for.
    EXPECT_EQ(f->Eval<float>(), 3.0f);
    EXPECT_EQ(f->Eval<std::string>(), "3");
    EXPECT_EQ(f->Eval<int32_t>(), 3);  // runs again, nothing carried over
}

// Traces three calls of put. The first turns 2 into a float and 3 into text. The second gets 2 * 4
// = 8 from the native twice and 5 - 3 = 2 from sub. The third gets (5 - 3) * 1.5 = 3 from mix, and
// its null for the string parameter does not arrive as a missing text, which would read "<null>".
TEST(ScriptPrograms, BoundNativesReceiveConvertedArguments) {
    FunctionRef module = Compiler::FromSource(
        "import void put(float, string, var); import int twice(int); int sub(int a, int b) { return a - b; }"
        "float mix(int a, float x, int b) { return (a - b) as float * x; }"
        "put(2, 3, \"x\"); put(twice(4) as float, \"y\", sub(5, 3)); twice(1); put(mix(5, 1.5, 3), null, null);");
    // put, twice, sub and mix have one entry each, however often they are called.
    ASSERT_EQ(module->functions.size(), 4u);
    FunctionRef put = FindCallee(*module, "put");
    FunctionRef twice = FindCallee(*module, "twice");
    ASSERT_TRUE(put && twice);

    std::vector<std::string> seen;
    // Arguments arrive as locals numbered separately for each type, so the float, the string and
    // the var are all at index 0 of their own list. The function object is shared with the module,
    // so binding it here is enough for the calls below.
    put->execute = [&](Function&, VM& vm) {
        seen.push_back(std::to_string(vm.locals.f[0]) + "|" + vm.locals.s[0].value_or("<null>") + "|" +
                       VarToString(vm.locals.v[0]));
    };
    int twiceCalls = 0;
    twice->execute = [&](Function&, VM& vm) {
        ++twiceCalls;
        // A native function with a result pushes it itself; put is void and leaves the stack
        // alone.
        vm.StackPush(vm.locals.i[0] * 2);
    };
    module->Eval();
    EXPECT_EQ(seen, (std::vector<std::string>{"2.000000|3|x", "8.000000|y|2", "3.000000||"}));
    EXPECT_EQ(twiceCalls, 2);
}

TEST(ScriptPrograms, UnboundImportRaisesAtTheCall) {
    // Compiling succeeds without a binding; the fault comes only when the call is executed.
    FunctionRef module = Compiler::FromSource("import void put(int); put(1);");
    EXPECT_EQ(ErrorOf([&] { module->Eval(); }), "Failed to invoke QuibixScrip function: put");
}

// ---- Robustness --------------------------------------------------------------------------

const char* const kCorpus[] = {
    "int r() { int s; int i; for (i = 0; i < 10; i = i + 1) s = s + i; return s; } r();",
    "var v = {a: [1, 2, {b: \"c\"}], d: null}; v[\"a\"][2][\"b\"] = JsonStringify(v); string s = v[\"d\"] as string;",
    "import int twice(int); const k = 3 * 4; int x = twice(k) + 1; if (x > 3) x = 2; else { x = 1; }",
    "float f = 1.5; f = -f * (2 as float); bool b = f < 0.0 & !(f == 1.0) | true ^ false;",
    "array a = [1, 2, 3]; a[a.length] = \"x\"; object o = {n: a}; o.m = o[\"n\"]; string t = \"q\".length as string;",
    "string s = \"abc\"; int n = s.length; for (; n > 0;) { n = n - 1; s = s + n; }",
    "var j = JsonParse(\"[1, 2.5, true]\"); int q = j[0] as int; float g = j[1] as float;",
};

// Each round damages a working program with one to four small edits, compiles it and runs whatever
// still compiles. Faults are expected; what must not happen is an exception of another type, which
// ErrorOf marks with a text of its own. Edits that turn a loop endless are ended by the
// instruction budget.
TEST(ScriptRobustness, MutatedSourcesFailCleanly) {
    // The fixed seed gives the same sources on each run. The generator's sequence is set by the
    // standard and is reduced with a plain remainder, so a failure can be repeated on another
    // machine.
    std::mt19937 rng(20261226);
    const std::string alphabet = "(){}[];,.=+-*/<>!&|^\"ab1 _";
    const std::vector<std::string> words = {"int", "float", "string", "var", "object", "array", "bool", "void",
                                            "if", "else", "for", "return", "const", "import", "null", "true",
                                            "break", "as", "JsonParse", "JsonStringify", "length", "r", "x"};
    int compiled = 0;
    // The environment variable allows longer runs. A value that is not a number reads as 0 rounds,
    // and the final check then fails because nothing was compiled.
    const int rounds = std::getenv("SCRIPT_FUZZ_ROUNDS") ? std::atoi(std::getenv("SCRIPT_FUZZ_ROUNDS")) : 3000;
    for (int round = 0; round < rounds; ++round) {
        std::string source = kCorpus[rng() % std::size(kCorpus)];
        const int edits = 1 + static_cast<int>(rng() % 4);
        // Stops when the edits have erased the whole source, because the remainder by its size
        // below would divide by zero.
        for (int e = 0; e < edits && !source.empty(); ++e) {
            const std::size_t at = rng() % source.size();
            switch (rng() % 6) {
                // Removes one to three characters; near the end erase takes only what is left.
                case 0: source.erase(at, 1 + rng() % 3); break;
                case 5: source.insert(at, 1, static_cast<char>(0x80 + rng() % 0x80)); break;  // broken UTF-8
                case 1: source.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                case 2: source.insert(at, " " + words[rng() % words.size()] + " "); break;
                case 3: source[at] = alphabet[rng() % alphabet.size()]; break;
                default: {
                    const std::size_t len = rng() % 12;
                    // Repeats a piece of up to 11 characters somewhere else, which tends to double
                    // brackets and operators. The piece is a copy, so inserting into the same
                    // string is fine.
                    source.insert(at, source.substr(rng() % source.size(), len));
                    break;
                }
            }
        }
        FunctionRef module;
        const std::string error = ErrorOf([&] { module = Compiler::FromSource(source); });
        ASSERT_EQ(error.find("<not a ScriptError>"), std::string::npos) << source << "\n" << error;
        // The module is still null when the edited source was refused, and there is nothing to
        // run.
        if (!module) continue;
        ++compiled;
        // The outcome is dropped because a fault is normal here: the corpus calls an import that
        // no one has bound.
        ErrorOf([&] { module->Eval(); });
        // The callees are also run on their own, without arguments from a caller, so their code is
        // reached even when the module stops before calling them.
        for (const FunctionRef& f : module->functions) {
            const std::string runError = ErrorOf([&] { f->Eval(); });
            ASSERT_EQ(runError.find("<not a ScriptError>"), std::string::npos) << source;
        }
    }
    // Keeps the test from passing when every edited source is refused and the virtual machine
    // never runs.
    EXPECT_GT(compiled, 0);
}

// Joins 1 to 30 whole tokens with spaces, so the words stay intact and the strain falls on the
// grammar and not on the reading of characters. The sources follow no working program, which
// brings up orders of tokens that small edits would hardly reach.
TEST(ScriptRobustness, RandomTokenSoupFailsCleanly) {
    std::mt19937 rng(7);
    const std::vector<std::string> pieces = {"int", "x", "=", "1", ";", "(", ")", "{", "}", "[", "]", ",", ".",
                                             "+", "-", "*", "/", "<", "<=", "==", "!", "&", "\"s\"", "2.5",
                                             "if", "else", "for", "return", "const", "import", "var", "object",
                                             "as", "null", "true", "f", "length", ":", "JsonParse"};
    for (int round = 0; round < 2000; ++round) {
        std::string source;
        const int n = 1 + static_cast<int>(rng() % 30);
        for (int k = 0; k < n; ++k) source += pieces[rng() % pieces.size()] + " ";
        FunctionRef module;
        const std::string error = ErrorOf([&] { module = Compiler::FromSource(source); });
        ASSERT_EQ(error.find("<not a ScriptError>"), std::string::npos) << source << "\n" << error;
        // The few sources that make sense are run as well, so that odd but valid code also passes
        // through the virtual machine.
        if (module) ErrorOf([&] { module->Eval(); });
    }
}

}  // namespace
}  // namespace QuibixScript
