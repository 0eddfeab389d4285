// The one error type of the scripting language: every compile and run-time
// fault raises it with a message.
#pragma once

#include <stdexcept>
#include <string>

namespace QuibixScript {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace QuibixScript
