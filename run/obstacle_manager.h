// ObstacleManager: the world builder of the scene "Main". During a run it stacks level sections
// (named by the level grammar) end to end ahead of the rocket; every prop spawner of a placed
// section becomes a record of a moving obstacle in world coordinates. A record gets a pooled
// instance only while it lies within the simulation distance of the rocket, moves every physics
// step and wraps sideways in frames 200 units wide around the rocket.
//
// Runs after the rocket's step (it reads the rocket's values of the current step).
//
// Depends on: platform (core, input, physics, resources), foundation/global (resource root),
// run (generation grammar, object pool, obstacles, sections, rocket, rocket config, upgrades).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "run/generation_rules.h"
#include "run/object_pool.h"
#include "run/rocket_config.h"

class RulesFileParser;
class WorldSection;
class PropSpawner;
class Obstacle;
class RocketController;

class ObstacleManager : public platform::Component {
public:
    struct DynamicObstacle {
        std::string axiom;            // obstacle template name
        platform::Vector3 pos;        // world position without the frame shift
        int frame = 0;                // stands at pos.x + frame * 200
        platform::Vector3 startPos;
        platform::Vector3 velocity;
        platform::Ref<platform::Rigidbody> instance;
        platform::Ref<platform::SceneObject> instanceObject;
        bool hasInstance() const { return instanceObject.get() != nullptr; }
    };

    static constexpr float buildOutDistanceMin = 200;
    static constexpr float buildOutDistanceMax = 700;
    static constexpr int kExecutionOrder = 100;

    static platform::Ref<ObstacleManager> instance;
    static platform::Ref<ObjectPool> sectionPool;
    static platform::Ref<ObjectPool> obstaclePool;

    float buildDistance = buildOutDistanceMin;
    platform::Vector3 spacingScale{1, 1, 1};
    bool building = false;
    platform::Ref<RulesFileParser> parser;
    std::shared_ptr<const GenerationRules> propRules;
    std::shared_ptr<GrammarRandom> propRng;
    platform::Ref<WorldSection> firstSection;
    platform::Ref<WorldSection> lastSection;
    float simulationDistance = 100;
    platform::Vector3 worldOffset{0, 0, 0};
    std::vector<DynamicObstacle> pool;
    platform::Ref<RocketController> rocket;
    RocketConfig rocketConfig;
    std::vector<platform::Ref<Obstacle>> currentObstacles;

    int ExecutionOrder() const override { return kExecutionOrder; }
    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void StartBuilding();
    void Cleanup();
    void AddSection();
    void AddDynamicObstacles(const std::vector<platform::Ref<PropSpawner>>& spawners, float sectionYOffset);

    static std::shared_ptr<const GenerationRules> GetPropRules();
    static std::shared_ptr<GrammarRandom> GetPropRNG();
    ObjectPool::TemplateRef GetObstacleTemplate(const std::string& propName) const;
    void DisableAllObstacleTriggers();

    // The rocket's world position (x, y) this step: the ragdoll's root once crashed.
    platform::Vector2 RocketWorldPosition() const;
    platform::Vector3 GetFrameOffsetPosition(const DynamicObstacle& record) const;
    void ApplyHorizontalLooping(DynamicObstacle& record, float rocketX);
    void BuildObstacleInstance(DynamicObstacle& record, float rocketX);
    void ReleaseObstacleInstance(DynamicObstacle& record);

private:
    void UpdateObstacles();
    // How far the record's frame stands from the rocket sideways.
    static float FrameDistance(const DynamicObstacle& record, float rocketX);
    bool warnedSection_ = false;
};

void RegisterWorldComponents();
