// The virtual machine: one stack of 32 slots per value type, the locals of the
// running function, the byte-code interpreter and the typed stack operations
// used by hosts and native handlers. Every fault raises ScriptError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "script/errors.h"
#include "script/function.h"
#include "script/opcodes.h"
#include "script/value.h"

namespace QuibixScript {

// Conversions of a dynamic value (the rules of V_TO_B, V_TO_I, V_TO_F, V_TO_S,
// V_TO_O and V_TO_A). The first four raise ScriptError when the value does not convert.
bool VarToBool(const Var& value);
int32_t VarToInt(const Var& value);
float VarToFloat(const Var& value);
std::string VarToString(const Var& value);
MapRef VarToObject(const Var& value);
ListRef VarToArray(const Var& value);
// JSON text of a value; a map or list that contains itself (or nests too deep) raises.
std::string VarToJson(const Var& value);
// A value read from JSON text; text that is not JSON reads as null.
Var ParseJson(const std::string& text);

class VM {
 public:
  static constexpr int kStackSize = 32;
  static constexpr int kMaxInstructions = 2001;  // per Execute
  static constexpr int kMaxCallDepth = 64;       // nested calls of one VM

  ValueSet stack;   // seven stacks of kStackSize slots
  ValueSet locals;  // locals of the code run by Execute and of a native handler in its call (empty when absent)
  int spb = -1, spi = -1, spf = -1, sps = -1, spo = -1, spa = -1, spv = -1;
  // false: every instruction runs through the byte-code interpreter on its own,
  // without the machine's translated form (the reference the translation is checked against)
  bool translate = true;

  // A machine in its fresh state with locals sized by localCounts, taken from
  // this thread's spares and handed back (emptied) when the lease ends; the
  // stacks and locals are allocated once and reused.
  class Lease {
   public:
    explicit Lease(std::span<const int32_t> localCounts);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    VM& operator*() const { return *vm_; }
    VM* operator->() const { return vm_; }

   private:
    VM* vm_;
  };

  VM();
  explicit VM(std::span<const int32_t> localCounts);
  ~VM();
  VM(const VM&) = delete;
  VM& operator=(const VM&) = delete;

  // Runs byte code with the current locals until it ends, RETURNs or faults.
  void Execute(std::span<const uint8_t> op, const ValueSet& consts, std::span<const FunctionRef> funcs);
  void Execute(std::span<const uint8_t> op) { Execute(op, NoConsts(), {}); }
  // Runs a script function's byte code with the current locals, through the
  // translation the function keeps. Raises when it has no byte code.
  void Execute(Function& func);
  // Calls a script or native function with its arguments on the stacks; its
  // result is left on the stack of its type.
  void Call(Function& func);

