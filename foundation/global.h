// Global: the framework's application object. One component on one scene object that lives for
// the whole process: deferred actions (`After`), main-thread waiters that let worker threads hand
// results back (`CreateWaiter`, `ReleaseWaiter`), the per-frame tick of the remote settings, and
// small device and resource questions. The game's subclass (TumboRocketGlobal) is the one placed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/sdk/share_sheet.h"
#include "platform/threads/semaphore.h"

class Global : public platform::Component {
public:
    static constexpr const char* platform = "android";

    // ---- Static state
    // The live application object; reads empty once its object is destroyed.
    static platform::Ref<Global> instance;
    static std::function<void()> lowMemory;
    static bool autoDeselectWhenNotTouching;
    static int dimmerCounter;
    static int activityIndicatorCounter;
    static int bUsingAndroidTV;
    static int sdkInt;

    // ---- Hooks
    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    // ---- Virtual operations of the game's subclass
    virtual void MuteGame(const std::string& reason) {}
    virtual void UnmuteGame(const std::string& reason) {}
    virtual std::optional<std::vector<std::string>> GetAdditionalCommonTranslationFiles() { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> GetAdditionalTranslationFiles() { return std::nullopt; }
    virtual int lowMemoryThreshold_() const { return 0; }
    virtual std::string GetStoreURL() { return {}; }

    // ---- Deferred actions and waiters
    // Runs `action` once on the main thread after one wait (WaitForSeconds, WaitForEndOfFrame,
    // WaitForPhysicsStep, NextFrame, WaitForRoutine...). Never inside the call; never when the
    // application object dies first.
    template <typename Wait>
    static platform::RoutineHandle After(Wait wait, std::function<void()> action) {
        Global* g = instance.get();
        if (!g) {
            platform::Log("Global.After: no application object exists; the action will not run.");
            return {};
        }
        return platform::StartRoutine(*g, AfterRoutine(std::move(wait), std::move(action)));
    }
    // A custom wait: `keepWaiting` is asked once per frame.
    static platform::RoutineHandle After(std::function<bool()> keepWaiting, std::function<void()> action);

    using Waiter = std::shared_ptr<platform::Semaphore>;
    static Waiter CreateWaiter(std::function<void()> action, platform::RoutineHandle* routine = nullptr);
    // Safe from any thread.
    static void ReleaseWaiter(const Waiter& waiter);

    // ---- Resources and device queries
    static std::optional<std::string> ResourceRoot();
    // {left, right, bottom, top} pixel insets of the safe area; a fresh array every call.
    static std::array<float, 4> GetSafeMargins();
    static bool UsingAndroidTV();
    static int GetSDKInt();
    static int systemMemorySize();
    static int lowMemoryThreshold();
    static bool lowMemoryDevice();
    static void GoToStore(const std::string& extra = {});
    static void Share(const std::string& origin, const std::string& subject, const std::string& text,
                      const std::string& imageFilePath);
    // A new, empty share request of the platform's share sheet.
    static platform::sdk::ShareRequest Share();
    static void RequestStoragePermissions();
    static void AndroidQuit();
    static void DisableScreenDimmer();
    static void EnableScreenDimmer();
    static void EnableActivityIndicator();
    static void DisableActivityIndicator();
    // Routines (not started) that fade the canvas group on `xf` in or out over `time` seconds of
    // real time. Without a canvas group they end at once.
    static platform::Routine FadeInElement(platform::SceneObject* xf, float time);
    static platform::Routine FadeOutElement(platform::SceneObject* xf, float time);

    void lowMemoryHandler();
    void OnNewIntent(std::function<void()> action) {}

    // Clears the static state (tests).
    static void ResetStaticsForTests();

private:
    template <typename Wait>
    static platform::Routine AfterRoutine(Wait wait, std::function<void()> action) {
        co_await wait;
        if (action) action();
    }
    static platform::Routine WaitOnHandle(Waiter handle, std::function<void()> action);

    std::uint64_t lowMemoryToken_ = 0;
};
