// Splash: the first scene's component. It starts the launch stopwatch, plays the splash sound,
// creates the game's application object, asks for the player's age when needed, loads "Main" in
// the background and lets it activate once the splash animation has ended.
// SplashAnimation: the splash scene's animation; it signals its end after `duration` seconds.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"

namespace platform {
class AudioSource;
class SceneLoadOperation;
struct SceneInfo;
}  // namespace platform

class Splash : public platform::Component {
public:
    bool animComplete = false;
    std::shared_ptr<platform::SceneLoadOperation> sceneLoad;
    platform::AudioSource* sound = nullptr;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;
    // Called by the splash animation at its end.
    void LoadNextScene() { animComplete = true; }

    static void stopTimer();
    // Elapsed milliseconds of the launch stopwatch.
    static std::int64_t getTimer();

private:
    platform::Routine DelayedSound();
    platform::Routine LoadScene(const char* name);
    void OnSceneLoaded(const platform::SceneInfo& scene);

    platform::Event<const platform::SceneInfo&>::Token sceneLoadedToken_ = 0;
};

class SplashAnimation : public platform::Component {
public:
    float duration = 2.0f;
    void OnFrame() override;

private:
    float elapsed_ = 0;
    bool signalled_ = false;
};
