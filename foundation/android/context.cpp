/*
 * Forwards C++ calls to wrapped Java objects by method name, so a wrong name or result type shows
 * up only when the call runs. The activity and its package manager are wrapped on first use and
 * kept, while folder files, the player class and the home intent are disposed on both the normal
 * and the failing path. Activity extends Context, so it starts intents and asks for folders
 * through the same wrapped object.
 */
#include "foundation/android/context.h"

namespace android::content::pm {

bool PackageManager::hasSystemFeature(const std::string& name) { return jo.Call<bool>("hasSystemFeature", name); }

}  // namespace android::content::pm

namespace android::content {

void Context::startActivity(const JavaObject& intent) { jo.Call("startActivity", intent); }

std::string Context::getPackageName() { return jo.Call<std::string>("getPackageName"); }

pm::PackageManager& Context::getPackageManager() {
    if (!packageManager) packageManager = std::make_unique<pm::PackageManager>(jo.Call<JavaObject>("getPackageManager"));
    return *packageManager;
}

std::string Context::FolderPath(const char* method) {
    JavaObject file = jo.Call<JavaObject>(method);
    try {
        std::string path = file.Call<std::string>("getAbsolutePath");
        file.Dispose();
        return path;
    } catch (...) {
        file.Dispose();
        throw;
    }
}

std::string Context::getFilesDir() { return FolderPath("getFilesDir"); }
std::string Context::getCacheDir() { return FolderPath("getCacheDir"); }
std::string Context::getExternalCacheDir() { return FolderPath("getExternalCacheDir"); }

}  // namespace android::content

namespace android::app {

std::unique_ptr<Activity> Activity::_current;

Activity& Activity::current() {
    // `_current` is set only once the field has been read and found non-null, so a failed call
    // leaves it empty and the next call tries again.
    if (!_current) {
        JavaClass player(platform::android::kPlayerClass);
        JavaObject activity;
        try {
            activity = player.GetStatic<JavaObject>("currentActivity");
        } catch (...) {
            player.Dispose();
            throw;
        }
        player.Dispose();
        if (activity.isNull()) {
            throw JavaException(std::string("java.lang.NullPointerException: ") + platform::android::kPlayerClass +
                                ".currentActivity is null");
        }
        _current = std::make_unique<Activity>(std::move(activity));
    }
    return *_current;
}

void Activity::runOnUiThread(std::function<void()> action) {
    platform::android::AndroidJavaRunnable runnable = [action = std::move(action)] {
        // Calling an empty std::function throws std::bad_function_call, here on the UI thread and
        // away from the caller, so an empty action does nothing.
        if (action) action();
    };
    jo.Call("runOnUiThread", runnable);
}

JavaObject Activity::getIntent() { return jo.Call<JavaObject>("getIntent"); }

void Activity::exitToHome() {
    JavaObject intent("android.content.Intent", "android.intent.action.MAIN");
    try {
        // Java's addCategory answers the same intent, so its result can be dropped and `intent` is
        // the one to start.
        intent.Call<JavaObject>("addCategory", "android.intent.category.HOME");
        startActivity(intent);
    } catch (...) {
        intent.Dispose();
        throw;
    }
    intent.Dispose();
}

}  // namespace android::app
