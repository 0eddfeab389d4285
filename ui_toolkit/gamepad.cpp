/*
 * Each frame OnFrame lists the input devices, switches to one whose keys or axes are in use, and
 * falls back to the default key table on touch. The current mapping pointers are the shared state:
 * static queries such as GetButton and GetAxis read them through `instance`, and
 * UpdateUIInputMappings copies them into the navigation input module. UsingGamepad, true while a
 * device name is set, decides whether the module is fed or cleared. Selection works beside this:
 * the push and pop operations record a first button, and OnFrame selects it when the present
 * selection cannot be used.
 */
#include "ui_toolkit/gamepad.h"

#include <algorithm>
#include <cmath>

#include "foundation/global.h"
#include "foundation/strings/quibix_string.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "ui_toolkit/popup_dialog.h"

using platform::KeyCode;
using platform::SceneObject;
using platform::ui::EventSystem;
using UIButton = platform::ui::Button;

namespace {
// Tables mark an empty slot with NB, while KeyCode::None is also treated as unbound by Bound, so
// test keys through Bound rather than against one of the two.
constexpr KeyCode NB = Gamepad::BUTTON_NOT_BOUND;
constexpr std::size_t Index(Gamepad::Button b) { return static_cast<std::size_t>(b); }
bool Bound(KeyCode k) { return k != NB && k != KeyCode::None; }
platform::InputService& In() { return platform::Input::service(); }
void Select(SceneObject* object) {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(object);
}
}  // namespace

// ============================================================================ tables

const Gamepad::KeyTable Gamepad::keyMappingsAndroid = {NB, NB, NB, NB, NB, KeyCode::Escape, NB, KeyCode::Menu, NB};
// Entries are read by the numeric value of Button, so their order must follow that enum. Here the
// four directions are real keys, which makes DirectionPadIsButtons true for this table.
const Gamepad::KeyTable Gamepad::keyMappingsAndroidRemote = {
    KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::KeypadEnter,
    KeyCode::Escape,  NB,                 KeyCode::Menu,      NB};
// The four directions are unbound, so direction input for this table comes from the axis names
// below instead of from keys.
const Gamepad::KeyTable Gamepad::keyMappingsAndroidController = {
    NB, NB, NB, NB, KeyCode::JoystickButton0, static_cast<KeyCode>(331), static_cast<KeyCode>(333), KeyCode::Menu,
    static_cast<KeyCode>(332)};
// The position in the table is the value of Axis: L_JOYSTICK_Y is 1 and therefore reads "Y axis".
const Gamepad::AxisTable Gamepad::axisMappingsAndroidController = {"X axis", "Y axis", "3rd axis", "4th axis",
                                                                   "5th axis", "6th axis"};
// One flag for each Y axis, in the order left stick, right stick, direction pad. GetAxisInversion
// turns an Axis value into this shorter index.
const Gamepad::InversionTable Gamepad::axisInversionMappingsAndroidController = {true, true, true};
const std::array<Gamepad::QuibixSecretCodeInput, 8> Gamepad::kSecretCode = {
    QuibixSecretCodeInput::UP,   QuibixSecretCodeInput::UP,    QuibixSecretCodeInput::DOWN, QuibixSecretCodeInput::DOWN,
    QuibixSecretCodeInput::LEFT, QuibixSecretCodeInput::RIGHT, QuibixSecretCodeInput::LEFT, QuibixSecretCodeInput::RIGHT};

platform::Ref<Gamepad> Gamepad::instance;
bool Gamepad::bAlreadyDisabledInputModule = false;
bool Gamepad::bListenForQuibixSecretCode = false;
platform::Event<> Gamepad::OnQuibixSecretCodeCode;

// The popup hooks are emptied as well, because Create fills them with calls into this class.
void Gamepad::ResetStaticsForTests() {
    instance.reset();
    bAlreadyDisabledInputModule = false;
    bListenForQuibixSecretCode = false;
    OnQuibixSecretCodeCode.Clear();
    PopupDialog::controller() = {};
}

// ============================================================================ static operations

