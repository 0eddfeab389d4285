// QuibixConnectivity: the device's reachability and the connectivity test (a test download whose
// text must equal a fixed expected text).
#pragma once

#include <functional>

class QuibixConnectivity {
public:
    // The device's own reachability as the platform reports it.
    static bool Reachable();
    // Calls `done(true)` when the test file reads exactly the expected text, `done(false)` on any
    // other answer, an error or a time-out. Without an HTTP client nothing can be downloaded, so
    // the answer is false.
    static void PingTest(std::function<void(bool)> done);
};
