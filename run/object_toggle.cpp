/*
 * Configure looks the named objects up once, and Switch then activates the one at the given
 * position in that list, passing over names that were not found.
 */
#include "run/object_toggle.h"

void GenericObjectToggle::Configure(const std::vector<std::string>& names) {
    count = static_cast<std::int32_t>(names.size());
    objects.clear();
    for (const std::string& name : names) objects.emplace_back(sceneObject().Find(name));
}

void GenericObjectToggle::Switch(std::int32_t index) {
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(objects.size()); ++i) {
        if (platform::SceneObject* o = objects[static_cast<std::size_t>(i)].get()) o->SetActive(i == index);
    }
}
