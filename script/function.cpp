// Function::Eval: runs a function's byte code on a fresh machine.
#include "script/function.h"

#include "script/errors.h"
#include "script/vm.h"

namespace QuibixScript {

void Function::Eval() {
  if (!op) throw ScriptError("Failed to invoke QuibixScrip function: " + name);
  VM vm(localCounts);
  vm.Execute(*op, consts, functions);
  vm.StackPop(resultType);
}

}  // namespace QuibixScript
