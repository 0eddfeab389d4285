// Animator: named bool, float, int and trigger parameters, as the game's code drives an
// animation state machine. The model has no states of its own: it keeps the parameters, the
// state last asked for with Play, and a record of every change (for the front end and tests).
// Setting a parameter that was never set creates it; reading one that does not exist answers
// false or 0. A trigger stays set until ResetTrigger or ConsumeTrigger.
// Depends on: core (component).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace platform {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

class Animator : public Component {
public:
    struct Parameter {
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;
    };
    // One change: a Set*, a SetTrigger (value 1) or ResetTrigger (value 0), or a Play (name is
    // the state, type Trigger).
    struct Change {
        std::string name;
        AnimatorControllerParameterType type;
        float value;
        bool operator==(const Change&) const = default;
    };

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Clears a set trigger and answers whether it was set (what a transition does).
    bool ConsumeTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const { return parameters_.count(std::string(name)) > 0; }
    const std::map<std::string, Parameter, std::less<>>& parameters() const { return parameters_; }

    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    const std::string& currentState() const { return state_; }
    // Drops every parameter and the state.
    void Rebind();

    const std::vector<Change>& changes() const { return changes_; }
    void ClearChanges() { changes_.clear(); }

    float speed = 1;
    std::string runtimeAnimatorController;  // the controller's name, for the front end
    bool applyRootMotion = false;

private:
    Parameter& Slot(std::string_view name, AnimatorControllerParameterType type);
    const Parameter* Find(std::string_view name) const;

    std::map<std::string, Parameter, std::less<>> parameters_;
    std::vector<Change> changes_;
    std::string state_;
};

}  // namespace platform
