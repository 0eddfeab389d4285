/*
 * Turns touches and mouse state into pointer events on scene objects. Each pointer id has a record
 * that lives across frames; it is refreshed from the input and a raycast, then passed through the
 * press, move and drag steps in that order. Those steps share the record's press, drag and hover
 * fields, so what one step clears the next one sees. Hover is kept as a list of entered objects,
 * from which exit events are later sent. Removed touch records wait as spare map nodes for the
 * next new pointer.
 */
#include "platform/ui/input_module.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {
namespace {

// The hits of one pointer's raycast, kept so that their storage is reused.
std::vector<RaycastResult>& RaycastScratch() {
    // One list serves all callers, so a caller must take what it needs and clear the list before
    // another raycast uses it.
    static std::vector<RaycastResult> hits;
    return hits;
}

}  // namespace

// ============================================================================ BaseInputModule

EventSystem* BaseInputModule::eventSystem() const { return sceneObject().GetComponent<EventSystem>(); }

// Compares squared lengths, so no root is needed; a vector exactly at the dead zone still counts
// as a move. (0.8, -0.3) with dead zone 0.6 gives 0.73 against 0.36, then Right as x is the
// larger. Equal sizes go to the vertical axis.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
    if (Vector2(x, y).sqrMagnitude() < deadZone * deadZone) return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

AxisEventData BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone) {
    AxisEventData data(eventSystem());
    data.moveVector = Vector2(x, y);
    data.moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return data;
}

// Takes the first valid hit in the list's own order, so that order decides which object wins;
// without one the result is a default RaycastResult.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const auto& r : results) {
        if (r.isValid()) return r;
    }
    return {};
}

// Climbs from a and checks each step against b and all its parents, so the deepest shared object
// is found first. Either object can itself be the answer; a null argument gives null.
SceneObject* BaseInputModule::FindCommonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* x = a; x; x = x->parent()) {
        for (SceneObject* y = b; y; y = y->parent()) {
            if (x == y) return x;
        }
    }
    return nullptr;
}

// Moves the hover from the record's current object to newEnter. Going from Panel/A to Panel/B
// sends an exit to A and an enter to B, while Panel, the common root, stays hovered and hears
// nothing. A null newEnter leaves everything.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
    ++recordChanges_;
    // Without a previous object there is no chain to climb, so the exits go by the hovered list;
    // this also reaches parents still listed after the entered object itself is gone.
    if (!newEnter || !data.pointerEnter) {
        for (auto& h : data.hovered) {
            if (SceneObject* o = h.get()) ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
        }
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.get() == newEnter) return;
    SceneObject* common = FindCommonRoot(data.pointerEnter.get(), newEnter);
    if (SceneObject* old = data.pointerEnter.get()) {
        for (SceneObject* o = old; o && o != common; o = o->parent()) {
            ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
            // Entries that no longer refer to an object are swept out on the same pass.
            data.hovered.erase(std::remove_if(data.hovered.begin(), data.hovered.end(),
                                              [o](const Ref<SceneObject>& r) { return !r || r.get() == o; }),
                               data.hovered.end());
        }
    }
    // Set before the enter events, so their handlers already find the new object in the record.
    data.pointerEnter = newEnter;
    for (SceneObject* o = newEnter; o && o != common; o = o->parent()) {
        ExecuteEvents::Execute(o, data, &IPointerEnterHandler::OnPointerEnter);
        data.hovered.emplace_back(o);
    }
}

void BaseInputModule::OnEnabled() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

void BaseInputModule::OnDisabled() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

// ============================================================================ PointerInputModule

namespace {

// A fresh record in `data`'s place; its hovered list keeps its storage.
void Renew(PointerEventData& data, EventSystem* es) {
    // Assigning a new record would drop the list's storage, so it is moved aside, emptied of its
    // references and put back.
    std::vector<Ref<SceneObject>> hovered = std::move(data.hovered);
    hovered.clear();
    data = PointerEventData(es);
    data.hovered = std::move(hovered);
}

}  // namespace

// Makes the spare map nodes up front by inserting into a scratch map and extracting again.
// Extraction leaves that map empty, so key 0 can serve every round.
PointerInputModule::PointerInputModule() {
    std::map<int, PointerEventData> made;
    spares_.reserve(kReservedPointers);
    for (std::size_t i = 0; i < kReservedPointers; ++i) {
        made.emplace(0, PointerEventData()).first->second.hovered.reserve(kReservedHovered);
        spares_.push_back(made.extract(0));
    }
}

