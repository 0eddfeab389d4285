/*
 * Checks which Android notifications the service schedules when the app pauses, resumes or quits,
 * reading them from the list that JavaNotifier keeps. A pass runs the virtual
 * CreateLocalNotifications, where a subclass asks for its reminders by day counts. The notifier's
 * list and the SDK log are static, so the fixture empties them before each test.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "platform/android/java_notifier.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"
#include "services/local_notifications.h"

using platform::android::JavaNotifier;

namespace {

// A day is 24 * 60 * 60 * 1000 ms. The type is 64 bits wide because 30 days make 2,592,000,000 ms,
// more than a signed 32-bit integer holds.
constexpr std::int64_t kDayMillis = 86'400'000LL;

// Asks for twelve one-day reminders, three more than a single pass sends, to reach the limit.
struct Twelve : LocalNotificationsService {
    void CreateLocalNotifications() override {
        LocalNotificationsService::CreateLocalNotifications();
        CreateRetentionNotifications(std::vector<int>(12, 1), "again");
    }
};

struct LocalNotificationsTest : ::testing::Test {
    platform::testing::TestEngine t;
    void SetUp() override {
        Global::ResetStaticsForTests();
        t->CreateObject("Global")->AddComponent<Global>();
        JavaNotifier::Reset();
        platform::sdk::SdkLog::Clear();
    }
    void TearDown() override { Global::ResetStaticsForTests(); }
    static std::vector<std::int32_t> Ids() {
        std::vector<std::int32_t> ids;
        for (const auto& n : JavaNotifier::scheduled) ids.push_back(n.id);
        return ids;
    }
};

}  // namespace

TEST_F(LocalNotificationsTest, TheBackgroundSchedulesFourRemindersAndTheForegroundClearsThem) {
    auto* service = TumboRocketLocalNotificationsService::Create();
    ASSERT_NE(service, nullptr);
    t.Step();
    EXPECT_EQ(JavaNotifier::activityClassName, LocalNotificationsService::kActivityClassName);
    service->OnAppPause(true);
    ASSERT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    const int days[] = {5, 10, 15, 30};
    for (int i = 0; i < 4; ++i) {
        const auto& n = JavaNotifier::scheduled[static_cast<std::size_t>(i)];
        // The delays can be compared exactly, for example 5 * 86,400,000 = 432,000,000 ms for the
        // first reminder.
        EXPECT_EQ(n.delayMillis, days[i] * kDayMillis) << "the test clock stands still between readings";
        EXPECT_EQ(n.title, "Tumbo Rocket");
        EXPECT_EQ(n.icon, "quibix_icon");
        EXPECT_EQ(n.channel, "Notification");
        EXPECT_FALSE(n.body.empty());
        // A key left untranslated would also be a non-empty body, so the text is compared with the
        // key too; ids start at 1, hence i + 1.
        EXPECT_NE(n.body, "pushnotifications.tumbo.retention." + std::to_string(i + 1)) << "the translated text";
    }
    service->OnAppPause(false);
    EXPECT_TRUE(JavaNotifier::scheduled.empty());

    service->OnAppQuit();
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3, 4})) << "quitting clears and reschedules";
    auto calls = platform::sdk::SdkLog::Calls("java-notifier");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().method, "SetNotification");
    // Reminders are sent in the order of their day counts, so the last logged call is the 30-day
    // one.
    EXPECT_EQ(calls.back().Arg("delay"), std::to_string(30 * kDayMillis));
}

TEST_F(LocalNotificationsTest, APassSendsNineAndTheNextStartsAtOne) {
    auto* service = t->CreateObject("Host")->AddComponent<Twelve>();
    service->SetLocalNotifications();
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(service->notificationsCount, 12) << "the counter stays raised";
    // The second pass clears the first one's entries and numbers from 1 again, which leaves 9
    // entries and not 18.
    service->SetLocalNotifications();
    EXPECT_EQ(Ids().front(), 1);
    EXPECT_EQ(Ids().size(), 9u);
}

TEST_F(LocalNotificationsTest, WithoutTheNotifierNothingIsScheduled) {
    auto* service = t->CreateObject("Host")->AddComponent<TumboRocketLocalNotificationsService>();
    auto& bridge = platform::android::JavaBridge::Instance();
    // A bridge whose notifier constructor fails, as on a device without the class.
    bridge.DefineConstructor(platform::android::kNotifierClass, [](const auto&, const auto&) -> platform::android::JavaValue {
        throw platform::android::AndroidJavaException("java.lang.ClassNotFoundException");
    });
    service->OnAppPause(true);
    EXPECT_TRUE(JavaNotifier::scheduled.empty());
    // The object stays empty after a failed construction, and that is what makes the next pass try
    // to build it again.
    EXPECT_FALSE(service->androidJavaObject);
    // The bridge is a shared instance, so this restores the working constructor for later tests as
    // well as for the pass below.
    platform::android::InstallJavaNotifier(bridge);
    service->OnAppPause(true);
    EXPECT_EQ(Ids().size(), 4u) << "each later call tries again";
}
