// Syntax tree of the script language, with the constant folder's entry points (folder.cpp).
// Depends on the value types and opcodes of the language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/opcodes.h"
#include "script/value.h"

namespace QuibixScript {

// A type's name as error messages spell it ("Int").
inline std::string TypeText(ValueType type) { return ValueTypeName(type); }

class Scope;
class VM;

struct AstNode;
using AstPtr = std::shared_ptr<AstNode>;

struct AstNode {
    ValueType resultType = ValueType::Void;
    Op op = Op::NOP;
    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;            // text of a String literal, or the name of a symbol reference
    std::vector<AstPtr> sub;  // children; absent entries are null (an if without else, parts of a for)

    // Children 0, 1 and 2.
    AstNode* lhs() const { return Child(0); }
    AstNode* rhs() const { return Child(1); }
    AstNode* cond() const { return Child(2); }
    AstNode* Child(std::size_t k) const { return k < sub.size() ? sub[k].get() : nullptr; }

    static AstPtr Bool(bool value);
    static AstPtr Int(int32_t value);
    static AstPtr Float(float value);
    static AstPtr String(std::string value);
    static AstPtr Null();
    static AstPtr Simple(Op op);
    static AstPtr Unary(ValueType type, Op op, AstPtr operand);
    static AstPtr Binary(ValueType type, Op op, AstPtr left, AstPtr right);
    // Children are stored as left, right, cond.
    static AstPtr Ternary(ValueType type, Op op, AstPtr cond, AstPtr left, AstPtr right);
    static AstPtr SymbolRef(ValueType type, std::string name);

    // Takes over every field of another node; the children are shared, not copied.
    void Copy(const AstNode& that);
    // Makes the node a Void literal without children or text.
    void Clear();

    // A literal: NOP without children (Void literal: an empty statement; Var literal: null).
    bool IsLiteral() const { return op == Op::NOP && sub.empty(); }
    // The two kinds that can be assigned to: an element access and a symbol reference.
    bool IsReference() const { return op == Op::AST_ELEMENT || op == Op::AST_SYMBOL; }
    // Raises "TypeError: expected {0}, not {1}" when the node's type differs.
    void ExpectResult(ValueType expected) const;

    // Constant folder (folder.cpp): folds this tree in place, resolving names in scope.
    void Optimize(Scope& scope);
    // True when the node's value has been computed and pushed onto the scratch machine.
    bool Eval(VM& vm, Scope& scope, bool foldChildren);
    // Takes the value that Eval pushed back into the node.
    void PopFold(VM& vm);
};

}  // namespace QuibixScript
