/*
 * Stores named parameter values in a map and appends a record to changes_ when one is set. Setters
 * go through Slot, which creates or retypes an entry; getters look names up without creating any.
 * No transition is evaluated here: the caller sets triggers, takes them with ConsumeTrigger and
 * names the state with Play.
 */
#include "platform/render/animator.h"

namespace platform {

Animator::Parameter& Animator::Slot(std::string_view name, AnimatorControllerParameterType type) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) it = parameters_.emplace(std::string(name), Parameter{}).first;
    // The latest setter decides the type, but the other value fields keep their contents: after
    // SetFloat("x", 2) and SetBool("x", true), GetFloat("x") still answers 2.
    it->second.type = type;
    return it->second;
}

const Animator::Parameter* Animator::Find(std::string_view name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? nullptr : &it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
    Slot(name, AnimatorControllerParameterType::Bool).boolValue = value;
    changes_.push_back({std::string(name), AnimatorControllerParameterType::Bool, value ? 1.0f : 0.0f});
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name);
    return p && p->boolValue;
}

void Animator::SetFloat(std::string_view name, float value) {
    Slot(name, AnimatorControllerParameterType::Float).floatValue = value;
    changes_.push_back({std::string(name), AnimatorControllerParameterType::Float, value});
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    Slot(name, AnimatorControllerParameterType::Int).intValue = value;
    // The record holds a float, so an integer beyond 2^24 may be rounded there; intValue stays
    // exact.
    changes_.push_back({std::string(name), AnimatorControllerParameterType::Int, static_cast<float>(value)});
}

int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = Find(name);
    return p ? p->intValue : 0;
}

void Animator::SetTrigger(std::string_view name) {
    Slot(name, AnimatorControllerParameterType::Trigger).boolValue = true;
    changes_.push_back({std::string(name), AnimatorControllerParameterType::Trigger, 1.0f});
}

void Animator::ResetTrigger(std::string_view name) {
    Slot(name, AnimatorControllerParameterType::Trigger).boolValue = false;
    changes_.push_back({std::string(name), AnimatorControllerParameterType::Trigger, 0.0f});
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* p = Find(name);
    // Bools share boolValue with triggers, so the type check keeps a true Bool from reading as a
    // set trigger.
    return p && p->type == AnimatorControllerParameterType::Trigger && p->boolValue;
}

// A second call answers false until the trigger is set again. Consuming adds no record to
// changes_.
bool Animator::ConsumeTrigger(std::string_view name) {
    auto it = parameters_.find(name);
    if (it == parameters_.end() || it->second.type != AnimatorControllerParameterType::Trigger || !it->second.boolValue) {
        return false;
    }
    it->second.boolValue = false;
    return true;
}

void Animator::Play(std::string_view stateName, int, float) {
    state_ = std::string(stateName);
    // The value -1 tells a Play from a trigger's 1 or 0, since they share the type.
    changes_.push_back({state_, AnimatorControllerParameterType::Trigger, -1.0f});
}

// The change list survives; ClearChanges empties it.
void Animator::Rebind() {
    parameters_.clear();
    state_.clear();
}

}  // namespace platform
