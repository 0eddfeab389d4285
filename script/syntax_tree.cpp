// Syntax tree nodes: constructors and small helpers. The folder lives in folder.cpp.
#include "script/syntax_tree.h"

#include <utility>

#include "script/tokenizer.h"

namespace QuibixScript {

// Builds and resets the nodes that the parser links into a tree. Literal factories set the result
// type and the matching value field and leave op at its default, while the others set op and,
// where they take operands, put them in sub in a fixed order. The factories check nothing, so
// matching types and non-null operands are up to the caller.
AstPtr AstNode::Bool(bool value) {
    auto node = std::make_shared<AstNode>();
    node->resultType = ValueType::Bool;
    node->b = value;
    return node;
}

AstPtr AstNode::Int(int32_t value) {
    auto node = std::make_shared<AstNode>();
    node->resultType = ValueType::Int;
    node->i = value;
    return node;
}

AstPtr AstNode::Float(float value) {
    auto node = std::make_shared<AstNode>();
    node->resultType = ValueType::Float;
    node->f = value;
    return node;
}

AstPtr AstNode::String(std::string value) {
    auto node = std::make_shared<AstNode>();
    node->resultType = ValueType::String;
    node->s = std::move(value);
    return node;
}

AstPtr AstNode::Null() {
    auto node = std::make_shared<AstNode>();
    // Null has no value field; it is told apart from other literals by its Var type.
    node->resultType = ValueType::Var;
    return node;
}

AstPtr AstNode::Simple(Op op) {
    auto node = std::make_shared<AstNode>();
    node->op = op;
    return node;
}

AstPtr AstNode::Unary(ValueType type, Op op, AstPtr operand) {
    auto node = std::make_shared<AstNode>();
    node->resultType = type;
    node->op = op;
    node->sub.push_back(std::move(operand));
    return node;
}

AstPtr AstNode::Binary(ValueType type, Op op, AstPtr left, AstPtr right) {
    auto node = std::make_shared<AstNode>();
    node->resultType = type;
    node->op = op;
    node->sub.push_back(std::move(left));
    node->sub.push_back(std::move(right));
    return node;
}

AstPtr AstNode::Ternary(ValueType type, Op op, AstPtr cond, AstPtr left, AstPtr right) {
    auto node = std::make_shared<AstNode>();
    node->resultType = type;
    node->op = op;
    // The condition goes last although it is the first operand parameter: sub[0] is the then
    // branch, sub[1] the else branch, possibly null, and sub[2] the condition.
    node->sub.push_back(std::move(left));
    node->sub.push_back(std::move(right));
    node->sub.push_back(std::move(cond));
    return node;
}

AstPtr AstNode::SymbolRef(ValueType type, std::string name) {
    auto node = std::make_shared<AstNode>();
    node->resultType = type;
    node->op = Op::AST_SYMBOL;
    node->s = std::move(name);
    return node;
}

void AstNode::Copy(const AstNode& that) {
    if (&that == this) return;
    resultType = that.resultType;
    op = that.op;
    b = that.b;
    i = that.i;
    f = that.f;
    s = that.s;
    // Copies the pointers only, so both nodes share their children afterwards, and a change made
    // inside a child shows in both trees.
    sub = that.sub;
}

void AstNode::Clear() {
    resultType = ValueType::Void;
    op = Op::NOP;
    b = false;
    i = 0;
    f = 0.0f;
    s.clear();
    sub.clear();
}

void AstNode::ExpectResult(ValueType expected) const {
    // Demands the exact static type and converts nothing, so an Int is refused where a Float is
    // expected.
    if (resultType != expected) {
        RaiseCompileError(FormatMessage("TypeError: expected {0}, not {1}", {TypeText(expected), TypeText(resultType)}));
    }
}

}  // namespace QuibixScript
