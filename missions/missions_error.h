// The error the missions configuration reader and the progress-file reader raise.
#pragma once

#include <stdexcept>
#include <string>

namespace missions {

class MissionsError : public std::runtime_error {
public:
    explicit MissionsError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace missions
