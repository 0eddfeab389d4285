// Engine: owns the scene objects and runs the frame. One frame, always in this order:
//   1. input is read (Stage::Input);
//   2. physics steps, while the accumulated scaled time covers a step: OnPhysicsStep on every
//      component, the simulation (Stage::PhysicsSimulate), the collected contact and trigger
//      events (Stage::PhysicsEvents), then Stage::AfterPhysicsStep (routines waiting for it);
//   3. OnFrame on every component, then Stage::AfterFrame (routines waiting for a frame or seconds);
//   4. OnLateFrame on every component, then Stage::AfterLateFrame;
//   5. Stage::UI (rect changes, layout, mesh building);
//   6. Stage::Draw (the front end, if any), Stage::EndOfFrame (routines waiting for the end of
//      the frame), then objects destroyed during the frame are removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace platform {

enum class Stage {
    Input,
    PhysicsSimulate,
    PhysicsEvents,
    AfterPhysicsStep,
    AfterFrame,
    AfterLateFrame,
    UI,
    Draw,
    EndOfFrame,
    Count
};

// A subsystem of the engine (physics, input, routines, UI...) that lives as long as the engine.
class EngineService {
public:
    virtual ~EngineService() = default;
};

class Engine {
public:
    explicit Engine(Clocks clocks = Clocks::System());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the static facades (Time, Input...) read: the newest one alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // ---- Time
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clocks& clocks() { return clocks_; }
    double RealSeconds() const;
    double realtimeSinceStartup() const { return RealSeconds() - realStart_; }

    // Runs one frame of `unscaledDeltaTime` seconds.
    void Frame(double unscaledDeltaTime);
    bool inFrame() const { return inFrame_; }

