/*
 * Turns queued input events into per-frame key, mouse, touch and axis state and answers queries
 * about it. Feed files an event under a coming frame number; on each Input stage the engine's hook
 * advances the frame, clears what lasts only one frame, applies the events now due and moves the
 * smoothed key axes. Queries made between two stages read that settled state. One version number
 * for the axis table and one for the state let AxisLookup reuse an answer until either changes.
 * The static facade forwards to the service of the current engine.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/math/same_bits.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Events

InputEvent InputEvent::KeyDown(KeyCode key) {
    InputEvent e;
    e.kind = Kind::KeyDown;
    e.key = key;
    return e;
}

InputEvent InputEvent::KeyUp(KeyCode key) {
    InputEvent e;
    e.kind = Kind::KeyUp;
    e.key = key;
    return e;
}

// Mouse buttons travel as ordinary key events, so they share the held, down and up bookkeeping of
// keys. The arithmetic needs the seven mouse key codes to be consecutive; a button outside 0..6 is
// clamped, so 9 presses button 6.
InputEvent InputEvent::MouseDown(int button) {
    return KeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(button, 0, 6)));
}

InputEvent InputEvent::MouseUp(int button) {
    return KeyUp(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + std::clamp(button, 0, 6)));
}

InputEvent InputEvent::MouseMove(Vector2 position) {
    InputEvent e;
    e.kind = Kind::MouseMove;
    e.position = position;
    return e;
}

InputEvent InputEvent::MouseScroll(Vector2 delta) {
    InputEvent e;
    e.kind = Kind::MouseScroll;
    // The position field carries the scroll amount here; Apply adds it to the frame's total
    // instead of storing it as a place.
    e.position = delta;
    return e;
}

InputEvent InputEvent::TouchBegan(int fingerId, Vector2 position, TouchType type) {
    InputEvent e;
    e.kind = Kind::TouchBegan;
    e.fingerId = fingerId;
    e.position = position;
    e.touchType = type;
    return e;
}

InputEvent InputEvent::TouchMoved(int fingerId, Vector2 position) {
    InputEvent e;
    e.kind = Kind::TouchMoved;
    e.fingerId = fingerId;
    e.position = position;
    return e;
}

InputEvent InputEvent::TouchEnded(int fingerId) {
    InputEvent e;
    e.kind = Kind::TouchEnded;
    e.fingerId = fingerId;
    return e;
}

InputEvent InputEvent::TouchCanceled(int fingerId) {
    InputEvent e;
    e.kind = Kind::TouchCanceled;
    e.fingerId = fingerId;
    return e;
}

InputEvent InputEvent::Axis(std::string name, float value) {
    InputEvent e;
    e.kind = Kind::Axis;
    e.name = std::move(name);
    e.value = value;
    return e;
}

InputEvent InputEvent::Joysticks(std::vector<std::string> names) {
    InputEvent e;
    e.kind = Kind::Joysticks;
    e.names = std::move(names);
    return e;
}

// ---------------------------------------------------------------------------------------------
// Service

namespace {

// One speed serves as both sensitivity and gravity, so the axis rises and falls at the same rate.
// At the default 3 units per second it takes a third of a second from 0 to 1.
InputAxis KeyAxis(std::string name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos, float speed = 3) {
    InputAxis a;
    a.name = std::move(name);
    a.negative = neg;
    a.positive = pos;
    a.altNegative = altNeg;
    a.altPositive = altPos;
    a.gravity = speed;
    a.sensitivity = speed;
    return a;
}

InputAxis StickAxis(std::string name, std::string joystickAxis, bool invert) {
    InputAxis a;
    a.name = std::move(name);
    a.source = InputAxis::Source::JoystickAxis;
    a.joystickAxis = std::move(joystickAxis);
    a.invert = invert;
    return a;
}

InputAxis MouseAxis(std::string name, InputAxis::Source source) {
    InputAxis a;
    a.name = std::move(name);
    a.source = source;
    a.sensitivity = 0.1f;
    return a;
}

// Table versions are unique across services, so a lookup never mistakes a new table for an old one.
std::uint64_t NextTableVersion() {
    static std::uint64_t last = 0;
    return ++last;
}

// Returns the target itself once it is within one step, so the value never overshoots and comes to
// rest at exactly 0. The tests for smoothed == 0 in the stage depend on that.
float MoveTowards(float value, float target, float step) {
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

}  // namespace

InputService::InputService(Engine& engine) : engine_(engine) {
    using K = KeyCode;
    // With a frame of 0.016 s the step is 16, far more than the distance of 1, so a single stage
    // completes the move.
    constexpr float kButton = 1000;  // buttons reach their value at once
    // Entries may share a name: the key and stick versions of "Horizontal" form one group, and a
    // query returns whichever has the larger magnitude.
    DefineAxis(KeyAxis("Horizontal", K::LeftArrow, K::RightArrow, K::A, K::D));
    DefineAxis(StickAxis("Horizontal", "X axis", false));
    // A stick's raw "Y axis" grows downwards; "Vertical" grows upwards.
    DefineAxis(KeyAxis("Vertical", K::DownArrow, K::UpArrow, K::S, K::W));
    DefineAxis(StickAxis("Vertical", "Y axis", true));
    DefineAxis(KeyAxis("Submit", K::None, K::Return, K::None, K::JoystickButton0, kButton));
    DefineAxis(KeyAxis("Submit", K::None, K::KeypadEnter, K::None, K::Space, kButton));
    DefineAxis(KeyAxis("Cancel", K::None, K::Escape, K::None, K::JoystickButton1, kButton));
    DefineAxis(KeyAxis("Jump", K::None, K::Space, K::None, K::JoystickButton3, kButton));
    DefineAxis(KeyAxis("Fire1", K::None, K::LeftControl, K::None, K::Mouse0, kButton));
    DefineAxis(KeyAxis("Fire2", K::None, K::LeftAlt, K::None, K::Mouse1, kButton));
    DefineAxis(KeyAxis("Fire3", K::None, K::LeftShift, K::None, K::Mouse2, kButton));
    DefineAxis(MouseAxis("Mouse X", InputAxis::Source::MouseX));
    DefineAxis(MouseAxis("Mouse Y", InputAxis::Source::MouseY));
    DefineAxis(MouseAxis("Mouse ScrollWheel", InputAxis::Source::MouseScroll));
    for (const char* raw : {"X axis", "Y axis", "3rd axis", "4th axis", "5th axis", "6th axis", "7th axis",
                            "8th axis", "9th axis", "10th axis"}) {
        // Listing the raw axes at 0 makes their names known, so reading one before its first event
        // gives 0 without a warning.
        rawAxes_[raw] = 0;
    }
    // Room for the fingers a screen reports at once and a few frames of queued events, so
    // the first touches in play grow no list.
    touches_.reserve(kReservedTouches);
    queue_.reserve(kReservedEvents);
    due_.reserve(kReservedEvents);
    // Registered last, when the tables the hook works on are complete.
    hook_ = engine_.AddStageHook(Stage::Input, [this] { OnInputStage(); });
}

// The hook's function holds a pointer to this service, so it must be removed before the service is
// gone.
InputService::~InputService() { engine_.RemoveStageHook(hook_); }

void InputService::Feed(InputEvent event, int framesAhead) {
    // The stage increments frame_ before it collects due events, so the next stage is the earliest
    // an event can apply. With frame_ at 10, framesAhead 0 gives frame 11 and 2 gives 13; negative
    // values count as 0.
    const std::int64_t frame = frame_ + 1 + std::max(framesAhead, 0);
    // After every event already due by that frame, so events of one frame keep their feed order.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), frame,
                               [](std::int64_t f, const std::pair<std::int64_t, InputEvent>& e) { return f < e.first; });
    queue_.emplace(at, frame, std::move(event));
}

// With holdFrames 0 both events fall in the same frame: the key is then in the down and up sets
// for that frame but no longer in the held set.
void InputService::PressKey(KeyCode key, int holdFrames, int framesAhead) {
    Feed(InputEvent::KeyDown(key), framesAhead);
    Feed(InputEvent::KeyUp(key), framesAhead + std::max(holdFrames, 0));
}

// With holdFrames 0 the touch begins and ends in one stage, so queries see it once, with phase
// Ended, and never as Began.
void InputService::Tap(int fingerId, Vector2 position, int holdFrames, int framesAhead) {
    Feed(InputEvent::TouchBegan(fingerId, position), framesAhead);
    Feed(InputEvent::TouchEnded(fingerId), framesAhead + std::max(holdFrames, 0));
}

// Drops queued events and current state but keeps the axis table, the frame number and the mouse
// position. Held keys vanish without an up event, and setting the previous mouse position to the
// current one avoids a false movement in the next frame.
void InputService::Reset() {
    stateVersion_++;
    queue_.clear();
    held_.clear();
    down_.clear();
    up_.clear();
    touches_.clear();
    mouseDelta_ = scroll_ = Vector2();
    previousMouse_ = mouse_;
    // The entries are zeroed, not erased, because RawValue keeps pointers to them.
    for (auto& [name, value] : rawAxes_) value = 0;
    for (auto& a : axes_) a.smoothed = 0;
    keysAtRest_ = true;
    joysticks_.clear();
}

// Appends even when the name exists already, which is how several sources come to feed one axis.
void InputService::DefineAxis(InputAxis axis) {
    axes_.push_back({std::move(axis), 0});
    RebuildGroups();
}

// Removes every entry of that name. Later entries move down, so the indices held by the groups
// must be rebuilt.
void InputService::RemoveAxis(std::string_view name) {
    axes_.erase(std::remove_if(axes_.begin(), axes_.end(), [name](const AxisState& a) { return a.axis.name == name; }),
                axes_.end());
    RebuildGroups();
}

// Groups entries by name in order of first appearance and stores indices into axes_. With the
// default table, group 0 is "Horizontal" with entries 0 and 1, and group 1 is "Vertical" with 2
// and 3. It must run after every change to axes_.
void InputService::RebuildGroups() {
    groups_.clear();
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        const std::string& name = axes_[i].axis.name;
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const AxisGroup& g) { return g.name == name; });
        if (it == groups_.end()) {
            groups_.push_back({name, {}});
            // The insertion may have moved the storage, so the iterator is taken anew.
            it = groups_.end() - 1;
        }
        it->entries.push_back(i);
    }
    // A negative gravity would push a resting axis away from 0, and an infinite one times a zero
    // delta is not a number. Only without such key axes may the stage skip its smoothing loop.
    steadyGravities_ = std::all_of(axes_.begin(), axes_.end(), [](const AxisState& s) {
        return s.axis.source != InputAxis::Source::Keys || (s.axis.gravity >= 0 && std::isfinite(s.axis.gravity));
    });
    // The new table version makes lookups search for their group again; the new state version
    // makes them discard cached values.
    tableVersion_ = NextTableVersion();
    stateVersion_++;
}

int InputService::FindAxisGroup(std::string_view name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Runs once per Input stage, and the order matters: one-frame state is cleared before the due
// events are applied, so that what they set stays visible until the next stage, and axes are
// smoothed last, from the keys as they now stand.
void InputService::OnInputStage() {
    frame_++;
    // Whether anything a query answers may differ from the last stage's answers.
    const std::size_t touchesBefore = touches_.size();
    // Ended and canceled touches stay readable for one frame and leave the list here, at the
    // following stage.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    // Clearing a non-empty down or up set, or a scroll amount, alters answers even if no new event
    // arrives, so it counts as a change.
    bool changed = touches_.size() != touchesBefore || !down_.empty() || !up_.empty() || scroll_.x != 0 ||
                   scroll_.y != 0;
    for (auto& t : touches_) {
        if (t.phase != TouchPhase::Stationary || t.deltaPosition.x != 0 || t.deltaPosition.y != 0) changed = true;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
    }
    down_.clear();
    up_.clear();
    scroll_ = Vector2();
    // Saved before the events apply, so the delta covers all moves of the frame: from x = 2, moves
    // to 5 and then 9 give 7.
    previousMouse_ = mouse_;
    const Vector2 lastMouseDelta = mouseDelta_;

    // The due events leave the queue in one piece before any is applied (events fed meanwhile are
    // due in a later frame).
    std::size_t due = 0;
    while (due < queue_.size() && queue_[due].first <= frame_) ++due;
    due_.clear();
    for (std::size_t i = 0; i < due; ++i) due_.push_back(std::move(queue_[i].second));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(due));
    for (const InputEvent& event : due_) Apply(event);
    // Any applied event counts, even one without effect such as a repeated KeyDown; the cost is
    // only that lookups recompute once.
    if (!due_.empty()) changed = true;
    due_.clear();
    mouseDelta_ = Vector2(mouse_.x - previousMouse_.x, mouse_.y - previousMouse_.y);
    if (!SameBits(mouseDelta_.x, lastMouseDelta.x) || !SameBits(mouseDelta_.y, lastMouseDelta.y)) changed = true;

    const float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
    // Every key axis at rest with no key held: each would be passed by below.
    if (keysAtRest_ && held_.empty() && steadyGravities_ && dt >= 0 && std::isfinite(dt)) {
        // The shortcut must still publish changes found above, such as a new touch or mouse
        // movement. keysAtRest_ stays true, since no axis has moved.
        if (changed) stateVersion_++;
        return;
    }
    bool atRest = true;
    for (auto& state : axes_) {
        const InputAxis& a = state.axis;
        // Stick and mouse axes are not smoothed; RawValue reads them on demand.
        if (a.source != InputAxis::Source::Keys) continue;
        // At rest with no key held: it would move towards 0 by a step that leaves it there.
        if (state.smoothed == 0 && held_.empty() && a.gravity * dt >= 0) continue;
        const float before = state.smoothed;
        float target = KeyTarget(a);
        if (target != 0) {
            // With snap, reversing direction starts from 0: at 0.6 with target -1 and a step of
            // 0.05 the result is -0.05, where without snap it would be 0.55.
            if (a.snap && state.smoothed * target < 0) state.smoothed = 0;
            // Sensitivity sets the speed towards a pressed direction, gravity the speed back to 0.
            // At sensitivity 3 and a frame of 0.02 s the step is 0.06, so a full press takes 17
            // stages.
            state.smoothed = MoveTowards(state.smoothed, target, a.sensitivity * dt);
        } else {
            state.smoothed = MoveTowards(state.smoothed, 0, a.gravity * dt);
        }
        if (!SameBits(state.smoothed, before)) changed = true;
        if (state.smoothed != 0) atRest = false;
    }
    // Lets the next stage take the shortcut above if no key is held by then.
    keysAtRest_ = atRest;
    if (changed) stateVersion_++;
}

// The pointer leads into touches_ and is valid only until that list is next changed; Apply uses it
// at once and does not keep it.
Touch* InputService::FindTouch(int fingerId) {
    for (auto& t : touches_) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

void InputService::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::KeyDown:
            // None never enters the key sets, since axes use it to mark an unused key slot.
            if (e.key == KeyCode::None) break;
            // Only a key not already held counts as newly down, so repeated KeyDown events during
            // a hold do not report further presses.
            if (held_.insert(e.key).second) down_.insert(e.key);
            break;
        case Kind::KeyUp:
            // A release without a matching press is ignored and reports nothing.
            if (held_.erase(e.key) > 0) up_.insert(e.key);
            break;
        case Kind::TouchBegan: {
            // There is one entry per finger id. A second begin overwrites the existing entry, even
            // one that ended earlier in the same frame, and that end is then not reported.
            Touch* t = FindTouch(e.fingerId);
            if (!t) {
                touches_.push_back({});
                t = &touches_.back();
            }
            *t = Touch{e.fingerId, e.position, Vector2(), 1, TouchPhase::Began, e.touchType};
            break;
        }
        case Kind::TouchMoved:
        case Kind::TouchEnded:
        case Kind::TouchCanceled: {
            Touch* t = FindTouch(e.fingerId);
            // An ended touch is still listed until the next stage but accepts no more events.
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                Log("Input: no touch with finger id " + std::to_string(e.fingerId) + " is down; event ignored.");
                break;
            }
            if (e.kind == Kind::TouchMoved) {
                // Moves within one frame add up: from x = 10, moves to 14 and 20 give a delta of 4
                // and then 10.
                t->deltaPosition = Vector2(t->deltaPosition.x + e.position.x - t->position.x,
                                           t->deltaPosition.y + e.position.y - t->position.y);
                t->position = e.position;
                // A touch that begins and moves in the same frame keeps phase Began, so its start
                // is not hidden from queries; the delta still shows the movement.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            } else {
                // Position and delta keep their last values, so the final frame of a touch still
                // tells where it was.
                t->phase = e.kind == Kind::TouchEnded ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        }
        case Kind::MouseMove:
            mouse_ = e.position;
            break;
        case Kind::MouseScroll:
            scroll_ = Vector2(scroll_.x + e.position.x, scroll_.y + e.position.y);
            break;
        case Kind::Axis:
            // The finite test comes first because clamping does not remove a NaN. An unfamiliar
            // name creates an entry and is known from then on, and the value holds until the next
            // event for that axis.
            rawAxes_[e.name] = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
            break;
        case Kind::Joysticks:
            joysticks_ = e.names;
            break;
    }
}

Touch InputService::GetTouch(int index) const {
    assert(index >= 0 && index < touchCount() && "Input.GetTouch: index out of range; check touchCount first.");
    // Where assertions are compiled out, a bad index yields a default Touch instead of reading
    // past the list.
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[static_cast<std::size_t>(index)];
}

namespace {
// Unlike the event makers, queries do not clamp: button 9 becomes None and is not mistaken for
// button 6.
KeyCode MouseKey(int button) {
    if (button < 0 || button > 6) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
}  // namespace

bool InputService::GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
bool InputService::GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
bool InputService::GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }

float InputService::KeyTarget(const InputAxis& a) const {
    // Negative zero for an inverted axis matches what the last line yields when v is 0, so this
    // shortcut returns the very same bits.
    if (held_.empty()) return a.invert ? -0.0f : 0.0f;
    float v = 0;
    // The main and alternative keys do not add up, and opposite directions cancel, so the result
    // is -1, 0 or 1.
    if (GetKey(a.positive) || GetKey(a.altPositive)) v += 1;
    if (GetKey(a.negative) || GetKey(a.altNegative)) v -= 1;
    return a.invert ? -v : v;
}

float InputService::RawValue(const AxisState& state) const {
    const InputAxis& a = state.axis;
    switch (a.source) {
        case InputAxis::Source::Keys: return KeyTarget(a);
        case InputAxis::Source::JoystickAxis: {
            // The map is searched only until the raw axis is found; the pointer is then kept in
            // the entry. While no such axis exists the value is 0 and the search is repeated on
            // each read.
            if (!state.raw) {
                if (auto it = rawAxes_.find(a.joystickAxis); it != rawAxes_.end()) state.raw = &it->second;
            }
            float v = state.raw ? *state.raw : 0;
            // Values inside the dead zone become 0 and the rest are not rescaled: with dead at
            // 0.2, 0.19 reads 0 and 0.21 stays 0.21.
            if (std::fabs(v) < a.dead) v = 0;
            return a.invert ? -v : v;
        }
        // Mouse values are not clamped: at sensitivity 0.1 a movement of 12 reads 1.2.
        case InputAxis::Source::MouseX: return mouseDelta_.x * a.sensitivity * (a.invert ? -1 : 1);
        case InputAxis::Source::MouseY: return mouseDelta_.y * a.sensitivity * (a.invert ? -1 : 1);
        case InputAxis::Source::MouseScroll: return scroll_.y * a.sensitivity * (a.invert ? -1 : 1);
    }
    return 0;
}

bool InputService::KnownName(std::string_view name) const {
    if (rawAxes_.find(name) != rawAxes_.end()) return true;
    return std::any_of(axes_.begin(), axes_.end(), [name](const AxisState& a) { return a.axis.name == name; });
}

void InputService::WarnUnknown(std::string_view name) const {
    // The set of names already reported limits the log to one line per name, even when a query is
    // repeated every frame; Reset does not clear it.
    if (warned_.insert(std::string(name)).second) {
        Log("Input: the axis or button '" + std::string(name) + "' is not set up; it reads 0.");
    }
}

// A name in the axis table takes precedence over a raw axis of the same name. Only if neither
// exists is the name reported as unknown.
float InputService::GetAxis(std::string_view name) const {
    if (const int group = FindAxisGroup(name); group >= 0) {
        float best = 0;
        for (std::size_t i : groups_[static_cast<std::size_t>(group)].entries) {
            const AxisState& state = axes_[i];
            float v = state.axis.source == InputAxis::Source::Keys ? state.smoothed : RawValue(state);
            // The strict comparison lets the earlier entry win a tie: with the keys at 1 and the
            // stick at -1, the result is 1.
            if (std::fabs(v) > std::fabs(best)) best = v;
        }
        return best;
    }
    if (auto it = rawAxes_.find(name); it != rawAxes_.end()) return it->second;
    WarnUnknown(name);
    return 0;
}

// Picks the largest magnitude as GetAxis does, but takes key axes unsmoothed, so a key press
// counts in full at once.
float InputService::GroupRaw(const AxisGroup& group) const {
    float best = 0;
    for (std::size_t i : group.entries) {
        float v = RawValue(axes_[i]);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

float InputService::GetAxisRaw(std::string_view name) const {
    if (const int group = FindAxisGroup(name); group >= 0) return GroupRaw(groups_[static_cast<std::size_t>(group)]);
    if (auto it = rawAxes_.find(name); it != rawAxes_.end()) return it->second;
    WarnUnknown(name);
    return 0;
}

// The index must come from FindAxisGroup on the current table; after an axis is added or removed
// it may name another group.
float InputService::GroupAxisRaw(int group) const {
    assert(group >= 0 && static_cast<std::size_t>(group) < groups_.size());
    return GroupRaw(groups_[static_cast<std::size_t>(group)]);
}

namespace {
template <typename Pred>
bool AnyKeyOf(const InputAxis& a, Pred pred) {
    // Negative keys count as well, so a button query on "Horizontal" is true while either
    // direction's key is held.
    for (KeyCode k : {a.negative, a.positive, a.altNegative, a.altPositive}) {
        if (k != KeyCode::None && pred(k)) return true;
    }
    return false;
}
}  // namespace

// A raw axis name is known and so causes no warning, but it has no keys of its own, so unless the
// table also has that name the answer is false.
bool InputService::GetButton(std::string_view name) const {
    if (!KnownName(name)) WarnUnknown(name);
    return std::any_of(axes_.begin(), axes_.end(), [&](const AxisState& s) {
        return s.axis.name == name && AnyKeyOf(s.axis, [this](KeyCode k) { return GetKey(k); });
    });
}

bool InputService::GetButtonDown(std::string_view name) const {
    if (!KnownName(name)) WarnUnknown(name);
    return std::any_of(axes_.begin(), axes_.end(), [&](const AxisState& s) {
        return s.axis.name == name && AnyKeyOf(s.axis, [this](KeyCode k) { return GetKeyDown(k); });
    });
}

// One released key is enough. If Return goes up while Space is still held, "Submit" reports up
// although GetButton is still true for it.
bool InputService::GetButtonUp(std::string_view name) const {
    if (!KnownName(name)) WarnUnknown(name);
    return std::any_of(axes_.begin(), axes_.end(), [&](const AxisState& s) {
        return s.axis.name == name && AnyKeyOf(s.axis, [this](KeyCode k) { return GetKeyUp(k); });
    });
}

// Gives the same answer as GetButtonDown for the group's name, but visits only the group's entries
// and compares no strings.
bool InputService::GroupButtonDown(int group) const {
    assert(group >= 0 && static_cast<std::size_t>(group) < groups_.size());
    for (std::size_t i : groups_[static_cast<std::size_t>(group)].entries) {
        if (AnyKeyOf(axes_[i].axis, [this](KeyCode k) { return GetKeyDown(k); })) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// AxisLookup

int AxisLookup::Resolve(const InputService& input, std::string_view name) {
    // The index is reused only while service, table version and name all match; a change in any of
    // them forces a new search.
    if (input_ != &input || table_ != input.axisTableVersion() || name_ != name) {
        group_ = input.FindAxisGroup(name);
        name_.assign(name);
        input_ = &input;
        table_ = input.axisTableVersion();
        // Zero marks both cached answers as stale; the service has already raised its state
        // version while defining its default axes.
        rawState_ = downState_ = 0;
    }
    return group_;
}

float AxisLookup::Raw(const InputService& input, std::string_view name) {
    const int group = Resolve(input, name);
    // Without a group the name may still be a raw axis, or unknown and due a warning, so the full
    // query runs each time and nothing is cached.
    if (group < 0) return input.GetAxisRaw(name);
    // However often it is asked between two state changes, the group is evaluated once.
    if (rawState_ != input.stateVersion()) {
        raw_ = input.GroupAxisRaw(group);
        rawState_ = input.stateVersion();
    }
    return raw_;
}

bool AxisLookup::ButtonDown(const InputService& input, std::string_view name) {
    const int group = Resolve(input, name);
    if (group < 0) return input.GetButtonDown(name);
    // This answer has its own version mark, so refreshing the raw value does not make an old
    // button answer look current.
    if (downState_ != input.stateVersion()) {
        down_ = input.GroupButtonDown(group);
        downState_ = input.stateVersion();
    }
    return down_;
}

// ---------------------------------------------------------------------------------------------
// Facade

InputService& Input::service() { return Engine::Current().Service<InputService>(); }
// The service is looked up on each call, so these forwarders follow whichever engine is current.
bool Input::GetKey(KeyCode key) { return service().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return service().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return service().GetKeyUp(key); }
bool Input::anyKey() { return service().anyKey(); }
bool Input::anyKeyDown() { return service().anyKeyDown(); }
int Input::touchCount() { return service().touchCount(); }
Touch Input::GetTouch(int index) { return service().GetTouch(index); }
Vector2 Input::mousePosition() { return service().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return service().mouseScrollDelta(); }
bool Input::GetMouseButton(int button) { return service().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return service().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return service().GetMouseButtonUp(button); }
float Input::GetAxis(std::string_view name) { return service().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return service().GetAxisRaw(name); }
bool Input::GetButton(std::string_view name) { return service().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return service().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return service().GetButtonUp(name); }
std::vector<std::string> Input::GetJoystickNames() { return service().GetJoystickNames(); }
bool Input::mousePresent() { return service().mousePresent(); }
bool Input::touchSupported() { return service().touchSupported(); }

}  // namespace platform
