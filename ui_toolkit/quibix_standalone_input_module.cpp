/*
 * Turns keyboard, pad, touch and mouse input into calls on UI handler interfaces, once per Process
 * call. The selected object gets its update event first, then a move, then submit and cancel, and
 * a used update or move stops the navigation events after it; touches follow, and the mouse only
 * if there are none. Touches and mouse buttons share one press and release routine, which keeps
 * its state in a record per pointer id. A mouse at rest is remembered, and its passes are skipped
 * until something changes.
 */
#include "ui_toolkit/quibix_standalone_input_module.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/event_system.h"

using platform::KeyCode;
using platform::SceneObject;
using platform::Touch;
using platform::TouchType;
using platform::Vector2;
using platform::ui::BaseEventData;
using platform::ui::EventSystem;
using platform::ui::ExecuteEvents;
using platform::ui::PointerEventData;
using platform::ui::PointerInputModule;

namespace {

constexpr KeyCode kNotBound = static_cast<KeyCode>(316);
constexpr float kMoveDeadZone = 0.6f;
constexpr float kDoubleClickTime = 0.3f;

// Magnitudes below eight times the smallest positive float count as zero.
bool Approximately0(float v) { return std::fabs(v) < 8 * std::numeric_limits<float>::denorm_min(); }

// Keeps only the sign: 0.05 and 0.9 both give 1, -0.4 gives -1, and 0 stays 0.
float Snap(float v) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    if (v > tiny) return 1;
    if (v < -tiny) return -1;
    return 0;
}

float DeadZoned(float v, float deadZone) { return std::fabs(v) < deadZone ? 0.0f : v; }

enum class PressVariant { Touch, Mouse };

// The press half of the handling (both variants), and the release half up to the pointer's
// leaving, which differs between touches and the mouse.
void PressAndRelease(PointerInputModule& module, PointerEventData& data, bool pressed, bool released,
                     PressVariant variant) {
    SceneObject* over = data.pointerCurrentRaycast.gameObject.get();
    // A press and a release can arrive in the same frame; the press half runs first so that the
    // release half finds the target it set.
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2::zero();
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        module.DeselectIfSelectionChanged(over, data);
        // A finger has no hover before it lands, so its enter is handled as part of the press,
        // ahead of the pointer-down event.
        if (variant == PressVariant::Touch && data.pointerEnter.get() != over) {
            module.HandlePointerExitAndEnter(data, over);
            data.pointerEnter = over;
        }
        SceneObject* press = ExecuteEvents::ExecuteHierarchy(over, data, &platform::ui::IPointerDownHandler::OnPointerDown);
        // An object with a click handler but no pointer-down handler can still become the press
        // target, which the click test at release needs.
        if (!press) press = ExecuteEvents::GetEventHandler<platform::ui::IPointerClickHandler>(over);
        const float now = static_cast<float>(module.engine().realtimeSinceStartup());
        // Time is measured from press to press on the same target: presses at 5.0 s and 5.2 s
        // count as 2, while one at 5.6 s starts again at 1.
        if (press && press == data.lastPress.get() && now - data.clickTime < kDoubleClickTime) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.SetPointerPress(press);
        data.rawPointerPress = over;
        data.clickTime = now;
        data.pointerDrag = ExecuteEvents::GetEventHandler<platform::ui::IDragHandler>(over);
        if (SceneObject* drag = data.pointerDrag.get()) {
            ExecuteEvents::Execute(drag, data, &platform::ui::IInitializePotentialDragHandler::OnInitializePotentialDrag);
        }
    }
    if (released) {
        if (SceneObject* press = data.pointerPress.get()) {
            ExecuteEvents::Execute(press, data, &platform::ui::IPointerUpHandler::OnPointerUp);
        }
        SceneObject* clickHandler = ExecuteEvents::GetEventHandler<platform::ui::IPointerClickHandler>(over);
        // A click needs the press target to be the click handler under the pointer now, so
        // pressing one button and letting go over another clicks neither. Failing that, a running
        // drag becomes a drop, sent before OnEndDrag while pointerDrag is still set.
        if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick) {
            ExecuteEvents::Execute(clickHandler, data, &platform::ui::IPointerClickHandler::OnPointerClick);
        } else if (data.pointerDrag && data.dragging) {
            ExecuteEvents::ExecuteHierarchy(over, data, &platform::ui::IDropHandler::OnDrop);
        }
        data.eligibleForClick = false;
        // Through SetPointerPress so that the next press can count as a second click.
        data.SetPointerPress(nullptr);
        data.rawPointerPress = nullptr;
        if (data.dragging) {
            if (SceneObject* drag = data.pointerDrag.get()) {
                ExecuteEvents::Execute(drag, data, &platform::ui::IEndDragHandler::OnEndDrag);
            }
        }
        data.dragging = false;
        data.pointerDrag = nullptr;
        // A lifted finger is over nothing, so whatever it hovered is left; the mouse stays where
        // it is, so it leaves the old object and enters the one under it only if they differ.
        if (variant == PressVariant::Touch) {
            module.HandlePointerExitAndEnter(data, nullptr);
        } else if (over != data.pointerEnter.get()) {
            module.HandlePointerExitAndEnter(data, nullptr);
            module.HandlePointerExitAndEnter(data, over);
        }
    }
}

