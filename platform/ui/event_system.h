// EventSystem: the UI's current selection and the input modules that drive it. The newest
// enabled event system is `current()`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace platform {
class SceneObject;
}

namespace platform::ui {

class EventSystem : public Component {
public:
    static EventSystem* current();

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(SceneObject* object);
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    Ref<SceneObject> selected_;
};

}  // namespace platform::ui
