// Wrappers of android.content.Context, android.content.pm.PackageManager and
// android.app.Activity over the engine's bridge to Java: each method is one Java call on the
// wrapped object, with the arguments passed through. A Java call that fails raises
// platform::android::AndroidJavaException to the caller; temporary Java handles (folder files,
// the home intent, the player class) are released first.
// Main thread only.
// Depends on: platform/android (Java bridge).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/android/java_bridge.h"

namespace android {
using JavaObject = platform::android::AndroidJavaObject;
using JavaClass = platform::android::AndroidJavaClass;
using JavaException = platform::android::AndroidJavaException;
}  // namespace android

namespace android::content::pm {

class PackageManager {
public:
    explicit PackageManager(JavaObject object) : jo(std::move(object)) {}

    bool hasSystemFeature(const std::string& name);

    JavaObject jo;
};

}  // namespace android::content::pm

namespace android::content {

class Context {
public:
    explicit Context(JavaObject object) : jo(std::move(object)) {}
    virtual ~Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void startActivity(const JavaObject& intent);
    std::string getPackageName();
    // Wrapped on the first call and kept: later calls answer the same wrapper.
    pm::PackageManager& getPackageManager();
    // Absolute paths of the app's folders.
    std::string getFilesDir();
    std::string getCacheDir();
    std::string getExternalCacheDir();

    JavaObject jo;

private:
    std::string FolderPath(const char* method);

    std::unique_ptr<pm::PackageManager> packageManager;
};

}  // namespace android::content

namespace android::app {

class Activity : public content::Context {
public:
    using content::Context::Context;

    // The activity of the engine's Java player class ("currentActivity"), read once per process.
    static Activity& current();

    // Runs `action` on the activity's UI thread.
    void runOnUiThread(std::function<void()> action);
    JavaObject getIntent();
    // Sends the app to the background with the home intent; the app does not end.
    void exitToHome();

private:
    static std::unique_ptr<Activity> _current;
};

}  // namespace android::app
