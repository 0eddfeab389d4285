/*
 * Checks layout components by the sizes, positions and scales they give to plain rectangles. The
 * grid groups work out cellSize from their rectangle, padding, spacing and child count, and the
 * radial group places children on a circle. The aspect scalers turn the screen's width to height
 * ratio into a factor between a minimum and a maximum scale. Some tests call CalculateGridLayout
 * directly, while others step a frame so that the component reacts by itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/application.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/ratio_fitter.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "ui_toolkit/layout_groups.h"

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

struct LayoutFixture : ::testing::Test {
    TestEngine t;
    SceneObject* Group(Vector2 size) {
        SceneObject* o = t->CreateObject("Group");
        o->AddComponent<RectTransform>()->SetSizeDelta(size);
        return o;
    }
    // Adds children with a rectangle and no layout element, so all of them count in the layout.
    void Children(SceneObject* parent, int n) {
        for (int i = 0; i < n; ++i) t->CreateObject("Child", parent)->AddComponent<RectTransform>();
    }
};

TEST_F(LayoutFixture, GridStretchesCellsToFillWidthAndHeight) {
    SceneObject* o = Group({600, 500});
    auto* grid = o->AddComponent<DynamicGridLayoutGroup>();
    grid->padding = {20, 20, 10, 10};
    grid->spacing = {10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->forceExpandWidth = true;
    grid->forceExpandHeight = true;
    Children(o, 7);
    // Neither this inactive child nor the next one, which ignores layout, takes a cell: 7 of the 9
    // children count.
    t->CreateObject("Hidden", o)->SetActive(false);
    t->CreateObject("Ignored", o)->AddComponent<LayoutElement>()->ignoreLayout = true;
    grid->CalculateGridLayout();
    EXPECT_FLOAT_EQ(grid->cellSize.x, 180);            // (10 + 560) / 3 - 10
    // The height left is 500 - 10 - 10 = 480. One spacing is added, giving 490, because each of
    // the 3 rows is reckoned with a spacing of its own: 490 / 3 - 10 is about 153.33.
    EXPECT_NEAR(grid->cellSize.y, 490.0f / 3 - 10, 1e-3f);  // 7 counted children: 3 rows
    // Square cells take 153.33, here the smaller of the two sides, so they still fit the height.
    grid->equilateralize = true;
    grid->CalculateGridLayout();
    EXPECT_EQ(grid->cellSize, Vector2(490.0f / 3 - 10, 490.0f / 3 - 10));
}

TEST_F(LayoutFixture, GridPicksColumnsOrRowsByOrientation) {
    SceneObject* o = Group({300, 300});
    auto* grid = o->AddComponent<DynamicGridLayoutGroup>();
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    grid->forceExpandWidth = true;
    grid->orientationConstraint = DynamicGridLayoutGroup::OrientationConstraint::Rect;
    Children(o, 2);
    grid->CalculateGridLayout();
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);  // a square is portrait
    // 400 x 300 is wider than high, so the constraint switches back to rows.
    o->GetComponent<RectTransform>()->SetSizeDelta({400, 300});
    grid->CalculateGridLayout();
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedRowCount);
    // The rectangle is still landscape, so the change to columns can come only from the portrait
    // screen.
    t->Service<platform::AppInfo>().SetScreenSize(1080, 1920);
    grid->orientationConstraint = DynamicGridLayoutGroup::OrientationConstraint::Screen;
    grid->CalculateGridLayout();
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
}

TEST_F(LayoutFixture, GridCellsFromAGridCountAndWhenTheRectChanges) {
    SceneObject* o = Group({430, 210});
    auto* grid = o->AddComponent<DynamicGridLayoutGroup>();
    grid->spacing = {10, 10};
    grid->autoResizeCells = true;
    grid->gridCount = {4, 2};
    t.Step();
    o->GetComponent<RectTransform>()->SetSizeDelta({430, 210});
    grid->CalculateGridLayout();
    // Three gaps between 4 columns and one between 2 rows: (430 - 30) / 4 = 100 and (210 - 10) / 2
    // = 100.
    EXPECT_EQ(grid->cellSize, Vector2(100, 100));
    // The width becomes (830 - 30) / 4 = 200 without a direct call to CalculateGridLayout.
    o->GetComponent<RectTransform>()->SetSizeDelta({830, 210});
    t.Step();  // the size change is delivered as OnRectChanged
    EXPECT_EQ(grid->cellSize, Vector2(200, 100));
}

TEST_F(LayoutFixture, LegacyGridDrivesTheGridOnItsObjectFromTheSecondCall) {
    SceneObject* o = Group({600, 500});
    auto* grid = o->AddComponent<GridLayoutGroup>();
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->spacing = {10, 10};
    grid->padding = {20, 20, 0, 0};
    auto* legacy = o->AddComponent<DynamicGridLayoutGroupLegacy>();
    legacy->forceExpandWidth = true;
    legacy->CalculateGridLayout();  // finds its grid and rectangle only
    EXPECT_EQ(grid->cellSize, Vector2(100, 100));
    legacy->CalculateGridLayout();
    // The width is (560 + 10) / 3 - 10 = 180. The height stays at 100 because forceExpandHeight
    // was not set.
    EXPECT_EQ(grid->cellSize, Vector2(180, 100));
}

TEST_F(LayoutFixture, RadialGroupPlacesChildrenClockwiseFromTheTop) {
    SceneObject* o = Group({200, 300});
    auto* radial = o->AddComponent<RadialLayoutGroup>();
    Children(o, 4);
    t.Step();
    // Four children on a full circle stand 90 degrees apart. The radius of 100 is half the group's
    // width of 200.
    const Vector3 want[4] = {{0, 100, 0}, {100, 0, 0}, {0, -100, 0}, {-100, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        Vector3 p = o->GetChild(i)->localPosition();
        EXPECT_NEAR(p.x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(p.y, want[i].y, 1e-3f) << i;
    }
    radial->arc = 180;
    radial->alignToDirection = true;
    o->GetChild(3)->SetActive(false);
    t.Step();
    // The arc is divided by the number of active children, not by the gaps between them: 180 / 3 =
    // 60 degrees per step, clockwise from 90.
    const float angles[3] = {90, 30, -30};
    for (int i = 0; i < 3; ++i) {
        float a = angles[i] * 3.14159265f / 180;
        Vector3 p = o->GetChild(i)->localPosition();
        EXPECT_NEAR(p.x, 100 * std::cos(a), 1e-3f) << i;
        EXPECT_NEAR(p.y, 100 * std::sin(a), 1e-3f) << i;
        // With alignToDirection, a child's up vector points outwards along its own angle.
        Vector3 up = o->GetChild(i)->up();
        EXPECT_NEAR(up.x, std::cos(a), 1e-4f) << i;
        EXPECT_NEAR(up.y, std::sin(a), 1e-4f) << i;
    }
}

TEST_F(LayoutFixture, IgnoreLayoutMarksTheElementAndLeaves) {
    SceneObject* o = Group({10, 10});
    auto* element = o->AddComponent<LayoutElement>();
    o->AddComponent<IgnoreLayout>();
    // The flag is set as soon as the component is added. The component itself is gone after the
    // next frame.
    EXPECT_TRUE(element->ignoreLayout);
    t.Step();
    EXPECT_EQ(o->GetComponent<IgnoreLayout>(), nullptr);
}

TEST(AspectFactor, RunsFromFourThirdsToSevenThirdsWithTheStoredConstants) {
    struct Case {
        float w, h, want;
    };
    // The expected values follow width / height - 1.333, held between 0 and 1. 1920 x 1080 gives
    // 1.7778 - 1.333 = 0.4448, 2560 x 1080 gives 1.037 and is cut to 1, and a portrait screen
    // falls below 0 and is raised to 0.
    const Case cases[] = {{1024, 768, 0.00033f}, {1920, 1080, 0.4448f}, {2400, 1080, 0.8892f}, {2560, 1080, 1}, {1080, 1920, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(AspectRatioScaler::AspectFactor(c.w, c.h), c.want, 1e-4f) << c.w << " x " << c.h;
    }
    // 4:3 is slightly more than the 1.333 it is measured from, so the factor is small but not 0.
    EXPECT_GT(AspectRatioScaler::AspectFactor(1024, 768), 0);
}

TEST_F(LayoutFixture, AspectScalersScaleOnlyWhenTheScreenChanges) {
    auto& info = t->Service<platform::AppInfo>();
    info.SetScreenSize(2560, 1080);
    SceneObject* o = Group({100, 100});
    auto* scaler = o->AddComponent<AspectRatioScaler>();
    scaler->minimumScale = 1;
    scaler->maximumScale = 2;
    t.Step();
    // At 2560 x 1080 the factor is 1, which selects maximumScale.
    EXPECT_EQ(o->localScale(), Vector3(2, 2, 2));
    // A scale set by hand survives the next frame because the screen size has not changed. The
    // portrait size after it gives factor 0 and so minimumScale.
    o->SetLocalScale({5, 5, 5});
    t.Step();
    EXPECT_EQ(o->localScale(), Vector3(5, 5, 5));
    info.SetScreenSize(1080, 1920);
    t.Step();
    EXPECT_EQ(o->localScale(), Vector3(1, 1, 1));

    // The same scaler is tried without and with an AspectRatioFitter. Alone it scales x and y and
    // leaves z at 1. Beside a fitter it writes the value to aspectRatio and leaves the object's
    // scale alone.
    SceneObject* bare = Group({100, 100});
    auto* plain = bare->AddComponent<AspectRatioFitterScaler>();
    plain->maximumScale = 3;
    SceneObject* fitted = Group({100, 100});
    auto* fitter = fitted->AddComponent<AspectRatioFitter>();
    auto* withFitter = fitted->AddComponent<AspectRatioFitterScaler>();
    withFitter->maximumScale = 3;
    info.SetScreenSize(2560, 1080);
    t.Step();
    EXPECT_EQ(bare->localScale(), Vector3(3, 3, 1));
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 3);
    EXPECT_EQ(fitted->localScale(), Vector3(1, 1, 1));
}

}  // namespace
