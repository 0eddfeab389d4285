// Tokenizer, parser and constant folder of the script language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/parser.h"
#include "script/syntax_tree.h"
#include "script/tokenizer.h"
#include "tests/script/parser_test_support.h"

namespace QuibixScript {
namespace {

using Tokens = std::vector<std::string>;

// The table fixes where one token ends and the next begins. A minus is never part of a number, and
// a second dot ends one: "1.2.3" gives 1.2, a dot and 3. An underscore continues a name but can't
// start it, so "a_b1" is one token and "_a" is two. Texts keep their quotes, and "&&" is two
// tokens because no doubled form exists.
TEST(ScriptTokenizer, SplitsNumbersNamesTextsAndOperators) {
    struct Case {
        const char* source;
        Tokens tokens;
    } cases[] = {
        {"x=-1", {"x", "=", "-", "1"}},
        {"5. 5.25 1.2.3", {"5.", "5.25", "1.2", ".", "3"}},
        {"a_b1 _a", {"a_b1", "_", "a"}},
        {"\"two words\"+\"\"", {"\"two words\"", "+", "\"\""}},
        {"a<=b>=c==d!=e<f>g!h=i", {"a", "<=", "b", ">=", "c", "==", "d", "!=", "e", "<", "f", ">", "g", "!", "h", "=", "i"}},
        {"&&||", {"&", "&", "|", "|"}},
        {"  \t\n x \r\n", {"x"}},
        {"", {}},
        {"gr\xC3\xB6\xC3\x9F" "e=1", {"gr\xC3\xB6\xC3\x9F" "e", "=", "1"}},               // letters beyond ASCII
        {"\xC2\xA0" "a\xE2\x80\x83" "b\xE3\x80\x80", {"a", "b"}},                         // no-break, em and ideographic spaces
        {"\xD9\xA3" "4", {"\xD9\xA3" "4"}},                                               // an Arabic-Indic digit starts a number
        {"a\xE2\x82\xAC" "b", {"a", "\xE2\x82\xAC", "b"}},                                // a symbol is its own token
        {"a\xFF" "b", {"a", "\xFF", "b"}},                                                // a broken byte too
        {"// no comments", {"/", "/", "no", "comments"}},
    };
    for (const Case& c : cases) {
        // The source is streamed into the message because each case fails on this same line and
        // would otherwise be hard to tell apart.
        EXPECT_EQ(Tokenize(c.source), c.tokens) << c.source;
    }
}

// A closed text earlier in the source doesn't help: in the second case the third quote opens a
// text that never ends.
TEST(ScriptTokenizer, UnclosedQuoteRaises) {
    EXPECT_EQ(ErrorOf([] { Tokenize("x = \"abc;"); }), "mis-matched string quotes");
    EXPECT_EQ(ErrorOf([] { Tokenize("\"a\" \""); }), "mis-matched string quotes");
}

// The trees are dumped before folding, so "-5" is still a negation of 5. Operators without a node
// of their own become a negated opposite: "a >= 1" is B_NOT of I_LT. The conversion "as" binds
// looser than "<" but tighter than "==", so it wraps the whole of "a < b" but just the b of "a ==
// b". A declaration without a value leaves nothing in the dump, and an if statement lists its
// condition last.
TEST(ScriptParser, GroupsByPrecedence) {
    struct Case {
        const char* source;
        const char* tree;
    } cases[] = {
        {"1 - 2 - 3;", "(I_SUB (I_SUB 1 2) 3)"},
        {"1 + 2 * 3;", "(I_ADD 1 (I_MUL 2 3))"},
        {"bool a; bool b; bool c; a == b == c;", "(B_EQ (B_EQ a b) c)"},
        {"int a; int b; a < b as int;", "(AST_AS:Int (I_LT a b))"},
        {"int a; float b; a == b as int;", "(I_EQ a (AST_AS:Int b))"},
        {"int a; a != 1;", "(B_NOT (I_EQ a 1))"},
        {"float a; a <= 1.5;", "(B_NOT (F_GT a 1.5))"},
        {"int a; a >= 1;", "(B_NOT (I_LT a 1))"},
        {"bool a; bool b; a | b & !a ^ b;", "(B_XOR (B_OR a (B_AND b (B_NOT a))) b)"},
        {"-5;", "(I_NEG 5)"},
        {"int x; int y; x = y = 3;", "(V_STORE x (V_STORE y 3))"},
        {"int x = 5;", "(V_STORE x 5)"},
        {"int x; x = 1 + 2;", "(V_STORE x (I_ADD 1 2))"},
        {"string s; s + \"a\" + s;", "(S_ADD (S_ADD s \"a\") s)"},
        {"var v; v[\"k\"][0];", "(AST_ELEMENT (AST_ELEMENT v \"k\") 0)"},
        {"object o; o.name;", "(AST_MEMBER o \"name\")"},
        {"int f(int a) { return a; } f(1,);", "(CALL f 1)"},
        {"int f() { return 1; } f() as float;", "(AST_AS:Float (CALL f))"},
        {"var o = {a: 1, \"b c\": true};", "(V_STORE o (O_NEW \"a\" 1 \"b c\" true))"},
        {"[1, null, \"x\"];", "(A_NEW 1 null \"x\")"},
        {"JsonParse(\"[1]\");", "(S_PARSE_JSON \"[1]\")"},
        {"JsonStringify(5);", "(V_TO_JSON (AST_AS:Var 5))"},
        {"var v; JsonStringify(v);", "(V_TO_JSON v)"},
        {"bool c; if (c) 1; else 2;", "(IF 1 2 c)"},
        {"bool c; for (;c;) 1;", "(AST_FOR - c - 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDump(c.source), c.tree) << c.source;
    }
}

// Parsing stops at the brace with nothing open. The unknown name after it would otherwise raise a
// reference error.
TEST(ScriptParser, TopLevelClosingBraceEndsTheModule) {
    EXPECT_EQ(ParseDump("int x; x = 1; } x = 2; garbage"), "(V_STORE x 1)");
}

// The first fault ends the parse, so "x = 1 else" reports the undefined x and not the stray else.
// Several cases pin scope rules: sibling blocks share one scope, so both can't declare a. A
// function body sees neither the module's variables nor its own name. A constant's name is unknown
// while its value is parsed. Int and Float don't mix without a conversion, and a trailing comma
// passes in a call but not in an array.
TEST(ScriptParser, ReportsFaultsWithTheirMessages) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"!5;", "'!' operator used on Int"},
        {"-true;", "'-' operator used on Bool"},
        {"-\"a\";", "'-' operator used on String"},
        {"return;", "Unexpected terminator (mismatched braces?)"},
        {"1 +", "Unexpected terminator (mismatched braces?)"},
        {"1 & 2;", "Bad LHS type for operator: &"},
        {"true & 1;", "Mismatched types to operator: Bool & Int"},
        {"1 + 2.5;", "Mismatched types to operator: Int + Float"},
        {"\"a\" - \"b\";", "Bad LHS type for operator: -"},
        {"true < false;", "Bad LHS type for operator: <"},
        {"int f(int a) { return a; } f(1) + 2;", "Bad LHS type for operator: +"},
        {"var v; v == null;", "Bad LHS type for operator: =="},
        {"object a; object b; a != b;", "Bad LHS type for operator: !="},
        {"array a; a == a;", "Bad LHS type for operator: =="},
        {"int i; for (int i = 0; i < 3; i = i + 1) {}", "Reference error: int is not defined"},
        {"y = 1;", "Reference error: y is not defined"},
        {"var o = { a: 1, };", "Expected property name."},
        {"var o = { 5: 1 };", "Expected property name."},
        {"var o = { a 1 };", "Expected ':'"},
        {"[1, ];", "Unexpected token: ]"},
        {"int x; int x;", "A variable named 'x' already exists in this scope."},
        {"{ int a; } { int a; }", "A variable named 'a' already exists in this scope."},
        {"int f() { return 1; } int f() { return 2; }", "A variable named 'f' already exists in this scope."},
        {"int f(int a, float a) { return 1; }", "A variable named 'a' already exists in this scope."},
        {"void v;", "can't use 'void' as a variable type"},
        {"int f(void a) { return 1; }", "can't use 'void' as a variable type"},
        {"import int g(int, void);", "can't use 'void' as a variable type"},
        {"import int g(int,);", "Expected type, got: )"},
        {"1 as void;", "Bad type for conversion: void"},
        {"1 as thing;", "Bad type for conversion: thing"},
        {"1(2);", "Can only (currently) invoke function symbols."},
        {"(1 + 2;", "Mismatched brackets"},
        {"object o; o.5;", "Expected an identifier"},
        {"int 5x;", "Expected an identifier"},
        {"int int = 1;", "Expected an identifier"},
        {"var true;", "Expected an identifier"},
        {"int f(int if) { return 1; }", "Expected an identifier"},
        {"import void as();", "Expected an identifier"},
        {"const null = 1;", "Expected an identifier"},
        {"int x = 1 2;", "Unexpected token: 2"},
        {"true && false;", "Unexpected token: &"},
        {"int a; int b; a b;", "Unexpected token: b"},
        {"@;", "Unexpected token: @"},
        {"1", "Expected ';'"},
        {"if (true) x", "Reference error: x is not defined"},
        {"if true) {}", "Expected '('"},
        {"int", "unexpected end of file"},
        {"int x = ", "Unexpected terminator (mismatched braces?)"},
        {"JsonParse(1);", "TypeError: expected String, not Int"},
        {"int y; const c = y;", "couldn't statically evaluate constant value for c"},
        {"const v = 5 as var;", "couldn't statically evaluate constant value for v"},
        {"const c = 1; const c = 2;", "A variable named 'c' already exists in this scope."},
        {"const c = c;", "Reference error: c is not defined"},
        {"int g; int f() { return g; }", "Reference error: g is not defined"},
        {"int f() { return f(); }", "Reference error: f is not defined"},
        {"\"abc", "mis-matched string quotes"},
        {"x = 1 else", "Reference error: x is not defined"},
        {"99999999999;", "Bad number: 99999999999*"},  // followed by the number parser's own words
        {"1.2.3;", "Expected an identifier"},  // 1.2 . 3: a member access
    };
    for (const Case& c : cases) {
        const std::string error = ParseError(c.source);
        const std::string message = c.message;
        // A message ending in a star is compared as a prefix, without the star, since the rest of
        // the error comes from the number parser. back() needs a non-empty message, so no table
        // entry may be "".
        if (message.back() == '*') EXPECT_EQ(error.substr(0, message.size() - 1), message.substr(0, message.size() - 1));
        else EXPECT_EQ(error, message) << c.source;
    }
}

