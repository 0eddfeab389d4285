// Errors raised by the replay internals. The container's public save and load wrappers catch
// them and answer false (or none); the internal operations let them reach their caller.
#pragma once

#include <stdexcept>
#include <string>

namespace replay {

class ReplayError : public std::runtime_error {
public:
    explicit ReplayError(const std::string& message) : std::runtime_error(message) {}
};

// A value that does not fit the field it is written to (a byte field outside 0..255, a count
// beyond its 16-bit word).
class ReplayOverflowError : public ReplayError {
public:
    explicit ReplayOverflowError(const std::string& message) : ReplayError(message) {}
};

}  // namespace replay
