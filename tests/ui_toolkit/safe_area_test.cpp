/*
 * Checks how screen insets and a banner ad move rects on a canvas, when an orientation change is
 * reported, and which scale a canvas takes from its screen size. The fixture supplies a canvas,
 * and its helpers set the screen and add rects, margins and listeners. A test then has the margins
 * applied by a frame, a direct call, Refresh or an event, and compares offsets. Banner,
 * orientation and global state is static and outlives a test, so the fixture puts it back. Set the
 * screen before the step or call that is to use it.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "services/banner_ad.h"
#include "ui_toolkit/device_margin.h"

using platform::SceneObject;
using platform::Vector2;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

struct SafeAreaFixture : ::testing::Test {
    TestEngine t;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    void SetUp() override {
        Global::ResetStaticsForTests();
        BannerAd::ResetForTests();
        canvasObject = t->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    // Subscribers and the last orientation are static. Without Clear, a lambda that captured a
    // test's local by reference could be called after that local is gone; without the reset, the
    // next test would compare its first orientation with a leftover one.
    void TearDown() override {
        BannerAd::ResetForTests();
        Global::ResetStaticsForTests();
        DeviceOrientation::onOrientationChanged.Clear();
        DeviceOrientation::lastOrientation = 0;
    }
    // The safe rect is in pixels from the left and bottom edges, so the right and top margins are
    // what it leaves over: {10, 20, 970, 1900} on 1000 x 2000 gives right 1000 - 980 = 20 and top
    // 2000 - 1920 = 80.
    void Screen(int w, int h, platform::Rect safe) {
        auto& info = t->Service<platform::AppInfo>();
        info.SetScreenSize(w, h);
        info.SetSafeArea(safe);
    }
    RectTransform* Child(const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
        auto* rt = t->CreateObject(name, canvasObject)->AddComponent<RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetSizeDelta(size);
        return rt;
    }
    DeviceMargin* Margin() {
        auto* m = canvasObject->AddComponent<DeviceMargin>();
        return m;
    }
    // Appends straight to the list, so nothing moves until the margins are next applied. The
    // default of 15 lets a rect respond on both axes.
    std::shared_ptr<DeviceMargin::Listener> Listen(DeviceMargin* m, RectTransform* rt, int constraints = 15) {
        auto l = std::make_shared<DeviceMargin::Listener>();
        l->rect = rt;
        l->constraints = constraints;
        m->listeners.push_back(l);
        return l;
    }
    // The flag is set before the event fires, so handlers that run inside Invoke already find the
    // banner showing.
    void ShowBanner(int position) {
        BannerAd::ShowBanner(BannerAd::TYPE_STANDARD, position);
        BannerAd::showing = true;
        BannerAd::onShow.Invoke();
    }
};

TEST_F(SafeAreaFixture, InsetsBecomeCanvasUnitsWithoutABanner) {
    // The bottom inset is 68 pixels and the top 1920 - 68 - 1764 = 88. At scale 2 they become 34
    // and 44 canvas units; the top one shows as a negative offsetMax because it pulls the edge
    // inward.
    Screen(1080, 1920, {0, 68, 1080, 1920 - 68 - 88});
    canvas->SetScaleFactor(2);
    auto* full = Child("Full", {0, 0}, {1, 1}, {0, 0});
    auto* m = Margin();
    Listen(m, full);
    t.Step();  // first frame applies
    EXPECT_EQ(full->offsetMin(), Vector2(0, 34));
    EXPECT_EQ(full->offsetMax(), Vector2(0, -44));
}

TEST_F(SafeAreaFixture, ListenersMoveByTheirAnchorsAndConstraints) {
    Screen(1000, 2000, {10, 20, 970, 1900});  // margins l 10, r 20, b 20, t 80
    struct Case {
        const char* name;
        Vector2 aMin, aMax, size;
        int constraints;
        Vector2 wantMin, wantMax;
    };
    // An anchor at 0 shifts by the whole left or bottom margin, one at 1 by the whole right or top
    // margin, inward, and one at 0.5 by half their difference. For the centre point, x moves by
    // (10 - 20) / 2 = -5, so -50..50 becomes -55..45, and y by (20 - 80) / 2 = -30, giving
    // -80..20.
    const Case cases[] = {
        {"stretched", {0, 0}, {1, 1}, {0, 0}, 15, {10, 20}, {-20, -80}},
        {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, 15, {-55, -80}, {45, 20}},
        {"left edge", {0, 0.5f}, {0, 0.5f}, {100, 100}, 15, {-40, -80}, {60, 20}},
        {"right edge", {1, 0.5f}, {1, 0.5f}, {100, 100}, 15, {-70, -80}, {30, 20}},
        {"vertical only", {0, 0}, {1, 1}, {0, 0}, DeviceMargin::Vertical, {0, 20}, {0, -80}},
        {"horizontal only", {0, 0}, {1, 1}, {0, 0}, DeviceMargin::Horizontal, {10, 0}, {-20, 0}},
    };
    auto* m = Margin();  // the canvas's scale is 1
    std::vector<RectTransform*> rects;
    for (const auto& c : cases) rects.push_back(Child(c.name, c.aMin, c.aMax, c.size));
    for (std::size_t i = 0; i < rects.size(); ++i) Listen(m, rects[i], cases[i].constraints);
    m->ApplyMargins();
    m->ApplyMargins();  // repeated applications do not accumulate
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i]->offsetMin(), cases[i].wantMin) << cases[i].name;
        EXPECT_EQ(rects[i]->offsetMax(), cases[i].wantMax) << cases[i].name;
    }
}

TEST_F(SafeAreaFixture, BannerAddsABandAndTheShroudCoversIt) {
    Screen(1080, 1920, {0, 68, 1080, 1920 - 68 - 88});
    canvas->SetScaleFactor(2);
    auto* full = Child("Full", {0, 0}, {1, 1}, {0, 0});
    auto* shroud = Child("Shroud", {0, 0}, {1, 1}, {0, 0});
    auto* m = Margin();
    m->background = shroud;
    Listen(m, full);
    t.Step();  // the canvas takes its size (960 canvas units high); no banner yet
    EXPECT_FALSE(shroud->sceneObject().activeSelf());

    ShowBanner(BannerAd::POSITION_BOTTOM);  // onShow re-applies
    // The banner adds a band of 100 units to the bottom inset, 34 + 100 = 134, and leaves the top
    // at 44.
    EXPECT_EQ(full->offsetMin(), Vector2(0, 134));
    EXPECT_EQ(full->offsetMax(), Vector2(0, -44));
    EXPECT_TRUE(shroud->sceneObject().activeSelf());
    EXPECT_EQ(shroud->offsetMin(), Vector2(0, 0));
    // The shroud keeps only the lowest 134 of the 960 units, so its top edge comes down by 826.
    EXPECT_EQ(shroud->offsetMax(), Vector2(0, -(960 - 134)));

    // Moving the banner gives the bottom its bare 34 back and puts the 100 on the top: 44 + 100 =
    // 144. The shroud then starts at 960 - 144 = 816.
    ShowBanner(BannerAd::POSITION_TOP);
    EXPECT_EQ(full->offsetMin(), Vector2(0, 34));
    EXPECT_EQ(full->offsetMax(), Vector2(0, -144));
    EXPECT_EQ(shroud->offsetMin(), Vector2(0, 960 - 144));
    EXPECT_EQ(shroud->offsetMax(), Vector2(0, 0));

    // The flag takes effect when the margins are next applied, hence the Refresh.
    m->ignoreBannerAdMargins = true;
    DeviceMargin::Refresh();
    EXPECT_EQ(full->offsetMax(), Vector2(0, -44));
    EXPECT_FALSE(shroud->sceneObject().activeSelf());

    m->ignoreBannerAdMargins = false;
    BannerAd::showing = false;  // the banner goes: onHide re-applies
    BannerAd::onHide.Invoke();
    EXPECT_EQ(full->offsetMax(), Vector2(0, -44));
    EXPECT_FALSE(shroud->sceneObject().activeSelf());
}

TEST_F(SafeAreaFixture, ElementsBelowAreGatheredAndDisabledMarginsStopListening) {
    Screen(1000, 2000, {10, 20, 970, 1900});
    auto* full = Child("Full", {0, 0}, {1, 1}, {0, 0});
    full->sceneObject().SetActive(false);  // inactive elements count too
    auto* element = full->sceneObject().AddComponent<DeviceMarginElement>();
    element->listener->constraints = DeviceMargin::Left;
    // Added after the element, because the margin component gathers what lies below it as it is
    // added: the count is checked with no frame in between.
    auto* m = Margin();
    ASSERT_EQ(m->childListeners.size(), 1u);
    DeviceMargin::Refresh();
    // Only Left is set, so the bottom inset of 20 is ignored.
    EXPECT_EQ(full->offsetMin(), Vector2(10, 0));
    // While disabled, the component must ignore Refresh: the left inset is now 30 but the rect
    // stays at 10. Once it is enabled again, the next Refresh brings 30.
    m->SetEnabled(false);
    t->Service<platform::AppInfo>().SetSafeArea({30, 20, 950, 1900});
    Global::ResetStaticsForTests();
    DeviceMargin::Refresh();
    EXPECT_EQ(full->offsetMin(), Vector2(10, 0));
    m->SetEnabled(true);
    DeviceMargin::Refresh();
    EXPECT_EQ(full->offsetMin(), Vector2(30, 0));
}

TEST_F(SafeAreaFixture, WithoutACanvasMarginsAreHalved) {
    Screen(1000, 2000, {10, 20, 970, 1900});
    // This object is created outside the canvas, so no scale can be found above it and the insets
    // 10 and 20 are divided by 2.
    SceneObject* plain = t->CreateObject("Plain");
    plain->AddComponent<RectTransform>();
    auto* rt = t->CreateObject("Full", plain)->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* m = plain->AddComponent<DeviceMargin>();
    Listen(m, rt);
    m->ApplyMargins();
    EXPECT_EQ(rt->offsetMin(), Vector2(5, 10));
}

TEST_F(SafeAreaFixture, OrientationReportsOnlyToSubscribersAndOnlyChanges) {
    auto* rt = Child("Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
    auto* o = rt->sceneObject().AddComponent<DeviceOrientation>();
    // A 200 x 100 rect differs from the stored 1, yet with no subscriber the stored value must
    // stay, so that the change is still there to report to a later subscriber.
    DeviceOrientation::lastOrientation = 1;
    o->OnRectChanged();
    EXPECT_EQ(DeviceOrientation::GetCurrentOrientation(), 1);  // nobody listens

    std::vector<int> seen;
    DeviceOrientation::onOrientationChanged.Add([&](int v) { seen.push_back(v); });
    o->OnRectChanged();
    o->OnRectChanged();
    rt->SetSizeDelta({100, 100});  // square counts as portrait
    o->OnRectChanged();
    // Of the three calls after subscribing, the first reports 7, the second finds no change and
    // the square reports 1.
    EXPECT_EQ(seen, (std::vector<int>{7, 1}));
    EXPECT_EQ(DeviceOrientation::GetCurrentOrientation(), 1);
}

TEST_F(SafeAreaFixture, AnOrientationChangeReappliesTheMargins) {
    Screen(1000, 2000, {10, 20, 970, 1900});
    auto* full = Child("Full", {0, 0}, {1, 1}, {0, 0});
    auto* m = Margin();
    Listen(m, full);
    // Applied once for the upright screen, so that the offsets checked below can only come from
    // the event. On the new screen the right margin is 2000 - 40 - 1920 = 40.
    m->ApplyMargins();
    t->Service<platform::AppInfo>().SetScreenSize(2000, 1000);
    t->Service<platform::AppInfo>().SetSafeArea({40, 0, 1920, 1000});
    t->Service<platform::AppInfo>().SetOrientation(platform::ScreenOrientation::LandscapeLeft);
    DeviceOrientation::onOrientationChanged.Invoke(DeviceOrientation::kLandscape);
    EXPECT_EQ(full->offsetMin(), Vector2(40, 0));
    EXPECT_EQ(full->offsetMax(), Vector2(-40, 0));
}

TEST(CanvasScale, ScaleFollowsTheScreenAreaInEighthsOrQuarters) {
    struct Case {
        float w, h, want;
    };
    // The wanted values match the square root of the area ratio to 1280 x 720, rounded to eighths
    // below 1 and to quarters above. 800 x 480 gives 0.645, so 0.625; 2400 x 1080 gives 1.677, so
    // 1.75; 2080 x 1170 gives exactly 1.625, and that tie goes to 1.5. Swapping width and height
    // changes nothing.
    const Case cases[] = {{1280, 720, 1},   {1920, 1080, 1.5f}, {640, 360, 0.5f},  {800, 480, 0.625f},
                          {1024, 768, 0.875f}, {2400, 1080, 1.75f}, {2080, 1170, 1.5f}, {720, 1280, 1}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(QuibixCanvasScaler::ScaleFor(c.w, c.h, {1280, 720}), c.want) << c.w << " x " << c.h;
    }
}

TEST_F(SafeAreaFixture, ScalerSetsRootScreenCanvasesOnlyAndOnlyWhenTheScreenChanges) {
    Screen(1920, 1080, {0, 0, 1920, 1080});
    auto* scaler = canvasObject->AddComponent<QuibixCanvasScaler>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    // A scale the scaler would not choose, so that any recalculation shows.
    canvas->SetScaleFactor(3);
    scaler->Handle();  // same screen size: left alone
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
    t->Service<platform::AppInfo>().SetScreenSize(640, 360);
    t.Step();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

    SceneObject* world = t->CreateObject("World");
    auto* worldCanvas = world->AddComponent<Canvas>();
    // Set before the scaler is added, because adding it applies the scale at once.
    worldCanvas->renderMode = RenderMode::WorldSpace;
    world->AddComponent<QuibixCanvasScaler>();
    EXPECT_FLOAT_EQ(worldCanvas->scaleFactor(), 1);

    SceneObject* nested = t->CreateObject("Nested", canvasObject);
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    // 2 differs from both the default 1 and the 0.5 this screen would give, so an untouched scale
    // can be told apart.
    nestedCanvas->SetScaleFactor(2);
    nested->AddComponent<QuibixCanvasScaler>();
    EXPECT_FLOAT_EQ(nestedCanvas->scaleFactor(), 2);
}

}  // namespace