// Finds or makes the record of a pointer and reports through `created` which it was. The reference
// stays good while other pointers come and go, as map nodes do not move, but not past the removal
// of this id.
PointerEventData& PointerInputModule::GetPointerData(int id, bool& created) {
    auto it = pointers_.find(id);
    created = it == pointers_.end();
    if (created) {
        ++recordChanges_;
        if (!spares_.empty()) {
            auto node = std::move(spares_.back());
            spares_.pop_back();
            // The key of an extracted node may be changed, so the node goes back in under the new
            // id without an allocation.
            node.key() = id;
            Renew(node.mapped(), eventSystem());
            it = pointers_.insert(std::move(node)).position;
        } else {
            it = pointers_.emplace(id, PointerEventData(eventSystem())).first;
            it->second.hovered.reserve(kReservedHovered);
        }
        it->second.pointerId = id;
    }
    return it->second;
}

void PointerInputModule::RemovePointerData(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    ++recordChanges_;
    auto node = pointers_.extract(it);
    // Emptied now, so that it holds no references while it waits.
    Renew(node.mapped(), nullptr);
    spares_.push_back(std::move(node));
}

// Unlike GetPointerData, never makes a record: an unknown id gives null.
PointerEventData* PointerInputModule::FindPointerData(int id) {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released) {
    bool created = false;
    PointerEventData& data = GetPointerData(touch.fingerId, created);
    data.Reset();
    // A finger seen for the first time counts as pressed whatever its phase, so a touch whose
    // beginning was not handled here still gets its press.
    pressed = created || touch.phase == TouchPhase::Began;
    released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (created) data.position = touch.position;
    // Must come before the position is overwritten. From (100, 50) to (110, 45) the delta is (10,
    // -5); a press has none.
    data.delta = pressed ? Vector2::zero() : touch.position - data.position;
    data.position = touch.position;
    data.button = PointerEventData::InputButton::Left;
    if (EventSystem* es = eventSystem()) {
        std::vector<RaycastResult>& hits = RaycastScratch();
        // The raycast reads the record, so the new position has to be in place by now.
        es->RaycastAll(data, hits);
        data.pointerCurrentRaycast = FindFirstRaycast(hits);
        hits.clear();
    }
    return data;
}

PointerEventData& PointerInputModule::GetMousePointerEventData(int id) {
    bool created = false;
    PointerEventData& data = GetPointerData(id, created);
    data.Reset();
    Vector2 pos = input().mousePosition();
    // A new record starts at the mouse, so its first delta is zero and not a jump from the default
    // position.
    if (created) data.position = pos;
    data.delta = pos - data.position;
    data.position = pos;
    data.scrollDelta = input().mouseScrollDelta();
    data.button = id == kMouseRightId    ? PointerEventData::InputButton::Right
                  : id == kMouseMiddleId ? PointerEventData::InputButton::Middle
                                         : PointerEventData::InputButton::Left;
    if (EventSystem* es = eventSystem()) {
        MouseHits& kept = mouseHits_;
        // Both counts are read before the raycast. Should one rise while it runs, the kept answer
        // carries the older count and is asked for again next time.
        const std::uint64_t deliveries = ExecuteEvents::deliveries();
        const std::uint64_t changes = engine().sceneChanges();
        // The last hit is reused only while the mouse rests at exactly the same point, no event
        // has been delivered and the scene count stands still.
        if (!kept.valid || kept.position.x != pos.x || kept.position.y != pos.y || kept.deliveries != deliveries ||
            kept.sceneChanges != changes) {
            std::vector<RaycastResult>& hits = RaycastScratch();
            es->RaycastAll(data, hits);
            kept.first = FindFirstRaycast(hits);
            hits.clear();
            kept.position = pos;
            kept.deliveries = deliveries;
            kept.sceneChanges = changes;
            kept.valid = true;
        }
        data.pointerCurrentRaycast = kept.first;
    }
    return data;
}

std::uint64_t PointerInputModule::KeptRaycastAnswer(const Vector2& position) const {
    if (!eventSystem()) return 0;
    return engine().Service<UIService>().KeptAnswer(position);
}

bool PointerInputModule::ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold,
                                         bool useDragThreshold) {
    if (!useDragThreshold) return true;
    // Squared on both sides; with threshold 10 a move of (6, 8) gives 100 against 100 and starts
    // the drag.
    return (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

// With nothing under the pointer the target is null, which sends the exits for everything hovered.
void PointerInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
    SceneObject* drag = data.pointerDrag.get();
    // A resting pointer sends no drag events, even in the middle of a drag.
    if (!data.IsPointerMoving() || !drag) return;
    EventSystem* es = eventSystem();
    float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
    if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
        ExecuteEvents::Execute(drag, data, &IBeginDragHandler::OnBeginDrag);
        // Set after the event, so OnBeginDrag still sees dragging as false. The same call goes on
        // to send the first OnDrag.
        data.dragging = true;
    }
    if (data.dragging && data.pointerDrag) {
        // When the drag belongs to another object than the press, the press is called off: a
        // button inside a scrolling list gets its pointer up and no click once the list is
        // dragged. If both are the same object, the press stays and can still end in a click.
        if (data.pointerPress.get() != data.pointerDrag.get()) {
            if (SceneObject* press = data.pointerPress.get()) ExecuteEvents::Execute(press, data, &IPointerUpHandler::OnPointerUp);
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
        // Fetched again, as the handlers called above may have changed the record.
        if (SceneObject* d = data.pointerDrag.get()) ExecuteEvents::Execute(d, data, &IDragHandler::OnDrag);
    }
}

// Only clears the selection and never sets one. A press on something whose select handler is the
// selected object leaves it alone; a press on empty space clears it.
void PointerInputModule::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data) {
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (handler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, data);
}

