/*
 * Drives a QuibixStandaloneInputModule frame by frame with fed keys, axes, touches and mouse
 * events, and checks what reaches the UI. The fixture puts the module on a UIScene's event system;
 * a test feeds the input service, steps the engine, then reads an EventRecorder's log, a Button's
 * click count or the selection. Fed input takes effect as frames run, so the order feed, step,
 * expect matters. A frame lasts 1/64 s, which float holds exactly, so recorded times can be
 * compared without a tolerance. The first tests cover navigation by stick, key and pad, the later
 * ones pointers, activation, focus and the static current module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_toolkit/nav_test_support.h"
#include "platform/ui/button.h"
#include "ui_toolkit/quibix_standalone_input_module.h"

using navtest::EventRecorder;
using navtest::UIScene;
using platform::InputEvent;
using platform::KeyCode;
using platform::SceneObject;
using platform::Vector2;
using platform::ui::Button;
using platform::ui::MoveDirection;

namespace {

struct NavModule : ::testing::Test {
    UIScene s;
    QuibixStandaloneInputModule* module = nullptr;

    void SetUp() override {
        module = s.eventObject->AddComponent<QuibixStandaloneInputModule>();
        // One frame runs before the test body, so real time is already past zero there; timing
        // tests measure from now() and not from the start of the engine.
        s.t.Step();
    }
    // Runs frames until the real time since start-up reaches `seconds` (frames of 1/64 s).
    void StepTo(double seconds) {
        while (s.t->realtimeSinceStartup() + 1e-9 < seconds) s.t.Step();
    }
    // Cast to float just as EventRecorder casts its entry times, so that subtracting the two gives
    // exact multiples of 1/64 s.
    float now() { return static_cast<float>(s.t->realtimeSinceStartup()); }
    // Uses raw joystick axes, which never count as buttons going down.
    void UseStickAxes() {
        module->m_HorizontalAxis = "X axis";
        module->m_VerticalAxis = "Y axis";
        module->m_HorizontalAxis2 = "5th axis";
        module->m_VerticalAxis2 = "6th axis";
    }
    // Feeds all four axes on each call, so no value from an earlier case lingers, and then runs
    // one frame. That frame counts in the tests that reckon time in frames.
    void SetAxes(float x1, float y1, float x2, float y2) {
        s.input().Feed(InputEvent::Axis("X axis", x1));
        s.input().Feed(InputEvent::Axis("Y axis", y1));
        s.input().Feed(InputEvent::Axis("5th axis", x2));
        s.input().Feed(InputEvent::Axis("6th axis", y2));
        s.t.Step();
    }
};

// The dead zone of 0.25 is applied to each component of each pair, the pairs are then added, and
// the sum is snapped to -1, 0 or 1. For {0.3, 0, 0.2, 0} the 0.2 drops out, 0.3 remains and x
// becomes 1. Two values of 0.24 sum to 0.48 but still give 0, since both were dropped before the
// sum.
TEST_F(NavModule, DeadZoneSumAndSnapOfTheTwoAxisPairs) {
    UseStickAxes();
    struct Case {
        float x1, y1, x2, y2;
        Vector2 expected;
    } cases[] = {
        {0.2f, 0, 0, 0, {0, 0}},         // under the dead zone
        {0.25f, 0, 0, 0, {1, 0}},        // at the dead zone counts
        {0.6f, 0, -0.6f, 0, {0, 0}},     // the pairs cancel
        {0.3f, 0, 0.2f, 0, {1, 0}},      // the second pair's 0.2 is dropped
        {-0.3f, 0.9f, 0, 0, {-1, 1}},
        {0, 0.24f, 0, 0.24f, {0, 0}},    // each component on its own, not the sum
        {0, 0, 0.1f, -0.5f, {0, -1}},
    };
    for (const auto& c : cases) {
        SetAxes(c.x1, c.y1, c.x2, c.y2);
        // The inputs are streamed so that a failure names its row.
        EXPECT_EQ(module->GetRawMoveVector(), c.expected) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }

    module->verticalAxisInvert = true;
    SetAxes(0, 0.5f, 0, 0);
    EXPECT_EQ(module->GetRawMoveVector(), Vector2(0, -1));
    module->verticalAxisInvert = false;
    // No frame runs before the next check: GetRawMoveVector applies the current settings at the
    // time of the call. The y of 0.5 still stands, the swap turns (0, 0.5) into (0.5, 0), and that
    // snaps to (1, 0).
    module->axis1Logic = [](Vector2 v) { return Vector2(v.y, v.x); };  // a pair turned sideways
    EXPECT_EQ(module->GetRawMoveVector(), Vector2(1, 0));
    module->axis1Logic = nullptr;

    module->m_HorizontalAxis.clear();  // an unnamed axis reads 0
    SetAxes(1, 0, 0, 0);
    EXPECT_EQ(module->GetRawMoveVector(), Vector2(0, 0));
}

TEST_F(NavModule, HeldDirectionMovesAtOnceThenAfterTheRepeatDelayThenTenTimesASecond) {
    auto* target = s.Make<EventRecorder>("Target", {0, 0});
    s.events->SetSelectedGameObject(&target->sceneObject());
    StepTo(1.0);
    s.input().Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    s.t.Step();
    // Taken after the frame that saw the key go down, which is also the time the first move
    // carries, so that move's offset is 0.
    const float start = now();
    // The extra 1e-6 is larger than the 1e-9 slack in StepTo, so the loop runs one frame past the
    // full second, to frame 65.
    StepTo(start + 1.0 + 1e-6);
    s.input().Feed(InputEvent::KeyUp(KeyCode::RightArrow));
    // 40 frames are 0.625 s, longer than the repeat delay and the repeat interval, so a repeat
    // that went on after the release would show up as an extra offset.
    s.t.Step(40);

    std::vector<float> offsets;
    for (const auto& e : target->log) {
        if (e.what == "move") offsets.push_back(e.time - start);
    }
    // Frames are 1/64 s: exactly 0.5 s is not yet past the delay; 0.1 s is 6.4 frames.
    const float f = 1.0f / 64;
    // Frame 32 is 0.5 s exactly, so the first repeat falls on frame 33. Six more frames give 0.094
    // s, which is too short, so repeats come 7 frames apart: 40, 47, 54, 61. The next would be
    // frame 68, but the key is released after frame 65.
    std::vector<float> expected = {0, 33 * f, 40 * f, 47 * f, 54 * f, 61 * f};
    EXPECT_EQ(offsets, expected);
    for (auto d : target->moves) EXPECT_EQ(d, MoveDirection::Right);
    EXPECT_EQ(module->m_ConsecutiveMoveCount, 0);  // back to 0 once the key is up
}

TEST_F(NavModule, NewDirectionWaitsOnlyTheRepeatIntervalAndAKeyPressMovesAtOnce) {
    UseStickAxes();
    auto* target = s.Make<EventRecorder>("Target", {0, 0});
    s.events->SetSelectedGameObject(&target->sceneObject());
    StepTo(1.0);
    SetAxes(1, 0, 0, 0);  // a stick, no button: allowed once 0.1 s passed since the last move
    const float first = now();
    ASSERT_EQ(target->Count("move"), 1);
    // Counted from the move at frame 0, these are frames 1 and 2. SetAxes runs frame 3 with the
    // new direction, and the two steps after it are frames 4 and 5.
    s.t.Step(2);
    SetAxes(0, 1, 0, 0);  // up, 3 frames after the move
    s.t.Step(2);
    EXPECT_EQ(target->Count("move"), 1);
    s.t.Step();  // 6 frames: 0.09375 s
    EXPECT_EQ(target->Count("move"), 1);
    s.t.Step();  // 7 frames: past 0.1 s
    ASSERT_EQ(target->Count("move"), 2);
    EXPECT_FLOAT_EQ(target->log.back().time - first, 7.0f / 64);
    EXPECT_EQ(target->moves.back(), MoveDirection::Up);

    // A key of a named axis going down moves in that very frame.
    module->m_VerticalAxis = "Vertical";
    // The stick goes back to centre because "Vertical" reads the Y axis as well; left at 1 it
    // would pull up against the down key.
    s.input().Feed(InputEvent::Axis("Y axis", 0));
    s.input().Feed(InputEvent::KeyDown(KeyCode::DownArrow));
    // This is one frame after the second move, far inside the 0.1 s interval, so the move can come
    // only from the key going down.
    s.t.Step();
    ASSERT_EQ(target->Count("move"), 3);
    EXPECT_EQ(target->moves.back(), MoveDirection::Down);
}

TEST_F(NavModule, NavigationPadKeyOverridesTheStickInTheFrameItGoesDown) {
    // Static because the module is handed just a pointer to the table, and the fixture's module
    // outlives the test body.
    static const GamepadKeyTable pad = {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow,
                                        static_cast<KeyCode>(316), static_cast<KeyCode>(316), static_cast<KeyCode>(316),
                                        static_cast<KeyCode>(316), static_cast<KeyCode>(316)};
    UseStickAxes();
    module->m_navigationPad = &pad;
    auto* target = s.Make<EventRecorder>("Target", {0, 0});
    s.events->SetSelectedGameObject(&target->sceneObject());
    StepTo(1.0);
    SetAxes(0, 1, 0, 0);  // the stick points up
    ASSERT_EQ(target->moves, std::vector<MoveDirection>{MoveDirection::Up});
    s.t.Step(12);  // 0.2 s: a held up would wait for the 0.5 s delay
    s.input().Feed(InputEvent::KeyDown(KeyCode::DownArrow));
    // The stick still points up and 13 frames (0.203 s) have passed since its move, so the second
    // entry comes from the pad key alone.
    s.t.Step();
    EXPECT_EQ(target->moves, (std::vector<MoveDirection>{MoveDirection::Up, MoveDirection::Down}));
    SetAxes(0, 0, 0, 0);
    s.t.Step(10);
    // The down key is never released in this test, so the check below looks at the growth from
    // this point, not at a fixed total.
    const auto before = target->moves.size();
    s.input().Feed(InputEvent::KeyDown(KeyCode::LeftArrow));
    // Two pad keys in one frame yield a single move, not one for each key.
    s.input().Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    s.t.Step();
    ASSERT_EQ(target->moves.size(), before + 1);
    EXPECT_EQ(target->moves.back(), MoveDirection::Right);  // right wins over left in its frame
}

TEST_F(NavModule, ArrowKeysMoveTheSelectionBetweenButtons) {
    auto* top = s.Make<Button>("Top", {0, 100});
    auto* middle = s.Make<Button>("Middle", {0, 0});
    auto* bottom = s.Make<Button>("Bottom", {0, -100});
    s.events->SetSelectedGameObject(&top->sceneObject());
    s.input().PressKey(KeyCode::DownArrow, 2);
    // Three frames are far below the 0.5 s repeat delay, so one press moves the selection by one
    // button: Top to Middle here, Middle to Bottom next.
    s.t.Step(3);
    EXPECT_EQ(s.selected(), &middle->sceneObject());
    s.input().PressKey(KeyCode::DownArrow, 2);
    s.t.Step(3);
    EXPECT_EQ(s.selected(), &bottom->sceneObject());
    s.input().PressKey(KeyCode::DownArrow, 2);  // nothing below: the selection stays
    s.t.Step(3);
    EXPECT_EQ(s.selected(), &bottom->sceneObject());

    int clicks = 0;
    bottom->onClick.AddListener([&] { ++clicks; });
    // No pointer is involved: the submit goes to the selected object, and the Button there turns
    // it into a click.
    s.input().PressKey(KeyCode::Return);
    s.t.Step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(NavModule, SubmitAndCancelByNamedButtonsOrBySubmitKey) {
    auto* target = s.Make<EventRecorder>("Target", {0, 0});
    // The recorder marks moves as used by default, and a used move holds back submit in the same
    // frame. This stays off until the last part, which tests just that.
    target->useMoves = false;
    s.events->SetSelectedGameObject(&target->sceneObject());
    s.input().PressKey(KeyCode::Return);
    // The last argument starts this press two frames after Return, so submit and cancel are tried
    // in separate frames.
    s.input().PressKey(KeyCode::Escape, 1, 2);
    s.t.Step(4);
    EXPECT_EQ(target->Count("submit"), 1);
    EXPECT_EQ(target->Count("cancel"), 1);

    module->m_SubmitButton_KC = KeyCode::JoystickButton7;  // ignored while a named submit is set
    s.input().PressKey(KeyCode::JoystickButton7);
    s.t.Step(2);
    EXPECT_EQ(target->Count("submit"), 1);
    // With the name empty the key code takes over: the joystick press that changed nothing above
    // now raises the count from 1 to 2.
    module->m_SubmitButton.clear();
    s.input().PressKey(KeyCode::JoystickButton7);
    s.t.Step(2);
    EXPECT_EQ(target->Count("submit"), 2);
    s.input().PressKey(KeyCode::Return);  // the named button is gone
    s.t.Step(2);
    EXPECT_EQ(target->Count("submit"), 2);

    // A used move suppresses submit in its frame.
    target->useMoves = true;
    s.t.Step(20);
    module->m_SubmitButton = "Submit";
    s.input().Feed(InputEvent::KeyDown(KeyCode::Return));
    // Both keys go down in one frame. The recorder uses the move, so the submit count stays at 2
    // although Return is the named button again.
    s.input().Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    s.t.Step();
    EXPECT_EQ(target->Count("move"), 1);
    EXPECT_EQ(target->Count("submit"), 2);
}

TEST_F(NavModule, TapClicksAButtonAndLeavesNothingSelected) {
    auto* button = s.Make<Button>("Play", {0, 0});
    // Sits on the same object as the Button, so it logs the pointer and selection events in the
    // order that object gets them.
    auto* rec = button->sceneObject().AddComponent<EventRecorder>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.input().Tap(0, UIScene::Screen({0, 0}), 2);
    s.t.Step();
    EXPECT_EQ(s.selected(), &button->sceneObject());  // selected by its press
    s.t.Step(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(s.selected(), nullptr);
    // The press selects the button before the recorder hears the down. On the lift the click is
    // delivered before the exit, and the selection is dropped last.
    EXPECT_EQ(rec->Names(), (std::vector<std::string>{"enter", "select", "down", "up", "click", "exit", "deselect"}));
    EXPECT_EQ(module->FindPointerData(0), nullptr);  // the finger's record went with it

    // A touch that lifts somewhere else is no click.
    s.input().Feed(InputEvent::TouchBegan(1, UIScene::Screen({0, 0})));
    // The button is 40 units high, so 200 units up is well off it when the finger lifts one frame
    // later.
    s.input().Feed(InputEvent::TouchMoved(1, UIScene::Screen({0, 200})), 1);
    s.input().Feed(InputEvent::TouchEnded(1), 2);
    s.t.Step(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(s.selected(), nullptr);
}

TEST_F(NavModule, AFingerOnTheScreenKeepsTheMouseOut) {
    auto* button = s.Make<Button>("Play", {0, 0});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.input().Feed(InputEvent::MouseMove(UIScene::Screen({0, 0})));
    // This is screen point (100, 50), on the screen but off the button. The touch cannot click by
    // itself; its being down is what shuts out the mouse.
    s.input().Feed(InputEvent::TouchBegan(3, UIScene::Screen({-300, -250})));
    s.input().PressKey(KeyCode::Mouse0, 1, 1);
    s.t.Step(4);
    EXPECT_EQ(clicks, 0);
    s.input().Feed(InputEvent::TouchEnded(3));
    s.t.Step(2);
    s.input().PressKey(KeyCode::Mouse0);
    s.t.Step(2);
    EXPECT_EQ(clicks, 1);

    module->DisableMouse();  // the controller layer's switch
    // The mouse still rests on the button from the first MouseMove, so the switch alone decides
    // whether a press counts.
    s.input().PressKey(KeyCode::Mouse0);
    s.t.Step(2);
    EXPECT_EQ(clicks, 1);
    module->EnableMouse();
    s.input().PressKey(KeyCode::Mouse0);
    s.t.Step(2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(NavModule, MouseClicksCountDoubleClicksDragsAndScrolls) {
    // The pad reaches 100 units from its centre, so the drag to 40 below stays on it and its
    // release can still click.
    auto* rec = s.Make<EventRecorder>("Pad", {0, 0}, {200, 200});
    auto& in = s.input();
    in.Feed(InputEvent::MouseMove(UIScene::Screen({0, 0})));
    in.PressKey(KeyCode::Mouse0, 1, 1);
    in.PressKey(KeyCode::Mouse0, 1, 6);   // 0.08 s later: a double click
    in.PressKey(KeyCode::Mouse0, 1, 40);  // much later: a single one again
    // 44 frames take in the last press, which starts at offset 40 and is 34 frames (0.53 s) after
    // the one before.
    s.t.Step(44);
    EXPECT_EQ(rec->clickCounts, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(module->GetCurrentFocusedGameObject(), &rec->sceneObject());
    EXPECT_EQ(rec->Count("enter"), 1);  // the mouse stays over it: no exit and re-enter

    rec->log.clear();
    in.Feed(InputEvent::MouseDown(0));
    in.Feed(InputEvent::MouseMove(UIScene::Screen({5, 0})), 1);   // inside the 10 px threshold
    in.Feed(InputEvent::MouseMove(UIScene::Screen({30, 0})), 2);  // a drag
    in.Feed(InputEvent::MouseMove(UIScene::Screen({40, 0})), 3);
    in.Feed(InputEvent::MouseUp(0), 4);
    s.t.Step(6);
    // The 5 px move leaves no entry. The move to 30 px passes the threshold and gives begindrag
    // and the first drag, the one to 40 px the second drag. A drag does not cancel the click here:
    // it comes after up and before enddrag.
    EXPECT_EQ(rec->Names(), (std::vector<std::string>{"down", "begindrag", "drag", "drag", "up", "click", "enddrag"}));

    rec->log.clear();
    in.Feed(InputEvent::MouseScroll({0, 1}));
    s.t.Step();
    EXPECT_EQ(rec->Names(), std::vector<std::string>{"scroll"});

    // The right button presses and clicks too, and its release clears the selection.
    rec->log.clear();
    s.events->SetSelectedGameObject(&rec->sceneObject());
    in.PressKey(KeyCode::Mouse1);
    s.t.Step(2);
    EXPECT_EQ(rec->Count("click"), 1);
    EXPECT_EQ(s.selected(), nullptr);
}

// The threshold is 10 px scaled by dpi / 160, cut to a whole number and never below 10. 250 dpi
// gives 15.625 and so 15; 100 dpi gives 6.25, which is raised to 10.
TEST_F(NavModule, DragThresholdGrowsWithPixelDensity) {
    struct Case {
        float dpi;
        int expected;
    } cases[] = {{320, 20}, {100, 10}, {160, 10}, {480, 30}, {250, 15}};
    for (const auto& c : cases) {
        // Each row builds its own scene, because the density has to be set before the module is
        // added; the fixture's module has already run a frame.
        UIScene scene;
        scene.t->Service<platform::AppInfo>().SetDpi(c.dpi);
        scene.eventObject->AddComponent<QuibixStandaloneInputModule>();
        scene.t.Step();
        EXPECT_EQ(scene.events->pixelDragThreshold, c.expected) << c.dpi;
    }
}

TEST_F(NavModule, SupportActivationAndDeactivation) {
    auto& in = s.input();
    EXPECT_TRUE(module->IsModuleSupported());
    in.SetMousePresent(false);
    in.SetTouchSupported(false);
    EXPECT_FALSE(module->IsModuleSupported());
    module->SetForceModuleActive(true);
    EXPECT_TRUE(module->IsModuleSupported());
    EXPECT_TRUE(module->ShouldActivateModule());
    module->SetForceModuleActive(false);
    // With the force off, no mouse, no touch and no input, there is nothing to activate for. The
    // axis fed next is enough on its own, though mouse and touch are still reported as absent.
    EXPECT_FALSE(module->ShouldActivateModule());
    in.Feed(InputEvent::Axis("Y axis", 0.5f));  // feeds "Vertical"
    s.t.Step();
    EXPECT_TRUE(module->ShouldActivateModule());
    in.Feed(InputEvent::Axis("Y axis", 0));
    s.t.Step();

    // Activation selects the first-selected object; deactivation clears selection and pointers.
    auto* first = s.Make<EventRecorder>("First", {0, 0});
    s.events->firstSelectedGameObject = &first->sceneObject();
    // Going to no module first makes the next call a real change, so the activation runs with the
    // first-selected object now set.
    s.events->ChangeEventModule(nullptr);
    s.events->ChangeEventModule(module);
    EXPECT_EQ(s.selected(), &first->sceneObject());
    in.Feed(InputEvent::TouchBegan(0, UIScene::Screen({0, 0})));
    s.t.Step();
    EXPECT_EQ(first->Count("enter"), 1);
    // The finger is still down, so switching the object off has to send the exit itself, as well
    // as drop the selection and the record of finger 0.
    s.eventObject->SetActive(false);
    EXPECT_EQ(s.selected(), nullptr);
    EXPECT_EQ(first->Count("exit"), 1);
    EXPECT_EQ(module->FindPointerData(0), nullptr);
}

TEST_F(NavModule, DesktopIgnoresInputWithoutFocusAPhoneDoesNot) {
    auto* button = s.Make<Button>("Play", {0, 0});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto& app = s.t->Service<platform::AppInfo>();
    app.SetFocused(false);
    s.input().Tap(0, UIScene::Screen({0, 0}));
    // The ignored tap runs out within these frames, so none of it is left over for the second
    // half.
    s.t.Step(3);
    EXPECT_EQ(clicks, 0);
    // Focus stays off; the platform name is the one thing that differs between the two taps.
    app.SetPlatform("Android");
    s.input().Tap(0, UIScene::Screen({0, 0}));
    s.t.Step(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(NavModule, LastConstructedModuleIsCurrent) {
    EXPECT_EQ(QuibixStandaloneInputModule::current.get(), module);
    auto* other = s.t->CreateObject("Other")->AddComponent<QuibixStandaloneInputModule>();
    EXPECT_EQ(QuibixStandaloneInputModule::current.get(), other);
    s.t->DestroyImmediate(&other->sceneObject());
    // Destroying the current module leaves the pointer null. It does not fall back to the
    // fixture's module, though that one still exists.
    EXPECT_EQ(QuibixStandaloneInputModule::current.get(), nullptr);
}

// A finger's record goes when it lifts: the next touch, even by the same finger at once, starts
// from nothing (no second click, no leaving an object it never entered).
TEST_F(NavModule, EveryTouchStartsAFreshRecord) {
    auto* rec = s.Make<EventRecorder>("Pad", {0, 0}, {200, 200});
    auto& in = s.input();
    in.Tap(0, UIScene::Screen({0, 0}), 1);
    in.Tap(0, UIScene::Screen({0, 0}), 1, 3);    // 0.05 s later
    in.Tap(0, UIScene::Screen({0, 250}), 1, 6);  // off the pad
    s.t.Step(10);
    // The second tap is 3 frames after the first, closer than the mouse presses that made a double
    // click, and still counts as 1 because its record is new.
    EXPECT_EQ(rec->clickCounts, (std::vector<int>{1, 1}));
    // Two full rounds come from the first two taps. The third lands 250 units up, beyond the pad's
    // edge at 100, and adds nothing, not even an exit.
    EXPECT_EQ(rec->Names(), (std::vector<std::string>{"enter", "down", "up", "click", "exit", "enter", "down", "up",
                                                      "click", "exit"}));
    EXPECT_EQ(module->FindPointerData(0), nullptr);
}

}  // namespace