Gamepad* Gamepad::Create() {
    // The component needs a scene object to live on, so Global must exist first; otherwise
    // `instance` and the popup hooks stay untouched.
    Global* global = Global::instance.get();
    if (!global) {
        platform::Log("Gamepad.Create: no application object exists; create Global first.");
        return nullptr;
    }
    Gamepad* pad = global->sceneObject().AddComponent<Gamepad>();
    instance = pad;
    // Popups reach the navigation stack and the BACK button through the layer from now on.
    PopupDialog::ControllerHooks& hooks = PopupDialog::controller();
    // The hooks capture nothing and go through the static operations, which look up `instance` on
    // each call, so they hold no pointer to this particular component.
    hooks.pushFirstButtonForNavigation = [](platform::ui::Button* b) { PushFirstButtonForNavigation(b); };
    hooks.popFirstButtonForNavigation = [] { PopFirstButtonForNavigation(); };
    hooks.backButtonDown = [] { return GetButtonDown(Button::BACK); };
    return pad;
}

bool Gamepad::UsingGamepad() {
    Gamepad* g = instance.get();
    // The device name is the only sign of a device in use. The default key table stays set without
    // one, so a non-null currentKeyMapping does not mean that a gamepad is active.
    return g && g->currentDeviceName.has_value();
}

// Looks the button up in the current table and asks the input service about that key: `which` 0
// means held, 1 pressed in this frame, and other values released in this frame. An unbound slot or
// an index past the table, such as COUNT, gives false.
bool Gamepad::KeyState(Button button, int which) const {
    if (!currentKeyMapping || Index(button) >= currentKeyMapping->size()) return false;
    KeyCode key = (*currentKeyMapping)[Index(button)];
    if (!Bound(key)) return false;
    switch (which) {
        case 0: return In().GetKey(key);
        case 1: return In().GetKeyDown(key);
        default: return In().GetKeyUp(key);
    }
}

// UsingGamepad must come first: it is false without an instance, and the short circuit then keeps
// `instance->` from being reached.
bool Gamepad::GetButton(Button button) { return UsingGamepad() && instance->KeyState(button, 0); }
bool Gamepad::GetButtonDown(Button button) { return UsingGamepad() && instance->KeyState(button, 1); }
bool Gamepad::GetButtonUp(Button button) { return UsingGamepad() && instance->KeyState(button, 2); }

bool Gamepad::GetAxisInversion(Axis axis) {
    Gamepad* g = instance.get();
    int a = static_cast<int>(axis);
    // Even values are the X axes, which have no inversion flag. The range test also stops values
    // that would index outside the table.
    if (!g || !g->currentAxisInversionMapping || a % 2 == 0 || a < 0 || a >= 6) return false;
    // Maps 1, 3 and 5 to 0, 1 and 2: for D_PAD_Y, (5 + 1) / 2 - 1 = 2.
    return (*g->currentAxisInversionMapping)[static_cast<std::size_t>((a + 1) / 2 - 1)];
}

// Prefers a named axis of the current device and applies its inversion. Without a name, the
// direction pad is built from its buttons as -1, 0 or 1, with opposite buttons held together
// cancelling to 0; the stick axes then read 0.
float Gamepad::GetAxis(Axis axis) {
    Gamepad* g = instance.get();
    if (!g) return 0;
    std::string name = g->GetAxisNameFromMapping(axis);
    if (!name.empty()) {
        float v = In().GetAxis(name);
        return GetAxisInversion(axis) ? -v : v;
    }
    if (axis == Axis::D_PAD_X) return (GetButton(Button::LEFT) ? -1.0f : 0.0f) + (GetButton(Button::RIGHT) ? 1.0f : 0.0f);
    if (axis == Axis::D_PAD_Y) {
        float v = (GetButton(Button::DOWN) ? -1.0f : 0.0f) + (GetButton(Button::UP) ? 1.0f : 0.0f);
        return GetAxisInversion(Axis::D_PAD_Y) ? -v : v;
    }
    return 0;
}

