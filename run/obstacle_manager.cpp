/*
 * Builds the world upwards from pooled sections and keeps pooled obstacles alive near the rocket.
 * StartBuilding sets the spacing and ranges and places the first section; each physics step then
 * adds a section if the last one ends too near, and updates the obstacle records. A record
 * outlives its instance: it holds position and frame in world coordinates, and worldOffset turns
 * these into scene positions. Cleanup returns sections and instances to their pools and must run
 * before the records are dropped.
 */
#include "run/obstacle_manager.h"

#include <algorithm>
#include <cmath>

#include "foundation/global.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "run/obstacle.h"
#include "run/rocket_controller.h"
#include "run/rules_file_parser.h"
#include "run/upgrade_system.h"
#include "run/world_section.h"

platform::Ref<ObstacleManager> ObstacleManager::instance;
// Both pools are components of the same type on the builder's object, so a lookup by type could
// not tell them apart; these references do.
platform::Ref<ObjectPool> ObstacleManager::sectionPool;
platform::Ref<ObjectPool> ObstacleManager::obstaclePool;

namespace {

// The name must start with a slash: with a root it joins the two parts, and without one it is cut
// off, so "/Sections" becomes "Sections".
std::string RootPath(const std::string& name) {
    auto root = Global::ResourceRoot();
    return root ? *root + name : name.substr(1);
}

}  // namespace

// =============================================================================================
// Set-up

void ObstacleManager::OnCreate() {
    instance = this;
    building = false;
    // The scene's own obstacles below the builder, gathered before the pools park their
    // instances under this object (those are not the scene's).
    currentObstacles.clear();
    for (auto* o : sceneObject().GetComponentsInChildren<Obstacle>(true)) currentObstacles.emplace_back(o);

    parser = sceneObject().AddComponent<RulesFileParser>();

    try {
        propRules = GenerationRules::FromResource(RootPath("/prop_rules"));
    } catch (const GrammarError& e) {
        platform::Log(std::string("ObstacleManager: the props grammar cannot be read (") + e.what() +
                      "); spawners will hold no obstacle.");
        // Empty rules keep the pointer valid for callers of GetPropRules after a failed read.
        propRules = std::make_shared<const GenerationRules>();
    }

    auto* obstacles = sceneObject().AddComponent<ObjectPool>();
    obstaclePool = obstacles;
    obstacles->Init(platform::Resources::LoadAllTemplates(RootPath("/Obstacles")), true);

    propRng = GrammarRandom::FromClock();

    auto* sections = sceneObject().AddComponent<ObjectPool>();
    sectionPool = sections;
    // Prewarming creates section instances at once. It comes last of the pools, when the prop
    // rules, the random source and the obstacle pool are already available to code that runs in
    // them.
    sections->Init(platform::Resources::LoadAllTemplates(RootPath("/Sections")), true);

    if (auto config = RocketConfig::LoadKept(RootPath("/RocketConfig"))) {
        rocketConfig = std::move(*config);
    } else {
        platform::Log("ObstacleManager: no rocket config; the world keeps its default spacing and range.");
    }
}

std::shared_ptr<const GenerationRules> ObstacleManager::GetPropRules() {
    auto* builder = instance.get();
    return builder ? builder->propRules : nullptr;
}

std::shared_ptr<GrammarRandom> ObstacleManager::GetPropRNG() {
    auto* builder = instance.get();
    return builder ? builder->propRng : nullptr;
}

ObjectPool::TemplateRef ObstacleManager::GetObstacleTemplate(const std::string& propName) const {
    auto* p = obstaclePool.get();
    return p ? p->GetTemplate(propName) : nullptr;
}

// Reaches the scene's own obstacles gathered in OnCreate, not the pooled instances of the records.
void ObstacleManager::DisableAllObstacleTriggers() {
    for (auto& ref : currentObstacles) {
        if (auto* o = ref.get()) o->ToggleTrigger(false);
    }
}

// =============================================================================================
// Runs

