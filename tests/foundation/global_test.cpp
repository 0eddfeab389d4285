/*
 * Drives the static Global interface through a simulated engine. Each fixture test resets the
 * statics, adds one StoreGlobal component to a fresh object and then moves time forward with
 * explicit Step calls, so delays, waiters and fades are checked between known frames. Tests steer
 * the store address and the memory threshold by writing the component's two fields, which its
 * overrides hand back to Global. The share test needs no engine and reads the calls recorded in
 * the SDK log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas_group.h"

using platform::testing::TestEngine;

namespace {

class StoreGlobal : public Global {
public:
    std::string storeUrl;
    int threshold = 0;
    std::string GetStoreURL() override { return storeUrl; }
    int lowMemoryThreshold_() const override { return threshold; }
};

struct GlobalTest : ::testing::Test {
    TestEngine t;
    StoreGlobal* global = nullptr;
    // The reset comes first because adding the component is what registers Global::instance, and
    // the registration has to survive into the test body.
    void SetUp() override {
        Global::ResetStaticsForTests();
        global = t->CreateObject("Global")->AddComponent<StoreGlobal>();
    }
    void TearDown() override { Global::ResetStaticsForTests(); }
};

}  // namespace

TEST_F(GlobalTest, CreationRegistersTheInstanceAndKeepsItAcrossLoads) {
    EXPECT_EQ(Global::instance.get(), global);
    EXPECT_TRUE(global->sceneObject().keptAcrossLoads());
}

TEST_F(GlobalTest, AWaiterReleasedFromAWorkerRunsOnTheMainThreadAtTheNextFrame) {
    int runs = 0;
    std::thread::id ranOn;
    auto waiter = Global::CreateWaiter([&] {
        runs++;
        ranOn = std::this_thread::get_id();
    });
    t.Step(3);
    EXPECT_EQ(runs, 0);  // never released: keeps polling
    std::thread worker([&] { Global::ReleaseWaiter(waiter); });
    // Joining first means the release has fully returned before runs is read, so the next check
    // has no race with the worker.
    worker.join();
    EXPECT_EQ(runs, 0);  // never inside the release
    t.Step();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(waiter->Release(2));  // holds at most one count
    t.Step(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(GlobalTest, AfterAZeroSecondWaitRunsOnALaterFrameAndNotWhenTheObjectDies) {
    int runs = 0;
    Global::After(platform::WaitForSeconds{0}, [&] { runs++; });
    EXPECT_EQ(runs, 0);
    t.Step();
    EXPECT_EQ(runs, 1);

    // The fade test shows a step to be 1/60 second, so 120 steps cover two seconds, twice this
    // delay. The count staying at 1 shows that the wait ended with its object.
    Global::After(platform::WaitForSeconds{1}, [&] { runs++; });
    t->Destroy(&global->sceneObject());
    t.Step(120);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Global::instance);
}

TEST_F(GlobalTest, LowMemoryDeviceAndThresholdFallback) {
    struct Case {
        int memory, threshold;
        bool low;
    };
    // A threshold of 0 or below falls back to a limit of 2048 MB, which is inclusive: 2048 is low,
    // 2049 is not. A positive threshold replaces it, so 3000 is low under 4096. A reported size of
    // 0 does not count as low.
    for (const Case& c : {Case{2048, 0, true}, Case{2049, 0, false}, Case{0, 0, false}, Case{3000, 4096, true},
                          Case{3000, -5, false}}) {
        platform::Application::info().SetSystemMemorySize(c.memory);
        global->threshold = c.threshold;
        EXPECT_EQ(Global::lowMemoryDevice(), c.low) << c.memory << " MB, threshold " << c.threshold;
    }
}

TEST_F(GlobalTest, SafeMarginsAreFreshCopiesRecomputedAfterARotation) {
    auto& info = platform::Application::info();
    info.SetScreenSize(1000, 2000);
    info.SetSafeArea({10, 20, 970, 1900});
    auto a = Global::GetSafeMargins();
    auto b = Global::GetSafeMargins();
    EXPECT_EQ(a, b);
    // The order is left, right, then the two vertical margins: x = 10, 1000 - 10 - 970 = 20, y =
    // 20 and 2000 - 20 - 1900 = 80.
    EXPECT_EQ(a, (std::array<float, 4>{10, 20, 20, 80}));
    a[0] = 99;
    EXPECT_EQ(Global::GetSafeMargins()[0], 10);
    info.SetSafeArea({0, 0, 1000, 2000});
    EXPECT_EQ(Global::GetSafeMargins()[0], 10);  // same orientation: not noticed
    info.SetScreenSize(2000, 1000);
    info.SetSafeArea({30, 0, 1940, 1000});
    // The orientation change is what makes the margins be computed again, so size and area are set
    // before it.
    info.SetOrientation(platform::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Global::GetSafeMargins(), (std::array<float, 4>{30, 30, 0, 0}));
}

TEST_F(GlobalTest, GoToStoreWithAndWithoutTheExtraTextAndAddress) {
    auto& info = platform::Application::info();
    info.ClearOpenedUrls();
    Global::GoToStore("&ref=x");
    EXPECT_TRUE(info.openedUrls().empty());
    global->storeUrl = "https://store.example/app";
    Global::GoToStore("&ref=x");
    Global::GoToStore("");
    EXPECT_EQ(info.openedUrls(), (std::vector<std::string>{"https://store.example/app&ref=x", "https://store.example/app"}));
}

TEST_F(GlobalTest, FadesEndAtOnceWithoutACanvasGroup) {
    auto* plain = t->CreateObject("plain");
    platform::StartRoutine(*global, Global::FadeInElement(plain, 1.0f));
    platform::StartRoutine(*global, Global::FadeOutElement(nullptr, 1.0f));
    EXPECT_EQ(global->routines().runningCount(), 0u);
}

TEST_F(GlobalTest, ScreenDimmerCounterNeverGoesBelowZero) {
    Global::EnableScreenDimmer();
    Global::EnableScreenDimmer();
    // Enabling lowers the counter and stops at 0. Without that floor the two calls would leave -2,
    // and the later disable would give -1 instead of 1.
    EXPECT_EQ(Global::dimmerCounter, 0);
    Global::DisableScreenDimmer();
    EXPECT_EQ(Global::dimmerCounter, 1);
}

TEST_F(GlobalTest, TheDesktopIsNotATelevision) { EXPECT_FALSE(Global::UsingAndroidTV()); }

TEST_F(GlobalTest, FadeInRisesWithRealTimeWhilePaused) {
    auto* panel = t->CreateObject("panel");
    auto* group = panel->AddComponent<platform::ui::CanvasGroup>();
    t->time().timeScale = 0;
    t.Step();  // the fade's first step reads the last frame's real time
    std::size_t before = global->routines().runningCount();
    platform::StartRoutine(*global, Global::FadeInElement(panel, 4.0f / 60.0f));
    // The routine runs up to its first wait inside StartRoutine, so alpha is already 0 before a
    // step. Four steps of 1/60 second then add 0.25 each, although timeScale is 0.
    EXPECT_FLOAT_EQ(group->alpha, 0);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        t.Step();
        seen.push_back(group->alpha);
    }
    EXPECT_NEAR(seen[0], 0.25f, 1e-5);
    EXPECT_NEAR(seen[1], 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(seen[3], 1.0f);
    t.Step();
    EXPECT_EQ(global->routines().runningCount(), before);
}

TEST(GlobalShare, ARequestShowsWhatItHolds) {
    platform::sdk::SdkLog::Clear();
    Global::Share("menu", "", "Beat my score", "/tmp/shot.png");
    Global::Share().SetSubject("Tumbo").AddFile("a.png").AddFile("b.png").Share();
    Global::Share().Share();  // empty: an empty sheet
    const auto calls = platform::sdk::SdkLog::Calls("share-sheet");
    ASSERT_EQ(calls.size(), 3u);
    using Args = std::vector<std::pair<std::string, std::string>>;
    // The empty second argument leaves no subject entry, and the file is listed before the text.
    EXPECT_EQ(calls[0].args, (Args{{"file", "/tmp/shot.png"}, {"text", "Beat my score"}}));
    EXPECT_EQ(calls[1].args, (Args{{"file", "a.png"}, {"file", "b.png"}, {"subject", "Tumbo"}}));
    EXPECT_TRUE(calls[2].args.empty());
    platform::sdk::SdkLog::Clear();
}
