// `Function`: a compiled script function, an import declaration or a native
// function, and the host's entry points `Eval` and `Eval<T>`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/translation.h"
#include "script/value.h"

namespace QuibixScript {

class VM;
struct Function;

// A native handler reads its arguments from vm.locals and, unless the result
// type is Void, pushes exactly one value of the result type.
using NativeHandler = std::function<void(Function& func, VM& vm)>;
using FunctionRef = std::shared_ptr<Function>;

struct Function {
  std::string name;
  ValueType resultType = ValueType::Void;
  std::vector<ValueType> arguments;
  NativeHandler execute;               // when set, calls run this handler
  std::vector<FunctionRef> functions;  // callee table for CALL; empty when the code calls nothing
  ValueSet consts;                     // pools i, f and s for I_CONST, F_CONST and S_CONST
  std::optional<std::vector<uint8_t>> op;  // byte code; absent for declared and native functions
  std::vector<int32_t> localCounts;    // seven counts indexed by type - 1; empty when absent
  detail::TranslationCache translations;  // the machine's form of op, made on first run; a copy starts empty

  // Runs the byte code on a machine in its fresh state and discards one value of the result type.
  // Raises ScriptError when the function has no byte code, or for any run-time fault.
  void Eval();
  // Runs the byte code on a machine in its fresh state, pops one value of the result type and
  // converts it to T (bool, int32_t, float, std::string, Text or Var). For the
  // result types Void, Object, Array and Var nothing is popped and T{} returned.
  template <typename T>
  T Eval();
};

}  // namespace QuibixScript

#include "script/vm.h"  // Eval<T> is defined there