void ObstacleManager::StartBuilding() {
    building = true;
    const float t = UpgradeSystem::upgradeProgressThrust();
    // Clamped so that the distance stays between its two limits; with limits of 100 and 300, a
    // progress of 0.5 gives 200. The config curves below receive the unclamped progress.
    buildDistance = buildOutDistanceMin + (buildOutDistanceMax - buildOutDistanceMin) * std::clamp(t, 0.0f, 1.0f);
    const float v = rocketConfig.obstacleSpacing.GetValue(t);
    // Height takes the full spacing and width a quarter of its change: a value of 1.4 gives 1.1
    // across and 1.4 up. Depth is unchanged.
    spacingScale = {(v - 1) * 0.25f + 1, v, 1};
    simulationDistance = rocketConfig.simulationDistance.GetValue(t);
    if (auto* p = parser.get()) p->Reset();
    worldOffset = {0, 0, 0};
    warnedSection_ = false;
    // Needs the spacing and the reset parser from above, since it reads both for the first
    // section.
    AddSection();
    rocket = Obstacle::CurrentRocket();
    for (auto& ref : currentObstacles) {
        if (auto* o = ref.get()) o->sceneObject().SetActive(true);
    }
}

void ObstacleManager::Cleanup() {
    building = false;
    rocket = nullptr;
    for (auto& ref : currentObstacles) {
        if (auto* o = ref.get()) o->sceneObject().SetActive(false);
    }
    for (WorldSection* section = firstSection.get(); section;) {
        // Read before the links are cut, or the walk would end at the first section.
        WorldSection* next = section->next.get();
        section->previous = nullptr;
        section->next = nullptr;
        section->sceneObject().SetActive(false);
        if (auto* p = sectionPool.get()) p->ReleaseObject(&section->sceneObject());
        section = next;
    }
    for (auto& record : pool) {
        // The record holds the reference used to give the instance back, so this has to happen
        // before the list is cleared.
        if (record.hasInstance()) ReleaseObstacleInstance(record);
    }
    pool.clear();
    firstSection = nullptr;
    // With no last section, the next run starts again at the builder's own position.
    lastSection = nullptr;
    worldOffset = {0, 0, 0};
}

void ObstacleManager::AddSection() {
    auto* sections = sectionPool.get();
    auto* p = parser.get();
    if (!sections || !p) return;
    const std::optional<std::string> name = p->GetNextSection();
    platform::SceneObject* object = name ? sections->GetObject(*name) : nullptr;
    WorldSection* section = object ? object->GetComponent<WorldSection>() : nullptr;
    if (!section) {
        // OnPhysicsStep tries again on later steps, so the warning is limited to one per run;
        // StartBuilding clears the flag.
        if (!warnedSection_) {
            platform::Log(name ? "ObstacleManager: no section template '" + *name + "' with a WorldSection; it is skipped."
                               : std::string("ObstacleManager: the level grammar yields no section."));
            warnedSection_ = true;
        }
        // A template without a WorldSection was still checked out and goes back to its pool.
        if (object) sections->ReleaseObject(object);
        return;
    }

    WorldSection* last = lastSection.get();
    // Sections are stacked end to end: each starts where the last one ends, and the first at the
    // builder.
    const platform::Vector3 anchor = last ? last->endPoint() : sceneObject().position();
    // Parented first, because the local rotation and scale set below are relative to the builder.
    object->SetParent(&sceneObject(), true);
    object->SetPosition(anchor);
    object->SetLocalRotation(platform::Quaternion::identity());
    object->SetLocalScale(spacingScale);
    if (last) {
        section->previous = last;
        last->next = section;
    } else {
        firstSection = section;
    }
    lastSection = section;
    object->SetActive(true);
    // Comes last, when the section is linked, positioned, scaled and active.
    section->Place();
}

