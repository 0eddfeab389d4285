// LocalNotificationsService: the operating system's local notifications (reminders shown while the
// app is not running), scheduled through the maker's Java notifier; at most nine per pass, ids 1
// to 9. TumboRocketLocalNotificationsService schedules the game's four retention reminders, 5, 10,
// 15 and 30 days after the app last went to the background or quit; a return to the foreground
// clears them. Nothing in the game creates it; a scene or a host carries it (or calls Create()).
// Without the notifier (no class, no bridge) nothing is cleared or scheduled, and every later call
// tries to make it again. Main thread only.
// Depends on: platform/android (Java bridge), foundation (global, translation).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/java_bridge.h"
#include "platform/core/component.h"

class LocalNotificationsService : public platform::Component {
public:
    static constexpr const char* kActivityClassName = "com.reruredidar.extension.QuibixPlayerActivity";
    static constexpr const char* kIconName = "quibix_icon";
    static constexpr const char* kChannel = "Notification";
    static constexpr int kMaxPerPass = 9;
    static std::string defaultSoundName;

    struct LocalPushNotification {
        bool hasAction = false;
        std::string alertAction;
        std::string alertBody;
        std::int64_t fireDate = 0;  // local date and time, microseconds
        std::string soundName = defaultSoundName;
    };

    std::optional<platform::android::AndroidJavaObject> androidJavaObject;
    std::int32_t notificationsCount = 0;

    // The hook that schedules this app's notifications; the base resets the counter.
    virtual void CreateLocalNotifications() { notificationsCount = 0; }

    void InitJavaObject();
    void ClearLocalNotifications();
    void SetLocalNotifications();
    void RegisterForNotifications() {}
    void ScheduleLocalNotification(const LocalPushNotification& notification);
    // `spanMicros` from now; nothing in the game calls it.
    void CreateGiftNotification(std::int64_t spanMicros, const std::string& message, const std::string& action);
    void CreateRetentionNotifications(const std::vector<int>& days, const std::string& message);
    void CreateRetentionNotifications(const std::vector<int>& days, const std::vector<std::string>& messages);
    // Local now in microseconds (UTC plus the local offset).
    static std::int64_t LocalNow();

    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;
};

class TumboRocketLocalNotificationsService : public LocalNotificationsService {
public:
    static constexpr int kDays[4] = {5, 10, 15, 30};
    // Adds the service to the application object's scene object; none without one.
    static TumboRocketLocalNotificationsService* Create();
    void CreateLocalNotifications() override;
};
