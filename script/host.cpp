// Host helpers for binding imports.
#include "script/host.h"

namespace QuibixScript {

// Looks callees up by a linear scan that skips null entries and returns the first match;
// BindImport changes that shared Function itself, so its other holders see the handler too.
FunctionRef FindFunction(const Function& module, std::string_view name) {
  for (const FunctionRef& f : module.functions)
    if (f && f->name == name) return f;
  return nullptr;
}

bool BindImport(Function& module, std::string_view name, NativeHandler handler) {
  FunctionRef f = FindFunction(module, name);
  if (!f) return false;
  f->execute = std::move(handler);
  return true;
}

}  // namespace QuibixScript
