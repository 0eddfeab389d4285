/*
 * Shows a short Android message by posting the Java work to the activity's UI thread, with the
 * Toast class looked up on first use and kept.
 */
#include "foundation/android/toast.h"

#include "platform/core/log.h"

namespace android::widget {

std::unique_ptr<JavaClass> Toast::toastClass;

JavaClass& Toast::ToastClass() {
    if (!toastClass) toastClass = std::make_unique<JavaClass>(CLASS_NAME);
    return *toastClass;
}

void Toast::showText(const std::string& text, int duration) {
    app::Activity& activity = app::Activity::current();
    // The lambda may run after showText has returned, so text and duration are copied. The
    // activity is captured by reference because Activity::current keeps it in a static.
    activity.runOnUiThread([&activity, text, duration] {
        try {
            JavaObject toast = ToastClass().CallStatic<JavaObject>("makeText", activity.jo, text, duration);
            toast.Call("show");
        } catch (const JavaException& e) {
            platform::Log(std::string("Toast.showText: ") + e.what());
        }
    });
}

}  // namespace android::widget