// Records the button even when no gamepad is in use; bHighlightSelected stays set, so OnFrame can
// select it once a device becomes active. A null button clears the selection while a gamepad is in
// use.
void Gamepad::SetFirstButtonForNavigation(UIButton* button) {
    Gamepad* g = instance.get();
    if (!g) return;
    g->firstSelectedButtonForNavigation = button;
    g->bHighlightSelected = true;
    if (UsingGamepad()) Select(button ? button->owner() : nullptr);
}

void Gamepad::PushFirstButtonForNavigation(UIButton* button) {
    Gamepad* g = instance.get();
    if (!g) return;
    // The stack holds the earlier buttons, not the current one. With A current, pushing B leaves A
    // on the stack and B current; popping makes A current again. A null entry is valid and means
    // that no button was set before the push.
    g->firstSelectedButtonForNavigationStack.push_back(g->firstSelectedButtonForNavigation);
    SetFirstButtonForNavigation(button);
}

void Gamepad::PopFirstButtonForNavigation() {
    Gamepad* g = instance.get();
    if (!g) return;
    if (g->firstSelectedButtonForNavigationStack.empty()) {
        platform::Log("Gamepad.PopFirstButtonForNavigation: the stack is empty; each pop needs an earlier push.");
        return;
    }
    // The entry is copied out before pop_back, which destroys the stored element.
    platform::Ref<UIButton> top = g->firstSelectedButtonForNavigationStack.back();
    g->firstSelectedButtonForNavigationStack.pop_back();
    SetFirstButtonForNavigation(top.get());
}

// Gives null while no gamepad is in use, even if a first button has been recorded.
UIButton* Gamepad::GetFirstButtonForNavigation() {
    return UsingGamepad() ? instance->firstSelectedButtonForNavigation.get() : nullptr;
}

SceneObject* Gamepad::GetCurrentlySelected() {
    EventSystem* es = EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
}

void Gamepad::SetCurrentlySelected(UIButton* button) {
    if (UsingGamepad()) Select(button ? button->owner() : nullptr);
}

// Links active buttons from left to right by position, whatever their order in the argument: x
// values 300, 100, 200 are linked as 100, 200, 300.
void Gamepad::LinkButtonsHorizontally(const std::vector<UIButton*>& buttons) {
    std::vector<UIButton*> row;
    for (UIButton* b : buttons) {
        if (!b || !b->sceneObject().activeSelf()) continue;
        float x = b->sceneObject().position().x;
        // Buttons with exactly the same x count as one column; the first in the argument is kept
        // and later ones get no links from this call.
        bool same = std::any_of(row.begin(), row.end(), [x](UIButton* o) { return o->sceneObject().position().x == x; });
        if (!same) row.push_back(b);
    }
    std::stable_sort(row.begin(), row.end(),
                     [](UIButton* a, UIButton* b) { return a->sceneObject().position().x < b->sceneObject().position().x; });
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Works on a copy of the existing navigation, so links not set here survive, including the
        // outer link at each end of the row.
        platform::ui::Navigation nav = row[i]->navigation;
        nav.mode = platform::ui::Navigation::Mode::Explicit;
        if (i > 0) nav.selectOnLeft = row[i - 1];
        if (i + 1 < row.size()) nav.selectOnRight = row[i + 1];
        row[i]->navigation = nav;
    }
}

// ============================================================================ instance operations

bool Gamepad::DirectionPadIsButtons(const KeyTable* table) {
    if (!table) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!Bound((*table)[i])) return false;
    }
    return true;
}

KeyCode Gamepad::GetKeyCodeFromButton(Button button) const {
    if (!currentKeyMapping || Index(button) >= currentKeyMapping->size()) return NB;
    return (*currentKeyMapping)[Index(button)];
}

// An empty string means that no axis is mapped; GetAxis relies on this to fall back to the
// buttons.
std::string Gamepad::GetAxisNameFromMapping(Axis axis) const {
    auto i = static_cast<std::size_t>(axis);
    if (!currentAxisMapping || i >= currentAxisMapping->size()) return {};
    return (*currentAxisMapping)[i];
}