  template <typename T>
  static constexpr ValueType TypeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return ValueType::Bool;
    else if constexpr (std::is_same_v<U, int32_t>) return ValueType::Int;
    else if constexpr (std::is_same_v<U, float>) return ValueType::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, Text>) return ValueType::String;
    else if constexpr (std::is_same_v<U, MapRef>) return ValueType::Object;
    else if constexpr (std::is_same_v<U, ListRef>) return ValueType::Array;
    else if constexpr (std::is_same_v<U, Var>) return ValueType::Var;
    else return ValueType::Void;
  }

  void StackPush(bool value);
  void StackPush(int32_t value);
  void StackPush(float value);
  void StackPush(Text value);
  void StackPush(const char* value) { StackPush(Text(std::string(value))); }
  void StackPush(const std::string& value) { StackPush(Text(value)); }
  void StackPush(std::string_view value) { StackPush(Text(std::string(value))); }
  void StackPush(MapRef value);
  void StackPush(ListRef value);
  void StackPush(Var value);

  bool PopBool();
  int32_t PopInt();
  float PopFloat();
  Text PopString();
  MapRef PopObject();
  ListRef PopArray();
  Var PopVar();

  // Discards the top of one stack (Void: nothing).
  void StackPop(ValueType type);
  // Pops a Bool, Int, Float or String value and converts it to T by the
  // dynamic-value rules; for other types nothing is popped and T{} returned.
  template <typename T>
  T StackPopAs(ValueType type);

  // Number of values on one stack.
  int StackCount(ValueType type) const;
  // Instructions run by all Executes of this machine so far.
  int64_t InstructionsExecuted() const { return totalInstructions_; }
  // Depth of nested calls right now.
  int CallDepth() const { return callDepth_; }

  static const ValueSet& NoConsts();

 private:
  static constexpr size_t kReturned = static_cast<size_t>(-1);
  Var PopAsVar(ValueType type);
  // The runs of code with the locals `with`: translated, plain, and of a function's byte code.
  void Run(const detail::Translation& code, ValueSet& with, const ValueSet& consts, std::span<const FunctionRef> funcs);
  void RunPlain(std::span<const uint8_t> op, ValueSet& with, const ValueSet& consts, std::span<const FunctionRef> funcs);
  void RunFunction(Function& func, ValueSet& with);
  // Carries out the instruction at p; answers the next position, or kReturned.
  size_t Step(std::span<const uint8_t> op, size_t p, ValueSet& with, const ValueSet& consts,
              std::span<const FunctionRef> funcs);
  // Step for a callee that Run carries out on its own frame (`halt`: its budget is spent);
  // a fault empties the frame and ends the call.
  size_t StepInCallee(std::span<const uint8_t> op, size_t p, ValueSet& with, const ValueSet& consts, bool halt,
                      ValueSet& frame);
  // Back to the fresh state, keeping the allocated stacks, locals and call frames.
  void Reset();
  // Call, given the callee's (empty) frame.
  void CallWith(Function& func, ValueSet& callee);

  int callDepth_ = 0;
  int64_t totalInstructions_ = 0;
  ContainerRegistry containers_;
  std::vector<ValueSet> frames_;         // callee locals by call depth, reused
  detail::TranslationCache translated_;  // translations of code run through Execute(op, ...)
};

template <typename T>
T VM::StackPopAs(ValueType type) {
  using U = std::remove_cvref_t<T>;
  static_assert(std::is_same_v<U, bool> || std::is_same_v<U, int32_t> || std::is_same_v<U, float> ||
                    std::is_same_v<U, std::string> || std::is_same_v<U, Text> || std::is_same_v<U, Var>,
                "StackPopAs converts to bool, int32_t, float, std::string, Text or Var");
  if (type != ValueType::Bool && type != ValueType::Int && type != ValueType::Float && type != ValueType::String)
    return U{};
  // A value of the very type converts to itself.
  if constexpr (std::is_same_v<U, bool>) {
    if (type == ValueType::Bool) return PopBool();
  } else if constexpr (std::is_same_v<U, int32_t>) {
    if (type == ValueType::Int) return PopInt();
  } else if constexpr (std::is_same_v<U, Text>) {
    if (type == ValueType::String) return PopString();
  } else if constexpr (std::is_same_v<U, std::string>) {
    if (type == ValueType::String) {
      Text text = PopString();
      return text ? std::move(*text) : std::string();
    }
  }
  Var value = PopAsVar(type);
  if constexpr (std::is_same_v<U, bool>) return VarToBool(value);
  else if constexpr (std::is_same_v<U, int32_t>) return VarToInt(value);
  else if constexpr (std::is_same_v<U, float>) return VarToFloat(value);
  else if constexpr (std::is_same_v<U, std::string>) return VarToString(value);
  else if constexpr (std::is_same_v<U, Text>) return value.IsNull() ? Text() : Text(VarToString(value));
  else return value;
}

template <typename T>
T Function::Eval() {
  if (!op) throw ScriptError("Failed to invoke QuibixScrip function: " + name);
  VM::Lease vm(localCounts);
  vm->Execute(*this);
  return vm->StackPopAs<T>(resultType);
}

}  // namespace QuibixScript
