#include "platform/ui/event_system.h"

#include <vector>

#include "platform/core/scene_object.h"

namespace platform::ui {
namespace {

std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

}  // namespace

EventSystem* EventSystem::current() {
    auto& systems = Systems();
    while (!systems.empty() && !systems.back()) systems.pop_back();
    return systems.empty() ? nullptr : systems.back().get();
}

void EventSystem::SetSelectedGameObject(SceneObject* object) { selected_ = object; }

void EventSystem::OnEnabled() { Systems().emplace_back(this); }

void EventSystem::OnDisabled() {
    auto& systems = Systems();
    for (auto it = systems.begin(); it != systems.end();) {
        if (!*it || it->get() == this) {
            it = systems.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::ui
