// Byte-code compiler: emits the folded syntax tree of one function body.
#include "script/compiler.h"

#include <cstring>
#include <utility>

#include "script/tokenizer.h"

namespace QuibixScript {

namespace {

constexpr int kTypeOffsetLoad = 43;
constexpr int kTypeOffsetStore = 50;
constexpr int kTypeOffsetPop = 57;
constexpr int kTypeOffsetToVar = 71;
constexpr int kTypeOffsetFromVar = 77;

// Nothing checks that the family has an opcode for the type, so callers filter first: pops skip
// Void, and conversions skip the Var side. A type numbered 3 would load with opcode 46 and store
// with 53.
Op FamilyOp(int offset, ValueType type) { return static_cast<Op>(offset + static_cast<int>(type)); }

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace

// Keeps a bare pointer, so the target function must outlive the compiler.
Compiler::Compiler(const Function* target, bool isModule) : target_(target), isModule_(isModule) {}

// ---- Emission primitives -----------------------------------------------------------------

void Compiler::AddOp(Op code) { op.push_back(static_cast<uint8_t>(code)); }

// Wraps silently, so use it only for operands checked beforehand or for a placeholder that is
// patched later.
void Compiler::AddOpArg(Op code, int arg) {
    op.push_back(static_cast<uint8_t>(code));
    op.push_back(static_cast<uint8_t>(arg & 0xFF));
}

// An arg of 300 (0x12C) is appended as 0x2C, then 0x01.
void Compiler::AddOpArg2(Op code, int arg) {
    op.push_back(static_cast<uint8_t>(code));
    op.push_back(static_cast<uint8_t>(arg & 0xFF));
    op.push_back(static_cast<uint8_t>((arg >> 8) & 0xFF));
}

// A one-byte operand that does not fit raises instead of wrapping.
void Compiler::AddOperand(Op code, int arg, const char* tooLarge) {
    // This bound limits a function to 256 entries per constant pool: the 257th distinct value gets
    // index 256 and raises here, not in the pool method that added it.
    if (arg < 0 || arg > 255) RaiseCompileError(tooLarge);
    AddOpArg(code, arg);
}

// Answers the value's pool index. A repeated value reuses its first index, which saves slots that
// a one-byte operand can reach.
int Compiler::IntConst(int32_t value) {
    const auto it = iLookup.find(value);
    if (it != iLookup.end()) return it->second;
    const int index = static_cast<int>(iConst.size());
    iConst.push_back(value);
    iLookup.emplace(value, index);
    return index;
}

int Compiler::FloatConst(float value) {
    uint32_t bits = 0;
    // Copies the bit pattern, because reading the float through an integer pointer would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    const auto it = fLookup.find(bits);
    if (it != fLookup.end()) return it->second;
    const int index = static_cast<int>(fConst.size());
    fConst.push_back(value);
    fLookup.emplace(bits, index);
    return index;
}

int Compiler::StringConst(const std::string& value) {
    const auto it = sLookup.find(value);
    if (it != sLookup.end()) return it->second;
    const int index = static_cast<int>(sConst.size());
    sConst.push_back(value);
    sLookup.emplace(value, index);
    return index;
}

// Stores the shared record, not its code, so a call can be emitted before the callee's own body
// has been compiled.
int Compiler::FunctionConst(const std::shared_ptr<Function>& func) {
    const auto it = dLookup.find(func->name);
    if (it != dLookup.end()) return it->second;
    const int index = static_cast<int>(dConst.size());
    dConst.push_back(func);
    dLookup.emplace(func->name, index);
    return index;
}

// ---- Conversions -------------------------------------------------------------------------

void Compiler::EmitTypeConversion(const AstNode& source, ValueType target) {
    // Call this after the source has been emitted: EmitCall settles a call node's resultType only
    // while emitting it.
    const ValueType from = source.resultType;
    if (from == target) return;
    if (from == ValueType::Void) RaiseCompileError("Can't convert a void expression to type " + TypeText(target));
    if (target == ValueType::Void) RaiseCompileError("Can't convert a non-void expression to void.");
    const bool fromRef = from == ValueType::Object || from == ValueType::Array;
    const bool toRef = target == ValueType::Object || target == ValueType::Array;
    // Objects and arrays convert only to and from Var. Turning one into the other, or into a plain
    // type, is refused at compile time.
    if ((fromRef && target != ValueType::Var) || (toRef && from != ValueType::Var)) {
        RaiseCompileError(FormatMessage("Can't convert type from {0} to {1}.", {TypeText(from), TypeText(target)}));
    }
    // Var is the hub between types, so no direct opcodes are needed: int to float takes two steps,
    // int to var then var to float, while int to var takes only the first.
    if (from != ValueType::Var) AddOp(FamilyOp(kTypeOffsetToVar, from));
    if (target != ValueType::Var) AddOp(FamilyOp(kTypeOffsetFromVar, target));
}

// ---- Nodes -------------------------------------------------------------------------------

void Compiler::EmitCodePop(Scope& scope, AstNode& node) {
    // The type is read after emission because a call node may get its type there. A Void node
    // leaves no value, so a pop would remove someone else's.
    EmitCode(scope, node);
    if (node.resultType != ValueType::Void) AddOp(FamilyOp(kTypeOffsetPop, node.resultType));
}

void Compiler::EmitLiteral(const AstNode& node) {
    switch (node.resultType) {
        case ValueType::Bool: AddOp(node.b ? Op::B_TRUE : Op::B_FALSE); break;
        case ValueType::Int:
            // Small values travel in the operand and use no pool slot. 254 is emitted inline,
            // while 255 and -1 go to the pool.
            if (node.i >= 0 && node.i <= 254) AddOpArg(Op::I_U8, node.i);
            else AddOperand(Op::I_CONST, IntConst(node.i), "Too many integer constants in one function.");
            break;
        case ValueType::Float:
            AddOperand(Op::F_CONST, FloatConst(node.f), "Too many float constants in one function.");
            break;
        case ValueType::String:
            AddOperand(Op::S_CONST, StringConst(node.s), "Too many string constants in one function.");
            break;
        // Null is the only literal of type Var.
        case ValueType::Var: AddOp(Op::V_NULL); break;
        default: break;  // Void (an empty statement), Object and Array literals emit nothing
    }
}

// The default value of a type, for a function body that ends without producing its result.
void Compiler::EmitDefault(ValueType type) {
    switch (type) {
        case ValueType::Bool: AddOp(Op::B_FALSE); break;
        case ValueType::Int: AddOpArg(Op::I_U8, 0); break;
        case ValueType::Float: AddOperand(Op::F_CONST, FloatConst(0.0f), "Too many float constants in one function."); break;
        case ValueType::String: AddOperand(Op::S_CONST, StringConst(""), "Too many string constants in one function."); break;
        // Without a literal opcode for objects or arrays, the default is a null var passed through
        // the conversion, which leaves a value of the right type.
        case ValueType::Object: AddOp(Op::V_NULL); AddOp(Op::V_TO_O); break;
        case ValueType::Array: AddOp(Op::V_NULL); AddOp(Op::V_TO_A); break;
        case ValueType::Var: AddOp(Op::V_NULL); break;
        default: break;
    }
}

void Compiler::EmitCode(Scope& scope, AstNode& node) {
    // This test must precede the switch: the folder sets a computed node's op to NOP and keeps its
    // value in the literal fields, so its op no longer says what to emit.
    if (node.IsLiteral()) {
        EmitLiteral(node);
        return;
    }
    switch (node.op) {
        case Op::CALL: EmitCall(scope, node); return;
        case Op::IF: EmitIf(scope, node); return;
        case Op::AST_FOR: EmitFor(scope, node); return;
        case Op::V_STORE: EmitStore(scope, node); return;
        case Op::O_NEW: {
            // Children alternate key and value, so {a: 1, b: 2} has four children and two pairs.
            const std::size_t pairs = node.sub.size() / 2;
            if (pairs > 255) RaiseCompileError("Too many pairs in one object literal.");
            for (std::size_t k = 0; k + 1 < node.sub.size(); k += 2) {
                AstNode& key = *node.sub[k];
                AstNode& value = *node.sub[k + 1];
                // The key is taken as text and never evaluated as an expression. It goes before
                // its value, which is converted to Var because the container holds dynamic values.
                AddOperand(Op::S_CONST, StringConst(key.s), "Too many string constants in one function.");
                EmitCode(scope, value);
                EmitTypeConversion(value, ValueType::Var);
            }
            // The count was checked above, so the unchecked AddOpArg can't wrap it.
            AddOpArg(Op::O_NEW, static_cast<int>(pairs));
            return;
        }
        case Op::A_NEW: {
            if (node.sub.size() > 255) RaiseCompileError("Too many elements in one array literal.");
            for (const AstPtr& element : node.sub) {
                EmitCode(scope, *element);
                EmitTypeConversion(*element, ValueType::Var);
            }
            AddOpArg(Op::A_NEW, static_cast<int>(node.sub.size()));
            return;
        }
        case Op::AST_SYMBOL: {
            const Symbol* symbol = scope.Find(node.s);
            if (!symbol) RaiseCompileError("Unresolved symbol: " + Quoted(node.s));
            if (symbol->func) RaiseCompileError("TypeError: " + Quoted(node.s) + " is a function, not a value.");
            // A constant is emitted as its literal and needs no load from a variable.
            if (symbol->isConst) {
                EmitLiteral(*symbol->ast);
                return;
            }
            // The opcode carries the variable's type and the operand its index, so 0 to 255 is the
            // usable range.
            AddOperand(FamilyOp(kTypeOffsetLoad, symbol->type), symbol->index,
                       "Too many local variables of one type in one function.");
            return;
        }
        case Op::AST_BLOCK:
            // A nested block discards every value, so that loop bodies leave nothing behind.
            for (const AstPtr& statement : node.sub) {
                if (statement) EmitCodePop(scope, *statement);
            }
            return;
        case Op::AST_AS:
            EmitCode(scope, *node.sub[0]);
            EmitTypeConversion(*node.sub[0], node.resultType);
            return;
        case Op::AST_ELEMENT: {
            // A Var container has already been converted by EmitElement, so only the object and
            // array forms of the read are needed.
            const ValueType kind = EmitElement(scope, node);
            AddOp(kind == ValueType::Object ? Op::O_GET : Op::A_GET);
            return;
        }
        case Op::RETURN: {
            AstNode& value = *node.sub[0];
            EmitCode(scope, value);
            // In a function with a result, returning a Void expression raises in the conversion.
            // The type's default is supplied only when a body ends on a statement without a value,
            // in EmitBody.
            if (!isModule_ && target_) {
                if (target_->resultType == ValueType::Void) {
                    // A void function has no result: the value is computed and dropped.
                    if (value.resultType != ValueType::Void) AddOp(FamilyOp(kTypeOffsetPop, value.resultType));
                } else {
                    EmitTypeConversion(value, target_->resultType);
                }
            }
            AddOp(Op::RETURN);
            return;
        }
        default: break;
    }
    // Whatever arrives here must be an operator whose node op is itself the opcode. Syntax-only
    // ops from AST_MEMBER upward have none, so a member access that the folder could not rewrite,
    // such as one on a Var, is reported here.
    const int kind = static_cast<int>(node.op);
    if (node.op == Op::AST_BREAK || node.op == Op::AST_CONTINUE || kind >= static_cast<int>(Op::AST_MEMBER) ||
        node.sub.empty()) {
        RaiseCompileError(std::string("Not yet implemented: ") + OpName(node.op));
    }
    // Operands come first, left to right, then the operator: a - b emits a, b, subtract. No
    // conversion is added, so the operator must already suit its operand types.
    EmitCode(scope, *node.sub[0]);
    if (node.sub.size() > 1 && node.sub[1]) EmitCode(scope, *node.sub[1]);
    AddOp(node.op);
}

void Compiler::EmitCall(Scope& scope, AstNode& node) {
    // The callee is looked up by name and not emitted as a value. The arguments start at child 1.
    const AstNode& callee = *node.sub[0];
    const Symbol* symbol = scope.Find(callee.s);
    if (!symbol || !symbol->func) RaiseCompileError("TypeError: " + Quoted(callee.s) + " is not a function.");
    const std::shared_ptr<Function>& func = symbol->func;
    if (node.sub.size() - 1 != func->arguments.size()) {
        RaiseCompileError("ArgumentError: " + Quoted(callee.s) + " called with wrong number of arguments.");
    }
    for (std::size_t k = 1; k < node.sub.size(); ++k) {
        AstNode& argument = *node.sub[k];
        EmitCode(scope, argument);
        // Converted straight after its own code, before the next argument is pushed on top.
        EmitTypeConversion(argument, func->arguments[k - 1]);
    }
    AddOperand(Op::CALL, FunctionConst(func), "Too many called functions in one function.");
    // Tells the enclosing node what the call leaves behind. EmitCodePop and EmitTypeConversion
    // depend on it to choose their opcodes.
    node.resultType = func->resultType;
}

void Compiler::EmitIf(Scope& scope, AstNode& node) {
    // The children are ordered then-branch, else-branch, condition, though the condition is
    // emitted first.
    AstNode& condition = *node.sub[2];
    EmitCode(scope, condition);
    if (condition.resultType != ValueType::Bool) RaiseCompileError("'if' on a non bool value");
    // Remembers where the IF stands, since its jump distance is known only once the branch has
    // been emitted. The 0 is a placeholder.
    const std::size_t ifAt = op.size();
    AddOpArg(Op::IF, 0);
    // Both branches drop their value, so the stack has the same height whichever path runs.
    if (node.sub[0]) EmitCodePop(scope, *node.sub[0]);
    AstNode* elseBranch = node.sub[1].get();
    std::size_t elseAt = 0;
    if (elseBranch) {
        elseAt = op.size();
        AddOpArg(Op::ELSE, 0);
    }
    // The operand is the number of skipped bytes less one. With IF at 10, a two-byte branch at 12
    // and ELSE at 14, the size is 16 and the jump is 16 - 12 - 1 = 3: four bytes skipped,
    // including ELSE and its operand. Signed arithmetic keeps a negative distance visible to the
    // check.
    const long ifJump = static_cast<long>(op.size()) - static_cast<long>(ifAt + 2) - 1;
    if (ifJump < 0 || ifJump > 255) RaiseCompileError("'if' case size out of range.");
    op[ifAt + 1] = static_cast<uint8_t>(ifJump);
    if (elseBranch) {
        EmitCodePop(scope, *elseBranch);
        const long elseJump = static_cast<long>(op.size()) - static_cast<long>(elseAt + 2) - 1;
        if (elseJump < 0 || elseJump > 255) RaiseCompileError("'else' case size out of range.");
        op[elseAt + 1] = static_cast<uint8_t>(elseJump);
    }
}

void Compiler::EmitFor(Scope& scope, AstNode& node) {
    AstNode* init = node.Child(0);
    AstNode* condition = node.Child(1);
    AstNode* step = node.Child(2);
    AstNode* body = node.Child(3);
    if (!condition) RaiseCompileError("'for' condition is a non bool value");
    if (init) EmitCodePop(scope, *init);
    // The loop returns here, after the initialiser, so that runs once and the condition is tested
    // on each pass.
    const std::size_t loopStart = op.size();
    EmitCode(scope, *condition);
    if (condition->resultType != ValueType::Bool) RaiseCompileError("'for' condition is a non bool value");
    const std::size_t ifAt = op.size();
    AddOpArg(Op::IF, 0);
    if (body) EmitCodePop(scope, *body);
    if (step) EmitCodePop(scope, *step);
    // CONTINUE jumps back at least 5 bytes; a shorter loop is padded so that it lands on its start.
    while (op.size() - loopStart < 5) AddOp(Op::NOP);
    // The operand counts from the 5-byte minimum. A loop starting at 20 that has reached 34 stores
    // 34 - 20 - 5 = 9.
    const long back = static_cast<long>(op.size() - loopStart) - 5;
    AddOpArg(Op::CONTINUE, static_cast<int>(back & 0xFF));
    // Measured after CONTINUE is appended, so a false condition also skips the jump back. With IF
    // at 22 and a final size of 36, this is 36 - 24 - 1 = 11.
    const long ifJump = static_cast<long>(op.size()) - static_cast<long>(ifAt + 2) - 1;
    // The backward distance needs its own test: it also covers the condition's code, so it can
    // overflow while the forward jump still fits. Its masked byte is already written, but raising
    // here abandons the code.
    if (ifJump < 0 || ifJump > 255 || back > 255) RaiseCompileError("'for' block size out of range.");
    op[ifAt + 1] = static_cast<uint8_t>(ifJump);
}

// For a Var container the index type decides: a string makes it an object, an int an array. The
// conversion follows the index yet still reaches the container, because the index is not a var
// value.
ValueType Compiler::EmitElement(Scope& scope, AstNode& node) {
    AstNode& container = *node.sub[0];
    AstNode& index = *node.sub[1];
    EmitCode(scope, container);
    EmitCode(scope, index);
    const ValueType ct = container.resultType;
    const ValueType it = index.resultType;
    const std::string cannotIndex =
        FormatMessage("TypeError: Cannot index an expression of type {0} with an expression of type {1}",
                      {TypeText(ct), TypeText(it)});
    switch (ct) {
        case ValueType::Var:
            if (it == ValueType::String) {
                AddOp(Op::V_TO_O);
                return ValueType::Object;
            }
            if (it == ValueType::Int) {
                AddOp(Op::V_TO_A);
                return ValueType::Array;
            }
            // Relies on RaiseCompileError not returning; otherwise control would fall into the
            // Object case.
            RaiseCompileError(cannotIndex);
        case ValueType::Object:
            if (it != ValueType::String) {
                RaiseCompileError("TypeError: An expression of type 'object' can only be indexed with a string.");
            }
            return ValueType::Object;
        case ValueType::Array:
            if (it != ValueType::Int) {
                RaiseCompileError("TypeError: An expression of type 'array' can only be indexed with an int.");
            }
            return ValueType::Array;
        default: RaiseCompileError(cannotIndex);
    }
}

void Compiler::EmitStore(Scope& scope, AstNode& node) {
    AstNode& target = *node.sub[0];
    AstNode& value = *node.sub[1];
    if (target.op == Op::AST_ELEMENT) {
        // Container and index are emitted before the value, so the set operation finds all three
        // in that order.
        const ValueType kind = EmitElement(scope, target);
        EmitCode(scope, value);
        EmitTypeConversion(value, ValueType::Var);
        AddOp(kind == ValueType::Object ? Op::O_SET : Op::A_SET);
        return;
    }
    if (target.op != Op::AST_SYMBOL) RaiseCompileError("Bad LHS type for assignment operation.");
    const Symbol* symbol = scope.Find(target.s);
    if (!symbol) RaiseCompileError("Unresolved symbol: " + Quoted(target.s));
    if (symbol->func) RaiseCompileError("TypeError: Can't assign to the function " + Quoted(target.s) + ".");
    if (symbol->isConst) RaiseCompileError("Bad LHS type for assignment operation.");
    EmitCode(scope, value);
    // The store opcode is chosen by the variable's type, so the value must have that type first.
    EmitTypeConversion(value, symbol->type);
    AddOperand(FamilyOp(kTypeOffsetStore, symbol->type), symbol->index,
               "Too many local variables of one type in one function.");
}

// A function body: the statements in order, the last one's value kept. In a script function with
// a result that value becomes the result, and a body that ends on a statement without a value
// produces the result type's default, so that every call leaves exactly one value.
void Compiler::EmitBody(Scope& scope, AstNode& body) {
    const std::size_t n = body.sub.size();
    for (std::size_t k = 0; k + 1 < n; ++k) EmitCodePop(scope, *body.sub[k]);
    if (isModule_ || !target_) {
        if (n > 0) EmitCode(scope, *body.sub[n - 1]);
        return;
    }
    const ValueType result = target_->resultType;
    // For a Void function EmitDefault emits nothing, so an empty body leaves no code.
    if (n == 0) {
        EmitDefault(result);
        return;
    }
    AstNode& last = *body.sub[n - 1];
    if (result == ValueType::Void) {
        EmitCodePop(scope, last);
        return;
    }
    EmitCode(scope, last);
    // The RETURN case has already converted its value; converting again would act on a value that
    // is no longer of the source type.
    if (last.op == Op::RETURN) return;
    if (last.resultType == ValueType::Void) EmitDefault(result);
    else EmitTypeConversion(last, result);
}

void Compiler::FillFunction(Function& func) {
    func.op = op;
    // With all pools empty, func.consts is left untouched instead of receiving an empty set.
    if (!iConst.empty() || !fConst.empty() || !sConst.empty()) {
        ValueSet pools;
        pools.i = iConst;
        pools.f = fConst;
        pools.s.assign(sConst.begin(), sConst.end());
        func.consts = std::move(pools);
    }
    if (!dConst.empty()) func.functions = dConst;
}

// ---- Pipeline ----------------------------------------------------------------------------

void Compiler::OptimizeFunction(Function& func, Scope& scope, AstNode& body) {
    // functions, functionScopes and functionAsts run in parallel by index. An entry with a null
    // tree has no script body to process and is skipped.
    for (std::size_t k = 0; k < scope.functions.size(); ++k) {
        if (scope.functionAsts[k]) OptimizeFunction(*scope.functions[k], *scope.functionScopes[k], *scope.functionAsts[k]);
    }
    body.Optimize(scope);
}

void Compiler::CompileFunction(Function& func, Scope& scope, AstNode& body, bool isModule) {
    for (std::size_t k = 0; k < scope.functions.size(); ++k) {
        if (scope.functionAsts[k]) {
            CompileFunction(*scope.functions[k], *scope.functionScopes[k], *scope.functionAsts[k], false);
        }
    }
    // A fresh compiler per function gives each its own pools, so operand indices and the 256-entry
    // limits never run across functions.
    Compiler compiler(&func, isModule);
    compiler.EmitBody(scope, body);
    compiler.FillFunction(func);
    func.localCounts.assign(scope.localCounts.begin(), scope.localCounts.end());
}

std::shared_ptr<Function> Compiler::FromSource(std::string_view source) {
    Parser parser;
    parser.token = Parser::Tokenize(source);
    AstPtr body = parser.ParseStatementList();
    Scope& scope = *parser.ModuleScope();
    auto function = std::make_shared<Function>();
    function->name = "__module";
    function->resultType = ValueType::Void;
    function->localCounts.assign(scope.localCounts.begin(), scope.localCounts.end());
    // Folding must come before code generation: it rewrites member accesses into element and
    // length operations, and EmitCode has no rule for the original form.
    OptimizeFunction(*function, scope, *body);
    CompileFunction(*function, scope, *body, true);
    return function;
}

}  // namespace QuibixScript
