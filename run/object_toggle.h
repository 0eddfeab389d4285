// GenericObjectToggle: shows exactly one of several named child objects (the intro comic's
// panels of the chosen character). Depends on: core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"

class GenericObjectToggle : public platform::Component {
public:
    std::vector<platform::Ref<platform::SceneObject>> objects;
    std::int32_t count = 0;

    // objects[i] = the child found under this object by the path names[i] (empty when none).
    void Configure(const std::vector<std::string>& names);
    // Activates entry `index` and deactivates every other; an index outside the range
    // deactivates all.
    void Switch(std::int32_t index);
};
