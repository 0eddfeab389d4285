// Helpers for the script language's parser and compiler tests: error capture and a compact
// dump of syntax trees, "(I_ADD 1 (I_MUL 2 3))".
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/errors.h"
#include "script/opcodes.h"
#include "script/parser.h"
#include "script/syntax_tree.h"

namespace QuibixScript {

// The message of the ScriptError that fn raises, "" when it raises nothing.
inline std::string ErrorOf(const std::function<void()>& fn) {
    try {
        // The handlers are tried in order, so the ScriptError one stands before the general one.
        // Behind it, a ScriptError that derives from std::exception would be reported as foreign.
        fn();
    } catch (const ScriptError& e) {
        return e.what();
    } catch (const std::exception& e) {
        // The prefix keeps a foreign exception from passing for an expected script message, even
        // where the text is the same.
        return std::string("<not a ScriptError> ") + e.what();
    }
    return "";
}

// Recurses through the children in order. An absent child prints as "-" so that the others keep
// their places: a for loop with just a condition gives "(AST_FOR - c - 1)".
inline std::string Dump(const AstNode* node) {
    if (!node) return "-";
    if (node->IsLiteral()) {
        std::ostringstream out;
        // The result type decides which value field is read. A literal of type Var holds no value
        // and prints as null.
        switch (node->resultType) {
            case ValueType::Bool: out << (node->b ? "true" : "false"); break;
            case ValueType::Int: out << node->i; break;
            case ValueType::Float: out << node->f; break;
            case ValueType::String: out << '"' << node->s << '"'; break;
            case ValueType::Var: out << "null"; break;
            default: out << "void"; break;
        }
        return out.str();
    }
    // A symbol prints without quotes, which tells the variable a from the text "a".
    if (node->op == Op::AST_SYMBOL) return node->s;
    std::string out = std::string("(") + OpName(node->op);
    // A conversion keeps its target in resultType, not in a child, so the type is joined to the
    // name, as in "(AST_AS:Int b)".
    if (node->op == Op::AST_AS) out += std::string(":") + ValueTypeName(node->resultType);
    for (const AstPtr& child : node->sub) out += " " + Dump(child.get());
    return out + ")";
}

inline std::string DumpStatements(const AstNode& block) {
    std::string out;
    for (const AstPtr& statement : block.sub) {
        if (!out.empty()) out += " ; ";
        out += Dump(statement.get());
    }
    return out;
}

// The caller owns the parser because FoldDump still needs its module scope after parsing.
inline AstPtr ParseModule(Parser& parser, const std::string& source) {
    parser.TokenizeSource(source);
    return parser.ParseStatementList();
}

inline std::string ParseDump(const std::string& source) {
    Parser parser;
    return DumpStatements(*ParseModule(parser, source));
}

inline std::string ParseError(const std::string& source) {
    return ErrorOf([&] {
        Parser parser;
        ParseModule(parser, source);
    });
}

inline std::string FoldDump(const std::string& source) {
    Parser parser;
    AstPtr body = ParseModule(parser, source);
    Function module;
    // Folding rewrites the tree in place, so the dump below must come after it. The Function here
    // is scratch and is dropped.
    Compiler::OptimizeFunction(module, *parser.ModuleScope(), *body);
    return DumpStatements(*body);
}

inline std::string FoldError(const std::string& source) {
    return ErrorOf([&] { FoldDump(source); });
}

inline std::vector<int> LocalCountsOf(const Scope& scope) {
    return std::vector<int>(scope.localCounts.begin(), scope.localCounts.end());
}

inline std::vector<int> FunctionLocalCounts(const Function& func) {
    return std::vector<int>(func.localCounts.begin(), func.localCounts.end());
}

}  // namespace QuibixScript

namespace QuibixScript {

// "I_U8 2 I_TO_V V_TO_F F_STORE 0": opcodes by name, each followed by its operand bytes.
inline std::string Disassemble(const std::vector<uint8_t>& code) {
    std::string out;
    for (std::size_t pc = 0; pc < code.size();) {
        const Op op = static_cast<Op>(code[pc]);
        if (!out.empty()) out += " ";
        out += OpName(op);
        const int operands = OpHelper::OperandBytes(op);
        // The second condition stops at the end of the code, so an instruction cut short prints
        // the operand bytes it has. pc then moves past the end and the outer loop finishes.
        for (int k = 1; k <= operands && pc + k < code.size(); ++k) out += " " + std::to_string(code[pc + k]);
        pc += 1 + operands;
    }
    return out;
}

inline std::string Disassemble(const Function& func) {
    // A function without bytecode has a null op, which must not be dereferenced.
    return func.op ? Disassemble(*func.op) : std::string("<no code>");
}

// The function of that name in a callee table, or null.
inline FunctionRef FindCallee(const Function& func, const std::string& name) {
    for (const FunctionRef& callee : func.functions) {
        if (callee->name == name) return callee;
    }
    return nullptr;
}

}  // namespace QuibixScript
