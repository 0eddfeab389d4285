// Host helpers: finding a module's callees by name and binding native handlers
// to its import declarations.
#pragma once

#include <string_view>

#include "script/function.h"

namespace QuibixScript {

// The function of that name in the module's callee table; null when the
// module's code never calls it.
FunctionRef FindFunction(const Function& module, std::string_view name);

// Sets the handler of the callee `name` (normally an import declaration); every
// call of it then runs the handler. False when the module's code never calls it.
bool BindImport(Function& module, std::string_view name, NativeHandler handler);

}  // namespace QuibixScript
