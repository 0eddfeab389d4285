// QuibixStandaloneInputModule: the UI event system's input module on the game's screens.
// Each frame it turns touches, the mouse and key or axis input into UI events: pointer press,
// release, click, drag and scroll; move, submit and cancel for the selected element.
//
// Navigation reads two pairs of axes. Each component under DEADZONE counts as 0, the pairs are
// summed and snapped to -1, 0 or 1, and an optional pad of four direction keys overrides them
// in the frame its keys go down. A held direction moves at once, again after `m_RepeatDelay`
// and then `m_InputActionsPerSecond` times a second (real time). Every touch or mouse button
// release clears the UI selection. The drag threshold grows with the screen's pixel density.
// The controller layer (Gamepad) reconfigures the module per device; without it the module
// runs on its defaults.
// Depends on: platform (ui input modules and event system, input, app, time).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/input/input.h"
#include "platform/input/key_code.h"
#include "platform/math/vector.h"
#include "platform/ui/input_module.h"

// A table of keys indexed by Gamepad::Button (UP, DOWN, LEFT, RIGHT, ACTION, BACK, CAMERA,
// MENU, SCREENSHOT). An entry of KeyCode 316 marks an unbound button.
using GamepadKeyTable = std::array<platform::KeyCode, 9>;

// Press and release handling shared by the touch modules (touch variant: the pointer enters on
// press and leaves on release).
void ProcessTouchPress(platform::ui::PointerInputModule& module, platform::ui::PointerEventData& data, bool pressed,
                       bool released);

class QuibixStandaloneInputModule : public platform::ui::PointerInputModule {
public:
    enum class InputMode : int { Mouse = 0, Buttons = 1 };
    using CustomDirectionLogic = std::function<platform::Vector2(platform::Vector2)>;

    // The module in use: the last one constructed (empty once it is destroyed).
    static platform::Ref<QuibixStandaloneInputModule> current;

    QuibixStandaloneInputModule();

    float m_PrevActionTime = 0;
    platform::Vector2 m_LastMoveVector;
    int m_ConsecutiveMoveCount = 0;
    platform::Ref<platform::SceneObject> m_CurrentFocusedObject;
    // An empty name is none: that axis reads 0 and never counts as a button.
    std::string m_HorizontalAxis = "Horizontal";
    std::string m_HorizontalAxis2;
    std::string m_VerticalAxis = "Vertical";
    std::string m_VerticalAxis2;
    bool verticalAxisInvert = false;
    bool verticalAxis2Invert = false;
    const GamepadKeyTable* m_navigationPad = nullptr;
    CustomDirectionLogic axis1Logic;
    CustomDirectionLogic axis2Logic;
    std::string m_SubmitButton = "Submit";
    platform::KeyCode m_SubmitButton_KC = platform::KeyCode::None;
    std::string m_CancelButton = "Cancel";
    float m_InputActionsPerSecond = 10;
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;
    float dragThresholdScaleDpi = 160;
    float DEADZONE = 0.25f;
    bool bMouseDisabled = false;

    // ---- Properties
    InputMode inputMode() const { return InputMode::Mouse; }
    const GamepadKeyTable* navigationPad() const { return m_navigationPad; }
    void SetNavigationPad(const GamepadKeyTable* pad) { m_navigationPad = pad; }
    bool allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    void SetAllowActivationOnMobileDevice(bool v) { m_ForceModuleActive = v; }
    bool forceModuleActive() const { return m_ForceModuleActive; }
    void SetForceModuleActive(bool v) { m_ForceModuleActive = v; }
    float inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void SetInputActionsPerSecond(float v) { m_InputActionsPerSecond = v; }
    float repeatDelay() const { return m_RepeatDelay; }
    void SetRepeatDelay(float v) { m_RepeatDelay = v; }
    const std::string& horizontalAxis() const { return m_HorizontalAxis; }
    void SetHorizontalAxis(std::string v) { m_HorizontalAxis = std::move(v); }
    const std::string& horizontalAxis2() const { return m_HorizontalAxis2; }
    void SetHorizontalAxis2(std::string v) { m_HorizontalAxis2 = std::move(v); }
    const std::string& verticalAxis() const { return m_VerticalAxis; }
    void SetVerticalAxis(std::string v) { m_VerticalAxis = std::move(v); }
    const std::string& verticalAxis2() const { return m_VerticalAxis2; }
    void SetVerticalAxis2(std::string v) { m_VerticalAxis2 = std::move(v); }
    const std::string& submitButton() const { return m_SubmitButton; }
    void SetSubmitButton(std::string v) { m_SubmitButton = std::move(v); }
    platform::KeyCode submitButtonKC() const { return m_SubmitButton_KC; }
    void SetSubmitButtonKC(platform::KeyCode v) { m_SubmitButton_KC = v; }
    const std::string& cancelButton() const { return m_CancelButton; }
    void SetCancelButton(std::string v) { m_CancelButton = std::move(v); }

    // ---- What the event system asks
    void UpdateModule() override {}
    bool IsModuleSupported() const override;
    bool ShouldActivateModule() const override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    // Desktop systems ignore events while the application has no focus; a phone never does.
    bool ShouldIgnoreEventsOnNoFocus() const;
    bool ShouldAutoSelect() const { return false; }
    platform::SceneObject* GetCurrentFocusedGameObject() const { return m_CurrentFocusedObject.get(); }

    // ---- For the controller layer
    void EnableMouse() { bMouseDisabled = false; }
    void DisableMouse();
    // Exit events for every pointer record, then no records (the selection stays).
    void DeselectMouse();
    // Sends the select event to the selected object again.
    void HighlightSelected();

    // ---- Steps of frame processing
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    bool ProcessTouchEvents();
    // The mouse's buttons, moves, drags and scroll; skipped while a pass would send nothing and
    // change nothing (see QuietMouse).
    void ProcessMouseEvent();
    platform::Vector2 GetRawMoveVector() const;

    void OnFirstFrame() override;

private:
    // The axes and buttons it reads, each looked up once (see platform::AxisLookup).
    enum Axis : std::size_t { kHorizontal, kVertical, kHorizontal2, kVertical2, kSubmit, kCancel, kAxisCount };
    float RawAxis(Axis axis, const std::string& name) const;
    bool AxisButtonDown(Axis axis, const std::string& name) const;
    bool PadKeyDown(int button) const;
    void ProcessMousePress(platform::ui::PointerEventData& data, bool pressed, bool released);
    // Whether a mouse pass now would be the same as the last one, which was quiet (see
    // ProcessMouseEvent).
    bool MouseStaysQuiet() const;
    bool MouseButtonChanged() const;
    void ProcessMousePass();

    // The last mouse pass, when it was quiet: the mouse did not move, no button went down or up,
    // nothing scrolled and no event was delivered. The records it left are the ones such a pass
    // leaves again, so while the mouse, the raycast's answer, the records and the deliveries stay
    // as they were, a pass would change nothing and send nothing.
    struct QuietMouse {
        bool valid = false;
        platform::Vector2 position;
        std::uint64_t deliveries = 0, records = 0, answer = 0;
    };
    QuietMouse quietMouse_;

    // The frame's touches, copied so handlers may feed input while they are walked; kept
    // between frames for its capacity.
    std::vector<platform::Touch> touchesScratch_;
    mutable std::array<platform::AxisLookup, kAxisCount> axisLookups_;
};
