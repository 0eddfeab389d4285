// Two pools of copies of one template component, for host code that shows a varying number of
// like scene objects (rows of a list, markers, effects). A copy is a duplicate of the template's
// whole scene object (ObjectCopier: T and the other components must have copiers registered);
// the pool holds the copy's T.
//
//   DynamicPool<T>         Get answers the first inactive copy, or makes one; the caller
//                          activates it and gives it back with Release.
//   DynamicIndexedPool<T>  Get(i) answers item i, making active copies until there are enough;
//                          it never deactivates or takes anything back.
//
// Both only grow and destroy nothing. An item destroyed behind a pool's back reads as empty and
// is passed over. Main thread only.
// Depends on: platform (core, log), foundation/object_copier.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/object_copier.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"

namespace pool_detail {
// A duplicate of `item`'s object under `parent`, answered as its T; null (logged, nothing left
// behind) when the duplicate carries no T.
template <typename T>
T* CopyOf(T* item, platform::SceneObject* parent, const char* pool) {
    if (!item) {
        platform::Log(std::string(pool) + ": the template is gone; no copy made.");
        return nullptr;
    }
    platform::SceneObject* copy = ObjectCopier::Duplicate(item->sceneObject(), parent);
    T* t = copy ? copy->template GetComponent<T>() : nullptr;
    if (!t) {
        platform::Log(std::string(pool) + ": the copy of '" + item->sceneObject().name() +
                      "' lacks the pooled component (register its copier with ObjectCopier).");
        if (copy) copy->engine().Destroy(copy);
    }
    return t;
}
}  // namespace pool_detail

template <typename T>
class DynamicPool {
public:
    std::vector<platform::Ref<T>> pool;  // every copy made, in order of creation
    platform::Ref<T> template_;
    platform::Ref<platform::SceneObject> parent;

    DynamicPool(T* templateItem, platform::SceneObject* parentObject)
        : template_(templateItem), parent(parentObject) {}

    // The first copy whose own active flag is off, unchanged; else a new copy under `parent`
    // (passed to onInitialization first). The caller activates what it gets.
    T* Get(const std::function<void(T*)>& onInitialization = {}) {
        for (const auto& ref : pool) {
            T* item = ref.get();
            if (item && !item->sceneObject().activeSelf() && !item->sceneObject().isBeingDestroyed()) return item;
        }
        T* made = pool_detail::CopyOf(template_.get(), parent.get(), "DynamicPool");
        if (!made) return nullptr;
        if (onInitialization) onInitialization(made);
        pool.emplace_back(made);
        return made;
    }

    // Deactivates the item's object and moves it under `parent`, keeping its world placement.
    // It need not come from this pool, and it is not added to it.
    void Release(T* item) {
        if (!item) return;
        item->sceneObject().SetActive(false);
        item->sceneObject().SetParent(parent.get(), true);
    }
};

template <typename T>
class DynamicIndexedPool {
public:
    std::vector<platform::Ref<T>> pool;  // item i at position i
    platform::Ref<platform::SceneObject> parent;
    platform::Ref<T> template_;

    // From a template: the template's object is deactivated; new copies go under its parent.
    explicit DynamicIndexedPool(T* templateItem)
        : DynamicIndexedPool(templateItem, templateItem ? templateItem->sceneObject().parent() : nullptr) {}
    DynamicIndexedPool(T* templateItem, platform::SceneObject* parentObject)
        : parent(parentObject), template_(templateItem) {
        if (templateItem) templateItem->sceneObject().SetActive(false);
    }
    // From items already made: item 0 is also the template; nothing is deactivated.
    explicit DynamicIndexedPool(const std::vector<T*>& items)
        : DynamicIndexedPool(items, items.empty() || !items[0] ? nullptr : items[0]->sceneObject().parent()) {}
    DynamicIndexedPool(const std::vector<T*>& items, platform::SceneObject* parentObject) : parent(parentObject) {
        if (items.empty()) {
            platform::Log("DynamicIndexedPool: built from an empty array; it needs at least the template.");
            return;
        }
        template_ = items[0];
        for (T* item : items) pool.emplace_back(item);
    }

    // Item `index`, making active copies of the template until the pool holds it. A negative
    // index is a caller's fault: it answers null with one log line.
    T* Get(int index) {
        if (index < 0) {
            platform::Log("DynamicIndexedPool.Get: negative index " + std::to_string(index) + "; answering none.");
            return nullptr;
        }
        while (static_cast<int>(pool.size()) <= index) {
            T* made = pool_detail::CopyOf(template_.get(), parent.get(), "DynamicIndexedPool");
            if (!made) return nullptr;
            made->sceneObject().SetActive(true);
            pool.emplace_back(made);
        }
        return pool[index].get();
    }
    T* operator[](int index) { return Get(index); }
    // The indexer's write: the pool keeps its item.
    void Set([[maybe_unused]] int index, [[maybe_unused]] T* item) {}

    int Count() const { return static_cast<int>(pool.size()); }
    // Enumeration over the items in order; the pool must not grow meanwhile.
    auto begin() const { return pool.begin(); }
    auto end() const { return pool.end(); }
};