void Gamepad::ClearMappings(InputDevice& device) {
    device.name.clear();
    device.axisMapping = nullptr;
    device.axisInversionMapping = nullptr;
    device.keyMapping = nullptr;
    device.axisLogic1 = nullptr;
    device.axisLogic2 = nullptr;
}

// Sets only the key table. On a new InputDevice the axis pointers remain null, so GetAxis takes
// its direction pad from keys.
void Gamepad::MapRemote(InputDevice& device) { device.keyMapping = &keyMappingsAndroidRemote; }

void Gamepad::MapController(InputDevice& device) {
    device.axisMapping = &axisMappingsAndroidController;
    device.keyMapping = &keyMappingsAndroidController;
    device.axisInversionMapping = &axisInversionMappingsAndroidController;
}

// Copies the mappings into the current fields, so later queries need not go through the device. A
// null device changes nothing.
void Gamepad::SwitchToDevice(const std::shared_ptr<InputDevice>& device) {
    if (!device) return;
    currentDevice = device;
    currentDeviceName = device->name;
    currentAxisMapping = device->axisMapping;
    currentKeyMapping = device->keyMapping;
    currentAxisInversionMapping = device->axisInversionMapping;
    axisLogic1 = device->axisLogic1;
    axisLogic2 = device->axisLogic2;
    // Rearms DisableInputModule, so the module is cleared again the next time the gamepad falls
    // out of use.
    bAlreadyDisabledInputModule = false;
}

// Rebuilds the device list on every call, while previousDevices keeps one record for each raw
// joystick name. An unplugged joystick leaves the list but gets its old record back on return, and
// two joysticks with the same name share a record.
void Gamepad::MapDevices() {
    mInputDevices.clear();
    if (Global::UsingAndroidTV()) {
        auto remote = std::make_shared<InputDevice>();
        remote->name = "remote";
        MapRemote(*remote);
        mInputDevices.push_back(remote);
    }
    for (const std::string& raw : In().GetJoystickNames()) {
        if (QuibixString::Compare(raw, "")) continue;
        auto it = previousDevices.find(raw);
        if (it == previousDevices.end()) {
            auto device = std::make_shared<InputDevice>();
            device->name = QuibixString::ToLowerAscii(raw);
            bool remote = false;
            // Both sides are lowered and compared as substrings, so extra text around a known name
            // still matches. A name without a match is mapped as a controller.
            for (const char* r : {"Google Nexus Player Remote", "Android TV Remote", "Amazon Fire TV Remote"}) {
                if (device->name.find(QuibixString::ToLowerAscii(r)) != std::string::npos) remote = true;
            }
            if (remote) {
                MapRemote(*device);
            } else {
                MapController(*device);
            }
            // The key is the raw name, not the lowered one stored in the device, because the
            // lookup above uses the raw name.
            it = previousDevices.emplace(raw, device).first;
        }
        mInputDevices.push_back(it->second);
    }
}

void Gamepad::CheckForReturnToDefault() {
    // Also runs its body when no device was ever chosen, which keeps the default key table in
    // place until SwitchToDevice replaces it.
    if (In().touchCount() > 0 || In().GetKey(KeyCode::Escape) || !currentDevice) {
        currentDevice.reset();
        // Resetting the name is what makes UsingGamepad false, and with it the button queries.
        currentDeviceName.reset();
        currentAxisMapping = nullptr;
        axisLogic1 = nullptr;
        axisLogic2 = nullptr;
        currentAxisInversionMapping = nullptr;
        currentKeyMapping = &keyMappingsAndroid;
    }
}

