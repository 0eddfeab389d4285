/*
 * Feeds touches, keys and mouse input to the touch input module in a small UI scene and counts the
 * events that its targets receive. A held touch is handled as a new press on each frame, with no
 * pointer record kept between frames, which is why presses pile up while drags never begin. The
 * tests rely on frame-exact input: events are queued for given frames, then the scene is stepped.
 */
#include <gtest/gtest.h>

#include "tests/ui_toolkit/nav_test_support.h"
#include "platform/ui/button.h"
#include "ui_toolkit/quibix_touch_input_module.h"

using navtest::EventRecorder;
using navtest::UIScene;
using platform::InputEvent;
using platform::ui::Button;

namespace {

struct TouchModule : ::testing::Test {
    UIScene s;
    QuibixTouchInputModule* module = nullptr;
    void SetUp() override {
        module = s.eventObject->AddComponent<QuibixTouchInputModule>();
        s.t.Step();
    }
};

TEST_F(TouchModule, EveryFrameOfAHeldTouchIsAFreshPressAndTheLiftClicks) {
    auto* button = s.Make<Button>("Play", {0, 0});
    auto* rec = button->sceneObject().AddComponent<EventRecorder>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.input().Tap(0, UIScene::Screen({0, 0}), 2);  // held over three frames, lifted in the third
    for (int frame = 0; frame < 3; ++frame) {
        s.t.Step();
        EXPECT_EQ(rec->Count("down"), frame + 1);
        EXPECT_EQ(s.selected(), nullptr);  // cleared after every touch
        EXPECT_TRUE(module->pointerData().empty());
    }
    EXPECT_EQ(clicks, 1);
    // One click with a count of 1: the three presses do not add up to a multiple click.
    EXPECT_EQ(rec->clickCounts, std::vector<int>{1});
    s.t.Step(3);
    EXPECT_EQ(rec->Count("down"), 3);
}

TEST_F(TouchModule, DraggedFingerNeverStartsADrag) {
    auto* rec = s.Make<EventRecorder>("Pad", {0, 0}, {300, 300});
    auto& in = s.input();
    in.Feed(InputEvent::TouchBegan(0, UIScene::Screen({0, 0})));
    // The finger travels 120 units in all, far beyond a small jitter, while staying on the pad.
    for (int i = 1; i <= 6; ++i) in.Feed(InputEvent::TouchMoved(0, UIScene::Screen({i * 20.0f, 0})), i);
    in.Feed(InputEvent::TouchEnded(0), 7);
    s.t.Step(9);
    EXPECT_EQ(rec->Count("begindrag"), 0);
    EXPECT_EQ(rec->Count("drag"), 0);
    // The touch begins in frame 0, moves in frames 1 to 6 and lifts in frame 7, making eight
    // presses; the ninth frame has no touch.
    EXPECT_EQ(rec->Count("down"), 8);
}

TEST_F(TouchModule, ActivatesOnTouchesAndIgnoresKeysAndMouse) {
    EXPECT_FALSE(module->ShouldActivateModule());
    auto* rec = s.Make<EventRecorder>("Target", {0, 0});
    // Selecting the target and putting the mouse over it gives Return and the button something to
    // act on, so the zero counts mean something.
    s.events->SetSelectedGameObject(&rec->sceneObject());
    s.input().PressKey(platform::KeyCode::Return);
    s.input().Feed(InputEvent::MouseMove(UIScene::Screen({0, 0})));
    s.input().PressKey(platform::KeyCode::Mouse0);
    s.t.Step(3);
    EXPECT_EQ(rec->Count("submit"), 0);
    EXPECT_EQ(rec->Count("click"), 0);

    s.input().Feed(InputEvent::TouchBegan(0, UIScene::Screen({300, 200}), platform::TouchType::Indirect));
    s.t.Step();
    EXPECT_TRUE(module->ShouldActivateModule());
    EXPECT_EQ(s.selected(), nullptr);  // indirect touches count here too
    module->SetForceModuleActive(true);
    s.input().SetTouchSupported(false);
    // Forcing the module on makes it supported even where touch is not; without the force, touch
    // support decides.
    EXPECT_TRUE(module->IsModuleSupported());
    module->SetForceModuleActive(false);
    EXPECT_FALSE(module->IsModuleSupported());
    EXPECT_TRUE(module->ToString().empty());
}

}  // namespace
