/*
 * Connects the engine's callbacks on one application object with the framework's services, and
 * offers static helpers around it. Each frame it runs the actions that workers have released,
 * refreshes the remote settings and clears the UI selection while nothing touches the screen;
 * pausing and quitting flush the analytics. Deferred actions run as routines on the object in
 * `instance`, so OnCreate must have run before one is requested, or the action is logged and
 * dropped. The device queries keep their answers in statics, and the dimmer and activity indicator
 * count nested requests.
 */
#include "foundation/global.h"

#include "foundation/cloud_settings.h"
#include "foundation/persist.h"
#include "foundation/waiters.h"
#include "platform/android/java_bridge.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/resources/resources.h"
#include "platform/sdk/sdk_log.h"
#include "platform/sdk/share_sheet.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "services/ad_configuration.h"
#include "services/analytics.h"

namespace {

// Used when there is no application object or its subclass names no positive threshold.
constexpr int kDefaultLowMemoryThreshold = 2048;

std::optional<std::string> g_resourceRoot;
std::optional<std::array<float, 4>> g_safeMargins;
platform::ScreenOrientation g_lastOrientation = platform::ScreenOrientation::AutoRotation;

// Hands the request to the SDK log under the name "device" and does nothing else.
void RecordDeviceCall(const char* method, std::vector<std::pair<std::string, std::string>> args = {}) {
    platform::sdk::SdkLog::Record({"device", method, std::move(args)});
}

}  // namespace

platform::Ref<Global> Global::instance;
std::function<void()> Global::lowMemory;
bool Global::autoDeselectWhenNotTouching = true;
int Global::dimmerCounter = 0;
int Global::activityIndicatorCounter = 0;
// -1 means not yet known, then 0 or 1; a failed query leaves -1, so the next call asks again.
int Global::bUsingAndroidTV = -1;
int Global::sdkInt = -1;

// ---------------------------------------------------------------------------------------------
// Hooks

void Global::OnCreate() {
    instance = this;
    // The object must outlive scene changes, because the routines started by After and
    // CreateWaiter run on it.
    engine().KeepAcrossLoads(owner());
    RecordDeviceCall("SetActivityIndicatorStyle", {{"style", "small"}});
    // The callback captures this object, so OnDestroyed has to remove it; the token is kept for
    // that.
    lowMemoryToken_ = platform::Application::lowMemory().Add([this] { lowMemoryHandler(); });
}

void Global::OnDestroyed() {
    if (lowMemoryToken_) platform::Application::lowMemory().Remove(lowMemoryToken_);
    lowMemoryToken_ = 0;
}

void Global::OnFrame() {
    // Results that workers handed back (file reads and writes of Persist) run here, on the main
    // thread, in the first frame after their release.
    Waiters::Main().Poll();
    CloudSettings::Refresh();
    AdConfiguration::Refresh();
    if (platform::Input::touchCount() == 0 && autoDeselectWhenNotTouching) {
        // With nothing selected and no selection under way, deselecting would change nothing.
        auto* events = platform::ui::EventSystem::current();
        if (events && (events->currentSelectedGameObject() || events->alreadySelecting())) {
            events->SetSelectedGameObject(nullptr);
        }
    }
}

void Global::OnAppPause(bool paused) {
    // A paused app may be ended by the system without a quit callback, so events are sent now.
    if (paused) Analytics::Flush();
}

void Global::OnAppQuit() {
    Analytics::Flush();
    // The last save of a run must be on disk when the process ends.
    Persist::FinishPendingWrites();
}

void Global::lowMemoryHandler() {
    if (lowMemory) lowMemory();
}

// ---------------------------------------------------------------------------------------------
// Deferred actions and waiters

platform::RoutineHandle Global::After(std::function<bool()> keepWaiting, std::function<void()> action) {
    // The wait lasts as long as the predicate answers true; the action runs once it answers false.
    // Wrapping it in WaitWhile selects the template overload.
    return After(platform::WaitWhile{std::move(keepWaiting)}, std::move(action));
}

Global::Waiter Global::CreateWaiter(std::function<void()> action, platform::RoutineHandle* routine) {
    // Starts at zero, so the routine waits until ReleaseWaiter is called. Shared ownership keeps
    // the semaphore alive for whichever side, worker or routine, finishes last.
    auto semaphore = std::make_shared<platform::Semaphore>(0, 1);
    Global* g = instance.get();
    if (!g) {
        platform::Log("Global.CreateWaiter: no application object exists; the action will not run.");
        // The semaphore is returned even here, so the caller can release it without a special
        // case.
        return semaphore;
    }
    platform::RoutineHandle handle = platform::StartRoutine(*g, WaitOnHandle(semaphore, std::move(action)));
    if (routine) *routine = handle;
    return semaphore;
}

void Global::ReleaseWaiter(const Waiter& waiter) {
    if (waiter) waiter->Release();
}