// Handles the press and then the release; both flags may be set in one call, which then runs a
// whole click.
void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    SceneObject* over = data.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2::zero();
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Done before the pointer down event, so that a selection made by its handler is not
        // cleared again.
        DeselectIfSelectionChanged(over, data);
        // A touch has no hover before it lands, so its enter events are sent here, ahead of the
        // pointer down.
        if (data.pointerEnter.get() != over) {
            HandlePointerExitAndEnter(data, over);
            data.pointerEnter = over;
        }
        SceneObject* press = ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
        // An object that only handles clicks takes the press too, or the release would find no
        // press to match.
        if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        float now = static_cast<float>(engine().realtimeSinceStartup());
        // Presses on the same object at 1.0, 1.2 and 1.4 seconds count 1, 2 and 3, since each is
        // measured from the one before.
        if (press && press == data.lastPress.get() && now - data.clickTime < 0.3f) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.clickTime = now;
        data.SetPointerPress(press);
        data.rawPointerPress = over;
        // The drag target is settled at the press; ProcessDrag starts the drag once the pointer
        // has moved far enough.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (SceneObject* d = data.pointerDrag.get()) {
            ExecuteEvents::Execute(d, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        }
    }
    if (released) {
        if (SceneObject* press = data.pointerPress.get()) ExecuteEvents::Execute(press, data, &IPointerUpHandler::OnPointerUp);
        // Looked up from what is under the pointer now. Releasing away from the pressed object
        // sends the pointer up but no click.
        SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick) {
            ExecuteEvents::Execute(clickHandler, data, &IPointerClickHandler::OnPointerClick);
        } else if (data.dragging && over) {
            // Sent before the drag ends, while the record still names the dragged object. A
            // release that counts as a click sends no drop.
            ExecuteEvents::ExecuteHierarchy(over, data, &IDropHandler::OnDrop);
        }
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        if (data.dragging && data.pointerDrag) {
            if (SceneObject* d = data.pointerDrag.get()) ExecuteEvents::Execute(d, data, &IEndDragHandler::OnEndDrag);
        }
        // Cleared only after OnEndDrag, whose handler still sees the drag as running.
        data.dragging = false;
        data.pointerDrag = nullptr;
        // Every release ends the hover. For the mouse, ProcessMove follows and enters the object
        // under it again.
        HandlePointerExitAndEnter(data, nullptr);
    }
}

// The result tells whether there were touches at all, counting indirect ones that were skipped.
bool PointerInputModule::ProcessTouchEvents(bool includeIndirect) {
    const auto touches = input().touches();
    for (const Touch& touch : touches) {
        if (!includeIndirect && touch.type == TouchType::Indirect) continue;
        bool pressed = false, released = false;
        PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        ProcessPress(data, pressed, released);
        if (released) {
            // A lifted finger's record goes at once, so the move and drag steps, which need it,
            // run only for fingers still down.
            RemovePointerData(touch.fingerId);
        } else {
            ProcessMove(data);
            ProcessDrag(data);
        }
    }
    return !touches.empty();
}

void PointerInputModule::ProcessMouseEvent() {
    MousePass pass(*this);
    PointerEventData& data = GetMousePointerEventData(kMouseLeftId);
    bool pressed = input().GetMouseButtonDown(0);
    bool released = input().GetMouseButtonUp(0);
    ProcessPress(data, pressed, released);
    ProcessMove(data);
    ProcessDrag(data);
    if (data.scrollDelta.sqrMagnitude() > 0) {
        // The object under the pointer is taken from the record again, after the press, move and
        // drag handlers have run.
        SceneObject* over = data.pointerCurrentRaycast.gameObject.get();
        ExecuteEvents::ExecuteHierarchy(over, data, &IScrollHandler::OnScroll);
    }
}

void PointerInputModule::ClearSelection() {
    // The exits go out while the records still exist, as the hovered lists are lost with them.
    for (auto& [id, data] : pointers_) HandlePointerExitAndEnter(data, nullptr);
    ++recordChanges_;
    pointers_.clear();
    if (EventSystem* es = eventSystem()) {
        BaseEventData data(es);
        es->SetSelectedGameObject(nullptr, data);
    }
}

// Answers from the hover state left by the last processing, without a raycast; an id with no
// record, such as a lifted finger, gives false.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerEnter;
}

}  // namespace platform::ui
