// Script parser: precedence climbing over the token texts, with type checks as nodes are built.
#include "script/parser.h"

#include <exception>
#include <utility>

#include "foundation/strings/quibix_string.h"
#include "script/tokenizer.h"

namespace QuibixScript {

namespace {

// Turns token texts into a typed tree by moving the index tp forward, and raises a compile error
// at the first mismatch. ParseStatementList repeats ParseStatement, which enters declarations in
// the current Scope and returns nodes for the rest. ParseExpression takes a first operand from
// ParsePrimary, then wraps it in operator and postfix nodes while checking operand types. A
// function body is parsed with `scope` switched to a fresh Scope, and its tree is then filed with
// the enclosing one. There is a single pass, so a name must be declared before it is used.
const std::string kNoToken;

// TryParseType returns an index into this table and callers cast it to ValueType, so the order
// must match that enum: "int" at index 2 becomes ValueType::Int.
constexpr const char* kTypeWords[] = {"void", "bool", "int", "float", "string", "object", "array", "var"};

// These tokens end an expression without being consumed, so the caller can check for the one it
// needs with Expect.
bool IsTerminator(const std::string& t) {
    if (t.size() != 1) return false;
    const char c = t[0];
    return c == ')' || c == '}' || c == ']' || c == ',' || c == ';';
}

using P = Parser::Precedence;

// Precedence of an infix operator, or None when the token is not one.
P InfixPrecedence(const std::string& t) {
    // The operators below have one or two characters and no letters; the early exit also sends
    // "as" to its own branch in ParseExpression.
    if (t.empty() || t.size() > 2 || StartsWithLetter(t)) return P::None;
    if (t == "&") return P::And;
    // And binds tighter than these two, which share a level and group from the left: a | b ^ c is
    // (a | b) ^ c. Both levels lie below Equality, so a == b & c == d needs no brackets.
    if (t == "|" || t == "^") return P::Or;
    if (t == "==" || t == "!=") return P::Equality;
    if (t == "<" || t == ">" || t == "<=" || t == ">=") return P::Comparison;
    if (t == "+" || t == "-") return P::AddSub;
    if (t == "*" || t == "/") return P::MulDiv;
    return P::None;
}

// Builds the node of an infix operator over two operands of one type; null when the left
// operand's type does not suit the operator.
AstPtr BuildInfix(const std::string& t, ValueType type, AstPtr left, AstPtr right) {
    using VT = ValueType;
    const bool number = type == VT::Int || type == VT::Float;
    const bool isInt = type == VT::Int;
    if (t == "&" || t == "|" || t == "^") {
        if (type != VT::Bool) return nullptr;
        const Op op = t == "&" ? Op::B_AND : t == "|" ? Op::B_OR : Op::B_XOR;
        return AstNode::Binary(VT::Bool, op, std::move(left), std::move(right));
    }
    if (t == "==" || t == "!=") {
        // Equality exists for the four plain types only; maps, lists and dynamic values
        // have no comparison in the instruction set.
        Op op;
        switch (type) {
            case VT::Bool: op = Op::B_EQ; break;
            case VT::String: op = Op::S_EQ; break;
            case VT::Int: op = Op::I_EQ; break;
            case VT::Float: op = Op::F_EQ; break;
            default: return nullptr;
        }
        AstPtr eq = AstNode::Binary(VT::Bool, op, std::move(left), std::move(right));
        // There is no not-equal opcode, so != becomes B_NOT over the equality node.
        return t == "==" ? eq : AstNode::Unary(VT::Bool, Op::B_NOT, std::move(eq));
    }
    if (t == "<" || t == ">" || t == "<=" || t == ">=") {
        if (!number) return nullptr;
        // Only less-than and greater-than exist as opcodes, so >= is built as not-less and <= as
        // not-greater. For 3 <= 3, I_GT gives false and the B_NOT added below turns it into true.
        const bool less = t == "<" || t == ">=";
        const Op op = less ? (isInt ? Op::I_LT : Op::F_LT) : (isInt ? Op::I_GT : Op::F_GT);
        AstPtr cmp = AstNode::Binary(VT::Bool, op, std::move(left), std::move(right));
        return t.size() == 1 ? cmp : AstNode::Unary(VT::Bool, Op::B_NOT, std::move(cmp));
    }
    if (t == "+") {
        if (type == VT::String) return AstNode::Binary(type, Op::S_ADD, std::move(left), std::move(right));
        if (!number) return nullptr;
        return AstNode::Binary(type, isInt ? Op::I_ADD : Op::F_ADD, std::move(left), std::move(right));
    }
    if (!number) return nullptr;
    Op op;
    // The tokens left at this point are -, * and /, because ParseExpression passes on only those
    // that InfixPrecedence knows.
    if (t == "-") op = isInt ? Op::I_SUB : Op::F_SUB;
    else if (t == "*") op = isInt ? Op::I_MUL : Op::F_MUL;
    else op = isInt ? Op::I_DIV : Op::F_DIV;
    return AstNode::Binary(type, op, std::move(left), std::move(right));
}

// Lets ParseExpression report a bad left operand before any error inside the right one. It must
// accept no type that BuildInfix refuses: the null returned there would become `left` and be
// dereferenced in the next round.
bool IsPlainLeftType(const std::string& t, ValueType type) {
    // Same test as BuildInfix, without building: used before the right side is parsed.
    using VT = ValueType;
    const bool number = type == VT::Int || type == VT::Float;
    if (t == "&" || t == "|" || t == "^") return type == VT::Bool;
    if (t == "==" || t == "!=") return number || type == VT::Bool || type == VT::String;
    if (t == "+") return number || type == VT::String;
    return number;
}

}  // namespace

// Counts one level of nesting for as long as it lives.
class DepthGuard {
public:
    // Takes the first level at once. The class has to stay outside the unnamed namespace, because
    // Parser befriends QuibixScript::DepthGuard and the private depth_ and EnterNesting are used
    // here.
    explicit DepthGuard(Parser& parser) : parser_(parser) { Add(); }
    // Gives back all levels taken by this guard in one go; a copied guard would give them back
    // twice, hence the deleted copy operations.
    ~DepthGuard() { parser_.depth_ -= count_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    void Add() {
        parser_.EnterNesting();
        ++count_;
    }

private:
    Parser& parser_;
    int count_ = 0;
};

// ---- Scope -------------------------------------------------------------------------------

Symbol& Scope::NewSymbol(ValueType type, const std::string& name, AstPtr constAst) {
    // Variables, constants and functions share this one table, so a variable can't take the name
    // of a function. As blocks open no scope, two sibling blocks can't both declare x either.
    if (symbols.count(name) != 0) {
        RaiseCompileError(FormatMessage("A variable named '{0}' already exists in this scope.", {name}));
    }
    // Constants skip this check since they occupy no slot; a variable needs a type from Bool to
    // Var to index localCounts.
    if (!constAst && (type <= ValueType::Void || type >= ValueType::Count)) {
        RaiseCompileError("can't use 'void' as a variable type");
    }
    Symbol symbol;
    symbol.name = name;
    symbol.type = type;
    if (constAst) {
        symbol.isConst = true;
        symbol.index = -1;
        symbol.ast = std::move(constAst);
    } else {
        // Each type numbers its slots separately. Declaring int a, float b, int c gives a index 0,
        // b index 0 and c index 1, and leaves the Int count at 2.
        const auto slot = static_cast<std::size_t>(type) - 1;
        symbol.index = localCounts[slot];
        localCounts[slot] += 1;
    }
    // The reference stays valid when later symbols are added, because an unordered_map does not
    // move its elements on a rehash.
    return symbols.emplace(name, std::move(symbol)).first->second;
}

void Scope::NewFunction(std::shared_ptr<Function> func, std::shared_ptr<Scope> scope, AstPtr ast) {
    if (symbols.count(func->name) != 0) {
        RaiseCompileError(FormatMessage("A variable named '{0}' already exists in this scope.", {func->name}));
    }
    Symbol symbol;
    symbol.name = func->name;
    // Copied, not moved: func is still needed for the key and for the functions list below.
    symbol.func = func;
    symbol.type = ValueType::Void;
    symbol.index = -1;
    symbols.emplace(func->name, std::move(symbol));
    // The three lists run in parallel, so entry i of each describes the same function. Imports
    // push null scopes and trees to keep the positions aligned.
    functions.push_back(std::move(func));
    functionScopes.push_back(std::move(scope));
    functionAsts.push_back(std::move(ast));
}

// Searches this scope alone; there is no link to an enclosing one, so a function body sees its
// parameters and its own declarations but not the names of the module.
const Symbol* Scope::Find(const std::string& name) const {
    const auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : &it->second;
}

// ---- Parser: helpers ---------------------------------------------------------------------

Parser::Parser() : moduleScope_(std::make_shared<Scope>()) { scope = moduleScope_.get(); }

// The namespace qualifier is needed: an unqualified call would find this member and recurse
// without end.
std::vector<std::string> Parser::Tokenize(std::string_view source) { return QuibixScript::Tokenize(source); }

// Replaces the tokens and rewinds tp, but leaves the scopes as they are, so names declared from an
// earlier source are still defined.
void Parser::TokenizeSource(std::string_view source) {
    token = Tokenize(source);
    tp = 0;
}

// Past the end this yields the empty kNoToken, so callers can compare it with a token text without
// testing AtEnd first.
const std::string& Parser::Current() const { return tp < token.size() ? token[tp] : kNoToken; }

void Parser::EnterNesting() {
    // Exactly kMaxDepth levels are accepted; the 257th raises.
    if (++depth_ > kMaxDepth) RaiseCompileError("Nesting too deep");
}

void Parser::Expect(const std::string& text) {
    // Running out of tokens raises the same error as a wrong token, and tp moves only on a match.
    if (AtEnd() || token[tp] != text) RaiseCompileError(FormatMessage("Expected '{0}'", {text}));
    ++tp;
}

// Only looks and does not advance tp. "void" gives 0, so callers that need a real value type must
// reject 0 as well as -1.
int Parser::TryParseType() const {
    const std::string& t = Current();
    for (int k = 0; k < 8; ++k) {
        if (t == kTypeWords[k]) return k;
    }
    return -1;
}

ValueType Parser::ParseType() {
    const int type = TryParseType();
    if (type < 0) RaiseCompileError("Expected type, got: " + Current());
    ++tp;
    return static_cast<ValueType>(type);
}

// A declared name: a token that starts with a letter and is none of the language's words.
std::string Parser::ParseName() {
    static constexpr const char* kReserved[] = {"void", "bool", "int", "float", "string", "object", "array",
                                                "var", "true", "false", "null", "const", "import", "return",
                                                "if", "else", "for", "break", "continue", "as", "JsonParse",
                                                "JsonStringify"};
    if (AtEnd()) RaiseCompileError("unexpected end of file");
    const std::string& name = token[tp];
    if (!StartsWithLetter(name)) RaiseCompileError("Expected an identifier");
    // The two intrinsic names are reserved too, because ParsePrimary tries TryParseIntrinsic
    // before the symbol table and a variable of that name could not be reached.
    for (const char* word : kReserved) {
        if (name == word) RaiseCompileError("Expected an identifier");
    }
    ++tp;
    return name;
}

// ---- Statements --------------------------------------------------------------------------

AstPtr Parser::ParseStatementList() {
    AstPtr block = AstNode::Simple(Op::AST_BLOCK);
    // Stops in front of a "}" without consuming it; ParseBlockStatement and ParseFunctionStatement
    // then Expect it.
    while (!AtEnd() && token[tp] != "}") {
        if (AstPtr statement = ParseStatement()) block->sub.push_back(std::move(statement));
    }
    return block;
}

AstPtr Parser::ParseStatement() {
    DepthGuard guard(*this);
    if (AtEnd()) RaiseCompileError("unexpected end of file");
    const std::string& t = token[tp];

    const int type = TryParseType();
    if (type >= 0) {
        // Two tokens of lookahead tell a function from a variable: in `int f (` the bracket
        // follows the name, in `int x =` it does not. This must precede the void check below, as
        // functions may return void.
        if (tp + 2 < token.size() && token[tp + 2] == "(") {
            ParseFunctionStatement(static_cast<ValueType>(type));
            return nullptr;
        }
        ++tp;
        if (type == 0) RaiseCompileError("can't use 'void' as a variable type");
        const std::string name = ParseName();
        // The symbol must exist before the initializer is parsed, since the assignment finds its
        // left side through the scope.
        scope->NewSymbol(static_cast<ValueType>(type), name);
        if (Current() == "=") {
            // For `int x = 5 ;` tp stands on "=" at index 2; stepping back to 1 lets
            // ParseExpression read x = 5 as an ordinary assignment.
            --tp;  // the statement is the assignment, parsed from the name on
            AstPtr assignment = ParseExpression(Precedence::None);
            Expect(";");
            return assignment;
        }
        Expect(";");
        return nullptr;
    }
    if (t == "const") {
        ++tp;
        const std::string name = ParseName();
        Expect("=");
        AstPtr value = ParseExpression(Precedence::None);
        // `2 + 3` parses to an I_ADD node, so the tree has to be reduced in place before the
        // IsLiteral test. The name is registered only afterwards, so a constant can't refer to
        // itself.
        value->Optimize(*scope);
        if (!value->IsLiteral()) RaiseCompileError("couldn't statically evaluate constant value for " + name);
        scope->NewSymbol(value->resultType, name, value);
        Expect(";");
        return nullptr;
    }
    if (t == "import") {
        ParseImportStatement();
        return nullptr;
    }
    if (t == "return") {
        ++tp;
        AstPtr value = ParseExpression(Precedence::None);
        Expect(";");
        return AstNode::Unary(ValueType::Void, Op::RETURN, std::move(value));
    }
    if (t == "{") return ParseBlockStatement();
    if (t == "if") return ParseIfStatement();
    if (t == "for") return ParseForStatement();
    if (t == "break" || t == "continue") {
        const Op kind = t == "break" ? Op::AST_BREAK : Op::AST_CONTINUE;
        ++tp;
        Expect(";");
        return AstNode::Simple(kind);
    }
    AstPtr expression = ParseExpression(Precedence::None);
    Expect(";");
    return expression;
}

AstPtr Parser::ParseBlockStatement() {
    Expect("{");
    AstPtr block = ParseStatementList();
    Expect("}");
    return block;
}

AstPtr Parser::ParseBranch() {
    AstPtr statement = ParseStatement();
    // A null else branch means that there is no else, so a declaration's null must not reach the
    // node. `if (a) int x = 5;` passes, because it yields an assignment.
    if (!statement) RaiseCompileError("A declaration can't stand alone as the branch of an 'if'.");
    return statement;
}

AstPtr Parser::ParseIfStatement() {
    Expect("if");
    Expect("(");
    AstPtr condition = ParseExpression(Precedence::None);
    Expect(")");
    AstPtr thenBranch = ParseBranch();
    AstPtr elseBranch;
    // The innermost open `if` gets here first, so an else belongs to the nearest one.
    if (Current() == "else") {
        ++tp;
        elseBranch = ParseBranch();
    }
    return AstNode::Ternary(ValueType::Void, Op::IF, std::move(condition), std::move(thenBranch),
                            std::move(elseBranch));
}

AstPtr Parser::ParseForStatement() {
    Expect("for");
    Expect("(");
    AstPtr init, condition, step;
    if (Current() != ";") init = ParseExpression(Precedence::None);
    Expect(";");
    if (Current() != ";") condition = ParseExpression(Precedence::None);
    Expect(";");
    if (Current() != ")") step = ParseExpression(Precedence::None);
    Expect(")");
    AstPtr body = ParseStatement();
    AstPtr node = AstNode::Simple(Op::AST_FOR);
    // The positions are fixed as init, condition, step, body. Omitted parts stay null to hold
    // their place, and the body is null when it is a bare declaration.
    node->sub = {std::move(init), std::move(condition), std::move(step), std::move(body)};
    return node;
}

void Parser::ParseFunctionStatement(ValueType resultType) {
    ParseType();  // the result type, which the caller has read already
    const std::string name = ParseName();
    Expect("(");
    auto bodyScope = std::make_shared<Scope>();
    Scope* outer = scope;
    scope = bodyScope.get();
    std::vector<ValueType> arguments;
    if (Current() != ")") {
        for (;;) {
            const ValueType type = ParseType();
            if (type == ValueType::Void) RaiseCompileError("can't use 'void' as a variable type");
            const std::string parameter = ParseName();
            // Parameters are declared before the body is read, so they take the lowest slots of
            // their types, ahead of the body's locals.
            scope->NewSymbol(type, parameter);
            arguments.push_back(type);
            if (Current() != ",") break;
            ++tp;
        }
    }
    Expect(")");
    Expect("{");
    AstPtr body = ParseStatementList();
    Expect("}");
    // Must be restored before NewFunction below, so that the function is entered in the enclosing
    // scope and not in its own.
    scope = outer;

    auto func = std::make_shared<Function>();
    func->name = name;
    func->resultType = resultType;
    func->arguments = std::move(arguments);
    // Read after the body, so the counts cover parameters and locals, and before bodyScope is
    // moved away.
    func->localCounts.assign(bodyScope->localCounts.begin(), bodyScope->localCounts.end());
    scope->NewFunction(std::move(func), std::move(bodyScope), std::move(body));
}

void Parser::ParseImportStatement() {
    Expect("import");
    const ValueType resultType = ParseType();
    const std::string name = ParseName();
    Expect("(");
    std::vector<ValueType> arguments;
    std::array<int32_t, 7> counts{};
    if (Current() != ")") {
        for (;;) {
            const ValueType type = ParseType();
            if (type == ValueType::Void) RaiseCompileError("can't use 'void' as a variable type");
            arguments.push_back(type);
            // Import parameters have types but no names, so they are only counted: (int, int,
            // string) gives Int 2 and String 1.
            counts[static_cast<std::size_t>(type) - 1] += 1;
            if (Current() != ",") break;
            ++tp;
        }
    }
    Expect(")");
    Expect(";");
    auto func = std::make_shared<Function>();
    func->name = name;
    func->resultType = resultType;
    func->arguments = std::move(arguments);
    func->localCounts.assign(counts.begin(), counts.end());
    // The null scope and tree mark the function as having no body to compile.
    scope->NewFunction(std::move(func), nullptr, nullptr);
}

// ---- Expressions -------------------------------------------------------------------------

AstPtr Parser::ParseExpression(Precedence precedence) {
    DepthGuard guard(*this);
    AstPtr left = ParsePrimary();
    for (;;) {
        if (AtEnd()) break;
        const std::string& t = token[tp];
        if (IsTerminator(t)) break;

        const Precedence infix = InfixPrecedence(t);
        if (infix != Precedence::None) {
            // An operator of equal level ends the operand, which makes chains group from the left:
            // in 10 - 3 - 2 the right operand stops at 3, giving (10 - 3) - 2 = 5.
            if (precedence >= infix) break;
            ++tp;
            if (!IsPlainLeftType(t, left->resultType)) RaiseCompileError("Bad LHS type for operator: " + t);
            AstPtr right = ParseExpression(infix);
            if (left->resultType != right->resultType) {
                RaiseCompileError(FormatMessage("Mismatched types to operator: {0} {1} {2}",
                                         {TypeText(left->resultType), t, TypeText(right->resultType)}));
            }
            // Saved first because `left` is moved from in the same call that needs its type.
            const ValueType type = left->resultType;
            left = BuildInfix(t, type, std::move(left), std::move(right));
            // A flat chain deepens the tree without recursion here, so each round counts a level.
            // In a top-level statement, the statement and expression take 2 of 256, leaving room
            // for 254 infix operators.
            guard.Add();
            continue;
        }
        if (t == "as") {
            // Binds looser than comparison and arithmetic but tighter than & and |: a + b as
            // string converts the sum, while in a == b as int only b is converted.
            if (precedence > Precedence::Equality) break;
            ++tp;
            if (AtEnd()) RaiseCompileError("unexpected end of file");
            const int type = TryParseType();
            // Rejects both a token that is no type (-1) and void (0).
            if (type <= 0) RaiseCompileError("Bad type for conversion: " + token[tp]);
            ++tp;
            left = AstNode::Unary(static_cast<ValueType>(type), Op::AST_AS, std::move(left));
            guard.Add();
            continue;
        }
        if (t == "=") {
            ++tp;
            AstPtr value = ParseExpression(Precedence::Assignment);
            // V_STORE is used whatever the type of the left side. The Void result keeps an
            // assignment from serving as an operand of an infix operator.
            return AstNode::Binary(ValueType::Void, Op::V_STORE, std::move(left), std::move(value));
        }
        // Calls, indexing and member access test no precedence, so they bind tighter than any
        // operator: -a.b negates a.b.
        if (t == "(") {
            left = ParseCallExpression(std::move(left));
            guard.Add();
            continue;
        }
        if (t == "[") {
            left = ParseElementExpression(std::move(left));
            guard.Add();
            continue;
        }
        if (t == ".") {
            left = ParseMemberExpression(std::move(left));
            guard.Add();
            continue;
        }
        RaiseCompileError("Unexpected token: " + t);
    }
    return left;
}

AstPtr Parser::ParsePrimary() {
    if (AtEnd() || token[tp] == ")" || token[tp] == "}" || token[tp] == "," || token[tp] == ";") {
        RaiseCompileError("Unexpected terminator (mismatched braces?)");
    }
    const std::string t = token[tp];
    if (t == "(") {
        ++tp;
        // Brackets restart at the lowest precedence and leave no node of their own; the grouping
        // survives only in the tree's shape.
        AstPtr inner = ParseExpression(Precedence::None);
        if (Current() != ")") RaiseCompileError("Mismatched brackets");
        ++tp;
        return inner;
    }
    if (t[0] == '"') {
        ++tp;
        // Drops the surrounding quotes: the four-character token "ab" gives a substring of length
        // 2.
        return AstNode::String(t.substr(1, t.size() - 2));
    }
    if (t == "{") return ParseObjectExpression();
    if (t == "[") return ParseArrayExpression();
    if (StartsWithLetter(t)) {
        if (t == "true" || t == "false") {
            ++tp;
            return AstNode::Bool(t == "true");
        }
        if (t == "null") {
            ++tp;
            return AstNode::Null();
        }
        if (AstPtr intrinsic = TryParseIntrinsic()) return intrinsic;
        const Symbol* symbol = scope->Find(t);
        if (!symbol) RaiseCompileError("Reference error: " + t + " is not defined");
        ++tp;
        return AstNode::SymbolRef(symbol->type, t);
    }
    if (StartsWithDigit(t)) {
        ++tp;
        // The number parser raises its own error types; the language reports one kind.
        try {
            // A decimal point alone decides the type, so 2.0 is Float and 2 is Int; a leading
            // minus is a separate token, handled below.
            if (t.find('.') != std::string::npos) return AstNode::Float(QuibixString::ParseFloat(t));
            return AstNode::Int(QuibixString::ParseInt(t));
        } catch (const std::exception& e) {
            RaiseCompileError(std::string("Bad number: ") + t + " (" + e.what() + ")");
        }
    }
    if (t == "!") {
        ++tp;
        // Prefix is the highest level, so the operand ends before an infix operator or `as`: !a ==
        // b means (!a) == b.
        AstPtr operand = ParseExpression(Precedence::Prefix);
        if (operand->resultType != ValueType::Bool) {
            RaiseCompileError("'!' operator used on " + TypeText(operand->resultType));
        }
        return AstNode::Unary(ValueType::Bool, Op::B_NOT, std::move(operand));
    }
    if (t == "-") {
        ++tp;
        AstPtr operand = ParseExpression(Precedence::Prefix);
        const ValueType type = operand->resultType;
        if (type != ValueType::Int && type != ValueType::Float) {
            RaiseCompileError("'-' operator used on " + TypeText(type));
        }
        return AstNode::Unary(type, type == ValueType::Int ? Op::I_NEG : Op::F_NEG, std::move(operand));
    }
    RaiseCompileError("Unexpected token: " + t);
}

AstPtr Parser::TryParseIntrinsic() {
    const std::string& t = Current();
    if (t != "JsonParse" && t != "JsonStringify") return nullptr;
    const bool parse = t == "JsonParse";
    ++tp;
    Expect("(");
    AstPtr argument = ParseExpression(Precedence::None);
    Expect(")");
    if (parse) {
        argument->ExpectResult(ValueType::String);
        return AstNode::Unary(ValueType::Var, Op::S_PARSE_JSON, std::move(argument));
    }
    if (argument->resultType != ValueType::Var) {
        // V_TO_JSON works on a Var, so an argument of another static type is wrapped in a
        // conversion first.
        argument = AstNode::Unary(ValueType::Var, Op::AST_AS, std::move(argument));
    }
    return AstNode::Unary(ValueType::String, Op::V_TO_JSON, std::move(argument));
}

AstPtr Parser::ParseObjectExpression() {
    Expect("{");
    AstPtr node = AstNode::Simple(Op::O_NEW);
    node->resultType = ValueType::Object;
    if (Current() != "}") {
        for (;;) {
            const std::string& key = Current();
            std::string name;
            if (!key.empty() && key[0] == '"') name = key.substr(1, key.size() - 2);
            else if (StartsWithLetter(key)) name = key;
            else RaiseCompileError("Expected property name.");
            ++tp;
            Expect(":");
            AstPtr value = ParseExpression(Precedence::None);
            // Keys and values alternate in sub: {a: 1, "b": 2} gives "a", 1, "b", 2. Repeated keys
            // are kept as separate pairs.
            node->sub.push_back(AstNode::String(std::move(name)));
            node->sub.push_back(std::move(value));
            if (Current() != ",") break;
            ++tp;
        }
    }
    Expect("}");
    return node;
}

AstPtr Parser::ParseArrayExpression() {
    Expect("[");
    AstPtr node = AstNode::Simple(Op::A_NEW);
    node->resultType = ValueType::Array;
    if (Current() != "]") {
        for (;;) {
            // An element must follow each comma, so [1,] raises an error.
            node->sub.push_back(ParseExpression(Precedence::None));
            if (Current() != ",") break;
            ++tp;
        }
    }
    Expect("]");
    return node;
}

AstPtr Parser::ParseCallExpression(AstPtr callee) {
    if (callee->op != Op::AST_SYMBOL) RaiseCompileError("Can only (currently) invoke function symbols.");
    Expect("(");
    AstPtr node = AstNode::Simple(Op::CALL);
    node->sub.push_back(std::move(callee));
    // The condition is tested again after a comma, so f(a,) is accepted, unlike a trailing comma
    // in an array or object. sub holds the callee first, then the arguments in order.
    while (Current() != ")") {
        node->sub.push_back(ParseExpression(Precedence::None));
        if (Current() != ",") break;
        ++tp;
    }
    Expect(")");
    return node;
}

AstPtr Parser::ParseElementExpression(AstPtr container) {
    Expect("[");
    // Grouping lies below each infix level, so the index is parsed as a full expression.
    AstPtr index = ParseExpression(Precedence::Grouping);
    Expect("]");
    // The static type is Var whatever the container holds, so a[0] + 1 is refused and has to be
    // written a[0] as int + 1.
    return AstNode::Binary(ValueType::Var, Op::AST_ELEMENT, std::move(container), std::move(index));
}

AstPtr Parser::ParseMemberExpression(AstPtr container) {
    Expect(".");
    if (AtEnd() || !StartsWithLetter(token[tp])) RaiseCompileError("Expected an identifier");
    // Only the first letter is checked, so reserved words work as member names, as in x.for. The
    // name becomes a String literal node.
    AstPtr name = AstNode::String(token[tp++]);
    return AstNode::Binary(ValueType::Var, Op::AST_MEMBER, std::move(container), std::move(name));
}

}  // namespace QuibixScript
