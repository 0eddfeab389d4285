/*
 * Makes the Java calls an Android game would make and checks what the bridge answers in their
 * place. Classes, methods and fields are looked up by name, and most chains start at the current
 * activity. Folder answers come from the engine's AppInfo and the locale from environment
 * variables, so tests set those before they ask. Failures surface as AndroidJavaException, and
 * calls from the Java side come back through proxies and runnables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/android/java_bridge.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using namespace platform::android;
using platform::testing::TestEngine;

namespace {

AndroidJavaObject CurrentActivity() {
    return AndroidJavaClass(kPlayerClass).GetStatic<AndroidJavaObject>("currentActivity");
}

// Sets an environment variable for the test's duration, restoring the old value.
class ScopedEnv {
public:
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, since the pointer from getenv may not survive the
        // setenv or unsetenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, so it is removed again rather than
        // left behind as an empty string.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Held as a bare pointer and used again in the destructor, so the name must outlive this
    // object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(JavaBridge, TelevisionTestAnswersNotATelevision) {
    TestEngine t;
    std::string service = AndroidJavaClass("android.content.Context").GetStatic<std::string>("UI_MODE_SERVICE");
    // The service name is read from the Java constant and passed on, so both lookups have to agree
    // on it.
    AndroidJavaObject manager = CurrentActivity().Call<AndroidJavaObject>("getSystemService", service);
    ASSERT_FALSE(manager.isNull());
    int mode = manager.Call<int>("getCurrentModeType");
    int tv = AndroidJavaClass("android.content.res.Configuration").GetStatic<int>("UI_MODE_TYPE_TELEVISION");
    EXPECT_EQ(tv, 4);
    EXPECT_NE(mode, tv);
    // With level 0, a check for some minimum positive SDK level takes the branch for older
    // systems.
    EXPECT_EQ(AndroidJavaClass("android.os.Build$VERSION").GetStatic<int>("SDK_INT"), 0);
}

TEST(JavaBridge, FoldersAreTheApplicationFolders) {
    platform::testing::TempFolder dir;
    TestEngine t;
    auto& app = t->Service<platform::AppInfo>();
    // Both folders are set before the activity is asked, and the Java side must report these same
    // paths.
    app.SetPersistentDataPath(dir.File("data"));
    app.SetTemporaryCachePath(dir.File("cache"));
    AndroidJavaObject activity = CurrentActivity();
    EXPECT_EQ(activity.Call<AndroidJavaObject>("getFilesDir").Call<std::string>("getAbsolutePath"), dir.File("data"));
    EXPECT_EQ(activity.Call<AndroidJavaObject>("getCacheDir").Call<std::string>("getAbsolutePath"), dir.File("cache"));
    AndroidJavaObject pm = activity.Call<AndroidJavaObject>("getPackageManager");
    // Repeated calls answer the same object, not a new one each time.
    EXPECT_EQ(pm.handle(), activity.Call<AndroidJavaObject>("getPackageManager").handle());
    EXPECT_FALSE(pm.Call<bool>("hasSystemFeature", "android.software.leanback"));
}

TEST(JavaBridge, LocaleCountryComesFromTheEnvironment) {
    // In the first three fields null means the variable is unset and "" means it is set but empty;
    // the last two are the expected answers.
    struct Case {
        const char* trLanguage;
        const char* lcAll;
        const char* lang;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de", "DE"},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "fr", "CA"},  // LC_ALL wins over LANG
        {"zh-TW", "fr_CA.UTF-8", "de_DE.UTF-8", "zh", "TW"},  // TR_LANGUAGE wins over both
        {"ja", nullptr, "de_DE.UTF-8", "ja", ""},
        {"", "", "pt_BR", "pt", "BR"},                         // empty ones do not count
        {nullptr, nullptr, "C.UTF-8", "", ""},
        {nullptr, nullptr, nullptr, "", ""},
    };
    TestEngine t;
    for (const auto& c : cases) {
        // These three go out of scope at the end of each round, so no case sees the variables of
        // the one before.
        ScopedEnv tr("TR_LANGUAGE", c.trLanguage);
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        // One engine serves all the cases, so the locale has to be worked out from the environment
        // at the time of the call, not kept from an earlier one.
        AndroidJavaObject locale = CurrentActivity()
                                       .Call<AndroidJavaObject>("getResources")
                                       .Call<AndroidJavaObject>("getConfiguration")
                                       .Get<AndroidJavaObject>("locale");
        const std::string what = std::string(c.trLanguage ? c.trLanguage : "-") + " " + (c.lang ? c.lang : "(none)");
        EXPECT_EQ(locale.Call<std::string>("getLanguage"), c.language) << what;
        EXPECT_EQ(locale.Call<std::string>("getCountry"), c.country) << what;
    }
    // The encoding and modifier after the country are dropped, '-' separates as well as '_', and
    // "123" does not pass for a country. A name without a country part gives an empty one, not an
    // error.
    const std::pair<const char*, const char*> names[] = {
        {"en_US.UTF-8@euro", "US"}, {"en", ""}, {"POSIX", ""}, {"xx_123", ""}, {"de-AT", "AT"}};
    for (auto [name, country] : names) EXPECT_EQ(ParseLocaleName(name).country, country) << name;
    EXPECT_EQ(ParseLocaleName("de_DE").language, "de");
}

TEST(JavaBridge, HomeIntentIsStartedAndLogged) {
    TestEngine t;
    AndroidJavaObject intent("android.content.Intent", "android.intent.action.MAIN");
    intent.Call<AndroidJavaObject>("addCategory", "android.intent.category.HOME");
    // The result of addCategory was dropped, so this shows that the call changed the intent
    // itself.
    EXPECT_TRUE(intent.Call<bool>("hasCategory", "android.intent.category.HOME"));
    // Capturing starts once the intent is built, so the single line expected below comes from
    // startActivity.
    platform::LogCapture log;
    CurrentActivity().Call("startActivity", intent);
    intent.Dispose();
    EXPECT_TRUE(intent.isNull());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("android.intent.action.MAIN"));
}

TEST(JavaBridge, FailingCallsRaise) {
    TestEngine t;
    // An unknown class already fails when it is constructed, before a method is called on it.
    EXPECT_THROW(AndroidJavaClass("com.example.Missing"), AndroidJavaException);
    EXPECT_THROW(CurrentActivity().Call("noSuchMethod"), AndroidJavaException);
    EXPECT_THROW(AndroidJavaObject().Call<int>("size"), AndroidJavaException);  // null object
    EXPECT_THROW(CurrentActivity().Call<int>("getPackageName"), AndroidJavaException);  // wrong type
    AndroidJavaObject list("java.util.ArrayList");
    // Index 0 is out of range in an empty list. The exception leaves the list usable, as the next
    // call shows.
    EXPECT_THROW(list.Call<std::string>("get", 0), AndroidJavaException);
    EXPECT_TRUE(list.Call<bool>("isEmpty"));
}

TEST(JavaBridge, ProxiesRunnablesAndDefinedClasses) {
    TestEngine t;
    struct Connection : AndroidJavaProxy {
        Connection() : AndroidJavaProxy("android.content.ServiceConnection") {}
        int connected = 0;
        // Method names other than the one counted are accepted and answered with an empty value.
        JavaValue Invoke(const std::string& method, const std::vector<JavaValue>&) override {
            if (method == "onServiceConnected") connected++;
            return {};
        }
    } connection;
    AndroidJavaObject intent("android.content.Intent", "com.example.BIND");
    // No service is there to bind, so the answer is false and the connection is not called; the
    // count of exactly 1 further down would show it if it were.
    EXPECT_FALSE(CurrentActivity().Call<bool>("bindService", intent, connection, 1));
    EXPECT_TRUE(CurrentActivity()
                    .Call<AndroidJavaObject>("getPackageManager")
                    .Call<AndroidJavaObject>("queryIntentServices", intent, 0)
                    .Call<bool>("isEmpty"));

    // Another module defines a class whose Java side calls back into a proxy.
    auto& bridge = JavaBridge::Instance();
    // Registers a function under a class and method name. The proxy arrives as a plain pointer
    // inside the argument, so it must stay alive during the call, and std::get throws if the
    // argument holds another type.
    bridge.DefineStatic("com.example.Caller", "connect", [](const JavaHandle&, const std::vector<JavaValue>& args) {
        return std::get<AndroidJavaProxy*>(args.at(0))->Invoke("onServiceConnected", {});
    });
    AndroidJavaClass("com.example.Caller").CallStatic("connect", connection);
    EXPECT_EQ(connection.connected, 1);
    // A proxy that does not override Invoke raises instead of ignoring the call.
    EXPECT_THROW(AndroidJavaProxy("x.Y").Invoke("m", {}), AndroidJavaException);

    bool ran = false;
    // The runnable has finished by the time Call returns; it is not queued for a later frame, and
    // no step is needed here.
    CurrentActivity().Call("runOnUiThread", AndroidJavaRunnable([&] { ran = true; }));
    EXPECT_TRUE(ran);
}
