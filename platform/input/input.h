// Input: touches with phases, keys by code, the mouse, named axes and buttons, joystick names.
// The front end or a test script feeds events; they are applied at Stage::Input of the frame
// they are meant for, so every reader in a frame sees the same state.
//
// Per frame, at Stage::Input, in this order:
//   1. touches that ended or were cancelled in the previous frame are removed; the others turn
//      Stationary with no delta; the keys' went-down and went-up sets are cleared;
//   2. the events queued for this frame are applied in the order they were fed;
//   3. the named axes are smoothed with this frame's unscaled time.
// `Input` is the static facade over the current engine's InputService.
// Depends on: core (engine, log), math (Vector2).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/key_code.h"
#include "platform/math/vector.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class TouchType { Direct, Indirect, Stylus };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
};

// One input event of the feed.
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, TouchBegan, TouchMoved, TouchEnded, TouchCanceled, MouseMove, MouseScroll, Axis, Joysticks };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    int fingerId = 0;
    TouchType touchType = TouchType::Direct;
    Vector2 position;
    float value = 0;
    std::string name;
    std::vector<std::string> names;

    static InputEvent KeyDown(KeyCode key);
    static InputEvent KeyUp(KeyCode key);
    // Mouse buttons are the keys Mouse0 (left), Mouse1 (right), Mouse2 (middle)...
    static InputEvent MouseDown(int button);
    static InputEvent MouseUp(int button);
    static InputEvent MouseMove(Vector2 position);
    static InputEvent MouseScroll(Vector2 delta);
    static InputEvent TouchBegan(int fingerId, Vector2 position, TouchType type = TouchType::Direct);
    static InputEvent TouchMoved(int fingerId, Vector2 position);
    static InputEvent TouchEnded(int fingerId);
    static InputEvent TouchCanceled(int fingerId);
    // The raw value of a joystick axis by its name ("X axis", "Y axis", "3rd axis"...).
    static InputEvent Axis(std::string name, float value);
    static InputEvent Joysticks(std::vector<std::string> names);
};

// One entry of the named-axis table. Several entries may share a name; the axis then reads the
// entry with the largest magnitude, and the button is held when any entry's key is held.
struct InputAxis {
    enum class Source { Keys, JoystickAxis, MouseX, MouseY, MouseScroll };
    std::string name;
    Source source = Source::Keys;
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    std::string joystickAxis;  // for Source::JoystickAxis
    float gravity = 3;         // units per second back to 0 when no key is held
    float sensitivity = 3;     // units per second towards the keys' target
    float dead = 0.19f;        // joystick values smaller than this read 0
    bool snap = true;          // a reversed key direction starts from 0
    bool invert = false;
};

class InputService : public EngineService {
public:
    static constexpr std::size_t kReservedTouches = 10;
    static constexpr std::size_t kReservedEvents = 32;

    explicit InputService(Engine& engine);
    ~InputService() override;

    // ---- Feed. `framesAhead` 0 applies the event at the next Stage::Input (the current frame's
    // when it has not reached its input yet), 1 the one after, and so on.
    void Feed(InputEvent event, int framesAhead = 0);
    // Key down at the next frame, up `holdFrames` frames later.
    void PressKey(KeyCode key, int holdFrames = 1, int framesAhead = 0);
    // A touch that begins at the next frame and ends `holdFrames` frames later.
    void Tap(int fingerId, Vector2 position, int holdFrames = 1, int framesAhead = 0);
    std::size_t pendingEvents() const { return queue_.size(); }
    // Drops the queue and every key, touch, axis and button state.
    void Reset();

    // ---- Axis table (defaults: Horizontal, Vertical, Submit, Cancel, Jump, Fire1-3, Mouse X,
    // Mouse Y, Mouse ScrollWheel).
    void DefineAxis(InputAxis axis);
    void RemoveAxis(std::string_view name);

