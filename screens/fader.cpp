/*
 * Runs each fade as one coroutine that writes a single darkness level, 0 to 1, to the image's
 * alpha and, inverted, to the listener volume. FadeOut and FadeIn both go through StartFade, which
 * settles a running fade, sets the start level and the shared flags, then starts FadeCo. FadeCo
 * reads those flags to choose its direction and hands over to Finish at the end.
 */
#include "screens/fader.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "run/audio_manager.h"

platform::Ref<Fader> Fader::instance;

void Fader::OnCreate() {
    image = sceneObject().GetComponent<platform::ui::Image>();
    if (auto* i = image.get()) i->SetEnabled(false);
    instance = this;
}

void Fader::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}

void Fader::ApplyLevel(float level) {
    if (fadeVolume && AudioManager::SoundEffectsEnabled()) platform::AudioListener::SetVolume(1 - level);
    if (auto* i = image.get()) i->SetColor(platform::Color(0, 0, 0, level));
}

void Fader::SetFadeLevel(float value) {
    if (auto* i = image.get()) i->SetEnabled(value > 0);
    ApplyLevel(value);
}

void Fader::AbortFadeInProgress() {
    if (!fadeInProgress) return;
    // The stopped routine can no longer reach Finish, so the end level, the flag and the callback
    // are dealt with here.
    routines().StopAll();
    SetFadeLevel(fadeIn ? 0.0f : 1.0f);
    fadeInProgress = false;
    if (onCompleteCB) {
        Action cb = std::move(onCompleteCB);
        onCompleteCB = nullptr;
        cb();
    }
}

platform::RoutineHandle Fader::FadeOut(float fadeTime, bool fadeSound, Action onComplete) {
    return StartFade(false, fadeTime, fadeSound, std::move(onComplete));
}

platform::RoutineHandle Fader::FadeIn(float fadeTime, bool fadeSound, Action onComplete) {
    return StartFade(true, fadeTime, fadeSound, std::move(onComplete));
}

platform::RoutineHandle Fader::StartFade(bool in, float fadeTime, bool fadeSound, Action onComplete) {
    AbortFadeInProgress();
    // The start level still follows the previous fade's sound flag.
    SetFadeLevel(in ? 1.0f : 0.0f);
    if (auto* i = image.get()) i->SetEnabled(true);
    onCompleteCB = std::move(onComplete);
    fadeInProgress = true;
    fadeIn = in;
    fadeVolume = fadeSound;
    return platform::StartRoutine(*this, FadeCo(fadeTime));
}

void Fader::Finish() {
    if (fadeIn) {
        if (auto* i = image.get()) i->SetEnabled(false);
    }
    fadeInProgress = false;
    if (onCompleteCB) {
        // The flag is cleared and the callback moved out before the call, so a callback that
        // starts another fade neither aborts this one nor has its own onCompleteCB wiped.
        Action cb = std::move(onCompleteCB);
        onCompleteCB = nullptr;
        cb();
    }
}

platform::Routine Fader::FadeCo(float fadeTime) {
    float progress = 0;
    fadeInProgress = true;
    if (fadeIn) {
        for (int i = 0; i < kHoldFrames; ++i) co_await platform::NextFrame{};
    }
    for (;;) {
        const float step = std::min(static_cast<float>(platform::Time::unscaledDeltaTime()), kMaxStep);
        // With the step capped at kMaxStep, a 0.1 s fade takes at least three frames, however slow
        // they are. A time of 0 or below jumps to the end without dividing.
        progress = fadeTime > 0 ? std::min(progress + step / fadeTime, 1.0f) : 1.0f;
        ApplyLevel(fadeIn ? 1 - progress : progress);
        // The end test comes after this wait, so the final level stays up for a frame before the
        // fade finishes.
        co_await platform::NextFrame{};
        if (progress >= 1) break;
    }
    if (!fadeIn) {
        for (int i = 0; i < kHoldFrames; ++i) co_await platform::NextFrame{};
    }
    Finish();
}