// Polls once per frame instead of blocking, which would stall the main thread. Both parameters are
// taken by value because the routine outlives the call that made it.
platform::Routine Global::WaitOnHandle(Waiter handle, std::function<void()> action) {
    while (!handle->TryWait()) co_await platform::NextFrame{};
    if (action) action();
}

// ---------------------------------------------------------------------------------------------
// Resources and device queries

std::optional<std::string> Global::ResourceRoot() {
    if (!g_resourceRoot) {
        // A missing text caches nothing, so the answer is empty and the next call tries to load
        // again.
        if (auto text = platform::Resources::LoadText("ResourceRoot")) {
            std::string root = *text;
            while (!root.empty() && (root.back() == '\n' || root.back() == '\r' || root.back() == ' ')) root.pop_back();
            // Stored without trailing line ends and blanks, so "data/\r\n" becomes "data/". A text
            // of nothing else is cached as an empty string, which is still a value.
            g_resourceRoot = root;
        }
    }
    return g_resourceRoot;
}

std::array<float, 4> Global::GetSafeMargins() {
    auto orientation = platform::Screen::orientation();
    // Measured on the first call and again only after the orientation changes; other calls return
    // the stored insets.
    if (!g_safeMargins || orientation != g_lastOrientation) {
        platform::Rect area = platform::Screen::safeArea();
        float width = static_cast<float>(platform::Screen::width());
        float height = static_cast<float>(platform::Screen::height());
        // For a 1000 by 2000 screen with a safe area at x 40, y 30, sized 900 by 1900, this gives
        // left 40, right 60, bottom 30 and top 70.
        g_safeMargins = std::array<float, 4>{area.x, width - (area.width + area.x), area.y,
                                             height - (area.height + area.y)};
        g_lastOrientation = orientation;
    }
    return *g_safeMargins;
}

bool Global::UsingAndroidTV() {
    if (bUsingAndroidTV == -1) {
        try {
            using platform::android::AndroidJavaClass;
            using platform::android::AndroidJavaObject;
            AndroidJavaClass context("android.content.Context");
            auto service = context.GetStatic<std::string>("UI_MODE_SERVICE");
            auto activity = AndroidJavaClass(platform::android::kPlayerClass).GetStatic<AndroidJavaObject>("currentActivity");
            auto uiMode = activity.Call<AndroidJavaObject>("getSystemService", service);
            int mode = uiMode.Call<int>("getCurrentModeType");
            int television = AndroidJavaClass("android.content.res.Configuration").GetStatic<int>("UI_MODE_TYPE_TELEVISION");
            // Reached only when every Java call succeeded. After an exception the cache stays -1
            // and this call answers false.
            bUsingAndroidTV = mode == television ? 1 : 0;
        } catch (const std::exception& e) {
            platform::Log(std::string("Global.UsingAndroidTV: ") + e.what());
        }
    }
    return bUsingAndroidTV == 1;
}

// Asks Java until one query succeeds, then answers from the cache; a failure returns -1.
int Global::GetSDKInt() {
    if (sdkInt < 0) {
        try {
            platform::android::AndroidJavaClass version("android.os.Build$VERSION");
            sdkInt = version.GetStatic<int>("SDK_INT");
        } catch (const std::exception& e) {
            platform::Log(std::string("Global.GetSDKInt: ") + e.what());
        }
    }
    return sdkInt;
}

int Global::systemMemorySize() { return platform::SystemInfo::systemMemorySize(); }

int Global::lowMemoryThreshold() {
    if (Global* g = instance.get()) {
        int t = g->lowMemoryThreshold_();
        // Only a positive value from the subclass counts; the base class answers 0, which leads to
        // the default.
        if (t > 0) return t;
    }
    return kDefaultLowMemoryThreshold;
}

bool Global::lowMemoryDevice() {
    int size = systemMemorySize();
    // The limit itself counts as low: with the default threshold, 2048 is low and 2049 is not. A
    // size of 0 or less is never treated as low.
    return size > 0 && size <= lowMemoryThreshold();
}

void Global::GoToStore(const std::string& extra) {
    Global* g = instance.get();
    if (!g) return;
    std::string url = g->GetStoreURL();
    if (url.empty()) return;
    // Appended as it stands, so the caller must include any "&" or "?" the address needs.
    if (!extra.empty()) url += extra;
    platform::Application::OpenURL(url);
}

void Global::Share(const std::string& /*origin*/, const std::string& subject, const std::string& text,
                   const std::string& imageFilePath) {
    // Calls the overload without parameters for an empty request, then adds only the parts that
    // are not empty. The origin is not used.
    platform::sdk::ShareRequest request = Share();
    if (!imageFilePath.empty()) request.AddFile(imageFilePath);
    if (!subject.empty()) request.SetSubject(subject);
    if (!text.empty()) request.SetText(text);
    request.Share();
}

