// Sorting of short key lists by time, in place.
#pragma once

#include <cstddef>

namespace platform {

// Sorts `keys` (anything with a float `time`) by time, keeping the order of keys at the same
// time as a stable sort does, without asking for a buffer: key lists are short and usually in
// order already.
template <typename Keys>
void SortByTime(Keys& keys) {
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (!(keys[i].time < keys[i - 1].time)) continue;
        auto key = keys[i];
        std::size_t j = i;
        for (; j > 0 && key.time < keys[j - 1].time; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
}

}  // namespace platform
