// Helpers for hand-assembled byte code in the virtual machine tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/function.h"
#include "script/opcodes.h"
#include "script/value.h"
#include "script/vm.h"

namespace vmtest {

using namespace QuibixScript;

// One byte of code: an opcode or an operand.
struct Byte {
  uint8_t value;
  Byte(Op op) : value(static_cast<uint8_t>(op)) {}
  Byte(int operand) : value(static_cast<uint8_t>(operand)) {}
};

inline std::vector<uint8_t> Code(std::initializer_list<Byte> bytes) {
  std::vector<uint8_t> code;
  for (Byte b : bytes) code.push_back(b.value);
  return code;
}

inline ValueSet Pools(std::vector<int32_t> ints, std::vector<float> floats = {}, std::vector<std::string> texts = {}) {
  ValueSet pools;
  pools.i = std::move(ints);
  pools.f = std::move(floats);
  for (auto& t : texts) pools.s.emplace_back(t);
  return pools;
}

// A script function with the given code and pools.
inline FunctionRef Script(std::string name, ValueType result, std::vector<ValueType> arguments,
                          std::vector<uint8_t> code, ValueSet consts = {}, std::vector<int32_t> localCounts = {}) {
  auto f = std::make_shared<Function>();
  f->name = std::move(name);
  f->resultType = result;
  f->arguments = std::move(arguments);
  f->op = std::move(code);
  f->consts = std::move(consts);
  f->localCounts = std::move(localCounts);
  return f;
}

// Message of the ScriptError that running the code raises ("" when it runs through).
inline std::string RunError(VM& vm, const std::vector<uint8_t>& code, const ValueSet& consts = VM::NoConsts(),
                            const std::vector<FunctionRef>& funcs = {}) {
  try {
    vm.Execute(code, consts, funcs);
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "";
}

}  // namespace vmtest
