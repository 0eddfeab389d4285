/*
 * Runs the start of the game as two routines, one for the delayed sound and one for loading the
 * next scene. The loading routine first waits for the age prompt, then starts the ads, and then
 * polls a flag that SplashAnimation sets through LoadNextScene. The Splash object outlives its own
 * scene and destroys itself when another scene has loaded. The stopwatch is file-wide state, so it
 * can be read and stopped after that.
 */
#include "run/splash.h"

#include "foundation/global.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/scenes/scene_manager.h"
#include "run/tumbo_rocket_global.h"
#include "services/ad_mediation.h"
#include "services/age_entry.h"
#include "services/analytics.h"
#include "services/banner_ad.h"

namespace {

// The launch stopwatch, in real seconds of the engine's clock.
struct Stopwatch {
    bool running = false;
    double start = 0;
    // Frozen by stopTimer, and read only while the stopwatch is not running.
    double elapsed = 0;
} g_timer;

double RealNow() { return platform::Engine::Current().realtimeSinceStartup(); }

}  // namespace

void Splash::stopTimer() {
    // A second stop returns here, so the first measured time is kept.
    if (!g_timer.running) return;
    g_timer.elapsed = RealNow() - g_timer.start;
    g_timer.running = false;
}

std::int64_t Splash::getTimer() {
    double seconds = g_timer.running ? RealNow() - g_timer.start : g_timer.elapsed;
    // The cast drops fractions: 1.2349 s reads as 1234 ms.
    return static_cast<std::int64_t>(seconds * 1000.0);
}

void Splash::OnCreate() {
    g_timer = Stopwatch{true, RealNow(), 0};
    sound = sceneObject().GetComponentInChildren<platform::AudioSource>(true);
    if (sound) {
        if (auto root = Global::ResourceRoot()) sound->clip = platform::AudioClip::Load(*root + "/SplashAudio");
    }
    platform::StartRoutine(*this, DelayedSound());
    // The object must survive the scene change, as it still holds the running load routine and the
    // handler that ends it.
    engine().KeepAcrossLoads(owner());
    sceneLoadedToken_ = platform::SceneManager::Current().sceneLoaded.Add(
        [this](const platform::SceneInfo& scene) { OnSceneLoaded(scene); });
    TumboRocketGlobal::Create();
    Analytics::OpenScreen("Splash");
}

void Splash::OnFirstFrame() { platform::StartRoutine(*this, LoadScene("Main")); }

void Splash::OnDestroyed() {
    // The handler captures this, so it must not stay subscribed after destruction.
    if (sceneLoadedToken_) platform::SceneManager::Current().sceneLoaded.Remove(sceneLoadedToken_);
    sceneLoadedToken_ = 0;
}

platform::Routine Splash::DelayedSound() {
    co_await platform::WaitForSeconds{0.5};
    if (sound && sound->clip) sound->Play();
}

platform::Routine Splash::LoadScene(const char* name) {
    AgeEntry::TryToShow();
    sceneLoad = platform::SceneManager::Current().LoadSceneAsync(name);
    // Holds the loaded scene back until the animation has ended, while loading itself goes on
    // during the age prompt.
    if (sceneLoad) sceneLoad->allowSceneActivation = false;
    while (AgeEntry::CurrentlyShowing()) co_await platform::NextFrame{};
    if (Global* global = Global::instance.get()) global->sceneObject().AddComponent<AdMediation>();
    BannerAd::ShowBanner(BannerAd::TYPE_STANDARD, BannerAd::POSITION_BOTTOM);
    if (!sceneLoad) co_return;
    while (!sceneLoad->isDone()) {
        // If the animation ended while the age prompt was up, the flag is already set and the
        // first pass releases the scene.
        if (animComplete) sceneLoad->allowSceneActivation = true;
        co_await platform::NextFrame{};
    }
}

void Splash::OnSceneLoaded(const platform::SceneInfo& scene) {
    // A load of the scene with build index 0 must not destroy this object.
    if (scene.buildIndex == 0) return;
    platform::SceneManager::Current().sceneLoaded.Remove(sceneLoadedToken_);
    // A zero token tells OnDestroyed that the handler is already removed.
    sceneLoadedToken_ = 0;
    engine().Destroy(owner());
}

void SplashAnimation::OnFrame() {
    if (signalled_) return;
    elapsed_ += static_cast<float>(platform::Time::deltaTime());
    if (elapsed_ < duration) return;
    // Set before the parent is told, so the signal is given once even though frames go on.
    signalled_ = true;
    if (auto* splash = sceneObject().GetComponentInParent<Splash>()) splash->LoadNextScene();
}
