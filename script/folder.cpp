// Constant folder: computes constant subtrees on a scratch virtual machine and rewrites the tree
// in place (literals for computed values, constants by their values, dead branches dropped,
// member accesses turned into element and length operations).
#include "script/syntax_tree.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "script/parser.h"
#include "script/tokenizer.h"
#include "script/vm.h"

namespace QuibixScript {

namespace {

constexpr int kTypeOffsetToVar = 71;
constexpr int kTypeOffsetFromVar = 77;

void Run(VM& vm, std::initializer_list<Op> ops) {
    std::vector<uint8_t> code;
    code.reserve(ops.size());
    for (Op o : ops) code.push_back(static_cast<uint8_t>(o));
    vm.Execute(code);
}

void PushLiteral(VM& vm, const AstNode& node) {
    switch (node.resultType) {
        case ValueType::Bool: vm.StackPush(node.b); break;
        case ValueType::Int: vm.StackPush(node.i); break;
        case ValueType::Float: vm.StackPush(node.f); break;
        case ValueType::String: vm.StackPush(node.s); break;
        case ValueType::Var: vm.StackPush(Var()); break;
        default: break;
    }
}

bool IsPlain(ValueType type) {
    return type == ValueType::Bool || type == ValueType::Int || type == ValueType::Float || type == ValueType::String;
}

void Fold(VM& vm, Scope& scope, const AstPtr& child) {
    if (child && child->Eval(vm, scope, true)) child->PopFold(vm);
}

}  // namespace

void AstNode::Optimize(Scope& scope) {
    VM vm;
    if (Eval(vm, scope, true)) PopFold(vm);
}

bool AstNode::Eval(VM& vm, Scope& scope, bool foldChildren) {
    for (;;) {
        if (op == Op::IF) {
            const AstPtr condition = sub[2];
            Fold(vm, scope, condition);
            if (condition->IsLiteral()) {
                if (condition->resultType != ValueType::Bool) RaiseCompileError("can't branch on non boolean value");
                const AstPtr chosen = condition->b ? sub[0] : sub[1];
                if (chosen) Copy(*chosen);
                else Clear();
                continue;  // start over with the branch that stays
            }
            Fold(vm, scope, sub[0]);
            Fold(vm, scope, sub[1]);
            return false;
        }
        break;
    }

    if (IsLiteral()) {
        PushLiteral(vm, *this);
        return true;
    }

    switch (op) {
        case Op::CALL:
            // The callee is a name, not a value: a constant's name stays so that the compiler
            // can report that it is not a function.
            for (std::size_t k = 0; k < sub.size(); ++k) {
                if (k == 0 && sub[0]->op == Op::AST_SYMBOL) {
                    const Symbol* symbol = scope.Find(sub[0]->s);
                    if (symbol && symbol->isConst) continue;
                }
                Fold(vm, scope, sub[k]);
            }
            return false;
        case Op::O_NEW:
        case Op::A_NEW:
        case Op::AST_BLOCK:
        case Op::AST_FOR:
        case Op::AST_ELEMENT:
            for (const AstPtr& child : sub) Fold(vm, scope, child);
            return false;
        case Op::AST_SYMBOL: {
            const Symbol* symbol = scope.Find(s);
            if (!symbol) return false;
            if (symbol->isConst) {
                // The reference becomes the constant's literal (also for null, which PopFold
                // could not turn back into a literal).
                const AstPtr literal = symbol->ast;
                Copy(*literal);
                PushLiteral(vm, *this);
                return true;
            }
            if (symbol->func) resultType = symbol->func->resultType;
            return false;
        }
        case Op::AST_MEMBER: {
            Fold(vm, scope, sub[0]);
            const ValueType container = sub[0]->resultType;
            const std::string& name = sub[1]->s;
            if (container == ValueType::Object) {
                op = Op::AST_ELEMENT;
                resultType = ValueType::Var;
                return false;
            }
            if (container == ValueType::Array && name == "length") {
                op = Op::A_LEN;
                resultType = ValueType::Int;
                sub.resize(1);
                return false;
            }
            if (container == ValueType::String && name == "length") {
                op = Op::S_LEN;
                resultType = ValueType::Int;
                sub.resize(1);
                break;  // on to the operator rule, which computes the length of a constant text
            }
            return false;
        }
        case Op::AST_AS: {
            if (!sub[0]->Eval(vm, scope, true)) return false;
            const ValueType from = sub[0]->resultType;  // folding may have changed it (a member's length)
            if (from != ValueType::Var && from != ValueType::Void) {
                Run(vm, {static_cast<Op>(kTypeOffsetToVar + static_cast<int>(from))});
            }
            if (resultType != ValueType::Var) Run(vm, {static_cast<Op>(kTypeOffsetFromVar + static_cast<int>(resultType))});
            return true;
        }
        case Op::V_STORE:
            Fold(vm, scope, sub[0]);
            Fold(vm, scope, sub[1]);
            if (!sub[0]->IsReference()) RaiseCompileError("Bad LHS type for assignment operation.");
            return false;
        case Op::AST_BREAK:
        case Op::AST_CONTINUE:
            return false;
        default:
            break;
    }

    // Operators and the other nodes with operands.
    if (sub.empty() || !sub[0]) return false;
    AstNode& first = *sub[0];
    AstNode* second = sub.size() > 1 ? sub[1].get() : nullptr;
    if (!first.Eval(vm, scope, true)) {
        if (second) Fold(vm, scope, sub[1]);
        return false;
    }
    if (op == Op::RETURN) {
        first.PopFold(vm);
        return false;
    }
    if (second) {
        if (IsPlain(first.resultType) && IsPlain(second->resultType)) {
            // Hold the first value in the tree while the second is computed, so that the scratch
            // stacks never carry more than two values, however deep the expression.
            first.PopFold(vm);
            if (!second->Eval(vm, scope, true)) return false;
            second->PopFold(vm);
            first.Eval(vm, scope, true);
            second->Eval(vm, scope, true);
        } else if (!second->Eval(vm, scope, true)) {
            first.PopFold(vm);
            return false;
        }
    }
    Run(vm, {op});
    return true;
}

void AstNode::PopFold(VM& vm) {
    if (IsLiteral()) {
        if (resultType != ValueType::Void) vm.StackPop(resultType);
        return;
    }
    switch (resultType) {
        case ValueType::Bool: b = vm.PopBool(); break;
        case ValueType::Int: i = vm.PopInt(); break;
        case ValueType::Float: f = vm.PopFloat(); break;
        case ValueType::String: s = vm.PopString().value_or(std::string()); break;
        case ValueType::Object:
        case ValueType::Array:
        case ValueType::Var:
            vm.StackPop(resultType);  // maps, lists and dynamic values are computed when the code runs
            return;
        default: return;
    }
    if (resultType != ValueType::String) s.clear();
    op = Op::NOP;
    sub.clear();
}

}  // namespace QuibixScript
