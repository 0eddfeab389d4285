/*
 * Registers a notification class on the Java bridge whose static methods keep their state in the
 * static members of JavaNotifier and send nothing to the system. Scheduling replaces any entry
 * with the same id, clearing empties the list, and each call that gets through its arguments is
 * written to the SDK log. No timer runs here, so entries stay until they are replaced, cleared or
 * Reset.
 */
#include "platform/android/java_notifier.h"

#include <algorithm>

#include "platform/android/java_bridge.h"
#include "platform/sdk/sdk_log.h"

namespace platform::android {

std::vector<ScheduledNotification> JavaNotifier::scheduled;
std::string JavaNotifier::activityClassName;

// The state is static and outlives any one bridge, so it carries over until this is called. The
// SDK log is left as it is.
void JavaNotifier::Reset() {
    scheduled.clear();
    activityClassName.clear();
}

namespace {

using Args = std::vector<JavaValue>;

std::string Text(const Args& args, std::size_t i) {
    if (i < args.size()) {
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    }
    return {};
}

// Takes either integer width and throws for anything else, unlike Text, which turns a bad argument
// into an empty string.
template <typename T>
T Number(const Args& args, std::size_t i) {
    if (i < args.size()) {
        if (auto* v = std::get_if<std::int32_t>(&args[i])) return static_cast<T>(*v);
        if (auto* v = std::get_if<std::int64_t>(&args[i])) return static_cast<T>(*v);
    }
    throw AndroidJavaException(std::string("java.lang.IllegalArgumentException: ") + kNotifierClass +
                               ".SetNotification: argument " + std::to_string(i) + " is not a number");
}

void Record(const char* method, std::vector<std::pair<std::string, std::string>> args = {}) {
    sdk::SdkLog::Record({"java-notifier", method, std::move(args)});
}

}  // namespace

void InstallJavaNotifier(JavaBridge& b) {
    b.DefineClass(kNotifierClass);
    b.DefineConstructor(kNotifierClass, [](const JavaHandle&, const Args&) { return JavaValue{}; });
    b.DefineStatic(kNotifierClass, "SetActivityClassName", [](const JavaHandle&, const Args& args) {
        JavaNotifier::activityClassName = Text(args, 0);
        Record("SetActivityClassName", {{"name", JavaNotifier::activityClassName}});
        return JavaValue{};
    });
    b.DefineStatic(kNotifierClass, "SetNotification", [](const JavaHandle&, const Args& args) {
        // Braces evaluate left to right and before the list is touched, so a bad id or delay
        // throws with nothing changed or logged. Argument 5 is not read; the channel is argument
        // 6.
        ScheduledNotification n{Number<std::int32_t>(args, 0), Number<std::int64_t>(args, 1), Text(args, 2),
                                Text(args, 3), Text(args, 4), Text(args, 6)};
        // Removing first and appending last moves a replaced entry to the end: ids 1, 2 and then 1
        // again leave 2, 1.
        std::erase_if(JavaNotifier::scheduled, [&](const ScheduledNotification& s) { return s.id == n.id; });
        Record("SetNotification", {{"id", std::to_string(n.id)},
                                   {"delay", std::to_string(n.delayMillis)},
                                   {"title", n.title},
                                   {"body", n.body},
                                   {"icon", n.icon},
                                   {"channel", n.channel}});
        // Must come after Record, since the move empties the strings of n.
        JavaNotifier::scheduled.push_back(std::move(n));
        return JavaValue{};
    });
    b.DefineStatic(kNotifierClass, "ClearNotifications", [](const JavaHandle&, const Args&) {
        JavaNotifier::scheduled.clear();
        Record("ClearNotifications");
        return JavaValue{};
    });
}

}  // namespace platform::android
