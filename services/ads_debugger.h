// AdsDebugger: the developer advert-diagnostics overlay's mode and text source. No screen of the
// game opens the overlay.
#pragma once

#include <functional>
#include <string>

class AdsDebugger {
public:
    static std::function<std::string()> getText;
    static bool active;
    static void Activate() { active = true; }
    static void DeActivate() { active = false; }
};
