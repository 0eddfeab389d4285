// Component: behaviour attached to a scene object, called by the engine through lifecycle hooks.
//
// Hook contract (kept in one place, engine.cpp):
// - `OnCreate` runs inside AddComponent (or at the first activation of an inactive object),
//   followed at once by `OnEnabled` when the component is enabled.
// - `OnFirstFrame` runs once, just before the component's first `OnPhysicsStep` or `OnFrame`.
// - Walks work on snapshots: a component created during a walk is first called in the next
//   one; a component destroyed during a walk is not called again.
// - Destruction is deferred to the end of the frame: `OnDisabled` (when it was enabled), then
//   `OnDestroyed`, then the component is gone and references to it read empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/core/object_ref.h"

namespace platform {

class SceneObject;
class Engine;
class Collider;
struct Collision;
class RoutineSet;
namespace ui {
class VertexHelper;
}

class Component : public EngineObject {
public:
    Component();
    ~Component() override;

    SceneObject& sceneObject() const { return *object_; }
    SceneObject* owner() const { return object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool isBeingDestroyed() const { return destroyPending_; }

    // Lower values run first in every walk; equal values run in creation order.
    virtual int ExecutionOrder() const { return 0; }

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnFirstFrame() {}
    // The base bodies of the three per-frame hooks mark the hook as absent, so the engine's
    // walks stop visiting a component that does not override it.
    virtual void OnFrame() { absentHooks_ |= kNoFrame; }
    virtual void OnLateFrame() { absentHooks_ |= kNoLateFrame; }
    virtual void OnPhysicsStep() { absentHooks_ |= kNoPhysicsStep; }
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnAppPause(bool paused) {}
    virtual void OnAppQuit() {}
    virtual void OnAreaEntered(Collider& other) {}
    virtual void OnAreaLeft(Collider& other) {}
    virtual void OnImpact(const Collision& collision) {}
    virtual void OnRectChanged() {}
    virtual void OnBuildMesh(ui::VertexHelper& vertices) {}

    // The component's routines (see routine.h); created on first use.
    RoutineSet& routines();
    bool hasRoutines() const { return routines_ != nullptr; }

    std::uint64_t creationIndex() const { return creationIndex_; }

private:
    friend class SceneObject;
    friend class Engine;

    static constexpr std::uint8_t kNoPhysicsStep = 1, kNoFrame = 2, kNoLateFrame = 4;

    SceneObject* object_ = nullptr;
    std::uint8_t absentHooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;      // OnCreate has run
    bool started_ = false;      // OnFirstFrame has run
    bool enabledCalled_ = false;  // OnEnabled delivered and not yet matched by OnDisabled
    bool destroyPending_ = false;
    int order_ = 0;
    std::uint64_t creationIndex_ = 0;
    std::unique_ptr<RoutineSet> routines_;
};

}  // namespace platform