// These cases pin that an error is raised but not its wording, which may change freely.
TEST(ScriptParser, DeclarationAsBranchOfIfIsRejected) {
    for (const char* source : {"bool c; if (c) int x;", "bool c; if (c) 1; else const k = 1;",
                               "if (true) import void f();", "if (true) void g() {}"}) {
        EXPECT_FALSE(ParseError(source).empty()) << source;
    }
    // With a value, the declaration yields a store, as "int x = 5;" gives "(V_STORE x 5)", and a
    // store can stand as a branch.
    EXPECT_EQ(ParseError("bool c; if (c) int x = 1;"), "");
}

// Each type has its own counter, so an index is unique only together with its type: a and c are
// Int 0 and 1, while b and d both have index 0 as Float and String.
TEST(ScriptParser, LocalsAreNumberedPerTypeAndFunctionsGetOwnScopes) {
    Parser parser;
    parser.TokenizeSource("int a; float b; int c; string d; int f(float p, int q) { int r; return q; } import var g(int, int, string);");
    parser.ParseStatementList();
    Scope& scope = *parser.ModuleScope();
    EXPECT_EQ(scope.Find("a")->index, 0);
    EXPECT_EQ(scope.Find("c")->index, 1);
    EXPECT_EQ(scope.Find("b")->index, 0);
    EXPECT_EQ(scope.Find("d")->index, 0);
    // The counts are ordered by type, with Int, Float and String at positions 1 to 3. The
    // functions f and g take no slot.
    EXPECT_EQ(LocalCountsOf(scope), (std::vector<int>{0, 2, 1, 1, 0, 0, 0}));
    // An assertion rather than an expectation, because the lines below index the function lists
    // and must not run if these are shorter.
    ASSERT_EQ(scope.functions.size(), 2u);
    const Scope& body = *scope.functionScopes[0];
    EXPECT_EQ(body.Find("p")->index, 0);
    EXPECT_EQ(body.Find("q")->index, 0);
    // Parameters and locals share the counters: q is the function's first Int, so the local r gets
    // 1.
    EXPECT_EQ(body.Find("r")->index, 1);
    EXPECT_EQ(body.Find("a"), nullptr);
    EXPECT_EQ(scope.Find("f")->type, ValueType::Void);
    EXPECT_EQ(scope.Find("f")->index, -1);
    // An import has no body, so its scope and tree are null, yet both lists keep an entry for it
    // and stay in step with the function list.
    EXPECT_EQ(scope.functionScopes[1], nullptr);
    EXPECT_EQ(scope.functionAsts[1], nullptr);
    // The counts of an import come from its parameter types alone: int, int, string gives two Int
    // and one String.
    EXPECT_EQ(FunctionLocalCounts(*scope.functions[1]), (std::vector<int>{0, 2, 0, 1, 0, 0, 0}));
}

