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
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

class ObjectCopier {
public:
    // What a field copier sees besides the two components: the source tree's objects and
    // components with their copies, so that a reference into the copied tree points at the copy
    // (a button's target graphic on its own row stays on the row).
    class CopyContext {
    public:
        // The copy of `object` when it lies in the copied tree, else `object` itself.
        platform::SceneObject* Map(platform::SceneObject* object) const;
        platform::Component* Map(platform::Component* component) const;
        template <typename T>
        platform::Ref<T> Map(const platform::Ref<T>& ref) const {
            T* target = ref.get();
            if (!target) return {};
            if constexpr (std::is_base_of_v<platform::Component, T>) {
                return platform::Ref<T>(static_cast<T*>(Map(static_cast<platform::Component*>(target))));
            } else {
                return platform::Ref<T>(Map(target));
            }
        }

    private:
        friend class ObjectCopier;
        std::map<const platform::SceneObject*, platform::SceneObject*> objects_;
        std::map<const platform::Component*, platform::Component*> components_;
    };

    using Make = std::function<std::unique_ptr<platform::Component>()>;
    using CopyFields = std::function<void(const platform::Component& from, platform::Component& to, const CopyContext&)>;

    template <typename T>
    static void Register(std::function<void(const T&, T&, const CopyContext&)> copyFields) {
        static_assert(std::is_base_of_v<platform::Component, T>, "Register needs a Component type");
        static_assert(std::is_default_constructible_v<T>, "a copied component needs a default constructor");
        RegisterType(
            typeid(T), [] { return std::unique_ptr<platform::Component>(std::make_unique<T>()); },
            [copyFields = std::move(copyFields)](const platform::Component& from, platform::Component& to,
                                                 const CopyContext& context) {
                if (copyFields) copyFields(static_cast<const T&>(from), static_cast<T&>(to), context);
            });
    }
    // A copier that needs no references: `copyFields` copies the fields; none copies nothing.
    template <typename T>
    static void Register(std::function<void(const T&, T&)> copyFields = {}) {
        Register<T>(std::function<void(const T&, T&, const CopyContext&)>(
            [copyFields = std::move(copyFields)](const T& from, T& to, const CopyContext&) {
                if (copyFields) copyFields(from, to);
            }));
    }
    static void RegisterType(std::type_index type, Make make, CopyFields copyFields);
    static bool CanCopy(const platform::Component& component);

    // A copy of `source` and its subtree under `parent` (a root when null): names, tags, layers,
    // active flags, local placements, and the components' enabled flags and copied fields.
    // Every component is made before any field is copied, so references resolve to the copies.
    static platform::SceneObject* Duplicate(const platform::SceneObject& source, platform::SceneObject* parent);
};

// Copiers of the engine's own component types (UI, rendering, audio, physics) and of the
// framework's small components: registered by ObjectCopier at its first use. Defined in
// component_copiers.cpp.
void RegisterEngineComponentCopiers();