void ObstacleManager::AddDynamicObstacles(const std::vector<platform::Ref<PropSpawner>>& spawners, float sectionYOffset) {
    for (const auto& ref : spawners) {
        PropSpawner* spawner = ref.get();
        if (!spawner) continue;
        const platform::Vector3 local = spawner->sceneObject().localPosition();
        DynamicObstacle record;
        record.axiom = spawner->propName;
        // A spawner's local position is stretched like its section and lifted to the section's
        // height. At (10, 20) with a scale of (1.1, 1.4) and an offset of 500, the record starts
        // at (11, 528).
        record.pos = {local.x * spacingScale.x, local.y * spacingScale.y + sectionYOffset, local.z};
        // Kept apart from the moving position, so that each new instance starts from the same
        // place.
        record.startPos = record.pos;
        record.velocity = {spawner->velocity.x, spawner->velocity.y, 0};
        pool.push_back(std::move(record));
    }
}

// =============================================================================================
// Every frame and step

void ObstacleManager::OnFrame() {
    if (platform::Input::GetKeyDown(platform::KeyCode::LeftControl)) AddSection();
}

platform::Vector2 ObstacleManager::RocketWorldPosition() const {
    auto* r = rocket.get();
    if (!r) return {0, 0};
    if (r->activeState == RocketState::Crashed) {
        if (auto* root = r->spawnedRagdollRoot.get()) {
            // After a crash the ragdoll stands for the rocket. Its scene position includes
            // worldOffset, which is taken off to compare it with the records.
            const platform::Vector3 p = root->sceneObject().position() - worldOffset;
            return {p.x, p.y};
        }
    }
    return r->height;
}

void ObstacleManager::OnPhysicsStep() {
    if (!building) return;
    // Build-out: at most one section a step.
    const platform::Vector2 rocketAt = RocketWorldPosition();
    WorldSection* last = lastSection.get();
    // With a build distance of 200 and the rocket at 900, a section is added while the last height
    // is below 1100. Without any section it tries on each step.
    if (!last || last->height < rocketAt.y + buildDistance) AddSection();
    UpdateObstacles();
}

void ObstacleManager::UpdateObstacles() {
    if (!building) return;
    // Refreshed first, because every scene position computed below depends on it.
    if (auto* r = rocket.get()) worldOffset = {r->worldPosition.x, r->worldPosition.y, 0};
    // Read after the offset changed, since the crashed case subtracts that offset.
    const platform::Vector2 rocketAt = RocketWorldPosition();
    const float step = static_cast<float>(platform::Time::fixedDeltaTime());
    const float half = WorldSection::WORLD_WIDTH * 0.5f;
    for (auto& record : pool) {
        // Vertical distance alone decides whether an instance exists. It is taken before this
        // step's movement, and at exactly simulationDistance nothing is built or released.
        const float d = std::fabs(record.pos.y - rocketAt.y);
        if (platform::SceneObject* object = record.instanceObject.get()) {
            // Only records with an instance move. A velocity of 10 and a step of 0.02 advance it
            // by 0.04.
            record.pos += record.velocity * 0.2f * step;
            const platform::Vector3 target = GetFrameOffsetPosition(record);
            if (auto* body = record.instance.get()) {
                body->MovePosition(target);
            } else {
                object->SetPosition(target);
            }
            // Only an obstacle more than half a frame from the rocket changes frame.
            const float e = FrameDistance(record, rocketAt.x);
            if (e > half || e < -half) ApplyHorizontalLooping(record, rocketAt.x);
            // An obstacle that broke is merely inactive and still held by its record, so it does
            // not reappear until the rocket has left its range and come back.
            if (d > simulationDistance) ReleaseObstacleInstance(record);
        } else if (d < simulationDistance) {
            BuildObstacleInstance(record, rocketAt.x);
        }
    }
}

// Turns a record's world position into a scene position, shifted by whole world widths. If the
// width were 100, x = 30 in frame -1 would lie at -70 before the offset.
platform::Vector3 ObstacleManager::GetFrameOffsetPosition(const DynamicObstacle& record) const {
    return {record.pos.x + worldOffset.x + static_cast<float>(record.frame) * WorldSection::WORLD_WIDTH,
            record.pos.y + worldOffset.y, record.pos.z + worldOffset.z};
}

// Signed horizontal distance from the rocket, positive to its right. Both values are world
// coordinates, so worldOffset plays no part.
float ObstacleManager::FrameDistance(const DynamicObstacle& record, float rocketX) {
    return record.pos.x + static_cast<float>(record.frame) * WorldSection::WORLD_WIDTH - rocketX;
}