void ClearUISelection(PointerInputModule& module) {
    if (EventSystem* es = module.eventSystem()) {
        BaseEventData data(es);
        es->SetSelectedGameObject(nullptr, data);
    }
}

}  // namespace

// Gives the touch variant to other callers. Unlike ProcessTouchEvents it neither removes the
// record nor clears the selection after a release, so that is left to the caller.
void ProcessTouchPress(PointerInputModule& module, PointerEventData& data, bool pressed, bool released) {
    PressAndRelease(module, data, pressed, released, PressVariant::Touch);
}

// ============================================================================ set-up

platform::Ref<QuibixStandaloneInputModule> QuibixStandaloneInputModule::current;

QuibixStandaloneInputModule::QuibixStandaloneInputModule() {
    current = this;
    touchesScratch_.reserve(platform::InputService::kReservedTouches);
}

void QuibixStandaloneInputModule::OnFirstFrame() {
    EventSystem* es = eventSystem();
    if (!es || dragThresholdScaleDpi <= 0) return;
    const float dpi = engine().Service<platform::AppInfo>().dpi();
    const int t = es->pixelDragThreshold;
    // The threshold can only grow: with dragThresholdScaleDpi 160 and a threshold of 10, a 320 dpi
    // screen gives 20, while 80 dpi computes 5 and keeps 10. A dpi of 0 also keeps the old value.
    const int scaled = static_cast<int>(dpi / dragThresholdScaleDpi * static_cast<float>(t));
    es->pixelDragThreshold = std::max(t, scaled);
}

bool QuibixStandaloneInputModule::ShouldIgnoreEventsOnNoFocus() const {
    const std::string& os = engine().Service<platform::AppInfo>().platform();
    for (std::string_view desktop : {"Linux", "Windows", "OSX", "macOS"}) {
        if (os.find(desktop) != std::string::npos) return true;
    }
    return false;
}

// ============================================================================ module contract

bool QuibixStandaloneInputModule::IsModuleSupported() const {
    return m_ForceModuleActive || input().mousePresent() || input().touchSupported();
}

bool QuibixStandaloneInputModule::ShouldActivateModule() const {
    if (!isActiveAndEnabled()) return false;
    if (m_ForceModuleActive) return true;
    // Unless forced, only a deflected navigation axis activates the module; an axis with an empty
    // name reads as 0 and never does.
    return !Approximately0(RawAxis(kHorizontal, m_HorizontalAxis)) || !Approximately0(RawAxis(kVertical, m_VerticalAxis)) ||
           !Approximately0(RawAxis(kHorizontal2, m_HorizontalAxis2)) ||
           !Approximately0(RawAxis(kVertical2, m_VerticalAxis2));
}

void QuibixStandaloneInputModule::ActivateModule() {
    EventSystem* es = eventSystem();
    if (!es) return;
    if (!es->isFocused() && ShouldIgnoreEventsOnNoFocus()) return;
    SceneObject* toSelect = es->currentSelectedGameObject();
    // An existing selection is kept; firstSelectedGameObject is used only when nothing is
    // selected.
    if (!toSelect) toSelect = es->firstSelectedGameObject.get();
    BaseEventData data(es);
    es->SetSelectedGameObject(toSelect, data);
}

void QuibixStandaloneInputModule::DeactivateModule() { ClearSelection(); }

