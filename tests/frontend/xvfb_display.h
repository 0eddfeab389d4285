// XvfbDisplay: a virtual X display for the window tests, started once per test program with
// Mesa's software renderer, so screenshots are the same on every machine. Without Xvfb the
// window tests skip with a message.
#pragma once

#include <string>

#include "platform/frontend/window.h"

namespace tests {

// Starts the display on first use; false (with the reason) when there is none.
bool XvfbDisplay(std::string& why);

// A hidden window without sound, for drawing and reading back frames.
inline platform::frontend::WindowOptions HiddenWindow(int width = 540, int height = 960) {
    platform::frontend::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.resizable = false;
    options.audio = false;
    return options;
}

}  // namespace tests

// Skips the calling test when no virtual display can be had.
#define TR_REQUIRE_DISPLAY()                                  \
    do {                                                      \
        std::string why_;                                     \
        if (!tests::XvfbDisplay(why_)) GTEST_SKIP() << why_;  \
    } while (false)
