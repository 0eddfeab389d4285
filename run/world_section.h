// WorldSection and PropSpawner: the pieces of a level section template. A section carries a child
// "End" (where the next section starts) and prop spawners as direct children; each spawner draws
// the name of an obstacle template from the props grammar once, when its section instance is
// first made, so a pooled section shows the same props every time it is reused.
//
// Depends on: platform (core, resources), run/generation_rules, run/obstacle_manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/resources/template.h"

class PropSpawner : public platform::Component {
public:
    std::string axiom;
    // World units per 5 seconds.
    platform::Vector2 velocity{0, 0};
    std::string propName;
    // When set, the spawner draws nothing and keeps the propName it was given.
    std::shared_ptr<const platform::Template> prop;

    // propName = the first terminal of a fresh producer for `axiom` over the props grammar (empty
    // when it yields none).
    void Generate();
};

class WorldSection : public platform::Component {
public:
    static constexpr float WORLD_WIDTH = 200;

    platform::Ref<platform::SceneObject> end;
    bool initialised = false;
    platform::Ref<WorldSection> previous;
    platform::Ref<WorldSection> next;
    // World height of `end` when the section was placed (its scene height less the scroll offset).
    float height = 0;
    std::vector<platform::Ref<PropSpawner>> spawners;

    void OnCreate() override { Setup(); }
    void OnEnabled() override { Setup(); }

    // Once per instance: gathers the spawners, draws their props and finds "End".
    void Setup();
    // Hands the section's spawners to the world builder and records the height of "End".
    void Place();
    // The scene position of "End" (the section's own position when it has none).
    platform::Vector3 endPoint() const;
};

void RegisterWorldSectionComponents();
