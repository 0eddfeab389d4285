/*
 * Prepares level sections for use and registers the two components for templates. Setup gathers a
 * section's spawners, lets them draw their obstacle names and finds "End". Place then hands those
 * spawners to ObstacleManager and records the height of the section's end, so it relies on Setup
 * having run.
 */
#include "run/world_section.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "run/generation_rules.h"
#include "run/obstacle_manager.h"

void PropSpawner::Generate() {
    if (prop) return;
    SequenceProducer producer(ObstacleManager::GetPropRules(), axiom, ObstacleManager::GetPropRNG(), 0);
    propName = producer.GetNextSymbol().value_or(std::string());
}

void WorldSection::Setup() {
    // Both OnCreate and OnEnabled call this; the flag keeps a re-enabled section from drawing new
    // props.
    if (initialised) return;
    spawners.clear();
    for (auto* spawner : sceneObject().GetComponentsInChildren<PropSpawner>(true)) {
        spawners.emplace_back(spawner);
        spawner->Generate();
    }
    end = sceneObject().Find("End");
    if (!end) platform::Log("WorldSection: '" + sceneObject().name() + "' has no child \"End\"; the next section starts at its origin.");
    initialised = true;
}

platform::Vector3 WorldSection::endPoint() const {
    if (auto* e = end.get()) return e->position();
    return sceneObject().position();
}

void WorldSection::Place() {
    ObstacleManager* builder = ObstacleManager::instance.get();
    if (builder) builder->AddDynamicObstacles(spawners, sceneObject().localPosition().y);
    // In world coordinates, as the rocket height it is compared with: the scene height less the
    // scroll offset, so the build-out keeps its distance ahead once the world scrolls.
    height = endPoint().y - (builder ? builder->worldOffset.y : 0.0f);
}

void RegisterWorldSectionComponents() {
    platform::ComponentRegistry::Register<WorldSection>("WorldSection");
    platform::ComponentRegistry::Register<PropSpawner>("PropSpawner", [](PropSpawner& s, platform::TemplateContext& f) {
        f.Read("axiom", s.axiom);
        f.Read("propName", s.propName);
        std::vector<float> v;
        if (f.Read("velocity", v)) {
            // A third number is accepted and ignored; with a wrong count the velocity keeps its
            // earlier value.
            if (v.size() < 2 || v.size() > 3) {
                f.Fail("\"velocity\" must hold two numbers (x, y)");
            } else {
                s.velocity = {v[0], v[1]};
            }
        }
        std::string prop;
        // An empty "prop" counts as unset, so Generate still draws a name.
        if (f.Read("prop", prop) && !prop.empty()) {
            s.prop = platform::Resources::LoadTemplate(prop);
            if (!s.prop) f.Fail("\"prop\" names no template: '" + prop + "'");
        }
    });
}

// The comma expression runs the registration during static initialisation; the flag's value itself
// is not used.
[[maybe_unused]] static const bool g_worldSectionRegistered = (RegisterWorldSectionComponents(), true);
