// ScriptedPilot: steers like a player: holds the left or the right half of the screen to chase a
// target tilt that it changes every few seconds, now and then a steep one. Used by --runs and by
// the play script's runs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/math/random.h"
#include "run/rocket_controller.h"

class ScriptedPilot {
public:
    explicit ScriptedPilot(std::uint32_t seed) : random_(seed) {}

    void NewRun() {
        nextChange_ = 0;
        target_ = 0;
        Hold(Side::None);
    }

    void Fly(const RocketController& rocket, double now) {
        if (now >= nextChange_) {
            const bool steep = random_.value() < 0.25f;
            target_ = steep ? random_.Range(-45.0f, 45.0f) : random_.Range(-15.0f, 15.0f);
            nextChange_ = now + random_.Range(1.0f, 3.0f);
        }
        const float wanted = std::clamp((target_ - rocket.angle) / 20.0f, -1.0f, 1.0f);
        Side side = Side::None;
        if (rocket.inputValue < wanted - 0.1f) side = Side::Left;
        else if (rocket.inputValue > wanted + 0.1f) side = Side::Right;
        Hold(side);
    }

    void Release() { Hold(Side::None); }

private:
    enum class Side { None, Left, Right };
    void Hold(Side side) {
        if (side == held_) return;
        auto& input = platform::Input::service();
        if (held_ != Side::None) input.Feed(platform::InputEvent::TouchEnded(0));
        held_ = side;
        if (side == Side::None) return;
        const float width = static_cast<float>(platform::Screen::width());
        const float height = static_cast<float>(platform::Screen::height());
        const float x = side == Side::Left ? width * 0.1f : width * 0.9f;
        input.Feed(platform::InputEvent::TouchBegan(0, {x, height * 0.3f}));
    }

    platform::Random random_;
    Side held_ = Side::None;
    double nextChange_ = 0;
    float target_ = 0;
};
