/*
 * Keeps a tree of objects whose world poses are worked out on demand from local values. Each
 * setter here that changes a transform, parent or layer ends in MarkChanged, which stamps the
 * object with a new engine count and marks pose watchers at or below it. Queries compare those
 * stamps with the count saved beside a cached world value, so a moved parent never has to write to
 * its children. Watcher counts are kept along the ancestor chain, which lets marking skip subtrees
 * nobody watches. Activation differs: it is pushed down the tree as a stored flag, and the engine
 * is told afterwards.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/layout_changes.h"
#include "platform/core/log.h"

namespace platform {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Watchers still on this object are let go, so that none points here once it is gone.
    for (PoseWatcher* w = poseWatchers_; w;) {
        // The link is read before it is cleared, or the walk would end at the first watcher.
        PoseWatcher* next = w->next_;
        w->watched_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

// An out-of-range layer leaves the old one in place. An accepted one counts as a pose change, so
// watchers are marked and world values cached at or below this object are worked out afresh.
void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log("SceneObject::SetLayer: layer " + std::to_string(layer) + " is outside 0..31; ignored.");
        return;
    }
    layer_ = layer;
    MarkChanged();
}

// Only this object's stamp moves; descendants notice through poseStamp(), which takes the highest
// stamp up the parent chain. Code that writes a local field directly must call this, or cached
// world values below stay stale.
void SceneObject::MarkChanged() {
    changeStamp_ = ++engine_->sceneChanges_;
    if (watchedBelow_ != 0) NotifyPoseWatchers();
}

// A watcher can sit on two intrusive lists at once, the object's and a mark list. It must leave
// both, since each holds a raw pointer to it.
PoseWatcher::~PoseWatcher() {
    if (watched_) watched_->RemovePoseWatcher(*this);
    LeaveMarkList();
}

void SceneObject::NotifyPoseWatchers() const {
    for (PoseWatcher* w = poseWatchers_; w; w = w->next_) {
        w->changes_ = 0xff;
        w->Listed();
    }
    // Equal counts mean that no descendant is watched, so the children need no visit. With 2
    // watchers here and 3 in total, one lies deeper and the walk goes on.
    if (watchedBelow_ == ownWatchers_) return;
    for (const SceneObject* child : children_) {
        if (child->watchedBelow_ != 0) child->NotifyPoseWatchers();
    }
}

// Starts at the parent, so callers adjust this object's own count themselves. The sum is made in
// signed 64 bits because delta may be negative while the count is unsigned.
void SceneObject::AddWatchedAbove(std::int64_t delta) const {
    for (SceneObject* o = parent_; o; o = o->parent_) {
        o->watchedBelow_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(o->watchedBelow_) + delta);
    }
}

void SceneObject::AddPoseWatcher(PoseWatcher& watcher) {
    // Adding a watcher twice to the same object would link it to itself and count it double.
    if (watcher.watched_ == this) return;
    if (watcher.watched_) watcher.watched_->RemovePoseWatcher(watcher);
    watcher.watched_ = this;
    watcher.next_ = poseWatchers_;
    poseWatchers_ = &watcher;
    ++ownWatchers_;
    ++watchedBelow_;
    AddWatchedAbove(1);
}

void SceneObject::RemovePoseWatcher(PoseWatcher& watcher) {
    if (watcher.watched_ != this) return;
    // Walking the links rather than the watchers lets the head be unlinked like any other entry.
    for (PoseWatcher** link = &poseWatchers_; *link; link = &(*link)->next_) {
        if (*link != &watcher) continue;
        *link = watcher.next_;
        break;
    }
    watcher.watched_ = nullptr;
    watcher.next_ = nullptr;
    --ownWatchers_;
    --watchedBelow_;
    AddWatchedAbove(-1);
}

void SceneObject::RefreshActiveInHierarchy() {
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // An unchanged flag ends the descent: the children's flags depend on this one and their own
    // activeSelf_, so they still hold.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    NoteActivationChange(*this);
    for (auto& c : components_) {
        c->Mark(Component::kObjectActive, now);
        if (now && c->dormant_) engine_->Rejoin(c.get());
    }
    for (auto* child : children_) child->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent only activeSelf_ changes, so the engine is not told. The whole
    // subtree's flags are already up to date when it is.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (parentActive && !destroyPending_) engine_->ActivationChanged(this, active);
}

SceneObject* SceneObject::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

void SceneObject::DetachFromParent() {
    if (!parent_) return;
    NoteParentChange(*this, parent_);
    // The whole subtree's watchers leave the old ancestors' counts. This must come before parent_
    // is cleared, as the walk starts from it.
    if (watchedBelow_ != 0) AddWatchedAbove(-static_cast<std::int64_t>(watchedBelow_));
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    worldPositionCached_ = worldRotationCached_ = false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf does not count an object as its own child, so parent == this needs its own test.
    // Either case would close a loop and the walks up the parents would never end.
    if (parent == this || (parent && parent->IsChildOf(this))) {
        Log("SceneObject::SetParent: '" + name_ + "' cannot become a child of its own descendant; ignored.");
        return;
    }
    // World values are read while the old parent is still linked; after the move they would be
    // worked out through the new one.
    bool wasActive = activeInHierarchy();
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    auto& roots = engine_->roots_;
    if (!parent_) {
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    } else {
        DetachFromParent();
    }
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
        if (watchedBelow_ != 0) AddWatchedAbove(watchedBelow_);
        scene_ = parent->root()->scene_;
    } else {
        roots.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Scale is divided per axis: world scale 6 under a parent scale of 2 becomes local 3. A
        // zero parent axis cannot be divided out, so the world scale is kept as it is.
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                       div(worldScale.z, parentScale.z)};
    }
    // Needed even after SetPosition and SetRotation: localScale_ was written directly, and with
    // worldPositionStays false nothing has stamped the new parent yet.
    MarkChanged();
    NoteParentChange(*this, parent_);
    RefreshActiveInHierarchy();
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && !destroyPending_) engine_->ActivationChanged(this, nowActive);
}

int SceneObject::siblingIndex() const {
    auto indexIn = [this](const auto& list) {
        auto it = std::find(list.begin(), list.end(), this);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    };
    return parent_ ? indexIn(parent_->children_) : indexIn(engine_->roots_);
}

void SceneObject::SetSiblingIndex(int index) {
    auto moveIn = [this, index](auto& list) {
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Clamped against the list without this object, so the largest index means last. In [A, B,
        // C], moving A to 5 clamps to 2 and gives [B, C, A]; -1 puts it first.
        const int at = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + at, this);
    };
    if (parent_) {
        moveIn(parent_->children_);
    } else {
        moveIn(engine_->roots_);
    }
    NoteHitChange();
}

// Empty parts are skipped, so "/a//b" equals "a/b". The first live child with a matching name is
// followed without backtracking: if two children are named "a" and only the second holds "b",
// "a/b" answers nullptr.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto* child : current->children_) {
            if (!child->destroyPending_ && child->name_ == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

// ---- Transform

// Every change to a transform or parent takes a new, higher engine count into the changed
// object's stamp, so nothing above or at this object changed while poseStamp() <= at.
bool SceneObject::WorldValid(bool cached, std::uint64_t at) const {
    // The equal count is the cheap test, true when nothing in the engine changed. Otherwise the
    // parents are walked: a value from count 40 survives a pose stamp of 38 but not one of 45.
    return cached && (engine_->sceneChanges_ == at || poseStamp() <= at);
}

Vector3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    if (!WorldValid(worldPositionCached_, worldPositionAt_)) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        worldPositionAt_ = engine_->sceneChanges_;
        worldPositionCached_ = true;
    }
    return worldPosition_;
}

Quaternion SceneObject::rotation() const {
    if (!parent_) return localRotation_;
    if (!WorldValid(worldRotationCached_, worldRotationAt_)) {
        worldRotation_ = parent_->rotation() * localRotation_;
        worldRotationAt_ = engine_->sceneChanges_;
        worldRotationCached_ = true;
    }
    return worldRotation_;
}

// A plain per-axis product up the chain that leaves rotations out.
Vector3 SceneObject::lossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        s = Vector3{s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
    }
    return s;
}

void SceneObject::SetPosition(const Vector3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    MarkChanged();
}

void SceneObject::SetRotation(const Quaternion& world) {
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world;
    inverseLocalRotationCached_ = false;
    MarkChanged();
}

void SceneObject::SetPose(const Vector3& world, const Quaternion& rotation) {
    // The position goes through the parent's frame only, so it does not matter that the rotation
    // is not yet set.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
    inverseLocalRotationCached_ = false;
    MarkChanged();
}

Vector3 SceneObject::forward() const { return rotation() * Vector3{0, 0, 1}; }
Vector3 SceneObject::up() const { return rotation() * Vector3{0, 1, 0}; }
Vector3 SceneObject::right() const { return rotation() * Vector3{1, 0, 0}; }

// Applies scale, then rotation, then position at each level up to the root. With scale 2, no
// rotation and position (5, 0, 0), local (1, 0, 0) becomes (7, 0, 0).
Vector3 SceneObject::TransformPoint(const Vector3& local) const {
    Vector3 p = local;
    for (const SceneObject* o = this; o; o = o->parent_) {
        p = Vector3{p.x * o->localScale_.x, p.y * o->localScale_.y, p.z * o->localScale_.z};
        p = o->localRotation_ * p;
        p = p + o->localPosition_;
    }
    return p;
}

Vector3 SceneObject::InverseTransformPoint(const Vector3& world) const {
    // The recursion undoes the outermost frame first, then this object's position, rotation and
    // scale, the reverse of TransformPoint: 7 - 5 = 2, and 2 / 2 = 1. A zero scale axis answers 0.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    if (!inverseLocalRotationCached_) {
        inverseLocalRotation_ = Quaternion::Inverse(localRotation_);
        inverseLocalRotationCached_ = true;
    }
    p = inverseLocalRotation_ * (p - localPosition_);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

// Directions are only rotated, so scale and position leave their length alone.
Vector3 SceneObject::TransformDirection(const Vector3& local) const { return rotation() * local; }

Vector3 SceneObject::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
}

// ---- Components

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    assert(component && "AddComponent needs a component");
    if (destroyPending_) {
        Log("SceneObject::AddComponent: '" + name_ + "' is being destroyed; the component is dropped.");
        return;
    }
    Component* raw = component.get();
    // Owner, active flag and cast table are set before the component enters the list and the
    // engine, so whoever meets it there finds them filled in.
    raw->object_ = this;
    raw->Mark(Component::kObjectActive, activeInHierarchy_);
    raw->castTable_ = detail::CastTable::Of(typeid(*raw));
    components_.push_back(std::move(component));
    NoteComponentChange(*this);
    engine_->Register(raw);
}

}  // namespace platform
