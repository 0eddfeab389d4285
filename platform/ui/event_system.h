// EventSystem: the UI's current selection and the input modules that drive it. The newest
// enabled event system is `current()`.
//
// Each frame (OnFrame) the event system lets every input module on its object update, makes
// the first module that is supported and wants to activate the current one (keeping the
// current one when none does; taking the first supported one when there is none yet), and has
// the current module process the frame. Selection changes send deselect to the old object and
// select to the new one; a change asked for while one is being made is refused with a log
// line.
// Depends on: core, app (focus), ui (event data, input modules, graphics for raycasts).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/ui/event_data.h"

namespace platform {
class SceneObject;
}

namespace platform::ui {

class BaseInputModule;

class EventSystem : public Component {
public:
    static EventSystem* current();

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(SceneObject* object);
    void SetSelectedGameObject(SceneObject* object, BaseEventData& data);
    bool alreadySelecting() const { return selecting_; }
    Ref<SceneObject> firstSelectedGameObject;
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    // Whether the application has focus (the input modules' focus rule reads it).
    bool isFocused() const;

    // ---- Input modules
    // The enabled input modules on this object, in component order (refreshed by the modules
    // when they are enabled or disabled).
    const std::vector<Ref<BaseInputModule>>& inputModules() const { return modules_; }
    void UpdateModules();
    BaseInputModule* currentInputModule() const { return currentModule_.get(); }
    // Deactivates the current module (if any) and activates `module`.
    void ChangeEventModule(BaseInputModule* module);

    // ---- Raycasts
    // The graphics under `data.position` that take raycasts, front-most first: higher canvas
    // sorting order first, then later in drawing order (later siblings, deeper children).
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    // Whether the pointer (-1: the mouse, else a finger) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    std::vector<Ref<BaseInputModule>> modules_;
    Ref<BaseInputModule> currentModule_;
};

}  // namespace platform::ui