// Each source nests through a different construct. Chains such as "1 + 1 + 1" open no bracket, but
// their tree grows one level deeper with each operator, so the depth limit has to count them too.
TEST(ScriptParser, DeepNestingRaisesInsteadOfOverflowingTheStack) {
    const int n = 20000;
    auto repeat = [](const std::string& s, int count) {
        std::string out;
        for (int k = 0; k < count; ++k) out += s;
        return out;
    };
    const std::string sources[] = {
        repeat("(", n) + "1" + repeat(")", n) + ";",
        repeat("{", n) + repeat("}", n),
        repeat("!", n) + "true;",
        repeat("-", n) + "1;",
        "1" + repeat(" + 1", n) + ";",
        "var v; v" + repeat("[0]", n) + ";",
        "int x; " + repeat("if (true) ", n) + "x = 1;",
        "int x; x" + repeat(" = x", n) + ";",
        repeat("[", n) + repeat("]", n) + ";",
        "1" + repeat(" as float as int", n) + ";",
        "bool c; for (;c;) " + repeat("for (;c;) ", n) + "c = true;",
    };
    for (const std::string& source : sources) {
        // Just the first 40 characters label a failure, as the sources run to tens of thousands.
        EXPECT_EQ(ParseError(source), "Nesting too deep") << source.substr(0, 40);
    }
    // Ordinary depth is fine.
    EXPECT_EQ(ParseError(repeat("(", 50) + "1" + repeat(")", 50) + ";"), "");
    // This pins the limit from below: 50 brackets and 150 chained additions must still parse.
    EXPECT_EQ(ParseError("1" + repeat(" + 1", 150) + ";"), "");
}

