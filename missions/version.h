// Version: two to four dot-separated whole numbers ("1.2", "1.2.3", "1.2.3.4"), compared
// component by component; a missing component sorts before any present one.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace missions {

struct Version {
    int major = 0;
    int minor = 0;
    int build = -1;     // -1 when absent
    int revision = -1;  // -1 when absent

    // Each component is decimal digits fitting a non-negative 32-bit integer; nullopt otherwise.
    static std::optional<Version> Parse(std::string_view text);
    std::string ToString() const;

    friend auto operator<=>(const Version&, const Version&) = default;
};

}  // namespace missions
