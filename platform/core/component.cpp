/*
 * Backs a component's enabled switch, its routine set and the per-type tables that ComponentCast
 * reads. A table is looked up in a per-thread cache first and under a lock after that, while
 * SetEnabled flips the state bit and leaves the hooks to the engine.
 */
#include "platform/core/component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace detail {

CastTable* CastTable::Of(const std::type_info& type) {
    // Tables are never removed, so each thread keeps the ones it found by the type_info's
    // address (two addresses of one type lead to the same table through the map).
    constexpr std::size_t kCached = 512;
    struct Cached {
        const std::type_info* type = nullptr;
        CastTable* table = nullptr;
    };
    thread_local Cached cache[kCached];
    // Types that share an entry overwrite each other, which costs another locked lookup but never
    // gives a wrong table.
    Cached& entry = cache[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % kCached];
    if (entry.type == &type) return entry.table;
    entry = {&type, Find(type)};
    return entry.table;
}

CastTable* CastTable::Find(const std::type_info& type) {
    static std::mutex mutex;
    static auto* tables = new std::unordered_map<std::type_index, std::unique_ptr<CastTable>>();
    std::lock_guard lock(mutex);
    auto& table = (*tables)[std::type_index(type)];
    if (!table) table = std::make_unique<CastTable>();
    return table.get();
}

std::size_t CastTable::NextSlot() {
    static std::atomic<std::size_t> next{0};
    // Relaxed order is enough, as the number only has to be unique.
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

Component::Component() = default;

Component::~Component() { MarkDead(); }

Engine& Component::engine() const { return object_->engine(); }

void Component::SetEnabled(bool enabled) {
    if (Has(kEnabled) == enabled) return;
    Mark(kEnabled, enabled);
    // Comes before the activity check, so a component enabled on an inactive object is listed
    // again too; the next walk drops it if the object is still inactive.
    if (enabled && dormant_ && object_) object_->engine().Rejoin(this);
    if (!object_ || !Has(kCreated) || Has(kDestroyPending) || !object_->activeInHierarchy()) return;
    Engine& e = object_->engine();
    // Holds back destruction asked for by the hook until the hook has returned.
    Engine::HookScope scope(e);
    if (enabled) {
        e.Awaken(this);
    } else {
        e.DeliverDisable(this);
    }
}

RoutineSet& Component::routines() {
    if (!routines_) routines_ = std::make_unique<RoutineSet>(*this);
    return *routines_;
}

}  // namespace platform