// A constant branch is replaced by the statement it selects, or by a void literal when a false
// condition has no else. The arithmetic has fixed edges: 2147483647 + 1 wraps to -2147483648, 1 /
// 0 gives 0, and halves round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. A subtree
// with a variable keeps its node while its constant parts still fold: "(1 < 2) & b" becomes
// "(B_AND true b)". A conversion to var stays in the tree.
TEST(ScriptFolder, FoldsConstantSubtrees) {
    struct Case {
        const char* source;
        const char* tree;
    } cases[] = {
        {"\"abc\".length;", "3"},
        {"array a; a.length;", "(A_LEN a)"},
        {"string s; s.length;", "(S_LEN s)"},
        {"object o; o.key;", "(AST_ELEMENT o \"key\")"},
        {"var v; v.key;", "(AST_MEMBER v \"key\")"},
        {"int x; if (true) x = 1; else x = 2;", "(V_STORE x 1)"},
        {"int x; if (false) x = 1; else x = 2;", "(V_STORE x 2)"},
        {"int x; if (false) x = 1;", "void"},
        {"int x; if (!false) if (1 < 0) x = 1; else x = 3;", "(V_STORE x 3)"},
        {"const c = 2 * 3; int x; x = c;", "(V_STORE x 6)"},
        {"const n = null; var v = n;", "(V_STORE v null)"},
        {"true == false;", "false"},
        {"1 / 0;", "0"},
        {"2147483647 + 1;", "-2147483648"},
        {"\"a\" + \"b\";", "\"ab\""},
        {"5 as string;", "\"5\""},
        {"\"12\" as int;", "12"},
        {"2.5 as int;", "2"},
        {"3.5 as int;", "4"},
        {"null as int;", "0"},
        {"\" TRUE \" as bool;", "true"},
        {"-5;", "-5"},
        {"!true;", "false"},
        {"1 <= 2;", "true"},
        {"5 as var;", "(AST_AS:Var 5)"},
        {"JsonParse(\"[1]\");", "(S_PARSE_JSON \"[1]\")"},
        {"JsonStringify(null);", "\"null\""},
        {"bool b; (1 < 2) & b;", "(B_AND true b)"},
        {"int f(int a) { return a; } f(1 + 2);", "(CALL f 3)"},
        {"int x; for (x = 1 + 1; x < 2 * 5; x = x + 1) {}", "(AST_FOR (V_STORE x 2) (I_LT x 10) (V_STORE x (I_ADD x 1)) (AST_BLOCK))"},
        {"return 2 * 2;", "(RETURN 4)"},
        {"[1 + 1, {k: 2 * 2}];", "(A_NEW 2 (O_NEW \"k\" 4))"},
        {"int i; \"abc\"[i];", "(AST_ELEMENT \"abc\" i)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldDump(c.source), c.tree) << c.source;
    }
}

TEST(ScriptFolder, DeepConstantExpressionsFold) {
    // Right-nested operands keep only two values at a time on the folder's machine.
    std::string source;
    // Each pass adds one level and one to the sum, so 60 passes and the innermost 1 give 61.
    for (int k = 0; k < 60; ++k) source += "1 + (";
    source += "1";
    for (int k = 0; k < 60; ++k) source += ")";
    EXPECT_EQ(FoldDump(source + ";"), "61");
}

// FoldError parses before it folds, so a source here must get through the parser for the folder's
// message to appear.
TEST(ScriptFolder, ReportsFaults) {
    // An Int is not taken as a truth value, not even a constant 1.
    EXPECT_EQ(FoldError("int x; if (1) x = 1;"), "can't branch on non boolean value");
    // A constant is replaced by its value, which leaves a literal on the left, and a literal can't
    // be stored to.
    EXPECT_EQ(FoldError("const c = 2; c = 4;"), "Bad LHS type for assignment operation.");
    EXPECT_EQ(FoldError("const n = null; n = 4;"), "Bad LHS type for assignment operation.");
    EXPECT_EQ(FoldError("1 = 2;"), "Bad LHS type for assignment operation.");
    EXPECT_EQ(FoldError("int x; (x + 1) = 2;"), "Bad LHS type for assignment operation.");
    EXPECT_EQ(FoldError("var v; v.x = 2;"), "Bad LHS type for assignment operation.");
    EXPECT_FALSE(FoldError("\"abc\" as int;").empty());  // the conversion's own fault
    // Folding turns a member of an object into an AST_ELEMENT, which can be assigned. On a var it
    // stays an AST_MEMBER, which is why the same assignment to v.x fails above.
    EXPECT_EQ(FoldError("object o; o.x = 2;"), "");
}

TEST(ScriptSyntaxTree, NodeHelpers) {
    // Ternary takes the condition first but stores it last, after both branches, which is the
    // order that Dump shows for an if. Distinct values in the three places would expose a swap.
    AstPtr t = AstNode::Ternary(ValueType::Void, Op::IF, AstNode::Bool(true), AstNode::Int(1), AstNode::Int(2));
    EXPECT_EQ(t->lhs()->i, 1);
    EXPECT_EQ(t->rhs()->i, 2);
    EXPECT_TRUE(t->cond()->b);
    EXPECT_TRUE(AstNode::SymbolRef(ValueType::Int, "x")->IsReference());
    EXPECT_FALSE(AstNode::Int(1)->IsReference());
    AstNode copy;
    copy.Copy(*t);
    // This compares pointers, not contents: a change to a child made through the copy also shows
    // in the original tree.
    EXPECT_EQ(copy.sub[0], t->sub[0]);  // children are shared
    copy.Clear();
    // A cleared node is a literal of type Void, which Dump prints as "void".
    EXPECT_TRUE(copy.IsLiteral());
    EXPECT_EQ(copy.resultType, ValueType::Void);
    EXPECT_EQ(ErrorOf([] { AstNode::Float(1)->ExpectResult(ValueType::String); }),
              "TypeError: expected String, not Float");
}

}  // namespace
}  // namespace QuibixScript
