/*
 * Checks the static Application, Screen and SystemInfo calls against the engine's AppInfo service,
 * which holds the values behind them. Tests set a value on the service and read it through the
 * static side, or call the static side and look at what the service recorded. The rules for
 * folders, memory text, network interfaces and web addresses need no engine and are checked as
 * tables of inputs and answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"

using platform::AppInfo;
using platform::Application;
using platform::LogCapture;
using platform::ScreenOrientation;
using platform::testing::TestEngine;

TEST(Application, XdgFolderRule) {
    struct Case {
        const char* base;
        const char* home;
        const char* expected;
    };
    // A base folder counts when it is absolute, and its trailing slash is not doubled. Otherwise
    // the fallback below the home folder is used. The space in the product name is dropped from
    // the folder name in each case.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/TumboRocket"},
        {"/xdg/data/", "/home/u", "/xdg/data/TumboRocket"},
        {"", "/home/u", "/home/u/.local/share/TumboRocket"},
        {"relative/path", "/home/u", "/home/u/.local/share/TumboRocket"},  // ignored, as XDG says
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppInfo::XdgFolder(c.base, c.home, ".local/share", "Tumbo Rocket"), c.expected) << c.base;
    }
    // With neither base nor home the parent folder is left open, and the test looks just at the
    // last 12 characters: the slash and the 11 letters of the name.
    std::string noHome = AppInfo::XdgFolder("", "", ".cache", "Tumbo Rocket");
    EXPECT_EQ(noHome.substr(noHome.size() - 12), "/TumboRocket");
}

TEST(Application, IdentityAndOfflineDefaults) {
    TestEngine t;
    EXPECT_EQ(Application::productName(), "Tumbo Rocket");
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::platform(), "Linux");
    EXPECT_EQ(Application::internetReachability(), platform::NetworkReachability::NotReachable);
    EXPECT_EQ(platform::Screen::orientation(), ScreenOrientation::Portrait);
}

TEST(Application, FoldersAreOverridableAndCreatedOnFirstUse) {
    platform::testing::TempFolder dir;
    TestEngine t;
    auto& app = t->Service<AppInfo>();
    // The trailing slash given here is gone when the path is read back.
    app.SetPersistentDataPath(dir.File("data/"));
    app.SetTemporaryCachePath(dir.File("cache"));
    EXPECT_EQ(Application::persistentDataPath(), dir.File("data"));
    EXPECT_EQ(Application::temporaryCachePath(), dir.File("cache"));
    // The folders are looked for after the two getters have run, since asking for a path is what
    // creates it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("cache")));
}

TEST(Application, MemInfoParsing) {
    // Kilobytes are divided by 1024 and rounded down: 8048576 / 1024 = 7859.94 gives 7859. The
    // MemTotal line may stand anywhere in the text. A missing line, a missing number or one too
    // large to hold gives 0.
    const std::pair<const char*, int> cases[] = {
        {"MemTotal:        8048576 kB\nMemFree:  1 kB\n", 7859},
        {"MemFree: 100 kB\nMemTotal: 2097152 kB\n", 2048},
        {"MemTotal: kB\n", 0},
        {"nothing here", 0},
        {"MemTotal: 99999999999999999999999 kB", 0},
    };
    for (auto [text, mb] : cases) EXPECT_EQ(AppInfo::ParseMemInfoMegabytes(text), mb) << text;
}

TEST(Application, ScreenSafeAreaAndOrientationNotification) {
    TestEngine t;
    auto& app = t->Service<AppInfo>();
    app.SetScreenSize(1170, 2532);
    EXPECT_EQ(platform::Screen::safeArea().width, 1170);  // whole screen until set
    app.SetSafeArea(platform::Rect(0, 102, 1170, 2289));
    // Swapping the screen's sides does not reset or turn a safe area that was set: y is still 102
    // afterwards.
    app.SetScreenSize(2532, 1170);
    EXPECT_EQ(platform::Screen::safeArea().y, 102);

    std::vector<ScreenOrientation> seen;
    app.onOrientationChanged.Add([&](ScreenOrientation o) { seen.push_back(o); });
    app.SetOrientation(ScreenOrientation::LandscapeLeft);
    // Setting the same orientation again notifies nobody, so three calls leave two entries.
    app.SetOrientation(ScreenOrientation::LandscapeLeft);
    app.SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(seen, (std::vector<ScreenOrientation>{ScreenOrientation::LandscapeLeft, ScreenOrientation::Portrait}));
}

TEST(Application, LowMemoryNotificationReachesSubscribers) {
    TestEngine t;
    int calls = 0;
    auto token = Application::lowMemory().Add([&] { calls++; });
    t->Service<AppInfo>().RaiseLowMemory();
    // After the token is removed the second notice no longer reaches the lambda, and the count
    // stays at 1.
    Application::lowMemory().Remove(token);
    t->Service<AppInfo>().RaiseLowMemory();
    EXPECT_EQ(calls, 1);
    t->Service<AppInfo>().SetSystemMemorySize(2048);
    EXPECT_EQ(platform::SystemInfo::systemMemorySize(), 2048);
}

TEST(Application, OpenUrlRecordsAndLogsOneEscapedLine) {
    TestEngine t;
    LogCapture log;
    Application::OpenURL("market://details?id=x");
    Application::OpenURL("");
    Application::OpenURL("https://a.example/\nforged line; rm -rf /");
    // The empty address is neither recorded nor logged, so three calls leave two entries. The
    // record keeps the address as it was given, line break included.
    EXPECT_EQ(t->Service<AppInfo>().openedUrls(),
              (std::vector<std::string>{"market://details?id=x", "https://a.example/\nforged line; rm -rf /"}));
    ASSERT_EQ(log.lines().size(), 2u);
    // In the log the line break is written as %0A, so an address cannot spread over two lines or
    // pass off its tail as an entry of its own.
    EXPECT_EQ(log.lines()[1].find('\n'), std::string::npos);
    EXPECT_TRUE(log.Contains("%0Aforged"));
}

TEST(Application, QuitAsksTheEngine) {
    TestEngine t;
    struct QuitProbe : platform::Component {
        // The count lives in the test, not in the component, so it can be read whatever becomes of
        // the component.
        int* count;
        explicit QuitProbe(int* c) : count(c) {}
        void OnAppQuit() override { (*count)++; }
    };
    int quits = 0;
    t->CreateObject("o")->AddComponent<QuitProbe>(&quits);
    Application::Quit();
    EXPECT_TRUE(t->quitRequested());
    // No step is run after Quit, so components are told during the call itself, and once.
    EXPECT_EQ(quits, 1);
}

TEST(Application, ReachabilityComesFromTheInterfacesUnlessASettingOrTheFrontEndDecides) {
    using Iface = AppInfo::NetworkInterface;
    using R = platform::NetworkReachability;
    struct Case {
        const char* label;
        // An interface lists its name, whether it is up, whether it is loopback and whether it has
        // an address. To count for reachability it must be up, have an address and not be
        // loopback.
        std::vector<Iface> interfaces;
        R expected;
    };
    const Case cases[] = {
        {"none listed", {}, R::NotReachable},
        {"loopback only", {{"lo", true, true, true}}, R::NotReachable},
        {"an interface down", {{"lo", true, true, true}, {"eth0", false, false, true}}, R::NotReachable},
        {"up without an address", {{"wlan0", true, false, false}}, R::NotReachable},
        {"up with an address", {{"lo", true, true, true}, {"eth0", true, false, true}}, R::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) EXPECT_EQ(AppInfo::ReachabilityOf(c.interfaces), c.expected) << c.label;

    // Kept for the "interfaces" mode below, whose expected answer is worked out from this same
    // list.
    const auto listed = AppInfo::ListNetworkInterfaces();
    const bool hasLoopback = std::any_of(listed.begin(), listed.end(), [](const Iface& i) { return i.loopback; });
    EXPECT_TRUE(hasLoopback) << "every machine lists its loopback interface";

    // The setting (here through its environment variable) and then the front end decide.
    const char* saved = std::getenv("TR_NETWORK_REACHABILITY");
    // Copied before the variable is changed, because the text behind the pointer may change with
    // it. Later on the pointer just tells whether there was a value at all.
    const std::string restore = saved ? saved : "";
    TestEngine t;
    auto& app = t->Service<AppInfo>();
    const std::pair<const char*, R> modes[] = {
        {"none", R::NotReachable}, {"carrier", R::ReachableViaCarrierDataNetwork}, {"lan", R::ReachableViaLocalAreaNetwork},
        {"interfaces", AppInfo::ReachabilityOf(listed)}};
    // The engine is already running while the variable changes, so each query has to read the
    // setting afresh.
    for (const auto& [mode, expected] : modes) {
        ::setenv("TR_NETWORK_REACHABILITY", mode, 1);
        EXPECT_EQ(Application::internetReachability(), expected) << mode;
    }
    // Once set from the front end, the value holds even though the variable is changed to "none"
    // afterwards.
    app.SetInternetReachability(R::ReachableViaCarrierDataNetwork);
    ::setenv("TR_NETWORK_REACHABILITY", "none", 1);
    EXPECT_EQ(Application::internetReachability(), R::ReachableViaCarrierDataNetwork) << "the front end's value wins";
    if (saved) ::setenv("TR_NETWORK_REACHABILITY", restore.c_str(), 1);
    else ::unsetenv("TR_NETWORK_REACHABILITY");
}

TEST(Application, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    // The scheme must be http or https in either case, followed by "://" and a host that is not
    // empty. Spaces and line breaks are refused, also in front of the scheme.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.invalid/a?b#c", true}, {"http://127.0.0.1:8080", true}, {"HtTpS://x", true},
        {"https://", false},                     {"https:///path", false},        {"http:/x", false},
        {"file:///etc/passwd", false},           {"market://details?id=x", false}, {"javascript:alert(1)", false},
        {"mailto:a@b", false},                   {"https://a b", false},          {"https://a\r\nb", false},
        {"", false},                             {" https://x", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(Application::IsWebAddress(url), ok) << url;
}
