// Fader: the full-screen black overlay above every screen. It fades to black or from black over
// a time in unscaled seconds (a frame advances it by at most 1/30 s), optionally taking the
// master volume along while sound effects are on, and calls back once when a fade ends or is cut
// short. A new fade first finishes the running one at its end level. One fader in the scene,
// reached through `instance`.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"

namespace platform::ui {
class Image;
}

class Fader : public platform::Component {
public:
    using Action = std::function<void()>;
    static platform::Ref<Fader> instance;
    static constexpr float kMaxStep = 1.0f / 30.0f;
    // Frames a fade-in holds black before it starts and a fade-out holds black after it ends.
    static constexpr int kHoldFrames = 3;

    platform::Ref<platform::ui::Image> image;
    bool fadeInProgress = false;
    bool fadeIn = true;
    bool fadeVolume = true;
    Action onCompleteCB;

    // From clear to black; answers the running fade.
    platform::RoutineHandle FadeOut(float fadeTime, bool fadeSound, Action onComplete = {});
    // From black to clear; answers the running fade.
    platform::RoutineHandle FadeIn(float fadeTime, bool fadeSound, Action onComplete = {});
    // Alpha `value` at once (0 clear, 1 black).
    void SetFadeLevel(float value);
    // Ends a running fade at its end level and fires its callback.
    void AbortFadeInProgress();
    // The screen is left dark or a fade runs.
    bool active() const { return !fadeIn || fadeInProgress; }

    void OnCreate() override;
    void OnDestroyed() override;

private:
    platform::RoutineHandle StartFade(bool in, float fadeTime, bool fadeSound, Action onComplete);
    platform::Routine FadeCo(float fadeTime);
    void ApplyLevel(float level);
    void Finish();
};
