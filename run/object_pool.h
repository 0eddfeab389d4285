// ObjectPool: hands out instances of a fixed list of templates and takes them back for reuse.
// One stack of idle instances per template, found by name; a new copy is made when a stack is
// empty, and the stacks never shrink. Idle instances wait, inactive, under the pool's object;
// handed-out ones are roots that the caller places and activates.
//
// An instance bears exactly its template's name: the pool finds its stack by that name.
//
// Depends on: platform (core, resources/template, log).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/resources/template.h"

class ObjectPool : public platform::Component {
public:
    using TemplateRef = std::shared_ptr<const platform::Template>;

    std::vector<TemplateRef> objects;
    // A newly made copy is deactivated before it is handed out.
    bool disableOnInstantiate = true;

    void OnCreate() override;

    // Sets the pool up for these templates; with `prewarm`, one instance of each is made now and
    // parked. Null templates are left out. A repeated name keeps its first template for lookups
    // by name (the later ones are reached by index only).
    void Init(std::vector<TemplateRef> objectArray, bool prewarm);
    void Init(const std::vector<std::vector<TemplateRef>>& objectArrays, bool prewarm);

    // An inactive, unparented instance of the named template, or null when no template has
    // that name.
    platform::SceneObject* GetObject(std::string_view objectName);
    // By template index; null (with one log line) for an index outside the templates.
    platform::SceneObject* GetObject(int index);
    // Takes an instance back: deactivated, parked under the pool's object keeping its local
    // values. An instance whose name matches no template is parked but not taken in.
    void ReleaseObject(platform::SceneObject* instance);

    int GetObjectIndex(std::string_view objectName) const;
    TemplateRef GetTemplate(std::string_view objectName) const;
    TemplateRef GetTemplate(int index) const;
    // Every instance the pool has made and not lost: idle plus handed out.
    int GetPoolSize() const;
    bool HasCheckouts() const;
    void LogCounts(const std::string& label) const {}

    // Idle instances of one template (for tests and diagnostics).
    int IdleCount(int index) const;
    int CheckoutCount(int index) const;
    bool initialised() const { return initialised_; }

private:
    // Looked up by a view of the name, without making a string of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> indexLookup_;
    // Idle lists in recycled storage: the pools of a scene made again reuse the same memory.
    using IdleList = std::vector<platform::Ref<platform::SceneObject>, platform::ObjectStorageAllocator<platform::Ref<platform::SceneObject>>>;
    std::vector<IdleList> pool_;
    std::vector<std::int32_t> checkoutCount_;
    bool initialised_ = false;
};
