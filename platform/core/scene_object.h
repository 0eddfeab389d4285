// SceneObject: a named node of the scene tree with an active flag, a layer, a transform,
// ordered children and components. Objects are owned by the engine; hold a Ref<SceneObject>
// to keep track of one across frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/object_storage.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

class Engine;
class SceneObject;

// Marked when the local transform, parent or layer of its object or of one of the object's
// ancestors changes: every bit of changes() is set, and the owner clears the bits it has taken
// in. Held in a list on the object, so watching takes no storage of the object's own; a watcher
// leaves its object when destroyed, and is let go when the object goes first.
class PoseMarkList;

class PoseWatcher {
public:
    PoseWatcher() = default;
    PoseWatcher(const PoseWatcher&) = delete;
    PoseWatcher& operator=(const PoseWatcher&) = delete;
    ~PoseWatcher();

    SceneObject* watched() const { return watched_; }
    std::uint8_t changes() const { return changes_; }
    void MarkChanges(std::uint8_t bits) {
        changes_ |= bits;
        Listed();
    }
    void ClearChanges(std::uint8_t bits) { changes_ &= static_cast<std::uint8_t>(~bits); }

    // Each mark from now on also puts this watcher on `list` (once until the list is taken);
    // nullptr: on none. The list must outlive the watcher or be let go first.
    inline void SetMarkList(PoseMarkList* list);

private:
    friend class SceneObject;
    friend class PoseMarkList;
    void Listed() {
        if (markList_ && !markLink_) JoinMarkList();
    }
    inline void JoinMarkList();
    inline void LeaveMarkList();

    SceneObject* watched_ = nullptr;
    PoseWatcher* next_ = nullptr;
    PoseMarkList* markList_ = nullptr;
    PoseWatcher* nextMarked_ = nullptr;
    PoseWatcher** markLink_ = nullptr;  // what points at this watcher while it is listed
    std::uint8_t changes_ = 0xff;
};

// The watchers marked since the list was last taken, each once, without storage of its own.
class PoseMarkList {
public:
    PoseMarkList() = default;
    PoseMarkList(const PoseMarkList&) = delete;
    PoseMarkList& operator=(const PoseMarkList&) = delete;
    ~PoseMarkList() {
        while (head_) head_->LeaveMarkList();
    }

    bool empty() const { return head_ == nullptr; }
    // Calls `fn(PoseWatcher&)` on every listed watcher (newest mark first), emptying the list.
    template <typename F>
    void Take(F&& fn) {
        while (PoseWatcher* w = head_) {
            w->LeaveMarkList();
            fn(*w);
        }
    }

private:
    friend class PoseWatcher;
    PoseWatcher* head_ = nullptr;
};

inline void PoseWatcher::JoinMarkList() {
    PoseWatcher*& head = markList_->head_;
    nextMarked_ = head;
    if (head) head->markLink_ = &nextMarked_;
    head = this;
    markLink_ = &head;
}

inline void PoseWatcher::LeaveMarkList() {
    if (!markLink_) return;
    *markLink_ = nextMarked_;
    if (nextMarked_) nextMarked_->markLink_ = markLink_;
    nextMarked_ = nullptr;
    markLink_ = nullptr;
}

inline void PoseWatcher::SetMarkList(PoseMarkList* list) {
    if (list == markList_) return;
    LeaveMarkList();
    markList_ = list;
}

class SceneObject : public EngineObject {
public:
    ~SceneObject() override;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // ---- Activation
    bool activeSelf() const { return activeSelf_; }
    // Kept as a flag, updated when this object or an ancestor is activated, deactivated or moved.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isBeingDestroyed() const { return destroyPending_; }

    // ---- Hierarchy
    SceneObject* parent() const { return parent_; }
    // Both lists take recycled storage: objects made run after run reuse the same memory.
    using ChildList = std::vector<SceneObject*, ObjectStorageAllocator<SceneObject*>>;
    using ComponentList = std::vector<std::unique_ptr<Component>, ObjectStorageAllocator<std::unique_ptr<Component>>>;
    const ChildList& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(std::size_t index) const;
    // Moves this object under `parent` (nullptr: a root), appended as the last child.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a descendant by a "/"-separated path of child names ("" answers this object).
    SceneObject* Find(std::string_view path) const;
    SceneObject* root();
    bool IsChildOf(const SceneObject* ancestor) const;

