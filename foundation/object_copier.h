// ObjectCopier: duplicates a scene object with its children and components, as the engine's
// copy of an object would. A component type takes part once it registers how its fields are
// copied:
//
//   ObjectCopier::Register<Row>([](const Row& from, Row& to) { to.label = from.label; });
//
// A component whose type has no copier is left out of the copy, with one log line per type.
// The copy's creation hooks run after the whole tree is built, parents before children.
// Main thread only.
// Depends on: platform (core, log).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

class ObjectCopier {
public:
    using Copy = std::function<std::unique_ptr<platform::Component>(const platform::Component&)>;

    template <typename T>
    static void Register(std::function<void(const T&, T&)> copyFields = {}) {
        static_assert(std::is_base_of_v<platform::Component, T>, "Register needs a Component type");
        static_assert(std::is_default_constructible_v<T>, "a copied component needs a default constructor");
        RegisterType(typeid(T), [copyFields = std::move(copyFields)](const platform::Component& from) {
            auto to = std::make_unique<T>();
            if (copyFields) copyFields(static_cast<const T&>(from), *to);
            return std::unique_ptr<platform::Component>(std::move(to));
        });
    }
    static void RegisterType(std::type_index type, Copy copy);
    static bool CanCopy(const platform::Component& component);

    // A copy of `source` and its subtree under `parent` (a root when null): names, tags, layers,
    // active flags, local placements, and the components' enabled flags and copied fields.
    static platform::SceneObject* Duplicate(const platform::SceneObject& source, platform::SceneObject* parent);
};
