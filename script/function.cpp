// Function::Eval: runs a function's byte code on a machine in its fresh state.
#include "script/function.h"

#include "script/errors.h"
#include "script/vm.h"

namespace QuibixScript {

void Function::Eval() {
  if (!op) throw ScriptError("Failed to invoke QuibixScrip function: " + name);
  VM::Lease vm(localCounts);
  vm->Execute(*this);
  vm->StackPop(resultType);
}

}  // namespace QuibixScript
