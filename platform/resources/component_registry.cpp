/*
 * Keeps one process-wide table from a type name to its factory and optional field loader, and
 * answers lookups from it. The template reader asks Contains while checking a file; the template
 * builder later calls Create and SharedLoader for each entry it builds. The table has no lock.
 */
#include "platform/resources/component_registry.h"

#include <map>

namespace platform {
namespace {

struct Entry {
    ComponentRegistry::Factory factory;
    // Shared, so a running loader stays alive when its type is registered again meanwhile.
    std::shared_ptr<const ComponentRegistry::Loader> loader;
};

// Made on first use, so registrations from static initialisers in any order find it.
std::map<std::string, Entry, std::less<>>& Types() {
    static std::map<std::string, Entry, std::less<>> types;
    return types;
}

}  // namespace

bool ComponentRegistry::RegisterType(std::string name, Factory factory, Loader loader) {
    // A null pointer, not an empty function, stands for "no loader". The entry is replaced whole,
    // so registering again without a loader drops the earlier one.
    Types()[std::move(name)] =
        Entry{std::move(factory), loader ? std::make_shared<const Loader>(std::move(loader)) : nullptr};
    return true;
}

bool ComponentRegistry::Contains(std::string_view name) { return Types().find(name) != Types().end(); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Types().find(name);
    if (it == Types().end() || !it->second.factory) return nullptr;
    return it->second.factory();
}

// The table owns the result: it dangles once the name is registered again or unregistered.
const ComponentRegistry::Loader* ComponentRegistry::FindLoader(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.loader.get();
}

std::shared_ptr<const ComponentRegistry::Loader> ComponentRegistry::SharedLoader(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.loader;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, entry] : Types()) out.push_back(name);
    return out;
}

void ComponentRegistry::Unregister(std::string_view name) {
    auto it = Types().find(name);
    if (it != Types().end()) Types().erase(it);
}

}  // namespace platform
