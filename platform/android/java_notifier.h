// The maker's Java notification class, as a stand-in: one object made without arguments whose
// static methods set the activity class name, schedule a local notification by id and delay, and
// clear them all. It keeps what is scheduled (a later notification of the same id replaces the
// earlier one) and records every call in the SDK log as the service "java-notifier".
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::android {

class JavaBridge;

inline constexpr const char* kNotifierClass = "rer.ivazudozovi.vorevuzazuvir.Azedezod";

struct ScheduledNotification {
    std::int32_t id = 0;
    std::int64_t delayMillis = 0;
    std::string title;
    std::string body;
    std::string icon;
    std::string channel;
};

struct JavaNotifier {
    // The notifications waiting to fire, by id order of scheduling.
    static std::vector<ScheduledNotification> scheduled;
    static std::string activityClassName;
    static void Reset();
};

void InstallJavaNotifier(JavaBridge& bridge);

}  // namespace platform::android
