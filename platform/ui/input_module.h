// Input modules: BaseInputModule, what the event system asks of a module each frame, and
// PointerInputModule, the pointer records (per finger or mouse button) and the standard press,
// release, move and drag handling that touch and mouse modules share.
// Press: the object under the pointer gets pointer-down (the first handler up the hierarchy;
// without one the click handler found there becomes the pressed object), the selection is
// cleared when the press lands elsewhere, a press on the same object within 0.3 s counts as
// another click, and the drag handler gets initialise-potential-drag. Release: pointer-up, a
// click when the pointer is still over the pressed object's click handler, else a drop when
// dragging; end-drag; the pointer leaves.
// Depends on: input, ui (event system, event data).
#pragma once

#include <map>
#include <vector>

#include "platform/core/component.h"
#include "platform/input/input.h"
#include "platform/ui/event_data.h"

namespace platform::ui {

class EventSystem;

class BaseInputModule : public Component {
public:
    // The event system on the same object (null without one).
    EventSystem* eventSystem() const;
    // Found once: services live as long as their engine.
    InputService& input() const {
        if (!input_) input_ = &engine().Service<InputService>();
        return *input_;
    }

    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() const { return true; }
    virtual bool ShouldActivateModule() const { return isActiveAndEnabled(); }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    virtual void Process() = 0;
    virtual bool IsPointerOverGameObject(int pointerId) const { return false; }

    // The move direction of (x, y): None when both are within the dead zone, else the
    // dominant axis (horizontal on a tie).
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
    AxisEventData GetAxisEventData(float x, float y, float moveDeadZone);
    BaseEventData GetBaseEventData() { return BaseEventData(eventSystem()); }
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
    // Sends exit events to the objects the pointer left and enter events to the ones it
    // entered (up to their common ancestor); null sends exits to all.
    void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnterTarget);
    static SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b);

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    // Moves whenever this module makes or removes a pointer record or changes what one hovers.
    std::uint64_t recordChanges() const { return recordChanges_; }
    std::uint64_t recordChanges_ = 0;

private:
    mutable InputService* input_ = nullptr;
};

class PointerInputModule : public BaseInputModule {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    PointerInputModule();

    // The record of a pointer; `created` tells whether it was made now.
    PointerEventData& GetPointerData(int id, bool& created);
    PointerEventData* FindPointerData(int id);
    void RemovePointerData(int id);
    const std::map<int, PointerEventData>& pointerData() const { return pointers_; }

    // Updates the finger's record from a touch: position, delta and a fresh raycast; `pressed`
    // when the record is new or the touch began, `released` when it ended or was cancelled.
    PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // The left mouse button's record, updated from the mouse (position, delta, scroll, raycast).
    PointerEventData& GetMousePointerEventData(int id = kMouseLeftId);

    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    static bool ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold, bool useDragThreshold);
    // The press and release handling described above (touches and mouse buttons alike).
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    // Every touch (indirect ones included when asked) through its record; answers whether any
    // touch exists. Released fingers' records are removed.
    bool ProcessTouchEvents(bool includeIndirect = true);
    // The left mouse button: press, release, move, drag and scroll.
    void ProcessMouseEvent();

    // Exit events for every record, then no records and no selection.
    void ClearSelection();
    void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data);
    bool IsPointerOverGameObject(int pointerId) const override;
    void DeactivateModule() override { ClearSelection(); }

protected:
    // The event system's kept raycast answer for `position` (see UIService::KeptAnswer); 0 when
    // there is none or no event system.
    std::uint64_t KeptRaycastAnswer(const Vector2& position) const;

    // The mouse buttons of one mouse pass share the pointer's position, so while no event handler
    // has run and nothing has moved since the last raycast of the pass, its hit is kept.
    class MousePass {
    public:
        explicit MousePass(PointerInputModule& module) : module_(module) { module_.mouseHits_.valid = false; }
        ~MousePass() { module_.mouseHits_.valid = false; }
        MousePass(const MousePass&) = delete;
        MousePass& operator=(const MousePass&) = delete;

    private:
        PointerInputModule& module_;
    };

private:
    struct MouseHits {
        bool valid = false;
        Vector2 position;
        std::uint64_t deliveries = 0;
        std::uint64_t sceneChanges = 0;
        RaycastResult first;
    };
    // Records made up front: every finger the screen reports at once and the mouse buttons.
    static constexpr std::size_t kReservedPointers = InputService::kReservedTouches + 3;
    // Room in a record's hovered list for a deep hierarchy.
    static constexpr std::size_t kReservedHovered = 16;

    std::map<int, PointerEventData> pointers_;
    // Nodes of records not in use, emptied, for the next records to reuse.
    std::vector<std::map<int, PointerEventData>::node_type> spares_;
    MouseHits mouseHits_;
};

}  // namespace platform::ui
