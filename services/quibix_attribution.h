// QuibixAttribution: the wrapper of the attribution SDK.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QuibixAttribution {
public:
    // A named event with text parameters, in order.
    static void Event(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values);
};