    // ---- Objects
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Deferred: the object (with its subtree) or component is removed at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Removes at once, running OnDisabled and OnDestroyed. Not for use inside a walk.
    void DestroyImmediate(SceneObject* object);
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // The engine's global search by object name among active objects (first found, depth first).
    SceneObject* FindObject(std::string_view name) const;
    template <typename T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto* r : roots_) {
            if (r->isBeingDestroyed()) continue;
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* r : roots_) {
            if (r->isBeingDestroyed()) continue;
            for (auto* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        }
        return out;
    }
    std::size_t objectCount() const { return objectCount_; }
    // Counts changes to scene objects' transforms, parents and layers (see SceneObject::poseStamp).
    std::uint64_t sceneChanges() const { return sceneChanges_; }

    // While a batch is open, components added to objects get their creation hooks only when the
    // batch closes, in the order they were added (a template's parents before its children).
    class HookBatch {
    public:
        explicit HookBatch(Engine& engine);
        ~HookBatch();
        HookBatch(const HookBatch&) = delete;
        HookBatch& operator=(const HookBatch&) = delete;

    private:
        Engine& engine_;
    };

    // ---- Scenes
    int activeScene() const { return activeScene_; }
    void SetActiveScene(int handle) { activeScene_ = handle; }
    // Marks the root of `object` to survive scene loads.
    void KeepAcrossLoads(SceneObject* object);
    // Destroys every root of scene `handle` that is not kept across loads (deferred).
    void UnloadScene(int handle);

    // ---- Application events
    void SetAppPaused(bool paused);
    bool appPaused() const { return appPaused_; }
    // Asks the main loop to stop after this frame and calls OnAppQuit once.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- Stages and services
    using HookId = std::uint64_t;
    HookId AddStageHook(Stage stage, std::function<void()> hook);
    void RemoveStageHook(HookId id);

    // A service of type T made on first use and kept until the engine goes. Once found, it is
    // answered from its slot; the search and the making stay out of line.
    template <typename T>
    T& Service() {
        const std::size_t slot = ServiceSlotOf<T>();
        if (slot < serviceSlots_.size()) {
            if (void* found = serviceSlots_[slot]) return *static_cast<T*>(found);
        }
        return FindOrMakeService<T>();
    }
    // Services are never removed, so a type's first match is kept in a slot of its own; the
    // search by dynamic_cast (which also finds a service by a base type) runs until one matches.
    template <typename T>
    T* FindService() const {
        void*& slot = serviceSlot(ServiceSlotOf<T>());
        if (slot) return static_cast<T*>(slot);
        for (auto& s : services_) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                slot = static_cast<void*>(t);
                return t;
            }
        }
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;

    template <typename T>
    [[gnu::noinline]] T& FindOrMakeService() {
        if (T* found = FindService<T>()) return *found;
        auto service = std::make_unique<T>(*this);
        T& ref = *service;
        services_.push_back(std::move(service));
        serviceSlot(ServiceSlotOf<T>()) = static_cast<void*>(&ref);
        return ref;
    }

    enum class Hook { PhysicsStep, Frame, LateFrame };

    // The components a hook walk visits, sorted by (order, creation index). During a walk
    // removed entries turn null (keeping their keys) and new components wait in `pending`, so a
    // walk sees the list as it was when it began. A component found on an inactive object leaves
    // the list until the object is active again; coming back during a walk it takes its place in
    // order, and the walk reaches it when it lies ahead.
    struct HookEntry {
        int order;
        std::uint64_t creation;
        Component* component;  // null once removed
    };
    struct HookList {
        std::vector<HookEntry> items;
        std::vector<Component*> pending;
        std::size_t cursor = 0;  // the walk's position and end while walking
        std::size_t end = 0;
        bool walking = false;
        bool holes = false;
    };

    static std::size_t NextServiceSlot();
    template <typename T>
    static std::size_t ServiceSlotOf() {
        static const std::size_t slot = NextServiceSlot();
        return slot;
    }
    void*& serviceSlot(std::size_t slot) const {
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        return serviceSlots_[slot];
    }

    // Hooks run outside a frame (from AddComponent, SetActive...) defer destruction until the
    // outermost such call returns, so no hook ever sees its own object deleted under it.
    class HookScope {
    public:
        explicit HookScope(Engine& engine) : engine_(engine) { engine_.hookDepth_++; }
        ~HookScope();
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        Engine& engine_;
    };

    void Register(Component* component);
    void Unregister(Component* component);
    void Awaken(Component* component);
    template <Hook hook>
    void Walk();
    static bool RunsBefore(const Component* a, const Component* b);  // by (order, creation index)
    // The registered components by (order, creation index), for the rare calls on all of them.
    std::vector<Ref<Component>> ComponentsInOrder() const;
    static bool EntryBefore(const HookEntry& a, const HookEntry& b);
    static void InsertOrdered(HookList& list, Component* component);
    static void SettleHookList(HookList& list);
    // Puts a component left out while its object was inactive back into its walks.
    void Rejoin(Component* component);
    void RunStage(Stage stage);
    void ActivationChanged(SceneObject* object, bool nowActive);
    void DeliverDisable(Component* component);
    void MarkDestroy(SceneObject* object);
    void FlushDestroyed();
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* component);
    void PhysicsSteps();

    Clocks clocks_;
    TimeState time_;
    double realStart_ = 0;
    double physicsAccumulator_ = 0;
    bool inFrame_ = false;
    bool appPaused_ = false;
    bool quitRequested_ = false;
    bool quitDelivered_ = false;
    int activeScene_ = 1;
    int batchDepth_ = 0;
    int hookDepth_ = 0;
    std::vector<Ref<Component>> batchPending_;

    std::vector<SceneObject*> roots_;
    std::size_t objectCount_ = 0;
    std::uint64_t sceneChanges_ = 0;
    HookList hookLists_[3];            // indexed by Hook
    std::uint64_t nextCreationIndex_ = 1;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;

    // A stage run reaches each hook's id and function in one place. The list never moves while
    // its stage runs: hooks added meanwhile wait in `stageAdded_` and join when the stage ends,
    // and a hook removed meanwhile is marked (id 0) and erased then.
    struct StageHook {
        HookId id;
        std::function<void()> fn;
    };
    std::vector<StageHook> stages_[static_cast<int>(Stage::Count)];
    std::vector<StageHook> stageAdded_[static_cast<int>(Stage::Count)];
    int stageDepth_[static_cast<int>(Stage::Count)]{};
    bool stageHoles_[static_cast<int>(Stage::Count)]{};  // a hook was marked removed while it ran
    HookId nextHookId_ = 1;
    std::vector<std::unique_ptr<EngineService>> services_;
    mutable std::vector<void*> serviceSlots_;  // a T* per type slot, once found

    Engine* previous_ = nullptr;
};

}  // namespace platform