platform::sdk::ShareRequest Global::Share() { return {}; }

void Global::RequestStoragePermissions() {
    RecordDeviceCall("RequestPermission", {{"permission", "android.permission.READ_EXTERNAL_STORAGE"}});
    RecordDeviceCall("RequestPermission", {{"permission", "android.permission.WRITE_EXTERNAL_STORAGE"}});
}

void Global::AndroidQuit() {
    try {
        using platform::android::AndroidJavaClass;
        using platform::android::AndroidJavaObject;
        // The home intent: the app goes to the background; it does not end.
        auto activity = AndroidJavaClass(platform::android::kPlayerClass).GetStatic<AndroidJavaObject>("currentActivity");
        AndroidJavaObject intent("android.content.Intent", "android.intent.action.MAIN");
        intent.Call<AndroidJavaObject>("addCategory", "android.intent.category.HOME");
        activity.Call("startActivity", intent);
        intent.Dispose();
    } catch (const std::exception& e) {
        platform::Log(std::string("Global.AndroidQuit: ") + e.what());
    }
}

void Global::DisableScreenDimmer() {
    // Counts the holders that want the screen kept on; each needs its own EnableScreenDimmer call.
    dimmerCounter++;
    RecordDeviceCall("SetSleepTimeout", {{"value", "never"}});
}

void Global::EnableScreenDimmer() {
    // After two disables, the first enable leaves 1 and the screen stays on; the second reaches 0
    // and restores the system timeout. The floor at 0 keeps a surplus call from upsetting later
    // pairs.
    dimmerCounter = std::max(dimmerCounter - 1, 0);
    if (dimmerCounter == 0) RecordDeviceCall("SetSleepTimeout", {{"value", "system"}});
}

void Global::EnableActivityIndicator() {
    // Only the step from 0 to 1 starts the indicator; nested requests just raise the count.
    if (activityIndicatorCounter == 0) RecordDeviceCall("StartActivityIndicator");
    activityIndicatorCounter++;
}

void Global::DisableActivityIndicator() {
    activityIndicatorCounter = std::max(activityIndicatorCounter - 1, 0);
    if (activityIndicatorCounter == 0) RecordDeviceCall("StopActivityIndicator");
}

platform::Routine Global::FadeInElement(platform::SceneObject* xf, float time) {
    platform::Ref<platform::SceneObject> target(xf);
    auto* group = xf ? xf->GetComponent<platform::ui::CanvasGroup>() : nullptr;
    if (!group) co_return;
    platform::Ref<platform::ui::CanvasGroup> ref(group);
    // The share of the fade that one frame covers, in unscaled time so that a slowed or paused
    // game still fades. A time of 0 or less gives 1, which finishes in one step and avoids the
    // division.
    auto step = [time] { return time > 0 ? static_cast<float>(platform::Time::unscaledDeltaTime()) / time : 1.0f; };
    ref->alpha = 0;
    // With a time of 1 and frames of 0.25 seconds, alpha goes 0, 0.25, 0.5, 0.75, 1; the cap stops
    // a long frame from overshooting.
    float t = std::min(step(), 1.0f);
    co_await platform::NextFrame{};
    for (;;) {
        // The group may have been destroyed during the wait, so the reference is tested before
        // each write.
        if (!ref) co_return;
        ref->alpha = t;
        if (t >= 1) co_return;
        t = std::min(t + step(), 1.0f);
        co_await platform::NextFrame{};
    }
}

platform::Routine Global::FadeOutElement(platform::SceneObject* xf, float time) {
    auto* group = xf ? xf->GetComponent<platform::ui::CanvasGroup>() : nullptr;
    if (!group) co_return;
    platform::Ref<platform::ui::CanvasGroup> ref(group);
    auto step = [time] { return time > 0 ? static_cast<float>(platform::Time::unscaledDeltaTime()) / time : 1.0f; };
    ref->alpha = 1;
    // The mirror of the fade in: the same frames give 1, 0.75, 0.5, 0.25, 0. The object itself
    // stays active at the end.
    float t = std::max(1.0f - step(), 0.0f);
    co_await platform::NextFrame{};
    for (;;) {
        if (!ref) co_return;
        ref->alpha = t;
        if (t <= 0) co_return;
        t = std::max(t - step(), 0.0f);
        co_await platform::NextFrame{};
    }
}

void Global::ResetStaticsForTests() {
    instance.reset();
    lowMemory = nullptr;
    autoDeselectWhenNotTouching = true;
    dimmerCounter = 0;
    activityIndicatorCounter = 0;
    bUsingAndroidTV = -1;
    sdkInt = -1;
    // The caches private to this file are cleared too, so the next query loads or measures afresh.
    // The low-memory subscription is left alone, since it ends in OnDestroyed.
    g_resourceRoot.reset();
    g_safeMargins.reset();
    g_lastOrientation = platform::ScreenOrientation::AutoRotation;
}
