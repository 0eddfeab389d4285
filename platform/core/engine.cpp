/*
 * Runs the frame: input, the fixed physics steps that the elapsed time covers, the frame and
 * late-frame walks with their stages, then the destruction put off until the end. Each per-frame
 * hook has one ordered component list, which Walk goes through by cursor while Register,
 * Unregister and Rejoin may change it from inside a hook. Destroy marks and queues, and
 * FlushDestroyed empties the queues at the end of a frame or, outside one, when the outermost
 * HookScope closes.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <ctime>

#include "platform/core/layout_changes.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace platform {
namespace {

Engine* g_current = nullptr;

// Frame and step times are summed in double; a tiny tolerance keeps a frame that is an exact
// multiple of the step from losing a step to rounding.
constexpr double kStepTolerance = 1e-9;

}  // namespace

Clocks Clocks::System() {
    Clocks c;
    c.realSeconds = [] {
        using namespace std::chrono;
        // The steady clock does not jump when the wall clock is set, so differences between
        // readings stay usable.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    c.utcMicros = [] {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    };
    c.localOffsetMinutes = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
        return static_cast<int>(local.tm_gmtoff / 60);
    };
    return c;
}

Engine::Engine(Clocks clocks) : clocks_(std::move(clocks)) {
    if (!clocks_.realSeconds) clocks_.realSeconds = Clocks::System().realSeconds;
    if (!clocks_.utcMicros) clocks_.utcMicros = Clocks::System().utcMicros;
    // Unlike the other two clocks, a missing offset falls back to 0, which is UTC, and not to the
    // machine's time zone.
    if (!clocks_.localOffsetMinutes) clocks_.localOffsetMinutes = [] { return 0; };
    realStart_ = clocks_.realSeconds();
    // Engines nest: the newest one is current and its destructor puts the previous one back, so
    // they have to be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Tear down every object, children before parents, with their hooks.
    while (!roots_.empty()) DestroyNow(roots_.back());
    // Services go after the objects, whose OnDisabled hooks still ask for them, and before the
    // members are destroyed, so that a service can still remove its stage hook.
    services_.clear();
    g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "No engine exists: create a platform::Engine (or a TestEngine) first.");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

double Engine::RealSeconds() const { return clocks_.realSeconds(); }

// ---------------------------------------------------------------------------------------------
// Frame

void Engine::Frame(double unscaledDeltaTime) {
    if (inFrame_) {
        Log("Engine::Frame called inside a frame; ignored.");
        return;
    }
    inFrame_ = true;
    if (unscaledDeltaTime < 0) unscaledDeltaTime = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaledDeltaTime;
    time_.unscaledTime += unscaledDeltaTime;
    // The cap applies before the scale and leaves unscaled time alone: with a maximum of 0.1 and a
    // scale of 2, a frame of 0.5 s advances scaled time by 0.2.
    double scaled = std::min(unscaledDeltaTime, time_.maximumDeltaTime) * std::max(time_.timeScale, 0.0);
    // PhysicsSteps overwrites time_.time with the fixed time, so the frame's own time is worked
    // out from this saved value afterwards.
    time_.frameStartTime = time_.time;

    RunStage(Stage::Input);

    physicsAccumulator_ += scaled;
    PhysicsSteps();

    time_.time = time_.frameStartTime + scaled;
    time_.deltaTime = scaled;
    Walk<Hook::Frame>();
    RunStage(Stage::AfterFrame);
    Walk<Hook::LateFrame>();
    RunStage(Stage::AfterLateFrame);
    RunStage(Stage::UI);
    RunStage(Stage::Draw);
    RunStage(Stage::EndOfFrame);
    // Still counts as inside the frame, so a Destroy from a destruction hook only queues and the
    // running flush picks it up, instead of starting a second flush within the first.
    FlushDestroyed();
    inFrame_ = false;
}

void Engine::PhysicsSteps() {
    // Read once, so a hook that changes the fixed step affects the next frame's steps and not the
    // ones being run.
    const double step = time_.fixedDeltaTime;
    if (step <= 0) return;
    // With a step of 0.02, 0.05 s of accumulated time runs two steps and leaves about 0.01 for
    // later frames. A remainder that the tolerance lets through slightly short would go negative,
    // hence the clamp to 0 below.
    while (physicsAccumulator_ + kStepTolerance >= step) {
        physicsAccumulator_ -= step;
        if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
        time_.fixedTime += step;
        time_.inPhysicsStep = true;
        time_.time = time_.fixedTime;
        time_.deltaTime = step;
        Walk<Hook::PhysicsStep>();
        RunStage(Stage::PhysicsSimulate);
        RunStage(Stage::PhysicsEvents);
        RunStage(Stage::AfterPhysicsStep);
        time_.inPhysicsStep = false;
    }
}

bool Engine::RunsBefore(const Component* a, const Component* b) {
    if (a->order_ != b->order_) return a->order_ < b->order_;
    // Creation indexes are handed out once each, so two registered components never tie and the
    // order is total.
    return a->creationIndex_ < b->creationIndex_;
}

// Every component on an object of the tree is registered, so the tree answers them all.
std::vector<Ref<Component>> Engine::ComponentsInOrder() const {
    std::vector<Component*> found;
    std::vector<const SceneObject*> stack(roots_.begin(), roots_.end());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components_) found.push_back(c.get());
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
    // The stack visits the tree in no useful order; the sort alone decides the result. It is
    // returned as references, so callers can run hooks that destroy components still ahead in the
    // list.
    std::sort(found.begin(), found.end(), RunsBefore);
    return {found.begin(), found.end()};
}

bool Engine::EntryBefore(const HookEntry& a, const HookEntry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.creation < b.creation;
}

// In place by key; inside a walk the position and end move with an entry put in before them.
void Engine::InsertOrdered(HookList& list, Component* component) {
    const HookEntry entry{component->order_, component->creationIndex_, component};
    // Holes keep their order and creation values when their component turns null, so the list
    // stays sorted for this search even during a walk.
    auto at = std::upper_bound(list.items.begin(), list.items.end(), entry, EntryBefore);
    const std::size_t index = static_cast<std::size_t>(at - list.items.begin());
    list.items.insert(at, entry);
    if (list.walking) {
        // With the cursor at 3, an entry put in at 2 or 3 pushes the current one to 4, and the
        // cursor follows so that nothing is called twice. An entry put in after the cursor is
        // still reached by this walk, since the end moves as well.
        if (index <= list.cursor) list.cursor++;
        list.end++;
    }
}

// After a walk: drops the entries that turned null and files the components made meanwhile.
void Engine::SettleHookList(HookList& list) {
    if (list.holes) {
        std::erase_if(list.items, [](const HookEntry& e) { return e.component == nullptr; });
        list.holes = false;
    }
    for (Component* c : list.pending) InsertOrdered(list, c);
    list.pending.clear();
}

void Engine::Rejoin(Component* component) {
    for (int h = 0; h < 3; ++h) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << h);
        if (!(component->dormant_ & bit)) continue;
        // Cleared as the entry goes back in, so that a second Rejoin cannot list the component
        // twice. Bit h belongs to hookLists_[h], matching the bit that Walk sets.
        component->dormant_ &= static_cast<std::uint8_t>(~bit);
        InsertOrdered(hookLists_[h], component);
    }
}

// One walk per hook, so the hook's own checks are settled when it is compiled.
template <Engine::Hook hook>
void Engine::Walk() {
    HookList& list = hookLists_[static_cast<int>(hook)];
    constexpr std::uint8_t absent = hook == Hook::PhysicsStep ? Component::kNoPhysicsStep
                                    : hook == Hook::Frame     ? Component::kNoFrame
                                                              : Component::kNoLateFrame;
    // Enabled, created, started, on an active object and not being destroyed: called at once.
    constexpr std::uint8_t ready =
        Component::kEnabled | Component::kCreated | Component::kStarted | Component::kObjectActive;
    // Including the destroy bit lets one compare test for bits set and a bit clear. Ready is 1 + 2
    // + 4 + 16 = 23 under a mask of 31: state 23 passes, while 19 (not started) and 31 (being
    // destroyed) take the slower path.
    constexpr std::uint8_t readyMask = ready | Component::kDestroyPending;
    auto live = [](const Component* c) { return c->isActiveAndEnabled(); };
    constexpr std::uint8_t dormantBit = static_cast<std::uint8_t>(1u << static_cast<int>(hook));
    // Leaves a hole instead of erasing, because erasing would shift the entries under the cursor.
    auto drop = [&list](std::size_t i) {
        list.items[i].component = nullptr;
        list.holes = true;
    };
    list.walking = true;
    list.end = list.items.size();
    // Cursor and end live in the list so that InsertOrdered can move them from inside a hook.
    // Entries are read afresh by index, since an insertion may move the list's storage.
    for (list.cursor = 0; list.cursor < list.end; ++list.cursor) {
        // The walk mostly waits on memory: ask early for the component a few entries on.
        // (A prefetch of a removed entry's null never faults.)
        if (list.cursor + 3 < list.end) __builtin_prefetch(list.items[list.cursor + 3].component);
        Component* c = list.items[list.cursor].component;
        if (!c) continue;
        if ((c->state_ & readyMask) != ready) [[unlikely]] {
            if (!c->Has(Component::kObjectActive) || !c->Has(Component::kEnabled)) {
                // Out of this walk until it is enabled and its object active again.
                c->dormant_ |= dormantBit;
                drop(list.cursor);
                continue;
            }
            // Waiting for a batch to awaken it, or being destroyed: passed over for now but kept
            // in the list.
            if (!c->Has(Component::kCreated) || !live(c)) continue;
            if (!c->Has(Component::kStarted)) {
                // A late-frame walk never starts a component; one that has not started waits for
                // the next physics or frame walk.
                if constexpr (hook == Hook::LateFrame) continue;
                c->Mark(Component::kStarted, true);
                c->OnFirstFrame();
                // The hook may have destroyed its own component. Unregister turns the entry null
                // in that case, so the entry is compared first and `c` is read only if it still
                // stands there.
                if (list.items[list.cursor].component != c || !live(c)) continue;
            }
        }
        if constexpr (hook == Hook::PhysicsStep) {
            c->OnPhysicsStep();
        } else if constexpr (hook == Hook::Frame) {
            c->OnFrame();
        } else {
            c->OnLateFrame();
        }
        // The base body ran: the component has no such hook, so later walks pass it by.
        if (list.items[list.cursor].component == c && (c->absentHooks_ & absent)) drop(list.cursor);
    }
    // Must be off before settling, so that filing the pending components does not move the cursor
    // and end.
    list.walking = false;
    SettleHookList(list);
}

void Engine::RunStage(Stage stage) {
    const int index = static_cast<int>(stage);
    auto& hooks = stages_[index];
    if (hooks.empty()) return;
    const std::size_t count = hooks.size();
    // This pointer and the count stay valid through the loop: while the depth is above zero, new
    // hooks go to stageAdded_ and removed ones only get id 0, so the vector neither grows nor
    // shrinks.
    StageHook* const run = hooks.data();
    stageDepth_[index]++;
    for (std::size_t i = 0; i < count; ++i) {
        if (run[i].id != 0) run[i].fn();
    }
    // A hook may run the same stage again; the inner run leaves the clean-up to the outermost one,
    // which still has entries to go through.
    if (--stageDepth_[index] > 0) return;
    if (stageHoles_[index]) {
        stageHoles_[index] = false;
        std::erase_if(hooks, [](const StageHook& h) { return h.id == 0; });
    }
    // Hooks added while the stage ran wait for its next run.
    auto& added = stageAdded_[index];
    if (!added.empty()) {
        for (auto& h : added) hooks.push_back(std::move(h));
        added.clear();
    }
}

Engine::HookId Engine::AddStageHook(Stage stage, std::function<void()> hook) {
    HookId id = nextHookId_++;
    const int index = static_cast<int>(stage);
    (stageDepth_[index] > 0 ? stageAdded_[index] : stages_[index]).push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveStageHook(HookId id) {
    // Id 0 stands for no hook, and also marks an entry removed while its stage runs.
    if (id == 0) return;
    auto matches = [id](const StageHook& h) { return h.id == id; };
    for (int i = 0; i < static_cast<int>(Stage::Count); ++i) {
        auto& hooks = stages_[i];
        // Also cancels a hook that was added during the stage and has not run yet.
        std::erase_if(stageAdded_[i], matches);
        if (stageDepth_[i] > 0) {
            for (auto& h : hooks) {
                if (h.id == id) {
                    h.id = 0;  // erased when the stage ends; it may be running now
                    stageHoles_[i] = true;
                }
            }
        } else {
            std::erase_if(hooks, matches);
        }
    }
}

std::size_t Engine::NextServiceSlot() {
    static std::size_t next = 0;
    return next++;
}

// ---------------------------------------------------------------------------------------------
// Objects and components

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    auto* object = new SceneObject(*this, std::move(name));
    object->scene_ = activeScene_;
    objectCount_++;
    roots_.push_back(object);
    if (parent) object->SetParent(parent, false);
    return object;
}

void Engine::Register(Component* component) {
    // Index and order form the sort key, so both are set before the component is filed.
    // ExecutionOrder is asked just this once; a later change in its answer does not move the
    // component.
    component->creationIndex_ = nextCreationIndex_++;
    component->order_ = component->ExecutionOrder();
    for (HookList& list : hookLists_) {
        if (list.walking) {
            // Held until the walk has ended, so a component created by a hook is first called in
            // the next walk.
            list.pending.push_back(component);
        } else {
            InsertOrdered(list, component);
        }
    }
    if (batchDepth_ > 0) {
        // It is already in the hook lists, but walks pass it over until the batch ends and
        // OnCreate has run.
        batchPending_.emplace_back(component);
        return;
    }
    Awaken(component);
}

void Engine::Unregister(Component* component) {
    for (HookList& list : hookLists_) {
        list.pending.erase(std::remove(list.pending.begin(), list.pending.end(), component), list.pending.end());
        auto& items = list.items;
        // Finds the entry by the key it was filed under, which is why order_ and creationIndex_
        // must not change while a component is registered.
        const HookEntry key{component->order_, component->creationIndex_, component};
        // A walk may hold the hole a component left beside the entry it came back with.
        auto at = std::lower_bound(items.begin(), items.end(), key, EntryBefore);
        while (at != items.end() && at->component != component && !EntryBefore(key, *at)) ++at;
        // Not an error: a dormant component has no entry in that hook's list.
        if (at == items.end() || at->component != component) continue;
        if (list.walking) {
            at->component = nullptr;
            list.holes = true;
        } else {
            items.erase(at);
        }
    }
}

Engine::HookScope::~HookScope() {
    // Within a frame the end of the frame does the flush, so closing the last scope there destroys
    // nothing.
    if (--engine_.hookDepth_ == 0 && !engine_.inFrame_) engine_.FlushDestroyed();
}

// Creation hooks of a component whose object is active: OnCreate, then OnEnabled.
void Engine::Awaken(Component* component) {
    HookScope scope(*this);
    if (component->Has(Component::kDestroyPending) || !component->object_->activeInHierarchy()) return;
    // OnCreate may destroy the component at once; the reference then reads empty and the pointer
    // must not be used again.
    Ref<Component> ref(component);
    if (!component->Has(Component::kCreated)) {
        component->Mark(Component::kCreated, true);
        component->OnCreate();
        if (!ref.get()) return;
    }
    // Everything is checked again because OnCreate may have disabled the component, deactivated
    // its object or asked for its destruction.
    if (component->Has(Component::kEnabled) && !component->enabledCalled_ &&
        !component->Has(Component::kDestroyPending) && component->object_->activeInHierarchy()) {
        // Set before the call, so a nested activation does not deliver OnEnabled twice and a
        // component that disables itself inside the hook still gets its OnDisabled.
        component->enabledCalled_ = true;
        component->OnEnabled();
    }
}

Engine::HookBatch::HookBatch(Engine& engine) : engine_(engine) { engine_.batchDepth_++; }

Engine::HookBatch::~HookBatch() {
    // Only the outermost batch delivers the hooks, in the order the components were registered.
    if (--engine_.batchDepth_ > 0) return;
    HookScope scope(engine_);
    // Taken out of the engine first, because a hook may open a batch of its own and add to the
    // member list during the loop.
    auto pending = std::move(engine_.batchPending_);
    engine_.batchPending_.clear();
    for (auto& ref : pending) {
        if (Component* c = ref.get()) engine_.Awaken(c);
    }
    // The list's storage serves the next batch.
    pending.clear();
    if (engine_.batchPending_.empty() && pending.capacity() > engine_.batchPending_.capacity()) {
        engine_.batchPending_ = std::move(pending);
    }
}

void Engine::DeliverDisable(Component* component) {
    if (component->enabledCalled_) {
        // Cleared before the call, so an OnDisabled that disables or destroys its own component
        // does not receive the hook again.
        component->enabledCalled_ = false;
        component->OnDisabled();
    }
}

namespace {

// Snapshots for the activation walk, one pair per nesting depth (it recurses, and hooks may
// activate more), kept so that their storage is reused.
struct ActivationScratch {
    std::vector<Ref<Component>> components;
    std::vector<Ref<SceneObject>> children;
};

class ActivationSnapshot {
public:
    ActivationSnapshot() {
        // The pool holds pointers, so when a deeper level makes it grow, the scratch lists used by
        // the outer levels stay where they are.
        if (nesting_ == pool_.size()) pool_.push_back(std::make_unique<ActivationScratch>());
        scratch_ = pool_[nesting_++].get();
    }
    ~ActivationSnapshot() {
        scratch_->components.clear();
        scratch_->children.clear();
        nesting_--;
    }
    ActivationSnapshot(const ActivationSnapshot&) = delete;
    ActivationSnapshot& operator=(const ActivationSnapshot&) = delete;
    ActivationScratch& operator*() const { return *scratch_; }

private:
    static inline std::vector<std::unique_ptr<ActivationScratch>> pool_;
    static inline std::size_t nesting_ = 0;
    ActivationScratch* scratch_;
};

}  // namespace

void Engine::ActivationChanged(SceneObject* object, bool nowActive) {
    HookScope scope(*this);
    ActivationSnapshot snapshot;
    // Parents before children; each object's components in their order on the object.
    std::vector<Ref<Component>>& components = (*snapshot).components;
    for (auto& c : object->components_) components.emplace_back(c.get());
    for (auto& ref : components) {
        Component* c = ref.get();
        if (!c) continue;
        if (nowActive) {
            if (batchDepth_ > 0 && !c->Has(Component::kCreated)) continue;  // the batch awakens it
            Awaken(c);
        } else {
            // Deactivating an object stops the routines of its components; disabling a single
            // component through SetEnabled does not.
            if (c->routines_) c->routines_->StopAll();
            DeliverDisable(c);
        }
    }
    std::vector<Ref<SceneObject>>& children = (*snapshot).children;
    // Copied after the components' hooks have run, so children those hooks added are included.
    children.assign(object->children_.begin(), object->children_.end());
    for (auto& ref : children) {
        SceneObject* child = ref.get();
        // A child switched off itself was inactive before and stays so; its whole branch is left
        // out.
        if (child && child->activeSelf_) ActivationChanged(child, nowActive);
    }
}

void Engine::Destroy(SceneObject* object) {
    // A second request for the same object is ignored. Outside a frame and outside hooks the
    // object is gone by the time this returns.
    if (!object || object->destroyPending_) return;
    MarkDestroy(object);
    destroyObjects_.emplace_back(object);
    if (!inFrame_ && hookDepth_ == 0) FlushDestroyed();
}

void Engine::MarkDestroy(SceneObject* object) {
    NoteComponentChange(*object);
    object->destroyPending_ = true;
    // The mark takes effect at once: isActiveAndEnabled turns false and walks stop calling the
    // component, although it is destroyed later. Children are marked too but not queued, since
    // DestroyNow takes the whole branch.
    for (auto& c : object->components_) c->Mark(Component::kDestroyPending, true);
    for (auto* child : object->children_) MarkDestroy(child);
}

void Engine::Destroy(Component* component) {
    if (!component || component->Has(Component::kDestroyPending)) return;
    if (component->object_) {
        NoteComponentChange(*component->object_);
    } else {
        NoteLayoutChange();
    }
    component->Mark(Component::kDestroyPending, true);
    destroyComponents_.emplace_back(component);
    if (!inFrame_ && hookDepth_ == 0) FlushDestroyed();
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object) return;
    // Skips the queue and works even in the middle of a walk, where Unregister leaves holes. If
    // the object was queued as well, its reference reads empty at the flush.
    MarkDestroy(object);
    DestroyNow(object);
}

void Engine::FlushDestroyed() {
    // Destruction hooks may destroy more; loop until nothing is pending.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Moved out because destruction hooks may append to the member lists while these are gone
        // through.
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            if (Component* c = ref.get()) DestroyComponentNow(c);
        }
        // A list's storage goes back for the next destruction when nothing new waits in it.
        components.clear();
        if (destroyComponents_.empty() && components.capacity() > destroyComponents_.capacity()) {
            destroyComponents_.swap(components);
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            // The reference is empty when the object already went with its parent or through
            // DestroyImmediate.
            if (SceneObject* o = ref.get()) DestroyNow(o);
        }
        objects.clear();
        if (destroyObjects_.empty() && objects.capacity() > destroyObjects_.capacity()) destroyObjects_.swap(objects);
    }
}

void Engine::DestroyComponentNow(Component* component) {
    SceneObject* object = component->object_;
    if (component->routines_) component->routines_->StopAll();
    DeliverDisable(component);
    // A component whose object was never active had no OnCreate and so gets no OnDestroyed.
    if (component->Has(Component::kCreated)) component->OnDestroyed();
    // The hook lists hold plain pointers, so the component has to leave them before it is freed.
    Unregister(component);
    auto& list = object->components_;
    auto it = std::find_if(list.begin(), list.end(), [component](const auto& p) { return p.get() == component; });
    if (it != list.end()) {
        // Ownership moves out before the erase, so the destructor runs when the object's list no
        // longer contains the component.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        owned.reset();
    }
}

void Engine::DestroyNow(SceneObject* object) {
    MarkDestroy(object);
    Ref<SceneObject> ref(object);
    // Children first, last child first.
    while (!object->children_.empty()) {
        DestroyNow(object->children_.back());
        // A child's hook may have destroyed this object too, in which case nothing of it may be
        // touched.
        if (!ref.get()) return;
    }
    while (!object->components_.empty()) {
        // Taken from the back anew each time, so components that a hook adds during the teardown
        // are destroyed as well. They lack the destroy mark, which is why it is set again below.
        Component* c = object->components_.back().get();
        NoteComponentChange(*object);
        c->Mark(Component::kDestroyPending, true);
        DestroyComponentNow(c);
    }
    object->DetachFromParent();
    auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) roots_.erase(it);
    objectCount_--;
    delete object;
}

SceneObject* Engine::FindObject(std::string_view name) const {
    std::vector<const SceneObject*> stack;
    // Pushed in reverse so that the first root is popped first. With roots A and B, and A holding
    // C and D, the order is A, C, D, B, and the first match wins. An inactive object hides its
    // whole branch.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o->isBeingDestroyed() || !o->activeInHierarchy()) continue;
        if (o->name() == name) return const_cast<SceneObject*>(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes and application events

void Engine::KeepAcrossLoads(SceneObject* object) {
    if (!object) return;
    SceneObject* root = object->root();
    // The root carries the flag because UnloadScene looks at roots alone, so the object's entire
    // tree is kept.
    root->keepAcrossLoads_ = true;
}

void Engine::UnloadScene(int handle) {
    // Collected first, since Destroy may flush at once and change roots_ during the loop.
    std::vector<SceneObject*> doomed;
    for (auto* r : roots_) {
        if (r->scene_ == handle && !r->keepAcrossLoads_) doomed.push_back(r);
    }
    for (auto* r : doomed) Destroy(r);
}

void Engine::SetAppPaused(bool paused) {
    HookScope scope(*this);
    // Set before the hooks run, so they already see the new state.
    appPaused_ = paused;
    std::vector<Ref<Component>> snapshot = ComponentsInOrder();
    for (auto& ref : snapshot) {
        if (Component* c = ref.get(); c && c->Has(Component::kCreated) && c->isActiveAndEnabled()) {
            c->OnAppPause(paused);
        }
    }
}

void Engine::Quit() {
    quitRequested_ = true;
    if (quitDelivered_) return;
    // Set before delivery, so a Quit called from OnAppQuit returns early instead of running the
    // hooks again.
    quitDelivered_ = true;
    HookScope scope(*this);
    std::vector<Ref<Component>> snapshot = ComponentsInOrder();
    for (auto& ref : snapshot) {
        if (Component* c = ref.get(); c && c->Has(Component::kCreated) && c->isActiveAndEnabled()) c->OnAppQuit();
    }
}

// ---------------------------------------------------------------------------------------------
// Time facade

namespace {
// Needs a current engine, and so do the Time functions that go through it; the two wall-clock ones
// below can do without.
TimeState& T() { return Engine::Current().time(); }
}  // namespace

double Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(double scale) { T().timeScale = scale < 0 ? 0 : scale; }
double Time::deltaTime() { return T().deltaTime; }
double Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(double step) {
    // A step that is not positive is ignored and the old one stays, as PhysicsSteps would run
    // nothing with it.
    if (step > 0) T().fixedDeltaTime = step;
}
double Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(double cap) {
    if (cap > 0) T().maximumDeltaTime = cap;
}
double Time::realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
std::int64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
bool Time::inPhysicsStep() { return T().inPhysicsStep; }
std::int64_t Time::utcNowMicros() {
    // An engine's own clock comes first, so time supplied to the engine is what callers see; the
    // system clock answers when there is no engine.
    if (Engine* e = Engine::CurrentOrNull()) return e->clocks().utcMicros();
    return Clocks::System().utcMicros();
}
int Time::localOffsetMinutes() {
    if (Engine* e = Engine::CurrentOrNull()) return e->clocks().localOffsetMinutes();
    return Clocks::System().localOffsetMinutes();
}

}  // namespace platform
