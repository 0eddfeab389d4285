// The examples' one check: prints each result line and counts the faults, so that an example
// can exit non-zero when any check failed.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace example {

inline int failures = 0;

inline void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

// Line-buffered output, so results and diagnostics interleave in order.
inline void Start() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }
inline int Result() { return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE; }

}  // namespace example