void QuibixStandaloneInputModule::Process() {
    EventSystem* es = eventSystem();
    if (!es || es->currentInputModule() != this) return;
    if (!es->isFocused() && ShouldIgnoreEventsOnNoFocus()) return;
    // Each stage runs only if the selected object did not use the one before, so an object that
    // takes a key for itself does not also lose the selection to a move.
    bool used = SendUpdateEventToSelectedObject();
    if (es->sendNavigationEvents) {
        if (!used) used = SendMoveEventToSelectedObject();
        if (!used) SendSubmitEventToSelectedObject();
    }
    // ProcessTouchEvents is called first, and the mouse is left alone whenever it reports touches,
    // so a contact that also shows up as a mouse is not handled twice.
    if (!ProcessTouchEvents() && input().mousePresent() && !bMouseDisabled) ProcessMouseEvent();
}

// ============================================================================ mouse switches

void QuibixStandaloneInputModule::DisableMouse() {
    bMouseDisabled = true;
    DeselectMouse();
}

void QuibixStandaloneInputModule::DeselectMouse() {
    std::vector<int> ids;
    // The ids are copied because exit handlers may add or remove records while the loop runs; each
    // is looked up again for the same reason. This covers touch records as well as the mouse's.
    for (const auto& [id, data] : pointerData()) ids.push_back(id);
    for (int id : ids) {
        if (PointerEventData* data = FindPointerData(id)) HandlePointerExitAndEnter(*data, nullptr);
    }
    for (int id : ids) RemovePointerData(id);
}

void QuibixStandaloneInputModule::HighlightSelected() {
    EventSystem* es = eventSystem();
    if (!es) return;
    if (SceneObject* selected = es->currentSelectedGameObject()) {
        BaseEventData data(es);
        ExecuteEvents::Execute(selected, data, &platform::ui::ISelectHandler::OnSelect);
    }
}

// ============================================================================ navigation

float QuibixStandaloneInputModule::RawAxis(Axis axis, const std::string& name) const {
    return name.empty() ? 0.0f : axisLookups_[axis].Raw(input(), name);
}

bool QuibixStandaloneInputModule::AxisButtonDown(Axis axis, const std::string& name) const {
    return !name.empty() && axisLookups_[axis].ButtonDown(input(), name);
}

bool QuibixStandaloneInputModule::PadKeyDown(int button) const {
    KeyCode key = (*m_navigationPad)[static_cast<std::size_t>(button)];
    return key != kNotBound && key != KeyCode::None && input().GetKeyDown(key);
}

Vector2 QuibixStandaloneInputModule::GetRawMoveVector() const {
    Vector2 first(RawAxis(kHorizontal, m_HorizontalAxis), RawAxis(kVertical, m_VerticalAxis));
    if (verticalAxisInvert) first.y = -first.y;
    if (axis1Logic) first = axis1Logic(first);
    Vector2 second(RawAxis(kHorizontal2, m_HorizontalAxis2), RawAxis(kVertical2, m_VerticalAxis2));
    if (verticalAxis2Invert) second.y = -second.y;
    if (axis2Logic) second = axis2Logic(second);

    // The dead zone is applied to each axis before adding, so two small drifts cannot sum to a
    // move. With a limit of 0.3, 0.2 and 0.5 give 0.5 and then 1, while 0.5 and -0.5 cancel to 0.
    Vector2 move(DeadZoned(first.x, DEADZONE) + DeadZoned(second.x, DEADZONE),
                 DeadZoned(first.y, DEADZONE) + DeadZoned(second.y, DEADZONE));
    move = Vector2(Snap(move.x), Snap(move.y));

    if (m_navigationPad) {
        enum { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };
        // Pad keys override the axes; right wins over left and down over up when both go down in
        // one frame.
        if (PadKeyDown(kRight)) {
            move.x = 1;
        } else if (PadKeyDown(kLeft)) {
            move.x = -1;
        }
        if (PadKeyDown(kDown)) {
            move.y = -1;
        } else if (PadKeyDown(kUp)) {
            move.y = 1;
        }
    }
    return move;
}

bool QuibixStandaloneInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    BaseEventData data(es);
    ExecuteEvents::Execute(selected, data, &platform::ui::IUpdateSelectedHandler::OnUpdateSelected);
    return data.used();
}

