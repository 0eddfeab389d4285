/*
 * Exercises country, continent and language lookup, then the C++ wrappers over Android classes, on
 * a desktop where JavaBridge takes the place of a device's Java side. The locale tests set a
 * locale string through LocaleEnv and read back what QuibixLocale derives from it. The bridge
 * tests look at two records: LogCapture for logged text and the bridge's call list for the Java
 * methods that were reached. The bridge is one shared instance, so a test that inspects calls
 * clears the list first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/android/context.h"
#include "foundation/android/os.h"
#include "foundation/android/service_connection.h"
#include "foundation/android/toast.h"
#include "foundation/quibix_locale.h"
#include "locale_env.h"
#include "platform/core/log.h"
#include "platform/testing/test_engine.h"

using platform::LogCapture;
using platform::android::JavaBridge;
using platform::testing::TestEngine;

TEST(QuibixLocale, ContinentTable) {
    const auto& table = QuibixLocale::country_continent();
    EXPECT_EQ(table.size(), 252u);
    std::map<std::string, int> perContinent;
    for (const auto& [country, continent] : table) perContinent[continent]++;
    // The counts add up to the 252 rows (3 + 57 + 5 + 54 + 54 + 39 + 26 + 14), so moving a country
    // to another continent fails here even though the total above still holds.
    EXPECT_EQ(perContinent, (std::map<std::string, int>{{"--", 3}, {"AF", 57}, {"AN", 5}, {"AS", 54}, {"EU", 54},
                                                         {"NA", 39}, {"OC", 26}, {"SA", 14}}));
    struct Case {
        const char* country;
        const char* continent;
    };
    // NA and AN occur both as country keys and as continent values: country NA gives AF, while
    // country AN gives NA. A lookup that mixed up the two columns would fail on these cases.
    for (const Case& c : {Case{"NA", "AF"}, Case{"AN", "NA"}, Case{"TR", "EU"}, Case{"CY", "AS"}, Case{"BR", "SA"},
                          Case{"NZ", "OC"}, Case{"AQ", "AN"}, Case{"A1", "--"}, Case{"US", "NA"},
                          // Not in the table: lower case, unknown codes.
                          Case{"de", "--"}, Case{"XK", "--"}}) {
        // The answer "--" is both a continent stored in the table and the result for a key that
        // isn't found, so a caller can't tell the two apart.
        EXPECT_EQ(QuibixLocale::GetContinentCode(c.country), c.continent) << c.country;
    }
}

TEST(QuibixLocale, TheDeviceCountryFillsAnEmptyArgument) {
    TestEngine t;
    LocaleEnv env("de_DE.UTF-8");
    EXPECT_EQ(QuibixLocale::GetCountryCode(), "DE");
    EXPECT_EQ(QuibixLocale::GetContinentCode(""), "EU");
    // Switching the environment is enough to change the answer: the country is read again on the
    // next call. The encoding suffix is optional, as this value has none.
    env.Set("ja_JP");
    EXPECT_EQ(QuibixLocale::GetContinentCode(), "AS");
    // The C locale names no country, so the code is empty and the continent falls back to "--"
    // instead of keeping the earlier AS.
    env.Set("C");
    EXPECT_EQ(QuibixLocale::GetCountryCode(), "");
    EXPECT_EQ(QuibixLocale::GetContinentCode(), "--");
}

TEST(QuibixLocale, DeviceLanguageFromTheLocale) {
    struct Case {
        const char* lang;
        SystemLanguage language;
    };
    LocaleEnv env("C");
    // The region matters for Chinese, where CN, TW and a bare zh give three different values, but
    // not for Portuguese, where BR and PT give the same one.
    for (const Case& c : {Case{"pt_BR.UTF-8", SystemLanguage::Portuguese}, Case{"pt_PT", SystemLanguage::Portuguese},
                          Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
                          Case{"zh_TW", SystemLanguage::ChineseTraditional}, Case{"zh", SystemLanguage::Chinese},
                          Case{"nb_NO", SystemLanguage::Norwegian}, Case{"tr_TR", SystemLanguage::Turkish},
                          Case{"en_GB", SystemLanguage::English}, Case{"C", SystemLanguage::Unknown}}) {
        env.Set(c.lang);
        EXPECT_EQ(QuibixLocale::GetSystemLanguage(), c.language) << c.lang;
    }
}

TEST(AndroidBridges, ActivityFoldersPackageManagerAndHome) {
    TestEngine t;
    android::app::Activity& activity = android::app::Activity::current();
    // Addresses are compared, not values: current() must hand out the same wrapper each time.
    EXPECT_EQ(&activity, &android::app::Activity::current());
    EXPECT_EQ(activity.getFilesDir(), t.dataPath());
    EXPECT_EQ(activity.getCacheDir(), t.cachePath());
    EXPECT_FALSE(activity.getPackageName().empty());
    auto& pm = activity.getPackageManager();
    EXPECT_EQ(&pm, &activity.getPackageManager());  // wrapped once
    EXPECT_FALSE(pm.hasSystemFeature("android.software.leanback"));
    EXPECT_EQ(android::os::Build::GetSdkVersion(), 0);
    EXPECT_EQ(android::os::Environment::getExternalStorageState(), "removed");

    LogCapture log;
    // Clearing just before exitToHome ensures that the addCategory entry found below comes from
    // that call and not from earlier wrapper use.
    JavaBridge::Instance().ClearCalls();
    activity.exitToHome();
    EXPECT_TRUE(log.Contains("startActivity android.intent.action.MAIN"));
    const auto& calls = JavaBridge::Instance().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "android.content.Intent.addCategory"), calls.end());

    bool ran = false;
    activity.runOnUiThread([&ran] { ran = true; });
    // No engine step lies between the call and this check, so the action must have run before
    // runOnUiThread returned.
    EXPECT_TRUE(ran);
    android::widget::Toast::showText("Saved", android::widget::Toast::LENGTH_SHORT);
    EXPECT_TRUE(log.Contains("Toast Saved"));
}

TEST(AndroidBridges, BindingAServiceNoPackageOffersAnswersFalse) {
    TestEngine t;
    auto& activity = android::app::Activity::current();
    android::content::ServiceConnection connection;
    int connected = 0;
    connection.onConnected.Add([&connected](android::os::IBinder) { connected++; });
    JavaBridge::Instance().ClearCalls();
    EXPECT_FALSE(connection.Bind(activity, "com.example.BILLING", "com.example"));
    EXPECT_FALSE(connection.bound);
    // Unbinding after a refused Bind must stay on the C++ side. Neither bindService nor
    // unbindService may appear in the call list afterwards.
    connection.Unbind(activity);
    const auto& calls = JavaBridge::Instance().calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "android.app.Activity.bindService"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "android.app.Activity.unbindService"), calls.end());

    // Java reporting the connection raises the events; a disconnection without listeners is quiet.
    connection.Invoke("onServiceConnected", {std::string("name"), platform::android::JavaHandle()});
    connection.Invoke("onServiceDisconnected", {std::string("name")});
    EXPECT_EQ(connected, 1);
    // This callback name raises an exception instead of being ignored like the quiet disconnection
    // above.
    EXPECT_THROW(connection.Invoke("onBindingDied", {}), android::JavaException);
}

TEST(AndroidBridges, BundleStringListsGoThroughAJavaList) {
    // The desktop has no android.os.Bundle: define a small one, as a device would have it.
    auto& bridge = JavaBridge::Instance();
    using platform::android::JavaHandle;
    using platform::android::JavaValue;
    bridge.DefineConstructor("android.os.Bundle", [](const JavaHandle&, const std::vector<JavaValue>&) {
        return JavaValue();
    });
    bridge.DefineMethod("android.os.Bundle", "putStringArrayList", [](const JavaHandle& self, const std::vector<JavaValue>& a) {
        // The list is kept in the fields of the Java object itself, so two bundles wouldn't share
        // keys. Both at() and std::get throw if the key is absent or isn't a string.
        self->fields[std::get<std::string>(a.at(0))] = a.at(1);
        return JavaValue();
    });
    bridge.DefineMethod("android.os.Bundle", "getStringArrayList", [](const JavaHandle& self, const std::vector<JavaValue>& a) {
        auto it = self->fields.find(std::get<std::string>(a.at(0)));
        // An unknown key gives an empty JavaValue, which the wrapper must turn into an empty
        // vector; the "missing" lookup below checks that.
        return it == self->fields.end() ? JavaValue() : it->second;
    });
    android::os::Bundle bundle;
    bundle.putStringArrayList("skus", {"coins_small", "coins_large"});
    EXPECT_EQ(bundle.getStringArrayList("skus"), (std::vector<std::string>{"coins_small", "coins_large"}));
    EXPECT_TRUE(bundle.getStringArrayList("missing").empty());
    // A Java class the device lacks raises to the caller.
    EXPECT_THROW(android::os::Parcel::obtain(), android::JavaException);
}
