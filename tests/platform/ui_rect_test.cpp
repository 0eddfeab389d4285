/*
 * Checks how rect transforms get their size and position from anchors, parents and the canvas
 * scale, and when components are told about a new size. Rects and corners are computed on request,
 * so many tests change a property and read the result with no step between. OnRectChanged
 * callbacks and the canvas scaler's effect instead wait for the UI stage of a step. The fixture
 * marks that stage with a flag, which RectProbe copies to show when a callback arrived.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

using platform::Component;
using platform::Rect;
using platform::SceneObject;
using platform::Stage;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

// Records each OnRectChanged with the size seen and whether the UI stage was running.
class RectProbe : public Component {
public:
    std::vector<Vector2> sizes;
    std::vector<bool> inUiStage;
    // Points at a flag owned by the fixture. While it is null, callbacks are recorded as outside
    // the UI stage.
    bool* uiStage = nullptr;
    void OnRectChanged() override {
        // Reads the rect during the callback, which shows that the new size is already in place
        // when listeners are told.
        sizes.push_back(sceneObject().GetComponent<RectTransform>()->rect().size());
        inUiStage.push_back(uiStage && *uiStage);
    }
};

struct UiFixture : ::testing::Test {
    TestEngine t;
    bool inUi = false;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        // Mark the UI stage: hooks added now run after the UI service's own (made first below).
        t->Service<UIService>();
        // The flag is up from this hook until the Draw hook lowers it, so a callback made straight
        // from a setter between steps would be recorded as false.
        t->AddStageHook(Stage::AfterLateFrame, [this] { inUi = true; });
        t->AddStageHook(Stage::Draw, [this] { inUi = false; });
        canvasObject = t->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    RectTransform* Child(const std::string& name, SceneObject* parent) {
        return t->CreateObject(name, parent)->AddComponent<RectTransform>();
    }
};

TEST_F(UiFixture, RootCanvasCoversTheScreenAtItsScaleFactor) {
    canvas->SetScaleFactor(2);
    t.Step();
    RectTransform* rt = canvas->rectTransform();
    // The test adds no RectTransform to the canvas object, so a non-null pointer shows that Canvas
    // supplies one.
    ASSERT_NE(rt, nullptr);
    // The canvas measures itself in scaled units, 800 / 2 by 600 / 2, while its world corners
    // still span the full 800 x 600 pixels.
    EXPECT_EQ(rt->rect().size(), Vector2(400, 300));
    auto corners = rt->GetWorldCorners();
    EXPECT_EQ(corners[0], Vector3(0, 0, 0));
    EXPECT_EQ(corners[2], Vector3(800, 600, 0));
}

TEST_F(UiFixture, AnchorsPivotAndSizeGiveTheRect) {
    // Gives the canvas its screen size first, since the anchors below are fractions of that rect
    // and no further step follows.
    t.Step();
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect rect;
        Vector3 worldMin;
    };
    // The rect is relative to the pivot and worldMin is the lower-left corner on screen.
    // Stretched: 800 - 20 = 780 wide, starting at 400 - 390 = 10. Top-left: the anchor is (0,
    // 600), the pivot lands on (5, 595), and a height of 30 below it gives 565.
    const Case cases[] = {
        // fixed size, centred
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}, {350, 275, 0}},
        // stretched with insets of 10 on each side
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {-390, -290, 780, 580}, {10, 10, 0}},
        // top-left corner, pivot at its own top-left, 5 px in
        {{0, 1}, {0, 1}, {0, 1}, {40, 30}, {5, -5}, {0, -30, 40, 30}, {5, 565, 0}},
    };
    for (const auto& c : cases) {
        RectTransform* rt = Child("Item", canvasObject);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_EQ(rt->GetWorldCorners()[0], c.worldMin);
        EXPECT_EQ(rt->anchoredPosition(), c.anchored);
    }
}

TEST_F(UiFixture, ParentResizeKeepsTheChildsAnchoredPosition) {
    t.Step();
    RectTransform* panel = Child("Panel", canvasObject);
    panel->SetSizeDelta({200, 200});
    RectTransform* badge = Child("Badge", &panel->sceneObject());
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetSizeDelta({20, 20});
    badge->SetAnchoredPosition({-10, -10});
    // The badge hangs on the panel's upper-right corner, 100 from the centre on both axes, less
    // the offset of 10.
    EXPECT_EQ(badge->sceneObject().localPosition(), Vector3(90, 90, 0));
    panel->SetSizeDelta({300, 100});
    EXPECT_EQ(badge->anchoredPosition(), Vector2(-10, -10));
    // The corner of a 300 x 100 panel is at (150, 50), so the same offset now gives (140, 40). The
    // anchored position is what is kept, and the local position is derived from it.
    EXPECT_EQ(badge->sceneObject().localPosition(), Vector3(140, 40, 0));
}

// A stretched child's rect is read (and kept) before each change that moves its parent's size.
TEST_F(UiFixture, StretchedChildFollowsEveryChangeOfItsParentRect) {
    t.Step();
    RectTransform* big = Child("Big", canvasObject);
    big->SetSizeDelta({300, 200});
    RectTransform* small = Child("Small", canvasObject);
    small->SetSizeDelta({40, 30});
    SceneObject* plain = t->CreateObject("Plain", canvasObject);
    RectTransform* child = Child("Child", &big->sceneObject());
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vector2 size;
    };
    // Order matters: each case starts from the hierarchy the one before it left behind. The child
    // has no size of its own, so it equals its parent's rect, or 0 x 0 under no rect. With the big
    // panel's x anchors spread over the 800 wide canvas, its width becomes 800 + 320 = 1120.
    const Case cases[] = {
        {"parent resized", [&] { big->SetSizeDelta({320, 210}); }, {320, 210}},
        {"made a root", [&] { child->sceneObject().SetParent(nullptr); }, {0, 0}},
        {"parented again", [&] { child->sceneObject().SetParent(&big->sceneObject()); }, {320, 210}},
        {"grandparent's anchors", [&] { big->SetAnchors({0, 0}, {1, 0}); }, {1120, 210}},
        {"moved to another parent", [&] { child->sceneObject().SetParent(&small->sceneObject()); }, {40, 30}},
        {"moved under an object with no rect", [&] { child->sceneObject().SetParent(plain); }, {0, 0}},
        {"that object gains a rect", [&] { plain->AddComponent<RectTransform>()->SetSizeDelta({7, 9}); }, {7, 9}},
        {"the parent's rect is destroyed", [&] { t->Destroy(plain->GetComponent<RectTransform>()); }, {0, 0}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, because the cases share one expectation.
        SCOPED_TRACE(c.change);
        (void)child->rect();
        c.apply();
        // No step runs between the change and this read, so the new size has to be visible at
        // once.
        EXPECT_EQ(child->rect().size(), c.size);
    }
}

TEST_F(UiFixture, RectChangesAreDeliveredAtTheUiStageOnlyWhenTheSizeChanges) {
    t.Step();
    RectTransform* panel = Child("Panel", canvasObject);
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetSizeDelta({0, 0});
    // Attached before the first step, so the stage that records the starting size already covers
    // the probe.
    auto* probe = panel->sceneObject().AddComponent<RectProbe>();
    probe->uiStage = &inUi;
    t.Step();  // first size is recorded, not delivered
    EXPECT_TRUE(probe->sizes.empty());

    panel->SetAnchoredPosition({30, 0});  // a move is not a size change
    t.Step();
    EXPECT_TRUE(probe->sizes.empty());

    t->Service<platform::AppInfo>().SetScreenSize(1000, 600);  // the canvas grows, the panel stretches
    EXPECT_TRUE(probe->sizes.empty());  // nothing until the UI stage
    t.Step();
    // Stops the test if nothing was delivered, since the next lines index the first entry.
    ASSERT_EQ(probe->sizes.size(), 1u);
    EXPECT_EQ(probe->sizes[0], Vector2(1000, 600));
    EXPECT_TRUE(probe->inUiStage[0]);
    // Further stages at the same size must not repeat the callback.
    t.Step(3);
    EXPECT_EQ(probe->sizes.size(), 1u);
}

TEST_F(UiFixture, InactiveObjectsGetTheirChangeWhenActivated) {
    t.Step();
    RectTransform* panel = Child("Panel", canvasObject);
    auto* probe = panel->sceneObject().AddComponent<RectProbe>();
    // Records the starting size, so the change made while inactive has something to be compared
    // with.
    t.Step();
    panel->sceneObject().SetActive(false);
    panel->SetSizeDelta({10, 10});
    t.Step();
    EXPECT_TRUE(probe->sizes.empty());
    // Activation itself delivers nothing to the test yet; the next UI stage finds the size changed
    // and reports the current 10 x 10 once.
    panel->sceneObject().SetActive(true);
    t.Step();
    ASSERT_EQ(probe->sizes.size(), 1u);
    EXPECT_EQ(probe->sizes[0], Vector2(10, 10));
}

TEST_F(UiFixture, ScreenPointMapsToLocalPoint) {
    t.Step();
    RectTransform* rt = Child("Item", canvasObject);
    rt->SetSizeDelta({100, 100});
    Vector2 local;
    // The item is centred on screen point (400, 300), so (410, 290) is 10 to the right and 10
    // below its pivot.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {410, 290}, nullptr, local));
    EXPECT_EQ(local, Vector2(10, -10));
    // (450, 350) is exactly the upper-right corner and counts as inside; one pixel further right
    // does not.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {450, 350}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {451, 350}));
    // Scaled to nothing (a scale tween from zero not yet played), it covers no point at all.
    rt->sceneObject().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {400, 300}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {10, 590}));
}

TEST(CanvasScaler, ScaleWithScreenSizeMatchesWidthHeightOrBoth) {
    // Used without an engine or canvas, because ComputeScaleFactor works from its arguments and
    // the scaler's settings.
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {800, 600};
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float w, h, scale;
    };
    // At 1600 x 300 the width ratio is 1600 / 800 = 2 and the height ratio 300 / 600 = 0.5. Expand
    // takes the smaller, Shrink the larger. A match of 0 follows the width alone and 1 the height
    // alone.
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 1600, 600, 2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1600, 600, 1},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1600, 300, 1},  // the geometric mean of 2 and 0.5
        {CanvasScaler::ScreenMatchMode::Expand, 0, 1600, 300, 0.5f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, 1600, 300, 2},
    };
    for (const auto& c : cases) {
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.w, c.h, 160), c.scale, 1e-5f);
    }
    // Here the third argument sets the scale: 192 gives 2, though a 100 x 100 screen is far below
    // the reference and would give less than 1 in the previous mode.
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor(100, 100, 192), 2);
}

TEST_F(UiFixture, CanvasScalerSetsTheCanvasScaleAtTheUiStage) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Half the screen on both axes, so the ratios agree on 2 whichever way they are matched, and
    // the canvas ends up at the reference size.
    scaler->referenceResolution = {400, 300};
    t.Step();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(400, 300));
    platform::LogCapture log;
    // Zero is refused with a log message and the earlier factor stays in force, which matters
    // because the canvas size is the screen size divided by this factor.
    canvas->SetScaleFactor(0);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    EXPECT_TRUE(log.Contains("must be positive"));
}

}  // namespace
