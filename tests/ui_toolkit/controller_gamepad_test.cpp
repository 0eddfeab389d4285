/*
 * Feeds raw key, axis, joystick and touch events into a UI scene and checks how the Gamepad layer
 * turns them into buttons, axes, a current device and settings of the input module. Fed events
 * take effect at the next Step. The layer needs a Global object before Gamepad::Create, and then
 * enough frames for it to find the input module. Gamepad, Global and PopupDialog keep static state
 * that outlives a scene, so the tests reset it around their work.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "tests/ui_toolkit/nav_test_support.h"
#include "platform/ui/button.h"
#include "ui_toolkit/gamepad.h"
#include "ui_toolkit/popup_dialog.h"
#include "ui_toolkit/quibix_standalone_input_module.h"

using navtest::UIScene;
using platform::InputEvent;
using platform::KeyCode;
using platform::ui::Button;

namespace {

struct GamepadTest : ::testing::Test {
    UIScene s;
    QuibixStandaloneInputModule* module = nullptr;

    void SetUp() override {
        // Statics left by an earlier test would otherwise decide how this one starts.
        Global::ResetStaticsForTests();
        Gamepad::ResetStaticsForTests();
        module = s.eventObject->AddComponent<QuibixStandaloneInputModule>();
        s.t.Step();
    }
    // Runs before the fixture's members are destroyed, so the statics are cleared while the scene
    // still exists.
    void TearDown() override {
        Gamepad::ResetStaticsForTests();
        Global::ResetStaticsForTests();
    }
    // Brings the layer up in the order it needs: without the Global object Create returns null.
    // The 70 frames must add up to more than one second, which holds for any frame time above 1/70
    // s.
    Gamepad* Start() {
        s.t->CreateObject("Global")->AddComponent<Global>();
        Gamepad* pad = Gamepad::Create();
        // The layer looks for the input module once a second of real time has passed.
        s.t.Step(70);
        return pad;
    }
};

TEST_F(GamepadTest, WithoutCreateEverythingAnswersNothing) {
    auto* button = s.Make<Button>("Ok", {0, 0});
    s.input().Feed(InputEvent::KeyDown(KeyCode::Escape));
    s.input().Feed(InputEvent::Axis("X axis", 1));
    s.input().Feed(InputEvent::Joysticks({"Pad"}));
    s.t.Step();
    EXPECT_FALSE(Gamepad::GetButtonDown(Gamepad::Button::BACK));
    EXPECT_FALSE(Gamepad::GetButton(Gamepad::Button::BACK));
    EXPECT_EQ(Gamepad::GetAxis(Gamepad::Axis::L_JOYSTICK_X), 0);
    EXPECT_FALSE(Gamepad::UsingGamepad());
    // With no layer the push stores nothing and selects nothing, and popping more often than
    // pushing does no harm.
    Gamepad::PushFirstButtonForNavigation(button);
    EXPECT_EQ(Gamepad::GetFirstButtonForNavigation(), nullptr);
    Gamepad::PopFirstButtonForNavigation();
    Gamepad::PopFirstButtonForNavigation();
    EXPECT_EQ(s.selected(), nullptr);
    EXPECT_EQ(module->m_HorizontalAxis, "Horizontal");  // the module keeps its defaults
    EXPECT_EQ(Gamepad::Create(), nullptr);  // no application object to carry it
}

TEST_F(GamepadTest, RemoteJoystickDrivesTheModulesNavigationPad) {
    Gamepad* pad = Start();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->inputModule.get(), module);
    EXPECT_EQ(module->m_HorizontalAxis, "");  // back to touch use
    s.input().Feed(InputEvent::Joysticks({"Amazon Fire TV Remote"}));
    s.input().Feed(InputEvent::KeyDown(KeyCode::UpArrow));
    s.t.Step();
    ASSERT_TRUE(Gamepad::UsingGamepad());
    // The device name is reported in lower case, whatever the case of the joystick name.
    EXPECT_EQ(pad->DeviceName(), std::optional<std::string>("amazon fire tv remote"));
    // For a remote the module is handed a key mapping to navigate by, and submit is bound to a key
    // code.
    EXPECT_EQ(module->m_navigationPad, &Gamepad::keyMappingsAndroidRemote);
    EXPECT_EQ(module->m_SubmitButton, "");
    EXPECT_EQ(module->m_SubmitButton_KC, KeyCode::KeypadEnter);
    EXPECT_TRUE(module->bMouseDisabled);
    // No axis names: the D-pad is made from the arrows.
    EXPECT_EQ(Gamepad::GetAxis(Gamepad::Axis::D_PAD_Y), 1);
    // No key-up was fed for the up arrow, so both arrows are held: +1 and -1 add up to 0 on the
    // axis, while the DOWN button still reads as pressed.
    s.input().Feed(InputEvent::KeyDown(KeyCode::DownArrow));
    s.t.Step();
    EXPECT_EQ(Gamepad::GetAxis(Gamepad::Axis::D_PAD_Y), 0);
    EXPECT_TRUE(Gamepad::GetButton(Gamepad::Button::DOWN));

    // The remote's back key returns the layer to the touch screen in the same frame.
    s.input().Feed(InputEvent::KeyDown(KeyCode::Escape));
    s.t.Step();
    EXPECT_FALSE(Gamepad::UsingGamepad());
    EXPECT_EQ(pad->currentKeyMapping, &Gamepad::keyMappingsAndroid);
}

TEST_F(GamepadTest, ControllerAxesAreNamedAndTheirYInverted) {
    Gamepad* pad = Start();
    // Two joystick names are fed, yet one device results: the second name becomes current and
    // previousDevices holds a single entry.
    s.input().Feed(InputEvent::Joysticks({"", "Generic Pad"}));
    s.input().Feed(InputEvent::Axis("X axis", 0.8f));
    s.input().Feed(InputEvent::Axis("Y axis", 0.6f));
    s.t.Step();
    ASSERT_TRUE(Gamepad::UsingGamepad());
    EXPECT_EQ(pad->DeviceName(), std::optional<std::string>("generic pad"));
    EXPECT_FLOAT_EQ(Gamepad::GetAxis(Gamepad::Axis::L_JOYSTICK_X), 0.8f);
    // The raw 0.6 is returned as -0.6. X axes keep their sign, as the 0.8 above and the D_PAD_X
    // check show.
    EXPECT_FLOAT_EQ(Gamepad::GetAxis(Gamepad::Axis::L_JOYSTICK_Y), -0.6f);
    EXPECT_TRUE(Gamepad::GetAxisInversion(Gamepad::Axis::D_PAD_Y));
    EXPECT_FALSE(Gamepad::GetAxisInversion(Gamepad::Axis::D_PAD_X));
    EXPECT_EQ(module->m_HorizontalAxis, "X axis");
    EXPECT_EQ(module->m_VerticalAxis2, "6th axis");
    EXPECT_TRUE(module->verticalAxisInvert);
    // A controller is navigated by the axis names set above, so the module gets no key mapping,
    // unlike with the remote.
    EXPECT_EQ(module->m_navigationPad, nullptr);
    EXPECT_EQ(module->m_SubmitButton_KC, KeyCode::JoystickButton0);
    EXPECT_EQ(pad->previousDevices.size(), 1u);

    // A finger on the screen returns to touch use.
    s.input().Feed(InputEvent::TouchBegan(0, UIScene::Screen({-350, -250})));
    // Both axes return to 0 in the same frame as the touch, so no stick deflection competes with
    // it.
    s.input().Feed(InputEvent::Axis("X axis", 0));
    s.input().Feed(InputEvent::Axis("Y axis", 0));
    s.t.Step();
    EXPECT_FALSE(Gamepad::UsingGamepad());
}

TEST_F(GamepadTest, TelevisionAddsARemoteAndFirstButtonsStack) {
    // Set before the layer is created. No joystick name is fed in this test, so the device
    // "remote" comes from this flag alone.
    Global::bUsingAndroidTV = 1;
    Gamepad* pad = Start();
    auto* a = s.Make<Button>("A", {-100, 0});
    auto* b = s.Make<Button>("B", {100, 0});
    Gamepad::SetFirstButtonForNavigation(a);
    // The first key press brings the remote into use and selects A. It does not also move on to B,
    // although B lies to the right.
    s.input().Feed(InputEvent::KeyDown(KeyCode::RightArrow));
    s.t.Step();
    ASSERT_TRUE(Gamepad::UsingGamepad());
    EXPECT_EQ(pad->DeviceName(), std::optional<std::string>("remote"));
    EXPECT_EQ(s.selected(), &a->sceneObject());
    // Push and pop change the selection at once, without a frame in between: B is selected on top
    // of A, and popping it selects A again.
    Gamepad::PushFirstButtonForNavigation(b);
    EXPECT_EQ(s.selected(), &b->sceneObject());
    EXPECT_EQ(Gamepad::GetFirstButtonForNavigation(), b);
    Gamepad::PopFirstButtonForNavigation();
    EXPECT_EQ(Gamepad::GetFirstButtonForNavigation(), a);
    EXPECT_EQ(s.selected(), &a->sceneObject());
}

// The buttons are passed out of order and must be linked by x: Left at -200, Middle at 0, Right at
// 200. Hidden at 100 would come between Middle and Right, but it is inactive and skipped.
TEST_F(GamepadTest, LinkButtonsHorizontallyOrdersByPosition) {
    auto* right = s.Make<Button>("Right", {200, 0});
    auto* left = s.Make<Button>("Left", {-200, 0});
    auto* middle = s.Make<Button>("Middle", {0, 0});
    auto* twin = s.Make<Button>("Twin", {0, 100});  // same x as Middle: dropped
    auto* hidden = s.Make<Button>("Hidden", {100, 0});
    hidden->sceneObject().SetActive(false);
    auto* above = s.Make<Button>("Above", {0, 200});
    // This link is set beforehand to show that horizontal linking leaves the vertical links alone.
    middle->navigation.selectOnUp = above;
    Gamepad::LinkButtonsHorizontally({right, left, middle, twin, hidden});
    EXPECT_EQ(middle->navigation.mode, platform::ui::Navigation::Mode::Explicit);
    EXPECT_EQ(left->navigation.selectOnRight.get(), middle);
    EXPECT_EQ(middle->navigation.selectOnLeft.get(), left);
    EXPECT_EQ(middle->navigation.selectOnRight.get(), right);
    EXPECT_EQ(right->navigation.selectOnLeft.get(), middle);
    EXPECT_EQ(middle->navigation.selectOnUp.get(), above);
    // A dropped button is not touched at all and keeps its automatic navigation.
    EXPECT_EQ(twin->navigation.mode, platform::ui::Navigation::Mode::Automatic);
}

TEST_F(GamepadTest, HiddenCodeCompletesAfterEightReleasedDirections) {
    Gamepad* pad = Start();
    int raised = 0;
    Gamepad::OnQuibixSecretCodeCode.Add([&] { ++raised; });
    Gamepad::bListenForQuibixSecretCode = true;
    s.input().Feed(InputEvent::Joysticks({"Generic Pad"}));
    // One flick of the stick takes two frames, one deflected and one centred. A direction counts
    // once it is released, so without the centred frame two equal directions in a row would merge
    // into one.
    auto stick = [&](float x, float y) {
        s.input().Feed(InputEvent::Axis("X axis", x));
        s.input().Feed(InputEvent::Axis("Y axis", -y));  // the raw Y axis grows downwards
        s.t.Step();
        s.input().Feed(InputEvent::Axis("X axis", 0));
        s.input().Feed(InputEvent::Axis("Y axis", 0));
        s.t.Step();
    };
    // Keep the device current with a held button while the stick returns to the centre.
    s.input().Feed(InputEvent::KeyDown(KeyCode::JoystickButton0));
    s.t.Step();
    ASSERT_TRUE(Gamepad::UsingGamepad());
    // Walking through kSecretCode itself keeps the test in step with the sequence the layer
    // expects.
    for (auto d : Gamepad::kSecretCode) {
        switch (d) {
            case Gamepad::QuibixSecretCodeInput::UP: stick(0, 1); break;
            case Gamepad::QuibixSecretCodeInput::DOWN: stick(0, -1); break;
            case Gamepad::QuibixSecretCodeInput::LEFT: stick(-1, 0); break;
            case Gamepad::QuibixSecretCodeInput::RIGHT: stick(1, 0); break;
        }
    }
    EXPECT_EQ(raised, 1);
    // Completing the code sets the progress back to 0, so the next flick is compared with the
    // first direction again.
    EXPECT_EQ(pad->QuibixSecretCodeInputArrayNum, 0);
    stick(0, 1);
    stick(1, 0);  // a wrong direction starts over
    EXPECT_EQ(pad->QuibixSecretCodeInputArrayNum, 0);
}

}  // namespace

// Covers a popup shown before and after the layer exists. Show pushes the popup's firstSelected on
// the layer's stack and Dismiss takes it off again. The scene lives in an inner block, so it is
// gone before the statics are reset at the end.
TEST(GamepadPopupLink, APopupUsesTheLayersStackOnceTheLayerStarts) {
    Global::ResetStaticsForTests();
    Gamepad::ResetStaticsForTests();
    {
        UIScene s;
        auto* first = s.Make<Button>("First", {0, 0});
        auto* popupObject = s.t->CreateObject("Popup");
        auto* popup = popupObject->AddComponent<PopupDialog>();
        popup->firstSelected = first;
        popupObject->SetActive(false);
        // Before the layer starts a popup has no stack to use.
        popup->Show();
        EXPECT_EQ(Gamepad::GetFirstButtonForNavigation(), nullptr);
        // This dismissal has no stack entry to take back, and the stack size of 1 checked below
        // shows that the early show left nothing behind.
        popup->Dismiss();
        s.t->CreateObject("Global")->AddComponent<Global>();
        ASSERT_TRUE(Gamepad::Create());
        popup->Show();
        EXPECT_EQ(Gamepad::instance->firstSelectedButtonForNavigation.get(), first);
        EXPECT_EQ(Gamepad::instance->firstSelectedButtonForNavigationStack.size(), 1u);
        popup->Dismiss();
        EXPECT_EQ(Gamepad::instance->firstSelectedButtonForNavigation.get(), nullptr);
        EXPECT_TRUE(Gamepad::instance->firstSelectedButtonForNavigationStack.empty());
        EXPECT_FALSE(popupObject->activeSelf());
    }
    // The count of open popups is static, so it is zeroed for the tests that follow.
    PopupDialog::numberOfActivePopups = 0;
    Gamepad::ResetStaticsForTests();
    Global::ResetStaticsForTests();
}
