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

std::map<std::type_index, ObjectCopier::Copy>& Copiers() {
    static std::map<std::type_index, ObjectCopier::Copy> copiers;
    return copiers;
}

void CopyTree(const SceneObject& source, SceneObject* parent, SceneObject*& rootOut) {
    platform::Engine& engine = source.engine();
    // A snapshot: `parent` may lie inside `source`, whose children then grow as copies land.
    const std::vector<SceneObject*> children = source.children();
    SceneObject* copy = engine.CreateObject(source.name(), parent);
    if (!rootOut) rootOut = copy;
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
        auto it = Copiers().find(typeid(*component));
        if (it == Copiers().end()) {
            static std::set<std::type_index> reported;
            if (reported.insert(typeid(*component)).second) {
                platform::Log(std::string("ObjectCopier: no copier registered for component type ") +
                              typeid(*component).name() + "; copies leave it out.");
            }
            continue;
        }
        std::unique_ptr<Component> made = it->second(*component);
        made->SetEnabled(component->enabled());
        copy->AddComponent(std::move(made));
    }
    for (SceneObject* child : children) {
        if (child->isBeingDestroyed()) continue;
        CopyTree(*child, copy, rootOut);
    }
}

}  // namespace

void ObjectCopier::RegisterType(std::type_index type, Copy copy) { Copiers()[type] = std::move(copy); }

bool ObjectCopier::CanCopy(const Component& component) { return Copiers().count(typeid(component)) > 0; }

SceneObject* ObjectCopier::Duplicate(const SceneObject& source, SceneObject* parent) {
    platform::Engine& engine = source.engine();
    SceneObject* root = nullptr;
    {
        platform::Engine::HookBatch batch(engine);
        CopyTree(source, parent, root);
    }
    return root;
}