    // ---- Queries
    bool GetKey(KeyCode key) const { return held_.count(key) > 0; }
    bool GetKeyDown(KeyCode key) const { return down_.count(key) > 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) > 0; }
    bool anyKey() const { return !held_.empty(); }
    bool anyKeyDown() const { return !down_.empty(); }
    // Whether any key or button went up this frame.
    bool anyKeyUp() const { return !up_.empty(); }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    // An index outside [0, touchCount) is a caller's mistake: it asserts, and answers an
    // empty touch in a release build.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    Vector2 mousePosition() const { return mouse_; }
    Vector2 mouseScrollDelta() const { return scroll_; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // A named axis, or a raw joystick axis by its name. An unknown name logs one line (once per
    // name) and reads 0.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    const std::vector<std::string>& GetJoystickNames() const { return joysticks_; }

    // ---- The axis table by index (see AxisLookup)
    // Changes whenever an axis is defined or removed; never the same for two tables.
    std::uint64_t axisTableVersion() const { return tableVersion_; }
    // Moves whenever what the queries answer may have changed (an input stage that changed any
    // key, touch, mouse or axis state, a reset, an axis defined or removed).
    std::uint64_t stateVersion() const { return stateVersion_; }
    // The entries named `name` as one index, or -1 when no entry has that name.
    int FindAxisGroup(std::string_view name) const;
    // GetAxisRaw and GetButtonDown of a group's name, for an index FindAxisGroup answered
    // under the current table version.
    float GroupAxisRaw(int group) const;
    bool GroupButtonDown(int group) const;

    bool mousePresent() const { return mousePresent_; }
    bool touchSupported() const { return touchSupported_; }
    void SetMousePresent(bool present) { mousePresent_ = present; }
    void SetTouchSupported(bool supported) { touchSupported_ = supported; }

private:
    struct AxisState {
        InputAxis axis;
        float smoothed = 0;
        // The raw joystick value it reads, found on first use (the raw values' nodes are
        // never removed).
        mutable const float* raw = nullptr;
    };
    // The entries of one name, in table order.
    struct AxisGroup {
        std::string name;
        std::vector<std::size_t> entries;
    };

    void OnInputStage();
    void Apply(const InputEvent& event);
    float KeyTarget(const InputAxis& axis) const;
    float RawValue(const AxisState& state) const;
    bool KnownName(std::string_view name) const;
    void RebuildGroups();
    float GroupRaw(const AxisGroup& group) const;
    void WarnUnknown(std::string_view name) const;
    Touch* FindTouch(int fingerId);

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::int64_t frame_ = 0;  // Stage::Input passes so far
    // Ordered by frame, then by feed order; a vector so that feeding reuses its storage.
    std::vector<std::pair<std::int64_t, InputEvent>> queue_;
    std::vector<InputEvent> due_;  // this frame's events while they are applied

    std::set<KeyCode> held_, down_, up_;
    std::vector<Touch> touches_;
    Vector2 mouse_, previousMouse_, mouseDelta_, scroll_;
    std::map<std::string, float, std::less<>> rawAxes_;
    std::vector<AxisState> axes_;
    std::vector<AxisGroup> groups_;
    std::uint64_t tableVersion_ = 0;
    std::uint64_t stateVersion_ = 1;
    // Every key axis's smoothed value is 0; every key axis returns to 0 by a finite, non-negative
    // gravity.
    bool keysAtRest_ = true;
    bool steadyGravities_ = true;
    std::vector<std::string> joysticks_;
    bool mousePresent_ = true;
    bool touchSupported_ = true;
    mutable std::set<std::string, std::less<>> warned_;
};

// A named axis looked up in an InputService's axis table once: reads through it skip the search
// by name while the table (and the name asked for) stay as they were. Answers as GetAxisRaw and
// GetButtonDown do, warnings for unknown names included.
class AxisLookup {
public:
    float Raw(const InputService& input, std::string_view name);
    bool ButtonDown(const InputService& input, std::string_view name);

private:
    int Resolve(const InputService& input, std::string_view name);

    std::string name_;
    const InputService* input_ = nullptr;
    std::uint64_t table_ = 0;
    int group_ = -1;
    // The last answers of a group, kept for the input state they were read in.
    std::uint64_t rawState_ = 0, downState_ = 0;
    float raw_ = 0;
    bool down_ = false;
};

struct Input {
    static InputService& service();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    static int touchCount();
    static Touch GetTouch(int index);
    static Vector2 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static std::vector<std::string> GetJoystickNames();
    static bool mousePresent();
    static bool touchSupported();
};

}  // namespace platform
