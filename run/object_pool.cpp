/*
 * Lends out template instances and parks them for reuse. Init fills three lists that share one
 * index, the templates, their idle stacks and their checkout counts, plus a map from name to that
 * index. GetObject pops a stack or makes a copy and raises the count; ReleaseObject finds the
 * stack again through the instance's name and lowers it. Init has to run before anything is taken,
 * and renaming an instance cuts its way back.
 */
#include "run/object_pool.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

void ObjectPool::OnCreate() {
    // Serves a pool whose templates were set as data; one already set up by Init keeps its stacks.
    // The list is passed by value, so the copy outlives the clearing of objects inside Init.
    if (!objects.empty() && !initialised_) Init(objects, false);
}

void ObjectPool::Init(std::vector<TemplateRef> objectArray, bool prewarm) {
    objects.clear();
    for (auto& t : objectArray) {
        if (t) {
            objects.push_back(std::move(t));
        } else {
            platform::Log("ObjectPool: a template that failed to load is left out of the pool.");
        }
    }
    // Setting up again forgets the former idle instances and counts; it does not destroy the
    // instances.
    pool_.assign(objects.size(), {});
    indexLookup_.clear();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto [it, inserted] = indexLookup_.emplace(objects[i]->name(), static_cast<int>(i));
        if (!inserted) {
            platform::Log("ObjectPool: two templates are named '" + objects[i]->name() +
                          "'; lookups by name find the first.");
        }
    }
    checkoutCount_.assign(objects.size(), 0);
    initialised_ = true;
    if (prewarm) {
        // Taking and releasing at once leaves the new copy in its stack and brings the count back
        // to where it was.
        for (std::size_t i = 0; i < objects.size(); ++i) ReleaseObject(GetObject(static_cast<int>(i)));
    }
}

void ObjectPool::Init(const std::vector<std::vector<TemplateRef>>& objectArrays, bool prewarm) {
    std::vector<TemplateRef> joined;
    for (const auto& array : objectArrays) joined.insert(joined.end(), array.begin(), array.end());
    Init(std::move(joined), prewarm);
}

platform::SceneObject* ObjectPool::GetObject(std::string_view objectName) {
    const int index = GetObjectIndex(objectName);
    return index < 0 ? nullptr : GetObject(index);
}

platform::SceneObject* ObjectPool::GetObject(int index) {
    if (index < 0 || index >= static_cast<int>(objects.size())) {
        platform::Log("ObjectPool: no template at index " + std::to_string(index) + ".");
        return nullptr;
    }
    auto& stack = pool_[static_cast<std::size_t>(index)];
    platform::SceneObject* instance = nullptr;
    while (!stack.empty() && !instance) {
        instance = stack.back().get();  // an instance destroyed while parked reads empty: skip it
        stack.pop_back();
    }
    if (instance) {
        instance->SetParent(nullptr, true);
    } else {
        const auto& tmpl = *objects[static_cast<std::size_t>(index)];
        instance = platform::Instantiate(engine(), tmpl, nullptr);
        if (!instance) return nullptr;  // the template's loader failed and logged
        // ReleaseObject looks the stack up by this name, so it must equal the template's name
        // exactly.
        instance->SetName(tmpl.name());
        instance->SetActive(true);
        // With disableOnInstantiate off, a new copy is handed out active, while a reused one is
        // still inactive from its release.
        if (disableOnInstantiate) instance->SetActive(false);
    }
    // Counted only once an instance exists, so a failed load leaves the count unchanged.
    checkoutCount_[static_cast<std::size_t>(index)] += 1;
    return instance;
}

void ObjectPool::ReleaseObject(platform::SceneObject* instance) {
    // While the pool or its object is being torn down nothing is parked, since the instance would
    // be hung under a dying parent.
    if (!instance || isBeingDestroyed() || !owner() || sceneObject().isBeingDestroyed()) return;
    if (instance->activeSelf()) instance->SetActive(false);
    instance->SetParent(&sceneObject(), false);
    auto it = indexLookup_.find(instance->name());
    // An instance with an unknown name stays parked here but is never handed out again, and no
    // count drops.
    if (it == indexLookup_.end()) return;
    const auto index = static_cast<std::size_t>(it->second);
    pool_[index].emplace_back(instance);
    checkoutCount_[index] -= 1;
}

int ObjectPool::GetObjectIndex(std::string_view objectName) const {
    auto it = indexLookup_.find(objectName);
    return it == indexLookup_.end() ? -1 : it->second;
}

ObjectPool::TemplateRef ObjectPool::GetTemplate(std::string_view objectName) const {
    const int index = GetObjectIndex(objectName);
    return index < 0 ? nullptr : objects[static_cast<std::size_t>(index)];
}

ObjectPool::TemplateRef ObjectPool::GetTemplate(int index) const {
    if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
    return objects[static_cast<std::size_t>(index)];
}

int ObjectPool::GetPoolSize() const {
    int total = 0;
    for (std::size_t i = 0; i < pool_.size(); ++i) total += IdleCount(static_cast<int>(i)) + checkoutCount_[i];
    return total;
}

bool ObjectPool::HasCheckouts() const {
    for (auto c : checkoutCount_) {
        if (c != 0) return true;
    }
    return false;
}

int ObjectPool::IdleCount(int index) const {
    if (index < 0 || index >= static_cast<int>(pool_.size())) return 0;
    // Instances destroyed while parked are skipped here but keep their entries until GetObject
    // pops them.
    int live = 0;
    for (const auto& ref : pool_[static_cast<std::size_t>(index)]) {
        if (ref) ++live;
    }
    return live;
}

int ObjectPool::CheckoutCount(int index) const {
    if (index < 0 || index >= static_cast<int>(checkoutCount_.size())) return 0;
    return checkoutCount_[static_cast<std::size_t>(index)];
}
