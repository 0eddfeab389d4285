/*
 * Plans reminders with the Java notifier when the app pauses or quits, and clears them when it
 * resumes. A pass clears the old notifications, then CreateLocalNotifications resets the counter
 * and hands each reminder to ScheduleLocalNotification, which turns its fire date into a delay
 * from now. The counter supplies the ids, so it has to restart with each pass. Both clearing and
 * scheduling call InitJavaObject themselves, so neither depends on OnFirstFrame having run.
 */
#include "services/local_notifications.h"

#include "foundation/global.h"
#include "foundation/translation.h"
#include "platform/android/java_notifier.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

using platform::android::AndroidJavaException;
using platform::android::AndroidJavaObject;

std::string LocalNotificationsService::defaultSoundName;

namespace {
constexpr std::int64_t kDayMicros = 86'400'000'000LL;
}

// Fire dates are built from this same clock, so the offset cancels out when
// ScheduleLocalNotification subtracts. At 120 minutes ahead of UTC, both sides are 7,200,000,000
// microseconds larger.
std::int64_t LocalNotificationsService::LocalNow() {
    return platform::Time::utcNowMicros() + static_cast<std::int64_t>(platform::Time::localOffsetMinutes()) * 60'000'000LL;
}

void LocalNotificationsService::InitJavaObject() {
    if (androidJavaObject) return;
    try {
        AndroidJavaObject notifier(platform::android::kNotifierClass);
        notifier.CallStatic("SetActivityClassName", kActivityClassName);
        // Stored only after the activity class name is set: if either call above throws, the
        // member stays empty and the next InitJavaObject starts over.
        androidJavaObject = std::move(notifier);
    } catch (const AndroidJavaException& e) {
        platform::Log(std::string("LocalNotificationsService: no notifier: ") + e.what());
    }
}

void LocalNotificationsService::ClearLocalNotifications() {
    InitJavaObject();
    if (androidJavaObject) androidJavaObject->CallStatic("ClearNotifications");
}

void LocalNotificationsService::SetLocalNotifications() {
    ClearLocalNotifications();
    CreateLocalNotifications();
}

void LocalNotificationsService::ScheduleLocalNotification(const LocalPushNotification& n) {
    InitJavaObject();
    if (!androidJavaObject) return;
    notificationsCount += 1;
    // The counter keeps rising past the limit, and the surplus is dropped silently. Without the
    // reset in the base CreateLocalNotifications, a third pass of four reminders would count 9 to
    // 12 and get only the first one through.
    if (notificationsCount > kMaxPerPass) return;
    const std::int64_t delayMillis = (n.fireDate - LocalNow()) / 1000;  // truncated toward zero
    androidJavaObject->CallStatic("SetNotification", notificationsCount, delayMillis,
                                  platform::Application::productName(), n.alertBody, kIconName,
                                  platform::android::JavaValue{}, kChannel);
}

void LocalNotificationsService::CreateGiftNotification(std::int64_t spanMicros, const std::string& message,
                                                       const std::string& action) {
    LocalPushNotification n;
    n.fireDate = LocalNow() + spanMicros;
    n.alertBody = message;
    if (!action.empty()) {
        n.alertAction = action;
        n.hasAction = true;
    }
    ScheduleLocalNotification(n);
}

void LocalNotificationsService::CreateRetentionNotifications(const std::vector<int>& days, const std::string& message) {
    CreateRetentionNotifications(days, std::vector<std::string>(days.size(), message));
}

void LocalNotificationsService::CreateRetentionNotifications(const std::vector<int>& days,
                                                             const std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < days.size() && i < messages.size(); ++i) {
        LocalPushNotification n;
        // kDayMicros is 64-bit, which makes the product 64-bit too: 30 days is 2,592,000,000,000
        // microseconds, far beyond a 32-bit int.
        n.fireDate = LocalNow() + days[i] * kDayMicros;
        n.alertBody = messages[i];
        ScheduleLocalNotification(n);
    }
}

void LocalNotificationsService::OnFirstFrame() { InitJavaObject(); }

void LocalNotificationsService::OnAppPause(bool paused) {
    ClearLocalNotifications();
    if (paused) CreateLocalNotifications();
}

void LocalNotificationsService::OnAppQuit() {
    ClearLocalNotifications();
    CreateLocalNotifications();
}

TumboRocketLocalNotificationsService* TumboRocketLocalNotificationsService::Create() {
    Global* global = Global::instance.get();
    return global ? global->owner()->AddComponent<TumboRocketLocalNotificationsService>() : nullptr;
}

void TumboRocketLocalNotificationsService::CreateLocalNotifications() {
    LocalNotificationsService::CreateLocalNotifications();
    std::vector<std::string> messages;
    // Texts pair with kDays by position: the key ending in 1 goes with 5 days, the one ending in 4
    // with 30.
    for (int i = 1; i <= 4; ++i) messages.push_back(Translation::Get("pushnotifications.tumbo.retention." + std::to_string(i)));
    CreateRetentionNotifications(std::vector<int>(std::begin(kDays), std::end(kDays)), messages);
}
