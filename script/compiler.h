// Byte-code compiler of the script language: the whole pipeline from source text to a module
// function (tokenizer, parser, constant folder, code generation).
// Depends on the parser, the syntax tree, opcodes and the function record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/function.h"
#include "script/opcodes.h"
#include "script/parser.h"
#include "script/syntax_tree.h"

namespace QuibixScript {

class Compiler {
public:
    std::vector<uint8_t> op;
    std::vector<int32_t> iConst;
    std::vector<float> fConst;
    std::vector<std::string> sConst;
    std::vector<std::shared_ptr<Function>> dConst;
    std::unordered_map<int32_t, int> iLookup;
    std::unordered_map<uint32_t, int> fLookup;  // keyed by the float's bits: -0 and NaN keep their own entry
    std::unordered_map<std::string, int> sLookup;
    std::unordered_map<std::string, int> dLookup;

    // The function whose body this compiler emits: its result type decides how `return` and the
    // end of the body leave their value. The module (and code of no function) keeps the plain
    // rules: a return value is not converted and the last statement's value stays.
    explicit Compiler(const Function* target = nullptr, bool isModule = true);

    void AddOp(Op code);
    // Appends the opcode and the low byte of arg (AddOpArg2: the low two bytes, low first).
    // Operands that may not fit go through AddOperand, which raises instead of wrapping.
    void AddOpArg(Op code, int arg);
    void AddOpArg2(Op code, int arg);

    int IntConst(int32_t value);
    int FloatConst(float value);
    int StringConst(const std::string& value);
    int FunctionConst(const std::shared_ptr<Function>& func);

    void EmitCode(Scope& scope, AstNode& node);
    void EmitCodePop(Scope& scope, AstNode& node);
    void EmitTypeConversion(const AstNode& source, ValueType target);
    // Appends container and index; answers the container kind the element operation works on
    // (Object or Array).
    ValueType EmitElement(Scope& scope, AstNode& node);
    void FillFunction(Function& func);

    static void OptimizeFunction(Function& func, Scope& scope, AstNode& body);
    static void CompileFunction(Function& func, Scope& scope, AstNode& body, bool isModule = true);
    static std::shared_ptr<Function> FromSource(std::string_view source);

private:
    void EmitBody(Scope& scope, AstNode& body);
    void EmitIf(Scope& scope, AstNode& node);
    void EmitFor(Scope& scope, AstNode& node);
    void EmitStore(Scope& scope, AstNode& node);
    void EmitCall(Scope& scope, AstNode& node);
    void EmitLiteral(const AstNode& node);
    void EmitDefault(ValueType type);
    void AddOperand(Op code, int arg, const char* tooLarge);

    const Function* target_ = nullptr;
    bool isModule_ = true;
};

}  // namespace QuibixScript
