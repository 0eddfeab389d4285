// UI events: the data the event system sends (BaseEventData, PointerEventData, AxisEventData),
// the handler interfaces a component implements to receive them, and ExecuteEvents, which
// delivers an event to the enabled handlers on an object (or the first object up the hierarchy
// that has one).
// Depends on: core (component, scene object), math.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/vector.h"

namespace platform::ui {

class EventSystem;
class BaseInputModule;
class Graphic;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Graphic* graphic = nullptr;  // valid during the frame of the raycast
    float distance = 0;
    int depth = 0;
    int sortingOrder = 0;
    int index = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
    void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : eventSystem_(eventSystem) {}
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    EventSystem* eventSystem() const { return eventSystem_; }
    SceneObject* selectedObject() const;
    BaseInputModule* currentInputModule() const;

private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

    using BaseEventData::BaseEventData;

    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0;  // real seconds
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;

    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;      // the object that got pointer-down (or the click handler)
    Ref<SceneObject> lastPress;
    Ref<SceneObject> rawPointerPress;   // the object under the press, handler or not
    Ref<SceneObject> pointerDrag;
    Ref<SceneObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
    void SetPointerPress(SceneObject* press) {
        lastPress = pointerPress;
        pointerPress = press;
    }
    std::string ToString() const;
};

// ---- Handler interfaces
struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler { virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler : virtual IEventSystemHandler { virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler : virtual IEventSystemHandler { virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler : virtual IEventSystemHandler { virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler : virtual IEventSystemHandler { virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler { virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler : virtual IEventSystemHandler { virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler : virtual IEventSystemHandler { virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IDropHandler : virtual IEventSystemHandler { virtual void OnDrop(PointerEventData& e) = 0; };
struct IScrollHandler : virtual IEventSystemHandler { virtual void OnScroll(PointerEventData& e) = 0; };
struct IUpdateSelectedHandler : virtual IEventSystemHandler { virtual void OnUpdateSelected(BaseEventData& e) = 0; };
struct ISelectHandler : virtual IEventSystemHandler { virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler : virtual IEventSystemHandler { virtual void OnDeselect(BaseEventData& e) = 0; };
struct IMoveHandler : virtual IEventSystemHandler { virtual void OnMove(AxisEventData& e) = 0; };
struct ISubmitHandler : virtual IEventSystemHandler { virtual void OnSubmit(BaseEventData& e) = 0; };
struct ICancelHandler : virtual IEventSystemHandler { virtual void OnCancel(BaseEventData& e) = 0; };

struct ExecuteEvents {
    // How many handler calls have been made so far (code that keeps a raycast checks that none ran).
    static std::uint64_t& deliveries() {
        static std::uint64_t count = 0;
        return count;
    }
    // Whether `object` has an enabled component implementing H.
    template <typename H>
    static bool CanHandle(const SceneObject* object) {
        if (!object) return false;
        for (const auto& c : object->components()) {
            if (c->isActiveAndEnabled() && ComponentCast<H>(c.get())) return true;
        }
        return false;
    }
    // The first object from `object` up its parents that can handle H, or null.
    template <typename H>
    static SceneObject* GetEventHandler(SceneObject* object) {
        for (SceneObject* o = object; o; o = o->parent()) {
            if (CanHandle<H>(o)) return o;
        }
        return nullptr;
    }
    // Calls `method` on every enabled H on `object`; answers whether any was called.
    template <typename H, typename D, typename Data>
    static bool Execute(SceneObject* object, Data& data, void (H::*method)(D&)) {
        if (!object || !object->activeInHierarchy()) return false;
        // The handlers as they were before the first call; the first few stay off the heap.
        constexpr std::size_t kInline = 4;
        std::array<Ref<Component>, kInline> first;
        std::vector<Ref<Component>> rest;
        std::size_t count = 0;
        for (const auto& c : object->components()) {
            if (!c->isActiveAndEnabled() || !ComponentCast<H>(c.get())) continue;
            if (count < kInline) {
                first[count] = c.get();
            } else {
                rest.emplace_back(c.get());
            }
            ++count;
        }
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = (i < kInline ? first[i] : rest[i - kInline]).get();
            if (!c || !c->isActiveAndEnabled()) continue;
            deliveries()++;
            (ComponentCast<H>(c)->*method)(data);
            any = true;
        }
        return any;
    }
    // Delivers to the first handler up the hierarchy; answers the object that handled it.
    template <typename H, typename D, typename Data>
    static SceneObject* ExecuteHierarchy(SceneObject* object, Data& data, void (H::*method)(D&)) {
        SceneObject* target = GetEventHandler<H>(object);
        if (target) Execute<H>(target, data, method);
        return target;
    }
};

}  // namespace platform::ui