// Makes the world repeat sideways by moving a record one width towards the rocket, at most one
// frame per call. If the width were 100, a record at x = 30 with the rocket at 480 would start at
// -450 and need four calls to reach -50, where it stays. UpdateObstacles spreads such calls over
// the following steps.
void ObstacleManager::ApplyHorizontalLooping(DynamicObstacle& record, float rocketX) {
    const float e = FrameDistance(record, rocketX);
    const float half = WorldSection::WORLD_WIDTH * 0.5f;
    if (e > half) {
        record.frame -= 1;
    } else if (e < -half) {
        record.frame += 1;
    } else {
        return;
    }
    // Teleport the instance to its new frame, without interpolating across the jump.
    const platform::Vector3 target = GetFrameOffsetPosition(record);
    if (auto* body = record.instance.get()) {
        body->SetInterpolation(platform::RigidbodyInterpolation::None);
        body->SetPosition(target);
        // Body and object are both moved while interpolation is off, so neither is left at the old
        // place.
        body->sceneObject().SetPosition(target);
        body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
    } else if (auto* object = record.instanceObject.get()) {
        object->SetPosition(target);
    }
}

void ObstacleManager::BuildObstacleInstance(DynamicObstacle& record, float rocketX) {
    // The drift of an earlier instance is dropped, but the frame is kept from last time.
    record.pos = record.startPos;
    auto* obstacles = obstaclePool.get();
    platform::SceneObject* object = obstacles ? obstacles->GetObject(record.axiom) : nullptr;
    if (!object) return;  // no template of that name: tried again next step
    record.instanceObject = object;
    record.instance = object->GetComponent<platform::Rigidbody>();
    // Runs after the references are set, as it moves the instance through them. The placement
    // below is still needed, since this returns early when the frame fits.
    ApplyHorizontalLooping(record, rocketX);
    const platform::Vector3 target = GetFrameOffsetPosition(record);
    object->SetPosition(target);
    if (auto* body = record.instance.get()) body->SetPosition(target);
    // Activated once it is in place, so it does not appear or touch anything where it was parked.
    object->SetActive(true);
    if (auto* body = record.instance.get()) body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
}

void ObstacleManager::ReleaseObstacleInstance(DynamicObstacle& record) {
    if (auto* body = record.instance.get()) body->SetInterpolation(platform::RigidbodyInterpolation::None);
    // The reference is empty if the instance was destroyed elsewhere; then the record is just
    // cleared and can be built anew.
    if (auto* object = record.instanceObject.get()) {
        if (auto* obstacles = obstaclePool.get()) {
            obstacles->ReleaseObject(object);
        } else {
            object->SetActive(false);
        }
    }
    // Back at its start, the record is measured from there when the next step decides whether to
    // build it.
    record.pos = record.startPos;
    record.instance = nullptr;
    record.instanceObject = nullptr;
}

void RegisterWorldComponents() {
    RegisterObstacleComponents();
    RegisterWorldSectionComponents();
    platform::ComponentRegistry::Register<ObstacleManager>("ObstacleManager");
    platform::ComponentRegistry::Register<RulesFileParser>("RulesFileParser");
    // A pool set on a scene object: "objects" names its templates by path.
    platform::ComponentRegistry::Register<ObjectPool>("ObjectPool", [](ObjectPool& p, platform::TemplateContext& f) {
        std::vector<std::string> paths;
        if (f.Read("objects", paths)) {
            p.objects.clear();
            for (const auto& path : paths) {
                auto tmpl = platform::Resources::LoadTemplate(path);
                // Stops at the first unknown path: the templates read before it stay in the list,
                // and disableOnInstantiate is not read.
                if (!tmpl) return f.Fail("\"objects\" names no template '" + path + "'");
                p.objects.push_back(std::move(tmpl));
            }
        }
        f.Read("disableOnInstantiate", p.disableOnInstantiate);
    });
}

// Runs the registrations during static initialisation, including the obstacle's, which its own
// file also registers.
[[maybe_unused]] static const bool g_worldRegistered = (RegisterWorldComponents(), true);
