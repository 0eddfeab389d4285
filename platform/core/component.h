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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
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

class Component;

namespace detail {

// What dynamic_cast answers for a component depends only on its dynamic type: the distance from
// the Component part to the T part is fixed for that type (or the cast fails for all of them).
// One table per dynamic type keeps the answer per target type, learnt from the first cast.
class CastTable {
public:
    static constexpr std::size_t kSlots = 256;  // target types past this always use dynamic_cast
    static constexpr std::int32_t kUnknown = INT32_MIN, kFails = INT32_MIN + 1;

    CastTable() {
        for (auto& d : deltas_) d.store(kUnknown, std::memory_order_relaxed);
    }
    std::int32_t Get(std::size_t slot) const { return deltas_[slot].load(std::memory_order_relaxed); }
    void Set(std::size_t slot, std::int32_t delta) { deltas_[slot].store(delta, std::memory_order_relaxed); }

    // The table of a dynamic type, made on first use and kept for the program's life.
    static CastTable* Of(const std::type_info& type);
    static std::size_t NextSlot();

private:
    static CastTable* Find(const std::type_info& type);
    std::atomic<std::int32_t> deltas_[kSlots];
};

template <typename T>
std::size_t CastSlotOf() {
    static const std::size_t slot = CastTable::NextSlot();
    return slot;
}

}  // namespace detail

// dynamic_cast<T*>(component), answered from the component type's table after the first time.
template <typename T>
T* ComponentCast(Component* component);

class Component : public EngineObject {
public:
    Component();
    ~Component() override;

    SceneObject& sceneObject() const { return *object_; }
    SceneObject* owner() const { return object_; }
    Engine& engine() const;

    bool enabled() const { return Has(kEnabled); }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const {
        return (state_ & (kEnabled | kObjectActive | kDestroyPending)) == (kEnabled | kObjectActive);
    }
    bool isBeingDestroyed() const { return Has(kDestroyPending); }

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
    template <typename T>
    friend T* ComponentCast(Component* component);

    static constexpr std::uint8_t kNoPhysicsStep = 1, kNoFrame = 2, kNoLateFrame = 4;

    // Bits of state_, kept in one byte so that a walk tells a component it can call at once
    // with one compare, without reading the object.
    static constexpr std::uint8_t kEnabled = 1;
    static constexpr std::uint8_t kCreated = 2;         // OnCreate has run
    static constexpr std::uint8_t kStarted = 4;         // OnFirstFrame has run
    static constexpr std::uint8_t kDestroyPending = 8;
    static constexpr std::uint8_t kObjectActive = 16;   // the object's activeInHierarchy, kept by the object
    bool Has(std::uint8_t bit) const { return (state_ & bit) != 0; }
    void Mark(std::uint8_t bit, bool on) {
        state_ = static_cast<std::uint8_t>(on ? state_ | bit : state_ & ~bit);
    }

    SceneObject* object_ = nullptr;
    std::uint8_t absentHooks_ = 0;
    std::uint8_t dormant_ = 0;  // per hook: left out of its walk while disabled or its object inactive
    std::uint8_t state_ = kEnabled;
    bool enabledCalled_ = false;  // OnEnabled delivered and not yet matched by OnDisabled
    int order_ = 0;
    std::uint64_t creationIndex_ = 0;
    std::unique_ptr<RoutineSet> routines_;
    detail::CastTable* castTable_ = nullptr;  // set once attached, when the dynamic type is final
};

namespace detail {

// The cast by dynamic_cast, learnt into the table when there is one (out of line, so the
// answer from the table stays a few instructions).
template <typename T>
[[gnu::noinline]] T* LearnCast(Component* component, CastTable* table, std::size_t slot) {
    T* cast = dynamic_cast<T*>(component);
    if (!table || slot >= CastTable::kSlots) return cast;
    if (!cast) {
        table->Set(slot, CastTable::kFails);
        return nullptr;
    }
    const std::ptrdiff_t d = reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component);
    if (d > INT32_MIN + 1 && d <= INT32_MAX) table->Set(slot, static_cast<std::int32_t>(d));
    return cast;
}

}  // namespace detail

template <typename T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return component;
    } else {
        if (!component) return nullptr;
        detail::CastTable* table = component->castTable_;
        const std::size_t slot = detail::CastSlotOf<T>();
        if (table && slot < detail::CastTable::kSlots) {
            const std::int32_t delta = table->Get(slot);
            if (delta == detail::CastTable::kFails) return nullptr;
            if (delta != detail::CastTable::kUnknown) {
                return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + delta);
            }
        }
        return detail::LearnCast<T>(component, table, slot);
    }
}

}  // namespace platform
