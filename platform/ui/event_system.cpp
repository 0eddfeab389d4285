/*
 * Keeps a list of enabled event systems whose last live entry is the current one, and only that
 * one does work in its frame step. The frame step refreshes the module list, updates the modules,
 * settles which is current and then lets that one process, so a module chosen in a frame already
 * handles that frame. Selection is separate state, changed under a flag that turns away nested
 * changes while the deselect and select handlers run.
 */
#include "platform/ui/event_system.h"

#include <cstddef>
#include <sstream>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/input_module.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {
namespace {

std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

}  // namespace

SceneObject* BaseEventData::selectedObject() const {
    return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

BaseInputModule* BaseEventData::currentInputModule() const {
    return eventSystem_ ? eventSystem_->currentInputModule() : nullptr;
}

std::string PointerEventData::ToString() const {
    std::ostringstream out;
    out << "<b>Position</b>: (" << position.x << ", " << position.y << ")"
        << " <b>delta</b>: (" << delta.x << ", " << delta.y << ")"
        << " <b>eligibleForClick</b>: " << (eligibleForClick ? "True" : "False")
        << " <b>pointerEnter</b>: " << (pointerEnter ? pointerEnter->name() : "")
        << " <b>pointerPress</b>: " << (pointerPress ? pointerPress->name() : "")
        << " <b>pointerDrag</b>: " << (pointerDrag ? pointerDrag->name() : "")
        << " <b>Use Drag Threshold</b>: " << (useDragThreshold ? "True" : "False");
    return out.str();
}

EventSystem* EventSystem::current() {
    // Empty references are dropped only from the back, until a live one is found; those further
    // down wait until they reach the back or OnDisabled sweeps the list.
    auto& systems = Systems();
    while (!systems.empty() && !systems.back()) systems.pop_back();
    return systems.empty() ? nullptr : systems.back().get();
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    BaseEventData data(this);
    SetSelectedGameObject(object, data);
}

void EventSystem::SetSelectedGameObject(SceneObject* object, BaseEventData& data) {
    if (selecting_) {
        Log("EventSystem: SetSelectedGameObject called while a selection change is in progress; ignored. "
            "Select from outside the OnSelect/OnDeselect handlers.");
        return;
    }
    // Asking for null with nothing selected also ends here, so no handler runs.
    if (selected_.get() == object) return;
    selecting_ = true;
    // selected_ changes between the two calls: OnDeselect handlers still see the old object as
    // selected, OnSelect handlers the new one. Both get the same data, so a Use() in the first is
    // visible in the second.
    if (SceneObject* old = selected_.get()) ExecuteEvents::Execute(old, data, &IDeselectHandler::OnDeselect);
    selected_ = object;
    if (object) ExecuteEvents::Execute(object, data, &ISelectHandler::OnSelect);
    selecting_ = false;
}

bool EventSystem::isFocused() const { return engine().Service<AppInfo>().isFocused(); }

void EventSystem::UpdateModules() {
    // The kept list stays as far as it matches (mostly all the way); the rest is made again.
    std::size_t kept = 0;
    bool matching = true;
    for (const auto& c : sceneObject().components()) {
        if (c->isBeingDestroyed()) continue;
        BaseInputModule* m = ComponentCast<BaseInputModule>(c.get());
        if (!m || !m->isActiveAndEnabled()) continue;
        if (matching && kept < modules_.size() && modules_[kept].get() == m) {
            ++kept;
            continue;
        }
        // First mismatch: everything past the matching prefix goes and later modules are appended.
        // With A, B, C kept and B now disabled, A matches, C meets B, the list is cut to A and C
        // is added.
        if (matching) modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(kept), modules_.end());
        matching = false;
        modules_.emplace_back(m);
    }
    // Without a mismatch the list can still be too long: with A, B kept and only A enabled, kept
    // is 1 and B is cut here.
    if (matching) modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(kept), modules_.end());
    if (currentModule_ && !currentModule_->isActiveAndEnabled()) currentModule_.reset();
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
    if (currentModule_.get() == module) return;
    // The old module is still the current one while it deactivates; the new one is already current
    // when it activates.
    if (BaseInputModule* old = currentModule_.get()) old->DeactivateModule();
    currentModule_ = module;
    if (module) module->ActivateModule();
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    engine().Service<UIService>().Raycast(data.position, results);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    BaseInputModule* m = currentModule_.get();
    return m && m->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnabled() {
    Systems().emplace_back(this);
    UpdateModules();
}

void EventSystem::OnDisabled() {
    // Runs before the list is swept, so this system is still listed while its module deactivates.
    if (BaseInputModule* m = currentModule_.get()) m->DeactivateModule();
    currentModule_.reset();
    auto& systems = Systems();
    for (auto it = systems.begin(); it != systems.end();) {
        if (!*it || it->get() == this) {
            it = systems.erase(it);
        } else {
            ++it;
        }
    }
}

void EventSystem::OnFrame() {
    if (current() != this) return;
    UpdateModules();
    // A copy (modules may change while they run), kept so that its storage is reused.
    static std::vector<Ref<BaseInputModule>> copy;
    copy.assign(modules_.begin(), modules_.end());
    const auto& modules = copy;
    for (auto& ref : modules) {
        if (BaseInputModule* m = ref.get()) m->UpdateModule();
    }
    bool changed = false;
    for (auto& ref : modules) {
        BaseInputModule* m = ref.get();
        if (m && m->IsModuleSupported() && m->ShouldActivateModule()) {
            if (currentModule_.get() != m) ChangeEventModule(m);
            // Set even when the module was already current: it records that one asked to be
            // active, which rules out the fallback below.
            changed = true;
            break;
        }
    }
    if (!changed && !currentModule_) {
        for (auto& ref : modules) {
            BaseInputModule* m = ref.get();
            if (m && m->IsModuleSupported()) {
                ChangeEventModule(m);
                break;
            }
        }
    }
    copy.clear();
    if (BaseInputModule* m = currentModule_.get()) m->Process();
}

}  // namespace platform::ui
