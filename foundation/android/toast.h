// Wrapper of android.widget.Toast: a short message shown over the app.
// Depends on: foundation/android/context.h.
#pragma once

#include <memory>
#include <string>

#include "foundation/android/context.h"

namespace android::widget {

class Toast {
public:
    static constexpr int LENGTH_SHORT = 0;
    static constexpr int LENGTH_LONG = 1;
    static constexpr const char* CLASS_NAME = "android.widget.Toast";

    // Shows `text` for `duration` (LENGTH_SHORT or LENGTH_LONG). The Java work runs on the
    // activity's UI thread; a failure there is logged, as it cannot reach the caller.
    static void showText(const std::string& text, int duration);

private:
    static JavaClass& ToastClass();
    static std::unique_ptr<JavaClass> toastClass;
};

}  // namespace android::widget
