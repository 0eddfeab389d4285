// ComponentRegistry: the component types templates can name. A type registers its name, how to
// make one and its field loader once, usually at start-up:
//
//   ComponentRegistry::Register<Mover>("Mover", [](Mover& m, TemplateContext& f) {
//       f.Read("speed", m.speed);
//       f.ReadObject("target", m.target);
//   });
//
// or at namespace scope with TR_REGISTER_COMPONENT(Mover, "Mover", loader). Registering a name
// again replaces its entry. Main thread only.
//
// Depends on: core, resources (templates).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/resources/template.h"

namespace platform {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Loader = std::function<void(Component&, TemplateContext&)>;

    template <typename T>
    static bool Register(std::string name, std::function<void(T&, TemplateContext&)> loader = {}) {
        static_assert(std::is_base_of_v<Component, T>, "Register needs a Component type");
        static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
        Loader erased;
        if (loader) {
            erased = [loader = std::move(loader)](Component& c, TemplateContext& ctx) { loader(static_cast<T&>(c), ctx); };
        }
        return RegisterType(std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
                            std::move(erased));
    }

    // Registers a type under `name`; answers true (so it can initialise a static).
    static bool RegisterType(std::string name, Factory factory, Loader loader);
    static bool Contains(std::string_view name);
    // Makes a component of the named type, or null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    // The loader of the named type (empty when it has none or the name is unknown).
    static const Loader* FindLoader(std::string_view name);
    // The same, kept alive by the caller while it runs (null when there is none).
    static std::shared_ptr<const Loader> SharedLoader(std::string_view name);
    static std::vector<std::string> Names();
    static void Unregister(std::string_view name);
};

}  // namespace platform

#define TR_REGISTER_COMPONENT_CAT2(a, b) a##b
#define TR_REGISTER_COMPONENT_CAT(a, b) TR_REGISTER_COMPONENT_CAT2(a, b)
// Registers `Type` under `name` when the program starts. The loader is optional.
#define TR_REGISTER_COMPONENT(Type, name, ...)                                                     \
    [[maybe_unused]] static const bool TR_REGISTER_COMPONENT_CAT(trRegistered_, __LINE__) =       \
        ::platform::ComponentRegistry::Register<Type>(name __VA_OPT__(, ) __VA_ARGS__)
