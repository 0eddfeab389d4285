// Wrapper of android.content.ServiceConnection: a C++ implementation of the Java interface that
// binds the activity to a service and raises onConnected / onDisconnected when Java reports it.
// Depends on: foundation/android/context.h, foundation/android/os.h, platform/core/event.h.
#pragma once

#include <string>
#include <vector>

#include "foundation/android/context.h"
#include "foundation/android/os.h"
#include "platform/core/event.h"

namespace android::content {

class ServiceConnection : public platform::android::AndroidJavaProxy {
public:
    static constexpr int BIND_AUTO_CREATE = 1;

    ServiceConnection() : AndroidJavaProxy("android.content.ServiceConnection") {}

    // Binds to the service that answers the intent action `intentName` in package
    // `intentPackageName`; false, without binding, when no package offers it.
    bool Bind(app::Activity& activity, const std::string& intentName, const std::string& intentPackageName);
    bool Bind(app::Activity& activity, const JavaObject& serviceIntent, int flags);
    // Unbinds while bound; does nothing otherwise.
    void Unbind(app::Activity& activity);

    platform::android::JavaValue Invoke(const std::string& methodName,
                                        const std::vector<platform::android::JavaValue>& args) override;

    bool bound = false;
    platform::Event<> onDisconnected;
    platform::Event<os::IBinder> onConnected;
};

}  // namespace android::content