// Writes the current mappings into the module when the device has changed since `previous`. An
// empty `previous` skips that comparison and forces the write.
void Gamepad::UpdateUIInputMappings(const std::optional<std::string>& previous) {
    QuibixStandaloneInputModule* m = inputModule.get();
    if (!m || !currentDevice || !currentDeviceName) return;
    if (previous && QuibixString::Compare(*previous, *currentDeviceName)) return;
    if (currentAxisMapping) {
        m->m_HorizontalAxis = GetAxisNameFromMapping(Axis::L_JOYSTICK_X);
        m->m_VerticalAxis = GetAxisNameFromMapping(Axis::L_JOYSTICK_Y);
        m->m_HorizontalAxis2 = GetAxisNameFromMapping(Axis::D_PAD_X);
        m->m_VerticalAxis2 = GetAxisNameFromMapping(Axis::D_PAD_Y);
    }
    // Index 0 is the flag of the left stick's Y axis and index 2 that of the direction pad,
    // matching the two vertical axes assigned above.
    m->verticalAxisInvert = currentAxisInversionMapping ? (*currentAxisInversionMapping)[0] : false;
    m->verticalAxis2Invert = currentAxisInversionMapping ? (*currentAxisInversionMapping)[2] : false;
    m->m_navigationPad = DirectionPadIsButtons(currentKeyMapping) ? currentKeyMapping : nullptr;
    m->axis1Logic = axisLogic1;
    m->axis2Logic = axisLogic2;
    // The submit key follows the device: KeypadEnter for the remote table, JoystickButton0 for the
    // controller table. An unbound ACTION leaves both submit fields as they are.
    if (currentKeyMapping && Bound((*currentKeyMapping)[Index(Button::ACTION)])) {
        m->m_SubmitButton.clear();
        m->m_SubmitButton_KC = (*currentKeyMapping)[Index(Button::ACTION)];
    }
}

// Clears the module's navigation inputs once for each spell without a gamepad; the static flag
// turns later calls into no-ops until SwitchToDevice resets it. `first_on` bypasses the flag for a
// module that has just been found.
void Gamepad::DisableInputModule(bool first_on) {
    QuibixStandaloneInputModule* m = inputModule.get();
    if (!m) return;
    if (bAlreadyDisabledInputModule && !first_on) return;
    bAlreadyDisabledInputModule = true;
    m->verticalAxisInvert = false;
    m->verticalAxis2Invert = false;
    m->axis1Logic = nullptr;
    m->axis2Logic = nullptr;
    m->m_navigationPad = nullptr;
    m->m_HorizontalAxis.clear();
    m->m_VerticalAxis.clear();
    m->m_HorizontalAxis2.clear();
    m->m_VerticalAxis2.clear();
    m->DEADZONE = 0.25f;
    EventSystem* es = EventSystem::current();
    if (SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr) {
        platform::ui::BaseEventData data(es);
        // Sends the deselect event to the object without changing what the event system holds as
        // selected.
        platform::ui::ExecuteEvents::Execute(selected, data, &platform::ui::IDeselectHandler::OnDeselect);
        m->DisableMouse();
    }
}

// Accepts the left stick or the direction pad past half travel. GetAxis has already applied
// inversion, so a raw Y of -0.8 on an inverted axis arrives as 0.8 and counts as UP.
bool Gamepad::IsSecretCodeButtonDown(QuibixSecretCodeInput direction) const {
    switch (direction) {
        case QuibixSecretCodeInput::UP: return GetAxis(Axis::L_JOYSTICK_Y) > 0.5f || GetAxis(Axis::D_PAD_Y) > 0.5f;
        case QuibixSecretCodeInput::DOWN: return GetAxis(Axis::L_JOYSTICK_Y) < -0.5f || GetAxis(Axis::D_PAD_Y) < -0.5f;
        case QuibixSecretCodeInput::LEFT: return GetAxis(Axis::L_JOYSTICK_X) < -0.5f || GetAxis(Axis::D_PAD_X) < -0.5f;
        case QuibixSecretCodeInput::RIGHT: return GetAxis(Axis::L_JOYSTICK_X) > 0.5f || GetAxis(Axis::D_PAD_X) > 0.5f;
    }
    return false;
}

