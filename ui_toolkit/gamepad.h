// Gamepad: the mapping layer between Android input devices (a television remote, a game
// controller, or the touch screen with its system keys) and the UI. It recognises the device in
// use, translates abstract buttons and axes into that device's keys and axis names, feeds the
// navigation input module with them, keeps the button to select for key navigation on a stack
// and can listen for a hidden code of eight directions.
// Only `Create` sets `instance`; without an instance every static query answers false, none or
// 0 and every static command does nothing.
// Depends on: foundation (Global), platform (input, ui), ui_toolkit (navigation input module).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "ui_toolkit/quibix_standalone_input_module.h"

namespace platform::ui {
class Button;
}

class Gamepad : public platform::Component {
public:
    enum class Button : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, ACTION = 4, BACK = 5, CAMERA = 6, MENU = 7, SCREENSHOT = 8, COUNT = 9 };
    enum class Axis : int { L_JOYSTICK_X = 0, L_JOYSTICK_Y = 1, R_JOYSTICK_X = 2, R_JOYSTICK_Y = 3, D_PAD_X = 4, D_PAD_Y = 5, COUNT = 6 };
    enum class QuibixSecretCodeInput : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

    using KeyTable = GamepadKeyTable;
    using AxisTable = std::array<std::string, 6>;
    using InversionTable = std::array<bool, 3>;

    static constexpr platform::KeyCode BUTTON_NOT_BOUND = static_cast<platform::KeyCode>(316);
    static inline const std::string AXIS_NOT_BOUND;
    static constexpr float GAMEPAD_POLL_TIME = 1.0f;

    static const KeyTable keyMappingsAndroid;
    static const KeyTable keyMappingsAndroidRemote;
    static const KeyTable keyMappingsAndroidController;
    static const AxisTable axisMappingsAndroidController;
    static const InversionTable axisInversionMappingsAndroidController;
    // The hidden code's eight directions.
    static const std::array<QuibixSecretCodeInput, 8> kSecretCode;

    struct InputDevice {
        std::string name;
        const AxisTable* axisMapping = nullptr;
        const InversionTable* axisInversionMapping = nullptr;
        const KeyTable* keyMapping = nullptr;
        QuibixStandaloneInputModule::CustomDirectionLogic axisLogic1;
        QuibixStandaloneInputModule::CustomDirectionLogic axisLogic2;
    };

    // ---- Static state
    static platform::Ref<Gamepad> instance;
    static bool bAlreadyDisabledInputModule;
    static bool bListenForQuibixSecretCode;
    static platform::Event<> OnQuibixSecretCodeCode;

    // ---- Instance state
    QuibixStandaloneInputModule::CustomDirectionLogic axisLogic1;
    QuibixStandaloneInputModule::CustomDirectionLogic axisLogic2;
    const InversionTable* currentAxisInversionMapping = nullptr;
    const KeyTable* currentKeyMapping = &keyMappingsAndroid;
    platform::Ref<QuibixStandaloneInputModule> inputModule;
    platform::Ref<platform::ui::Button> firstSelectedButtonForNavigation;
    std::vector<platform::Ref<platform::ui::Button>> firstSelectedButtonForNavigationStack;
    bool bHighlightSelected = false;
    float nextGamepadCheck = 0;
    std::shared_ptr<InputDevice> currentDevice;
    std::optional<std::string> currentDeviceName;
    std::vector<std::shared_ptr<InputDevice>> mInputDevices;
    std::map<std::string, std::shared_ptr<InputDevice>> previousDevices;
    platform::Event<const std::string&> onDeviceSwitch;
    const AxisTable* currentAxisMapping = nullptr;
    std::array<QuibixSecretCodeInput, 8> QuibixSecretCodeInputArray = kSecretCode;
    int QuibixSecretCodeInputArrayNum = 0;
    bool bBlockQuibixSecretCodeInput = false;

    // ---- Static operations
    // Adds the layer to the application object's scene object; null without one.
    static Gamepad* Create();
    static bool UsingGamepad();
    static bool GetButton(Button button);
    static bool GetButtonDown(Button button);
    static bool GetButtonUp(Button button);
    static float GetAxis(Axis axis);
    static bool GetAxisInversion(Axis axis);
    static void SetFirstButtonForNavigation(platform::ui::Button* button);
    static void PushFirstButtonForNavigation(platform::ui::Button* button);
    static void PopFirstButtonForNavigation();
    static platform::ui::Button* GetFirstButtonForNavigation();
    static platform::SceneObject* GetCurrentlySelected();
    static void SetCurrentlySelected(platform::ui::Button* button);
    static void LinkButtonsHorizontally(const std::vector<platform::ui::Button*>& buttons);

    // ---- Instance operations
    const std::optional<std::string>& DeviceName() const { return currentDeviceName; }
    static bool DirectionPadIsButtons(const KeyTable* table);
    platform::KeyCode GetKeyCodeFromButton(Button button) const;
    std::string GetAxisNameFromMapping(Axis axis) const;
    static void ClearMappings(InputDevice& device);
    static void MapRemote(InputDevice& device);
    static void MapController(InputDevice& device);
    void SwitchToDevice(const std::shared_ptr<InputDevice>& device);
    void MapDevices();
    void CheckForReturnToDefault();
    void UpdateUIInputMappings(const std::optional<std::string>& previous);
    void DisableInputModule(bool first_on);
    void ListenForQuibixSecretCode();
    bool IsSecretCodeButtonDown(QuibixSecretCodeInput direction) const;

    void OnFrame() override;

    // Clears the static state (tests).
    static void ResetStaticsForTests();

private:
    bool KeyState(Button button, int which) const;
};
