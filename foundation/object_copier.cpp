/*
 * Copies a scene tree in two passes inside one hook batch. CopyTree walks the source depth first,
 * creates the objects and components, and notes each pair in the context's maps and in a pending
 * list. Duplicate then runs the field copiers over that list, when every copy already has an
 * address to refer to. Both passes rely on one shared table from component type to copier, which
 * asks for the engine's own types at its first look-up or registration.
 */
#include "foundation/object_copier.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

using platform::Component;
using platform::SceneObject;

namespace {

struct Copier {
    ObjectCopier::Make make;
    ObjectCopier::CopyFields copyFields;
};

// The bare table: RegisterType stores through it after Copiers() has had the engine's types added.
std::map<std::type_index, Copier>& Table() {
    static std::map<std::type_index, Copier> copiers;
    return copiers;
}

// The table with the engine's types in it (registered once, before the first look-up; a host's
// registration of the same type replaces them).
std::map<std::type_index, Copier>& Copiers() {
    static bool engineTypes = false;
    if (!engineTypes) {
        // Set before the call: a registration made inside it comes back through RegisterType and
        // Copiers, and would otherwise start the engine registration again without end.
        engineTypes = true;
        RegisterEngineComponentCopiers();
    }
    return Table();
}

struct Pending {
    const Component* from;
    Component* to;
    // Points into the table; std::map entries stay put when other types are added, so later
    // registrations leave it valid.
    const Copier* copier;
};

void CopyTree(const SceneObject& source, SceneObject* parent, SceneObject*& rootOut,
              std::map<const SceneObject*, SceneObject*>& objects, std::map<const Component*, Component*>& components,
              std::vector<Pending>& pending) {
    platform::Engine& engine = source.engine();
    // A snapshot: `parent` may lie inside `source`, whose children then grow as copies land.
    const std::vector<SceneObject*> children(source.children().begin(), source.children().end());
    SceneObject* copy = engine.CreateObject(source.name(), parent);
    if (!rootOut) rootOut = copy;
    objects[&source] = copy;
    copy->SetTag(source.tag());
    copy->SetLayer(source.layer());
    copy->SetLocalPosition(source.localPosition());
    copy->SetLocalRotation(source.localRotation());
    copy->SetLocalScale(source.localScale());
    // Inactive before anything is attached, so an inactive copy gets its creation hooks only
    // when it is first activated.
    copy->SetActive(source.activeSelf());
    for (const auto& component : source.components()) {
        if (component->isBeingDestroyed()) continue;
        // The look-up uses the component's exact class: a subclass without its own entry is left
        // out even if its base class has one.
        auto it = Copiers().find(typeid(*component));
        if (it == Copiers().end()) {
            static std::set<std::type_index> reported;
            if (reported.insert(typeid(*component)).second) {
                platform::Log(std::string("ObjectCopier: no copier registered for component type ") +
                              typeid(*component).name() + "; copies leave it out.");
            }
            continue;
        }
        std::unique_ptr<Component> made = it->second.make();
        made->SetEnabled(component->enabled());
        // Taken before the move below hands the component to `copy`; the map and the pending list
        // need the address.
        Component* added = made.get();
        copy->AddComponent(std::move(made));
        components[component.get()] = added;
        pending.push_back({component.get(), added, &it->second});
    }
    for (SceneObject* child : children) {
        if (child->isBeingDestroyed()) continue;
        CopyTree(*child, copy, rootOut, objects, components, pending);
    }
}

}  // namespace

SceneObject* ObjectCopier::CopyContext::Map(SceneObject* object) const {
    auto it = objects_.find(object);
    return it == objects_.end() ? object : it->second;
}

Component* ObjectCopier::CopyContext::Map(Component* component) const {
    auto it = components_.find(component);
    return it == components_.end() ? component : it->second;
}

void ObjectCopier::RegisterType(std::type_index type, Make make, CopyFields copyFields) {
    Copiers();  // the engine's types first, so this registration wins
    Table()[type] = Copier{std::move(make), std::move(copyFields)};
}

bool ObjectCopier::CanCopy(const Component& component) { return Copiers().count(typeid(component)) > 0; }

SceneObject* ObjectCopier::Duplicate(const SceneObject& source, SceneObject* parent) {
    platform::Engine& engine = source.engine();
    SceneObject* root = nullptr;
    {
        // Ends with this block, after the field copiers, so the creation hooks find the fields
        // already filled in.
        platform::Engine::HookBatch batch(engine);
        CopyContext context;
        std::vector<Pending> pending;
        CopyTree(source, parent, root, context.objects_, context.components_, pending);
        for (const Pending& p : pending)
            if (p.copier->copyFields) p.copier->copyFields(*p.from, *p.to, context);
    }
    return root;
}