// A step counts when the expected direction is released, not when it is pressed. Holding it sets
// the block flag, and the first call after release advances the index, so UP twice needs a release
// in between.
void Gamepad::ListenForQuibixSecretCode() {
    if (QuibixSecretCodeInputArrayNum < 0 || QuibixSecretCodeInputArrayNum >= 8) QuibixSecretCodeInputArrayNum = 0;
    QuibixSecretCodeInput expected = QuibixSecretCodeInputArray[static_cast<std::size_t>(QuibixSecretCodeInputArrayNum)];
    if (IsSecretCodeButtonDown(expected)) {
        bBlockQuibixSecretCodeInput = true;
        return;
    }
    if (!bBlockQuibixSecretCodeInput) {
        for (auto d : {QuibixSecretCodeInput::UP, QuibixSecretCodeInput::DOWN, QuibixSecretCodeInput::LEFT,
                       QuibixSecretCodeInput::RIGHT}) {
            // Reached only while no accepted press awaits its release; another direction here
            // sends the sequence back to the first step.
            if (d != expected && IsSecretCodeButtonDown(d)) QuibixSecretCodeInputArrayNum = 0;
        }
        return;
    }
    bBlockQuibixSecretCodeInput = false;
    if (++QuibixSecretCodeInputArrayNum >= 8) {
        // The index is back at 0 before the event runs, so the code can be entered again from the
        // start.
        QuibixSecretCodeInputArrayNum = 0;
        OnQuibixSecretCodeCode.Invoke();
    }
}

// ============================================================================ per frame

void Gamepad::OnFrame() {
    // Taken before the device scan, so UpdateUIInputMappings can compare the device of the last
    // frame with the one chosen now.
    std::optional<std::string> previous = currentDeviceName;
    if (!inputModule) {
        // A module found in this frame has not received any mappings yet; dropping the old name
        // makes the update below write them even if the device is unchanged.
        previous.reset();
        EventSystem* es = EventSystem::current();
        const float now = static_cast<float>(engine().realtimeSinceStartup());
        if (es && now > nextGamepadCheck + GAMEPAD_POLL_TIME) {
            nextGamepadCheck = now + GAMEPAD_POLL_TIME;
            if (auto* m = es->sceneObject().GetComponent<QuibixStandaloneInputModule>()) {
                inputModule = m;
                DisableInputModule(true);
            }
        }
    }
    MapDevices();
    // The breaks leave only the inner loops, so when several devices are active in one frame the
    // last in the list wins.
    for (const auto& device : mInputDevices) {
        if (device->keyMapping) {
            for (KeyCode k : *device->keyMapping) {
                if (Bound(k) && In().GetKey(k)) {
                    SwitchToDevice(device);
                    break;
                }
            }
        }
        if (device->axisMapping) {
            for (const std::string& name : *device->axisMapping) {
                if (!name.empty() && std::fabs(In().GetAxis(name)) > 0.5f) {
                    SwitchToDevice(device);
                    break;
                }
            }
        }
    }
    // Must follow the scan, so that a touch overrides a device chosen in the same frame.
    CheckForReturnToDefault();

    QuibixStandaloneInputModule* m = inputModule.get();
    if (UsingGamepad() && m) {
        UIButton* first = firstSelectedButtonForNavigation.get();
        if (!m->enabled()) {
            m->SetEnabled(true);
            if (first) {
                Select(first->owner());
                m->HighlightSelected();
            }
        }
        m->DisableMouse();
        SceneObject* selected = GetCurrentlySelected();
        auto* selectable = selected ? selected->GetComponent<platform::ui::Selectable>() : nullptr;
        bool unusable = !selected || !selectable || !selected->activeInHierarchy() || !selectable->IsInteractable() ||
                        !selectable->isActiveAndEnabled();
        // Repairs a missing or unusable selection, or carries out a request from
        // SetFirstButtonForNavigation. The request flag is cleared only once the first button can
        // be used, so a button that is still disabled is tried again on later frames.
        if (unusable || bHighlightSelected) {
            if (first && first->IsInteractable() && first->isActiveAndEnabled()) {
                Select(first->owner());
                m->HighlightSelected();
                bHighlightSelected = false;
            }
        }
        UpdateUIInputMappings(previous);
    } else if (m) {
        DisableInputModule(false);
    }
    // Comes last, so the code is read through the mappings settled in this frame.
    if (bListenForQuibixSecretCode) ListenForQuibixSecretCode();
}