    // ---- Transform (local values relative to the parent)
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        MarkChanged();
    }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q;
        inverseLocalRotationCached_ = false;
        MarkChanged();
    }
    // Both at once, marked as one change.
    void SetLocalPose(const Vector3& p, const Quaternion& q) {
        localPosition_ = p;
        localRotation_ = q;
        inverseLocalRotationCached_ = false;
        MarkChanged();
    }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        MarkChanged();
    }
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    // As SetPosition then SetRotation, marked as one change.
    void SetPose(const Vector3& world, const Quaternion& rotation);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e.x, e.y, e.z)); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e.x, e.y, e.z)); }
    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }

    // ---- Change counter
    // The engine's change count when this object's local transform, parent or layer last changed.
    std::uint64_t changeStamp() const { return changeStamp_; }
    // The newest stamp of this object and its ancestors: its world pose and scale are unchanged
    // for as long as this stays at or below a count read earlier.
    std::uint64_t poseStamp() const {
        std::uint64_t stamp = changeStamp_;
        for (const SceneObject* o = parent_; o; o = o->parent_) stamp = stamp > o->changeStamp_ ? stamp : o->changeStamp_;
        return stamp;
    }

    // ---- Pose watchers
    // A watcher is on at most one object; adding it again elsewhere moves it.
    void AddPoseWatcher(PoseWatcher& watcher);
    void RemovePoseWatcher(PoseWatcher& watcher);

    // ---- Components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Takes a component made elsewhere (the template loader builds them by type name).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->isBeingDestroyed()) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents<T>(out);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_) {
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first), reusing its storage.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
        out.clear();
        CollectInChildren<T>(out, includeInactive);
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const ComponentList& components() const { return components_; }
    // Room for `extra` more components, so adding them grows the list once.
    void ReserveComponents(std::size_t extra) { components_.reserve(components_.size() + extra); }

    // Calls `fn(Component&)` on every live component of this object.
    // The components are taken first (on the stack for a usual object), so `fn` may add or
    // destroy some.
    template <typename F>
    void ForEachComponent(F&& fn) {
        constexpr std::size_t kInline = 8;
        const std::size_t n = components_.size();
        std::array<Ref<Component>, kInline> inlineSnapshot;
        std::vector<Ref<Component>> heapSnapshot;
        Ref<Component>* snapshot = inlineSnapshot.data();
        if (n > kInline) {
            heapSnapshot.resize(n);
            snapshot = heapSnapshot.data();
        }
        for (std::size_t i = 0; i < n; ++i) snapshot[i] = components_[i].get();
        for (std::size_t i = 0; i < n; ++i) {
            if (Component* c = snapshot[i].get(); c && !c->isBeingDestroyed()) fn(*c);
        }
    }

    // ---- Scenes
    int sceneHandle() const { return scene_; }
    bool keptAcrossLoads() const { return keepAcrossLoads_; }

private:
    friend class Engine;
    SceneObject(Engine& engine, std::string name);

    void Attach(std::unique_ptr<Component> component);
    template <typename T>
    void AppendComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (c->isBeingDestroyed()) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
    }
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        AppendComponents<T>(out);
        for (auto* child : children_) child->CollectInChildren<T>(out, includeInactive);
    }
    void DetachFromParent();
    void MarkChanged();
    // Marks the watchers of this object and of every watched object below it.
    void NotifyPoseWatchers() const;
    // Adds `delta` to the watcher counts of every ancestor.
    void AddWatchedAbove(std::int64_t delta) const;
    // Whether a world value worked out when the engine's change count was `at` still holds.
    bool WorldValid(bool cached, std::uint64_t at) const;
    // Recomputes activeInHierarchy_ from the parent's flag, down the subtree where it changed.
    void RefreshActiveInHierarchy();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool keepAcrossLoads_ = false;
    int scene_ = 0;
    std::uint64_t changeStamp_ = 0;
    SceneObject* parent_ = nullptr;
    ChildList children_;
    ComponentList components_;
    PoseWatcher* poseWatchers_ = nullptr;
    std::uint32_t ownWatchers_ = 0;   // in poseWatchers_
    std::uint32_t watchedBelow_ = 0;  // watchers on this object and on every object below it
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_{1, 1, 1};
    // World position and rotation as last worked out, with the engine's change count then; a
    // query recomputes them only when this object or an ancestor changed since.
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable std::uint64_t worldPositionAt_ = 0;
    mutable std::uint64_t worldRotationAt_ = 0;
    mutable bool worldPositionCached_ = false;
    mutable bool worldRotationCached_ = false;
    mutable bool inverseLocalRotationCached_ = false;
    mutable Quaternion inverseLocalRotation_;
};

}  // namespace platform
