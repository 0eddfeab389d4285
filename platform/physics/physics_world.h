// PhysicsWorld: the engine service that simulates bodies, colliders and joints on Bullet.
//
// Every physics step (Stage::PhysicsSimulate) the world
//   1. takes in what changed since the last step: colliders, bodies and joints that came or
//      went, shapes, layers, transforms moved by game code, kinematic move targets;
//   2. steps the simulation by the engine's step length (Time::fixedDeltaTime);
//   3. writes body poses back to their objects (parents before children);
//   4. collects the contacts and trigger overlaps of the step, with sweep tests for bodies and
//      triggers that moved far in one step, so a fast mover does not pass through a trigger.
// Then (Stage::PhysicsEvents) it delivers, in a fixed order (pairs sorted by the creation
// order of their colliders; impacts, then entered areas, then left areas):
//   - `OnImpact(Collision)` to both sides when a contact begins between two solid colliders,
//     at least one on a dynamic body;
//   - `OnAreaEntered(Collider&)` / `OnAreaLeft(Collider&)` to both sides when a trigger starts
//     or stops overlapping another collider, at least one of them on a body; once per pair of
//     colliders.
// Each side's events go to the live components of the collider's object and, when it differs,
// of its body's object. A collider that is disabled or destroyed drops its pairs silently.
//
// Layers: a body's shape filters by its object's layer; a static collider or a trigger by its
// own object's layer. Physics::IgnoreLayerCollision removes pairs of two layers.
//
// Depends on: core, math, physics; Bullet (in the sources only).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "platform/math/mathf.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"

namespace platform {

class PhysicsBody;
class CharacterJoint;
struct PhysicsWorldImpl;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    SceneObject* object() const { return collider ? collider->owner() : nullptr; }
};

class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine (made on first use).
    static PhysicsWorld& Current();

    // One step of `seconds` and the collection of its contacts (the engine calls this at
    // Stage::PhysicsSimulate with its step length).
    void Simulate(double seconds);
    // Delivers the events collected by the last step (Stage::PhysicsEvents).
    void DeliverEvents();
    // Wall-clock seconds spent inside Bullet's own step so far (for measuring the layer's cost).
    double simulationSeconds() const;

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    // A hash of every body's pose and velocities, in creation order: equal scenes stepped
    // alike give equal hashes.
    std::uint64_t StateHash() const;
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;
    std::size_t jointCount() const;  // joints holding two bodies

    // Called by the components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(PhysicsBody& body);
    void RemoveBody(PhysicsBody& body);
    void BodyChanged(PhysicsBody& body);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);
    void JointChanged(CharacterJoint& joint);

private:
    friend class PhysicsBody;
    Engine& engine_;
    std::unique_ptr<PhysicsWorldImpl> impl_;
    Engine::HookId simulateHook_ = 0;
    Engine::HookId eventsHook_ = 0;
    bool queriesHitTriggers_ = true;
};

// Static facade over the current engine's physics world, in the words the game uses.
struct Physics {
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Mathf::Infinity,
                                             int layerMask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
};

// Registers the physics component types with the template registry ("Rigidbody",
// "BoxCollider", "SphereCollider", "CapsuleCollider", "CharacterJoint"). Also done when the
// program starts; calling it again is harmless.
void RegisterPhysicsComponents();

}  // namespace platform
