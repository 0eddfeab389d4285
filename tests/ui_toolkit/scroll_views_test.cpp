/*
 * Drives scroll views with move events, a held key, pointer events and selection, and checks where
 * the content ends up. One fixture builds a view whose speed is fed by OnMove and spent frame by
 * frame; the other builds a list with a follower that scrolls the selected item into view.
 * Positions are normalised: vertically 1 is the top and 0 the bottom, horizontally 0 is the left.
 * Movement happens in frames, so a test sets a speed, key or selection, steps, then reads the
 * position. The last test makes a component by its registered name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui_toolkit/nav_test_support.h"
#include "platform/ui/scroll_rect.h"
#include "ui_toolkit/quibix_scroll_rect.h"
#include "ui_toolkit/quibix_standalone_input_module.h"

using navtest::UIScene;
using platform::KeyCode;
using platform::SceneObject;
using platform::Vector2;
using platform::ui::AxisEventData;
using platform::ui::RectTransform;
using platform::ui::ScrollRect;

namespace {

struct ScrollViews : ::testing::Test {
    UIScene s;

    // A 100 x 100 view over content of `contentSize`, anchored at its top-left corner.
    QuibixScrollRect* MakeScroll(Vector2 contentSize, bool horizontal, ScrollRect::MovementType type) {
        SceneObject* view = s.MakeRect("Scroll", {0, 0}, {100, 100});
        auto* scroll = view->AddComponent<QuibixScrollRect>();
        auto* content = s.t->CreateObject("Content", view)->AddComponent<RectTransform>();
        // With anchors and pivot all in the top-left corner, the size delta is the content's whole
        // size and extends right and down. Content 1000 long in the 100 view leaves 900 to scroll.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta(contentSize);
        scroll->content = content;
        scroll->horizontal = horizontal;
        // Exactly one axis is on, so a test can also check that the other gathers no speed.
        scroll->vertical = !horizontal;
        scroll->movementType = type;
        // One frame runs with the content and settings in place before a test reads or sets a
        // position.
        s.t.Step();
        return scroll;
    }
    AxisEventData Move(float x, float y) {
        AxisEventData e(s.events);
        e.moveVector = {x, y};
        return e;
    }
};

TEST_F(ScrollViews, MoveEventsGatherMomentumThatDecaysTenPercentAFrame) {
    auto* scroll = MakeScroll({1000, 100}, true, ScrollRect::MovementType::Clamped);
    ASSERT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-5f);
    auto e = Move(1, 0);
    scroll->OnMove(e);
    // A push adds 0.1 plus the speed already present. From rest that gives 0.1; one frame moves
    // the content by 0.01 and leaves 0.09; the next push adds 0.1 + 0.09, making 0.28.
    EXPECT_FLOAT_EQ(scroll->xSpeed, 0.1f);
    s.t.Step();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(scroll->xSpeed, 0.09f);
    scroll->OnMove(e);
    EXPECT_FLOAT_EQ(scroll->xSpeed, 0.28f);
    EXPECT_FLOAT_EQ(scroll->ySpeed, 0);  // vertical scrolling is off

    // A push the other way takes off 0.1 + 0.28 = 0.38, so a single one reverses the motion, to
    // -0.10.
    auto back = Move(-1, 0);
    scroll->OnMove(back);
    EXPECT_NEAR(scroll->xSpeed, 0.28f - 0.38f, 1e-6f);
}

TEST_F(ScrollViews, HeldKeyOnTheSelectedScrollViewScrollsIt) {
    s.eventObject->AddComponent<QuibixStandaloneInputModule>();
    auto* scroll = MakeScroll({100, 1000}, false, ScrollRect::MovementType::Clamped);
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Key moves go to the selected object, so the view has to be selected before the key goes
    // down.
    s.events->SetSelectedGameObject(&scroll->sceneObject());
    s.input().Feed(platform::InputEvent::KeyDown(KeyCode::UpArrow));
    s.t.Step(41);  // moves at once, after 0.5 s and 0.1 s later: three pushes
    const float held = scroll->verticalNormalizedPosition();
    EXPECT_GT(held, 0.5f);
    // With the key up there are no more pushes and the speed only decays. At a tenth lost per
    // frame, 200 frames leave about 7e-10 of it, well under the tolerance below.
    s.input().Feed(platform::InputEvent::KeyUp(KeyCode::UpArrow));
    s.t.Step(200);
    EXPECT_GT(scroll->verticalNormalizedPosition(), held);  // the momentum carries on, then dies
    EXPECT_LE(scroll->verticalNormalizedPosition(), 1);
    EXPECT_NEAR(scroll->ySpeed, 0, 1e-6f);
}

TEST_F(ScrollViews, ClampedMomentumStaysInsideTheLimits) {
    auto* scroll = MakeScroll({100, 1000}, false, ScrollRect::MovementType::Clamped);
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Far more speed than half the range can absorb. The limits are asserted after each frame,
    // because an overshoot corrected later would not show in a final check; 1e-5 only allows for
    // rounding.
    scroll->ySpeed = 40;
    for (int i = 0; i < 30; ++i) {
        s.t.Step();
        ASSERT_LE(scroll->verticalNormalizedPosition(), 1 + 1e-5f);
        ASSERT_GE(scroll->verticalNormalizedPosition(), -1e-5f);
    }
    scroll->ySpeed = -40;
    for (int i = 0; i < 30; ++i) {
        s.t.Step();
        ASSERT_GE(scroll->verticalNormalizedPosition(), -1e-5f);
    }
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5f);
}

TEST_F(ScrollViews, ElasticMomentumOvershootsThenSpringsBack) {
    auto* scroll = MakeScroll({100, 1000}, false, ScrollRect::MovementType::Elastic);
    scroll->SetVerticalNormalizedPosition(0.9f);
    scroll->ySpeed = 3;
    float highest = 0;
    for (int i = 0; i < 400; ++i) {
        s.t.Step();
        // The peak has to be recorded on the way, since by the last frame the spring has pulled
        // the content back to 1.
        highest = std::max(highest, scroll->verticalNormalizedPosition());
    }
    EXPECT_GT(highest, 1.02f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 2e-3f);
    EXPECT_NEAR(scroll->ySpeed, 0, 1e-6f);
}

TEST_F(ScrollViews, ClickOrDragStartSelectsTheScrollView) {
    auto* scroll = MakeScroll({100, 1000}, false, ScrollRect::MovementType::Clamped);
    platform::ui::PointerEventData e(s.events);
    scroll->OnPointerClick(e);
    EXPECT_EQ(s.selected(), &scroll->sceneObject());
    // Cleared so that the second check can pass only if starting a drag selects the view by
    // itself.
    s.events->SetSelectedGameObject(nullptr);
    e.position = UIScene::Screen({0, 0});
    scroll->OnBeginDrag(e);
    EXPECT_EQ(s.selected(), &scroll->sceneObject());
    EXPECT_TRUE(scroll->dragging());  // the scroll view's own drag began too
}

struct ScrollToSelectedTest : ::testing::Test {
    UIScene s;
    ScrollRect* scroll = nullptr;
    ScrollToSelected* follower = nullptr;
    std::vector<SceneObject*> items;

    // A 100 x 200 window over a list of ten 100-high items (content 1000 high).
    void SetUp() override {
        SceneObject* view = s.MakeRect("List", {0, 0}, {100, 200});
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        SceneObject* contentObject = s.t->CreateObject("Content", view);
        auto* content = contentObject->AddComponent<RectTransform>();
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({100, 1000});
        scroll->content = content;
        for (int i = 0; i < 10; ++i) {
            SceneObject* item = s.t->CreateObject("Item" + std::to_string(i), contentObject);
            auto* rt = item->AddComponent<RectTransform>();
            rt->SetAnchors({0.5f, 1}, {0.5f, 1});
            rt->SetSizeDelta({100, 100});
            // Item i has its centre i * 100 + 50 below the top of the content, so item 5 sits at
            // 550 and the items touch without gaps.
            rt->SetAnchoredPosition({0, -(i * 100.0f + 50)});
            items.push_back(item);
        }
        follower = view->AddComponent<ScrollToSelected>();
        s.t.Step();
    }
    // Builds a single chain of plain objects and returns the deepest one; a depth of 0 returns the
    // parent itself.
    SceneObject* Nest(SceneObject* parent, int depth) {
        for (int i = 0; i < depth; ++i) parent = s.t->CreateObject("Child", parent);
        return parent;
    }
};

TEST_F(ScrollToSelectedTest, ScrollsTheSelectedItemIntoViewSmoothly) {
    ASSERT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
    s.events->SetSelectedGameObject(items[5]);
    s.t.Step();
    const float afterOne = scroll->verticalNormalizedPosition();
    // After one frame the list is between its start at 1 and its target at 0.5: it has moved, but
    // not jumped.
    EXPECT_LT(afterOne, 1);
    EXPECT_GT(afterOne, 0.5f);
    // The window is 200 high, which leaves 800 to scroll. Its bottom at 600 puts its top at 400,
    // and 1 - 400 / 800 = 0.5.
    s.t.Step(200);
    // Item 5 spans 500..600 from the top; it is in view once the window's bottom reaches 600.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 0.01f);
    EXPECT_EQ(follower->m_SelectedRectTransform.get(), items[5]->GetComponent<RectTransform>());

    // An item already in view does not move the list.
    const float before = scroll->verticalNormalizedPosition();
    // The window now shows 400..600 and item 4 spans 400..500, so an item flush with the edge
    // counts as in view.
    s.events->SetSelectedGameObject(items[4]);
    s.t.Step(10);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), before);
}

TEST_F(ScrollToSelectedTest, SelectionUpToThreeLevelsBelowAnItemCounts) {
    // A selection too deep to belong to an item leaves both the position and the remembered rect
    // untouched.
    s.events->SetSelectedGameObject(Nest(items[9], 4));  // four levels below: not in this list
    s.t.Step(20);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
    EXPECT_FALSE(follower->m_SelectedRectTransform);
    s.events->SetSelectedGameObject(Nest(items[9], 2));
    s.t.Step(200);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 0.01f);
    // What is remembered is the list item, not the nested object that was selected. Item 9 ends at
    // 1000, the end of the content, hence position 0.
    EXPECT_EQ(follower->m_SelectedRectTransform.get(), items[9]->GetComponent<RectTransform>());
}

TEST_F(ScrollToSelectedTest, PausedGameDoesNotMoveTheList) {
    s.t->time().timeScale = 0;
    // Selecting while time stands still must not lose the request. Item 8 ends at 900, so its
    // target is 1 - 700 / 800 = 0.125, and the list sets off towards it once time runs again.
    s.events->SetSelectedGameObject(items[8]);
    s.t.Step(20);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
    s.t->time().timeScale = 1;
    s.t.Step(5);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 0.99f);
}

}  // namespace

#include "platform/resources/component_registry.h"
#include "ui_toolkit/navigation_components.h"

namespace {

TEST(NavigationComponents, RegistersTheModulesAndScrollViews) {
    // Has to come first: the lookups below find only names that are registered.
    RegisterNavigationComponents();
    for (const char* name : {"QuibixStandaloneInputModule", "QuibixTouchInputModule", "QuibixScrollRect", "ScrollToSelected"}) {
        EXPECT_TRUE(platform::ComponentRegistry::Contains(name)) << name;
    }
    auto made = platform::ComponentRegistry::Create("QuibixScrollRect");
    // The registry hands out a general component pointer; the cast proves that the name is bound
    // to the right class.
    EXPECT_NE(dynamic_cast<QuibixScrollRect*>(made.get()), nullptr);
    EXPECT_NE(platform::ComponentRegistry::FindLoader("QuibixScrollRect"), nullptr);
}

}  // namespace