bool QuibixStandaloneInputModule::SendMoveEventToSelectedObject() {
    const float now = static_cast<float>(engine().realtimeSinceStartup());
    const Vector2 move = GetRawMoveVector();
    if (Approximately0(move.x) && Approximately0(move.y)) {
        // Letting go ends the run, so the next push is not held back by the repeat delay.
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    // An axis that went down this frame skips the timing, so quick taps each move once.
    bool allow = AxisButtonDown(kHorizontal, m_HorizontalAxis) || AxisButtonDown(kVertical, m_VerticalAxis) ||
                 AxisButtonDown(kHorizontal2, m_HorizontalAxis2) || AxisButtonDown(kVertical2, m_VerticalAxis2);
    // A positive dot product means less than 90 degrees apart: (1, 0) and (1, 1) give 1 and are
    // similar, while (1, 0) and (0, 1) give 0 and count as a new direction.
    const bool similarDirection = Vector2::Dot(move, m_LastMoveVector) > 0;
    if (!allow) {
        // The second move in one direction waits for m_RepeatDelay, later ones for the repeat
        // rate. With a delay of 0.5 s and 10 actions per second, a held axis that moves at 2.0 s
        // moves again just after 2.5 s, then just after 2.6 s.
        if (similarDirection && m_ConsecutiveMoveCount == 1) {
            allow = now > m_PrevActionTime + m_RepeatDelay;
        } else {
            allow = now > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
        }
    }
    if (!allow) return false;

    platform::ui::AxisEventData data = GetAxisEventData(move.x, move.y, kMoveDeadZone);
    if (data.moveDir == platform::ui::MoveDirection::None) {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    EventSystem* es = eventSystem();
    if (SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr) {
        ExecuteEvents::Execute(selected, data, &platform::ui::IMoveHandler::OnMove);
    }
    // A new direction starts a new run at 1, so the repeat delay applies to it again. These fields
    // change even when nothing is selected.
    if (!similarDirection) m_ConsecutiveMoveCount = 0;
    ++m_ConsecutiveMoveCount;
    m_PrevActionTime = now;
    m_LastMoveVector = move;
    return data.used();
}

bool QuibixStandaloneInputModule::SendSubmitEventToSelectedObject() {
    EventSystem* es = eventSystem();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    BaseEventData data(es);
    if (AxisButtonDown(kSubmit, m_SubmitButton)) {
        ExecuteEvents::Execute(selected, data, &platform::ui::ISubmitHandler::OnSubmit);
    }
    if (AxisButtonDown(kCancel, m_CancelButton)) {
        ExecuteEvents::Execute(selected, data, &platform::ui::ICancelHandler::OnCancel);
    }
    // The key code is only a substitute for a missing button name; with a name set it is ignored,
    // so one press cannot submit through both.
    if (m_SubmitButton.empty() && m_SubmitButton_KC != KeyCode::None && input().GetKeyDown(m_SubmitButton_KC)) {
        ExecuteEvents::Execute(selected, data, &platform::ui::ISubmitHandler::OnSubmit);
    }
    return data.used();
}

// ============================================================================ pointers

bool QuibixStandaloneInputModule::ProcessTouchEvents() {
    if (input().touchCount() == 0) return false;
    // Taken out of the member while walked, so a nested call copies into storage of its own.
    struct Scratch {
        std::vector<Touch>& home;
        std::vector<Touch> touches;
        // Runs on the early return too. Handing the emptied vector back keeps its capacity for the
        // next frame.
        ~Scratch() {
            touches.clear();
            home = std::move(touches);
        }
    } scratch{touchesScratch_, std::move(touchesScratch_)};
    const std::vector<Touch>& source = input().touches();
    scratch.touches.assign(source.begin(), source.end());
    const std::vector<Touch>& touches = scratch.touches;
    for (const Touch& touch : touches) {
        if (touch.type == TouchType::Indirect) continue;
        bool pressed = false, released = false;
        PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        PressAndRelease(*this, data, pressed, released, PressVariant::Touch);
        // A handler may have cleared the records (the module was deactivated); stop then.
        if (FindPointerData(touch.fingerId) != &data) return true;
        // A lifted finger's record is removed, so a later touch with the same id starts from a new
        // one; move and drag are skipped for it.
        if (released) {
            RemovePointerData(touch.fingerId);
            ClearUISelection(*this);
        } else {
            ProcessMove(data);
            ProcessDrag(data);
        }
    }
    return !touches.empty();
}

void QuibixStandaloneInputModule::ProcessMousePress(PointerEventData& data, bool pressed, bool released) {
    PressAndRelease(*this, data, pressed, released, PressVariant::Mouse);
    if (released) ClearUISelection(*this);
}

bool QuibixStandaloneInputModule::MouseButtonChanged() const {
    // The any-key test saves up to six button queries in a frame without key changes; it relies on
    // mouse buttons being included in it.
    if (!input().anyKeyDown() && !input().anyKeyUp()) return false;
    for (int button = 0; button < 3; ++button) {
        if (input().GetMouseButtonDown(button) || input().GetMouseButtonUp(button)) return true;
    }
    return false;
}

bool QuibixStandaloneInputModule::MouseStaysQuiet() const {
    const QuietMouse& quiet = quietMouse_;
    // An event delivered or a record changed since the saved pass makes the saved state stale,
    // even if the pointer itself has not moved.
    if (!quiet.valid || quiet.deliveries != ExecuteEvents::deliveries() || quiet.records != recordChanges()) {
        return false;
    }
    const Vector2 position = input().mousePosition();
    const Vector2 scroll = input().mouseScrollDelta();
    if (position.x != quiet.position.x || position.y != quiet.position.y || scroll.x != 0 || scroll.y != 0) {
        return false;
    }
    return !MouseButtonChanged() && KeptRaycastAnswer(position) == quiet.answer;
}

void QuibixStandaloneInputModule::ProcessMouseEvent() {
    if (MouseStaysQuiet()) {
        // What the pass would set again (the field is open to others).
        if (PointerEventData* left = FindPointerData(kMouseLeftId)) {
            m_CurrentFocusedObject = left->pointerCurrentRaycast.gameObject;
        }
        return;
    }
    // Cleared first, so every early return below leaves the next frame to run a full pass.
    quietMouse_.valid = false;
    const std::uint64_t deliveries = ExecuteEvents::deliveries();
    const bool buttons = MouseButtonChanged();
    ProcessMousePass();
    // A pass that saw a button change or reached a handler may have more to do next frame, so it
    // is not remembered.
    if (buttons || ExecuteEvents::deliveries() != deliveries) return;
    const Vector2 position = input().mousePosition();
    // All three records must have settled. If the mouse stops in frame 10, that pass still sees
    // movement; frame 11 can be remembered and frame 12 skipped.
    for (int id : {kMouseLeftId, kMouseRightId, kMouseMiddleId}) {
        const PointerEventData* data = FindPointerData(id);
        if (!data || data->position.x != position.x || data->position.y != position.y || data->IsPointerMoving() ||
            data->IsScrolling()) {
            return;
        }
    }
    const std::uint64_t answer = KeptRaycastAnswer(position);
    if (answer == 0) return;
    // The delivery count from before the pass is still current, as the test above showed; the
    // record count is taken now because the pass itself may create records.
    quietMouse_ = {true, position, deliveries, recordChanges(), answer};
}

void QuibixStandaloneInputModule::ProcessMousePass() {
    MousePass pass(*this);
    PointerEventData& left = GetMousePointerEventData(kMouseLeftId);
    m_CurrentFocusedObject = left.pointerCurrentRaycast.gameObject;
    ProcessMousePress(left, input().GetMouseButtonDown(0), input().GetMouseButtonUp(0));
    // A handler may have cleared the records (the module was deactivated); stop then.
    if (FindPointerData(kMouseLeftId) != &left) return;
    // Only the left record goes through ProcessMove, so moving across an object is not handled
    // once per button.
    ProcessMove(left);
    ProcessDrag(left);

    for (auto [id, button] : {std::pair{kMouseRightId, 1}, std::pair{kMouseMiddleId, 2}}) {
        PointerEventData& data = GetMousePointerEventData(id);
        // The other buttons share the left button's hovered object.
        if (PointerEventData* l = FindPointerData(kMouseLeftId)) data.pointerEnter = l->pointerEnter;
        ProcessMousePress(data, input().GetMouseButtonDown(button), input().GetMouseButtonUp(button));
        if (FindPointerData(id) != &data) return;
        ProcessDrag(data);
    }

    // Looked up again because the handlers called above may have removed it. The wheel is read
    // from the left record alone, so a scroll is sent once.
    if (PointerEventData* data = FindPointerData(kMouseLeftId)) {
        if (!Approximately0(data->scrollDelta.sqrMagnitude())) {
            SceneObject* over = data->pointerCurrentRaycast.gameObject.get();
            SceneObject* handler = ExecuteEvents::GetEventHandler<platform::ui::IScrollHandler>(over);
            ExecuteEvents::ExecuteHierarchy(handler, *data, &platform::ui::IScrollHandler::OnScroll);
        }
    }
}
