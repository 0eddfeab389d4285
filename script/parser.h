// Script parser: turns token texts into a typed syntax tree and keeps the symbol tables.
// Depends on the tokenizer, the syntax tree and the function record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/function.h"
#include "script/syntax_tree.h"
#include "script/value.h"

namespace QuibixScript {

struct Symbol {
    std::string name;
    bool isConst = false;
    std::shared_ptr<Function> func;  // set when the symbol names a function
    ValueType type = ValueType::Void;
    int32_t index = -1;  // slot within the locals of its type; -1 for constants and functions
    AstPtr ast;          // a constant's literal
};

// One flat symbol table per function body; blocks open no scope.
class Scope {
public:
    std::unordered_map<std::string, Symbol> symbols;
    std::array<int32_t, 7> localCounts{};
    std::vector<std::shared_ptr<Function>> functions;
    std::vector<std::shared_ptr<Scope>> functionScopes;  // null for imports
    std::vector<AstPtr> functionAsts;                     // null for imports

    // Adds a variable (next slot of its type) or, with a literal, a constant.
    Symbol& NewSymbol(ValueType type, const std::string& name, AstPtr constAst = nullptr);
    // Adds a function with its body scope and tree (both null for an import).
    void NewFunction(std::shared_ptr<Function> func, std::shared_ptr<Scope> scope, AstPtr ast);
    // The symbol of that name, or null.
    const Symbol* Find(const std::string& name) const;
};

class Parser {
public:
    enum class Precedence : int32_t {
        None = 0,
        Grouping = 1,
        Assignment = 2,
        Or = 3,
        And = 4,
        Equality = 5,
        Comparison = 6,
        AddSub = 7,
        MulDiv = 8,
        Prefix = 9,
    };

    // Deepest nesting of statements and expressions that the parser accepts; deeper input
    // raises "Nesting too deep" instead of exhausting the stack of the parser, folder or compiler.
    static constexpr int kMaxDepth = 256;

    std::vector<std::string> token;
    std::size_t tp = 0;
    Scope* scope = nullptr;

    Parser();

    static std::vector<std::string> Tokenize(std::string_view source);
    void TokenizeSource(std::string_view source);

    const std::shared_ptr<Scope>& ModuleScope() const { return moduleScope_; }

    AstPtr ParseStatementList();
    AstPtr ParseStatement();  // null for a declaration, which yields no statement
    AstPtr ParseExpression(Precedence precedence);
    AstPtr ParseBlockStatement();
    AstPtr ParseIfStatement();
    AstPtr ParseForStatement();
    void ParseFunctionStatement(ValueType resultType);
    void ParseImportStatement();
    AstPtr ParseObjectExpression();
    AstPtr ParseArrayExpression();
    AstPtr ParseCallExpression(AstPtr callee);
    AstPtr ParseElementExpression(AstPtr container);
    AstPtr ParseMemberExpression(AstPtr container);
    AstPtr TryParseIntrinsic();  // null when the current token names no intrinsic
    ValueType ParseType();
    int TryParseType() const;  // the type of the current token, or -1
    void Expect(const std::string& text);

private:
    friend class DepthGuard;
    const std::string& Current() const;
    bool AtEnd() const { return tp >= token.size(); }
    std::string ParseName();
    AstPtr ParsePrimary();
    AstPtr ParseBranch();
    void EnterNesting();

    std::shared_ptr<Scope> moduleScope_;
    int depth_ = 0;
};

}  // namespace QuibixScript
