/*
 * Keeps on/off toggles and the groups that hold at most one of them on. Changes go through
 * Toggle::Set, which asks the group whether switching off is allowed and has it turn the other
 * toggles off. Toggles join their group when enabled and leave it when disabled, so group rules
 * cover only active ones.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = group;
    if (group && isActiveAndEnabled()) group->RegisterToggle(this);
    // Joining while on turns the group's other toggles off: the newcomer wins.
    if (group && isOn_ && isActiveAndEnabled()) group->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // isOn_ already holds the new value, so AnyTogglesOn no longer counts this toggle.
        // Switching off the last one in a strict group therefore puts it back on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    // The comparison suppresses the event when the group reversed the change.
    if (notify && isOn_ == value) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

void Toggle::InternalToggle() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

void Toggle::OnEnabled() {
    Selectable::OnEnabled();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    PlayEffect();
}

void Toggle::OnDisabled() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisabled();
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (auto& t : toggles_) {
        if (t.get() == toggle) return;
    }
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Iterates over a copy, because event handlers may add or remove toggles.
    auto snapshot = toggles_;
    for (auto& ref : snapshot) {
        Toggle* t = ref.get();
        if (!t || t == toggle || !t->isOn_) continue;
        // Written directly, not through Set, so the group rule is not applied again.
        t->isOn_ = false;
        t->PlayEffect();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& ref : toggles_) {
        if (Toggle* t = ref.get(); t && t->isOn_) out.push_back(t);
    }
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto active = ActiveToggles();
    return active.empty() ? nullptr : active.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff;
    // Without this, Set would turn the last toggle back on.
    allowSwitchOff = true;
    auto snapshot = toggles_;
    for (auto& ref : snapshot) {
        if (Toggle* t = ref.get()) t->Set(false, notify);
    }
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    for (auto& ref : toggles_) {
        if (Toggle* t = ref.get()) {
            t->SetIsOn(true);
            return;
        }
    }
}

}  // namespace platform::ui
