/*
 * Binds an activity to an Android service and turns Java's connection callbacks into C++ events.
 * Bind passes this object to Java as the connection, Java later calls Invoke by method name, and
 * Invoke raises onConnected or onDisconnected. The object has to outlive the binding, since Java
 * calls back into it, and Unbind passes the same object again.
 */
#include "foundation/android/service_connection.h"

#include <variant>

namespace android::content {

using platform::android::AndroidJavaProxy;
using platform::android::JavaHandle;
using platform::android::JavaValue;

bool ServiceConnection::Bind(app::Activity& activity, const std::string& intentName, const std::string& intentPackageName) {
    JavaObject intent("android.content.Intent", intentName);
    try {
        // Android refuses to bind through a fully implicit intent on current versions, so the
        // package is named as well as the action.
        intent.Call<JavaObject>("setPackage", intentPackageName);
        JavaObject services = activity.getPackageManager().jo.Call<JavaObject>("queryIntentServices", intent, 0);
        if (services.Call<bool>("isEmpty")) {
            intent.Dispose();
            return false;
        }
        bound = activity.jo.Call<bool>("bindService", intent, static_cast<AndroidJavaProxy*>(this), BIND_AUTO_CREATE);
    } catch (...) {
        intent.Dispose();
        throw;
    }
    intent.Dispose();
    return bound;
}

bool ServiceConnection::Bind(app::Activity& activity, const JavaObject& serviceIntent, int flags) {
    bound = activity.jo.Call<bool>("bindService", serviceIntent, static_cast<AndroidJavaProxy*>(this), flags);
    return bound;
}

void ServiceConnection::Unbind(app::Activity& activity) {
    if (!bound) return;
    activity.jo.Call("unbindService", static_cast<AndroidJavaProxy*>(this));
    // Cleared only after the Java call returns: if unbindService throws, `bound` stays true.
    bound = false;
}

JavaValue ServiceConnection::Invoke(const std::string& methodName, const std::vector<JavaValue>& args) {
    if (methodName == "onServiceConnected") {
        // Java passes the component name at index 0 and the binder at index 1. Without a binder
        // handle, listeners get an IBinder that wraps null.
        const JavaHandle* binder = args.size() > 1 ? std::get_if<JavaHandle>(&args[1]) : nullptr;
        onConnected.Invoke(os::IBinder(JavaObject::Wrap(binder ? *binder : nullptr)));
        return std::monostate{};
    }
    if (methodName == "onServiceDisconnected") {
        // `bound` is left alone: Android keeps the binding when the service's process dies and
        // reports a new connection once it is back.
        onDisconnected.Invoke();
        return std::monostate{};
    }
    return AndroidJavaProxy::Invoke(methodName, args);
}

}  // namespace android::content
