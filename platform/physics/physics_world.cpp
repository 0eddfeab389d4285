// The physics world on Bullet: records for bodies, colliders and joints, the step with its
// transform exchange, contact collection, sweeps against tunnelling, events and queries.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_internal.h"

namespace platform {
namespace {

constexpr float kGravity = -9.81f;
constexpr float kFriction = 0.6f;
// A new contact counts from this distance (solid pairs) and a new overlap from zero depth
// (trigger pairs); once begun, a pair lasts while Bullet keeps any point of it.
constexpr float kSolidBeginDistance = 0.005f;
constexpr float kTriggerBeginDistance = 0.0f;
constexpr float kMaxRayDistance = 1e6f;

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// Bit for bit, the rotation rows and the origin (the unused fourth lanes left out).
bool SameTransform(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis(), b.getBasis());
}

// The collider's frame in world space: its centre and its object's rotation.
btTransform ColliderWorldFrame(const Collider& c) {
    ScaledShape s = ScaleShape(c.shape(), c.sceneObject());
    return Pose(s.rotation, s.center);
}

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& desc, const SceneObject& object, float& minHalf) {
    ScaledShape s = ScaleShape(desc, object);
    constexpr float kMin = 1e-4f;
    switch (desc.kind) {
        case ColliderShape::Kind::Box: {
            btVector3 h(std::max(s.halfExtents.x, kMin), std::max(s.halfExtents.y, kMin), std::max(s.halfExtents.z, kMin));
            minHalf = std::min({h.x(), h.y(), h.z()});
            auto box = std::make_unique<btBoxShape>(h);
            return box;
        }
        case ColliderShape::Kind::Sphere: {
            float r = std::max(s.radius, kMin);
            minHalf = r;
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Kind::Capsule: {
            float r = std::max(s.radius, kMin);
            float h = 2 * s.halfHeight;  // between the cap centres
            minHalf = r;
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Kind::None: break;
    }
    return nullptr;
}

float ShapeVolume(const ColliderShape& desc, const SceneObject& object) {
    ScaledShape s = ScaleShape(desc, object);
    switch (desc.kind) {
        case ColliderShape::Kind::Box: return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ColliderShape::Kind::Sphere: return 4.18879f * s.radius * s.radius * s.radius;
        case ColliderShape::Kind::Capsule:
            return 3.14159265f * s.radius * s.radius * (2 * s.halfHeight) + 4.18879f * s.radius * s.radius * s.radius;
        case ColliderShape::Kind::None: break;
    }
    return 0;
}

int Depth(const SceneObject* o) {
    int d = 0;
    for (o = o->parent(); o; o = o->parent()) ++d;
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The world's internals

// A touching pair as a step finds it. The records stay valid while the pair is listed: a collider
// leaving the world drops its pairs first.
struct PairInfo {
    const ColliderRecord* a = nullptr;  // the collider created first
    const ColliderRecord* b = nullptr;
    bool trigger = false;
    Vector3 point;
    Vector3 normal;           // on a, pointing away from b
    Vector3 relativeVelocity; // of a relative to b
    float distance = 0;
    std::uint32_t found = 0;  // its place in the order the step found pairs
};

// An event waiting for delivery: its colliders are held by reference, as game code may destroy
// them while the events of the step go out.
struct PendingEvent {
    enum class Kind { Impact, Entered, Left };
    PendingEvent(Kind k, const PairInfo& p)
        : kind(k), a(p.a->collider), b(p.b->collider), point(p.point), normal(p.normal),
          relativeVelocity(p.relativeVelocity) {}
    Kind kind;
    Ref<Collider> a, b;
    Vector3 point;
    Vector3 normal;
    Vector3 relativeVelocity;
};

// A collider a sweep met.
struct SweepHit {
    ColliderRecord* target;
    btVector3 point, normal;
};

struct PhysicsWorldImpl {
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    struct Filter : btOverlapFilterCallback {
        PhysicsWorldImpl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->Collides(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape emptyShape;
    Filter filter;
    btVector3 gravity{0, kGravity, 0};
    std::uint32_t ignore[Layers::kCount] = {};

    static constexpr std::size_t kReservedBodies = 256;
    static constexpr std::size_t kReservedColliders = 512;
    static constexpr std::size_t kReservedRetired = 64;

    // The records marked through their objects since the last sync (before the records, which
    // leave it as they go).
    PoseMarkList marks;
    std::vector<std::unique_ptr<BodyRecord>> bodies;        // creation order
    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // creation order
    std::vector<std::unique_ptr<JointRecord>> joints;        // creation order
    // The body on each object (the newest where there are two), sorted by object.
    std::vector<std::pair<const SceneObject*, BodyRecord*>> bodyByObject;
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed at the end of the next sync
    using PairList = std::vector<std::pair<PairKey, PairInfo>>;  // sorted by key
    PairList pairs;                                          // touching after the last step
    PairList sparePairs;                                     // storage for the next step's list
    std::vector<PendingEvent> events;
    std::vector<PendingEvent> spareEvents;  // storage for the next step's events
    bool allDirty = false;
    std::vector<SweepHit> sweepHits;  // a sweep's hits, kept to reuse the storage
    std::uint64_t bodiesVersion = 0;  // counts changes to the bodies in the world
    double simulationSeconds = 0;  // spent inside Bullet's stepSimulation
    std::vector<BodyRecord*> writeOrder;  // WriteBack's list, kept to reuse its storage
    std::vector<const btBroadphaseProxy*> triggerProxies;  // of the triggers in the Bullet world, for the sweeps
    bool triggerObjectsStale = true;
    // The colliders with an object of their own in the Bullet world (static ones and triggers),
    // in creation order: the ones a sync places.
    std::vector<ColliderRecord*> placeable;
    bool placeableStale = true;
    // A sync looks at the layers and shapes of the records marked since the last sync only, and
    // a query's sync between steps places only those and the triggers of dynamic bodies (the
    // step moved them); every record is looked at when a dirty flag was set outside a sync, or
    // the set of bodies changed, since the last look at them all.
    bool dirtyPending = true;
    std::uint64_t checkedBodiesVersion = ~std::uint64_t{0};
    std::vector<BodyRecord*> markedBodies;
    std::vector<ColliderRecord*> markedColliders;
    std::vector<ColliderRecord*> placedColliders;  // the query's colliders to place, flagged listed
    std::vector<BodyRecord*> triggerCarriers;      // dynamic bodies with triggers, in creation order
    std::vector<BodyRecord*> stepBodies;           // those the step in progress moves, in creation order
    int dynamicInBullet = 0;                       // dynamic bodies in the Bullet world

    PhysicsWorldImpl() {
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(gravity);
        world.setForceUpdateAllAabbs(false);
        // Room for a full scene's records from the start, so bodies and colliders made in play
        // (a ragdoll) grow no list.
        bodies.reserve(kReservedBodies);
        bodyByObject.reserve(kReservedBodies);
        writeOrder.reserve(kReservedBodies);
        markedBodies.reserve(kReservedBodies);
        triggerCarriers.reserve(kReservedBodies);
        stepBodies.reserve(kReservedBodies);
        colliders.reserve(kReservedColliders);
        markedColliders.reserve(kReservedColliders);
        placedColliders.reserve(kReservedColliders);
        placeable.reserve(kReservedColliders);
        retired.reserve(kReservedRetired);
    }

    ~PhysicsWorldImpl() {
        for (auto& j : joints) {
            if (j->constraint) world.removeConstraint(j->constraint.get());
            j->constraint.reset();
            if (j->joint) j->joint->record_ = nullptr;
        }
        for (auto& c : colliders) {
            if (c->inWorld) world.removeCollisionObject(c->object.get());
            if (c->collider) c->collider->record_ = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inBullet) world.removeRigidBody(b->rb.get());
            if (b->body) b->body->record_ = nullptr;
        }
    }

    // ---- Pair filter

    struct Side {
        BodyRecord* body = nullptr;
        bool trigger = false;
        bool empty = false;
        int layer = 0;
    };
    static Side SideOf(const btCollisionObject* o) {
        Side s;
        auto* r = static_cast<Record*>(o->getUserPointer());
        if (!r) return s;
        if (r->kind == Record::Kind::Body) {
            auto* b = static_cast<BodyRecord*>(r);
            s.body = b;
            s.layer = b->layer;
            s.empty = b->solids.empty();
        } else {
            auto* c = static_cast<ColliderRecord*>(r);
            s.body = c->body;
            s.trigger = c->trigger;
            s.layer = c->layer;
        }
        return s;
    }

    bool LayersCollide(int a, int b) const { return (ignore[a] & (1u << b)) == 0; }

    bool Collides(const btCollisionObject* o0, const btCollisionObject* o1) const {
        Side a = SideOf(o0), b = SideOf(o1);
        if (a.empty || b.empty) return false;
        if (a.body && a.body == b.body) return false;
        if ((a.body && !a.body->body->detectCollisions()) || (b.body && !b.body->body->detectCollisions())) return false;
        if (!LayersCollide(a.layer, b.layer)) return false;
        if (!a.trigger && !b.trigger) return (a.body && a.body->dynamic()) || (b.body && b.body->dynamic());
        return a.body || b.body;
    }

    // ---- Lookups

    BodyRecord* FindBody(const Rigidbody* rb) const {
        auto* pb = dynamic_cast<const PhysicsBody*>(rb);
        return pb && pb->record_ && pb->record_->world == this ? pb->record_ : nullptr;
    }

    using ObjectBodies = std::vector<std::pair<const SceneObject*, BodyRecord*>>;
    static ObjectBodies::const_iterator FindObjectBody(const ObjectBodies& list, const SceneObject* o) {
        return std::lower_bound(list.begin(), list.end(), o, [](const auto& e, const SceneObject* k) {
            return std::less<const SceneObject*>()(e.first, k);
        });
    }

    // The body a collider on `object` belongs to: the nearest body in the world on it or above.
    BodyRecord* BodyAbove(const SceneObject& object) const {
        if (bodyByObject.empty()) return nullptr;
        for (const SceneObject* o = &object; o; o = o->parent()) {
            auto it = FindObjectBody(bodyByObject, o);
            if (it != bodyByObject.end() && it->first == o) return it->second;
        }
        return nullptr;
    }

    ColliderRecord* ColliderOf(const btCollisionObject* o, int index) const {
        auto* r = static_cast<Record*>(o->getUserPointer());
        if (!r) return nullptr;
        if (r->kind == Record::Kind::Collider) return static_cast<ColliderRecord*>(r);
        auto* b = static_cast<BodyRecord*>(r);
        if (b->solids.empty()) return nullptr;
        if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
        return b->solids[0];
    }

    // ---- Registration

    void RemoveJointConstraint(JointRecord& j) {
        if (j.constraint) {
            world.removeConstraint(j.constraint.get());
            j.constraint.reset();
        }
        j.a = j.b = nullptr;
        j.dirty = true;
    }

    void TakeBodyOut(BodyRecord& b) {
        for (auto& j : joints) {
            if (j->a == &b || j->b == &b) RemoveJointConstraint(*j);
        }
        if (b.inBullet) {
            if (!b.rb->isStaticOrKinematicObject()) --dynamicInBullet;
            world.removeRigidBody(b.rb.get());
        }
        b.inBullet = false;
        b.inWorld = false;
    }

    void TakeColliderOut(ColliderRecord& c) {
        c.placed = false;
        if (c.inWorld) {
            world.removeCollisionObject(c.object.get());
            c.inWorld = false;
            triggerObjectsStale = true;
            placeableStale = true;
        }
    }

    void AddColliderObject(ColliderRecord& c) {
        world.addCollisionObject(c.object.get(), 1, -1);
        c.inWorld = true;
        triggerObjectsStale = true;
        placeableStale = true;
    }

    void GatherTriggerObjects() {
        triggerProxies.clear();
        for (auto& c : colliders) {
            if (!c->trigger || !c->object || !c->inWorld) continue;
            if (const btBroadphaseProxy* proxy = c->object->getBroadphaseHandle()) triggerProxies.push_back(proxy);
        }
        triggerObjectsStale = false;
    }

    const std::vector<ColliderRecord*>& Placeable() {
        if (placeableStale) {
            placeable.clear();
            for (auto& c : colliders) {
                if (c->object && c->inWorld) placeable.push_back(c.get());
            }
            placeableStale = false;
        }
        return placeable;
    }

    void DropPairsOf(std::uint64_t seq) {
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [seq](const auto& p) { return p.first.first == seq || p.first.second == seq; }),
                    pairs.end());
    }

    // ---- Sync: take in every change since the last step or query

    void Sync(bool stepping, float dt) {
        if (!allDirty && !dirtyPending && checkedBodiesVersion == bodiesVersion) {
            if (!stepping) {
                QuerySync();
                return;
            }
            // A. What changed, of the marked records (the others are as the last look left them).
            FinishSync(TakeMarks(), true, dt);
            return;
        }
        marks.Take([](PoseWatcher&) {});  // everything is looked at below
        // A. What changed: a record's object marks it when its transform, parent or layer (or an
        // ancestor's) changes, and a collider marks itself when its shape or trigger flag does.
        if (allDirty) {
            for (auto& b : bodies) b->dirty = true;
            for (auto& c : colliders) c->dirty = true;
            allDirty = false;
        }
        bool anyDirty = false;
        for (auto& b : bodies) anyDirty |= CheckLayer(*b);
        for (auto& c : colliders) anyDirty |= CheckCollider(*c);
        dirtyPending = false;
        checkedBodiesVersion = bodiesVersion;
        FinishSync(anyDirty, stepping, dt);
    }

    void FinishSync(bool anyDirty, bool stepping, float dt) {
        if (anyDirty) Rebuild();
        for (auto& j : joints) {
            if (j->dirty || !j->constraint) BuildJoint(*j);
        }
        SyncPoses(stepping, dt);
        retired.clear();
    }

    // Takes the marked records with a change still to take in (the poses written back after a
    // step are taken in already) and looks at their layers and shapes; answers whether any
    // record is dirty.
    bool TakeMarks() {
        markedBodies.clear();
        markedColliders.clear();
        marks.Take([this](PoseWatcher& w) {
            auto& r = static_cast<Record&>(w);
            if (r.kind == Record::Kind::Body) {
                if (r.changes() & (kPoseChange | kLayerChange)) markedBodies.push_back(static_cast<BodyRecord*>(&r));
            } else {
                auto& c = static_cast<ColliderRecord&>(r);
                if ((c.changes() & kShapeChange) || (c.object && !c.body)) markedColliders.push_back(&c);
            }
        });
        bool anyDirty = false;
        for (BodyRecord* b : markedBodies) anyDirty |= CheckLayer(*b);
        for (ColliderRecord* c : markedColliders) anyDirty |= CheckCollider(*c);
        return anyDirty;
    }

    // A query's sync that looks only at the records marked since the last sync and at the
    // triggers of dynamic bodies: the other records hold what the last sync left them, and
    // between steps a kinematic body stays where the step left it, with the colliders placed
    // from it then. When something must be rebuilt, the poses are taken in as a whole sync does.
    void QuerySync() {
        if (TakeMarks()) {
            FinishSync(true, false, 0);
            return;
        }
        for (auto& j : joints) {
            if (j->dirty || !j->constraint) BuildJoint(*j);
        }
        // In creation order, as a whole sync visits them (the order of Bullet's calls decides
        // its broadphase tree).
        SortBySeq(markedBodies);
        placedColliders.clear();
        for (BodyRecord* bp : markedBodies) {
            BodyRecord& b = *bp;
            const bool moved = !b.written || (b.changes() & kPoseChange);
            b.skipped = b.settled && !moved;
            if (b.skipped && (b.hasMoveTarget || b.hasRotateTarget)) b.skipped = false;
            if (!moved) continue;
            TakePose(b, false);
            for (ColliderRecord* t : b.triggers) ListToPlace(*t);
        }
        for (BodyRecord* b : triggerCarriers) {
            b->skipped = false;
            for (ColliderRecord* t : b->triggers) ListToPlace(*t);
        }
        for (ColliderRecord* c : markedColliders) {
            if (c->object && !c->body) ListToPlace(*c);
        }
        PlaceListed();
        retired.clear();
    }

    void ListToPlace(ColliderRecord& c) {
        if (c.listed) return;
        c.listed = true;
        placedColliders.push_back(&c);
    }
    // Places the listed colliders in creation order, as a whole sync visits them.
    void PlaceListed() {
        SortBySeq(placedColliders);
        for (ColliderRecord* c : placedColliders) {
            c->listed = false;
            PlaceCollider(*c, false);
        }
        placedColliders.clear();
    }

    // Into creation order; the lists come mostly in order already.
    template <typename T>
    static void SortBySeq(std::vector<T*>& list) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            T* r = list[i];
            std::size_t j = i;
            for (; j > 0 && list[j - 1]->seq > r->seq; --j) list[j] = list[j - 1];
            list[j] = r;
        }
    }

    // Takes in a body's new layer; answers whether the body is dirty.
    bool CheckLayer(BodyRecord& b) {
        if (b.changes() & kLayerChange) {
            b.ClearChanges(kLayerChange);
            if (b.body->sceneObject().layer() != b.layer) b.dirty = true;
        }
        return b.dirty;
    }

    // Takes in a collider's new shape, trigger flag, body, scale and layer; answers whether it
    // or a body it leaves or joins is dirty.
    bool CheckCollider(ColliderRecord& c) {
        const bool sameBodies = c.checked && c.checkedBodies == bodiesVersion;
        if (sameBodies && !(c.changes() & kShapeChange)) return c.dirty;
        c.ClearChanges(kShapeChange);
        c.checked = true;
        c.checkedBodies = bodiesVersion;
        const SceneObject& o = c.collider->sceneObject();
        // With the same bodies, a collider on its body's own object still belongs to it.
        BodyRecord* b = sameBodies && c.body && &c.body->body->sceneObject() == &o ? c.body : BodyAbove(o);
        bool trigger = c.collider->isTrigger();
        ColliderShape desc = c.collider->shape();
        Vector3 scale = o.lossyScale();
        int layer = o.layer();
        bool changed = b != c.body || trigger != c.trigger || !(desc == c.desc) || !Same(scale, c.builtScale);
        if (changed) {
            c.dirty = true;
            if (c.body) c.body->dirty = true;
            if (b) b->dirty = true;
        }
        if (layer != c.layer) {
            if (c.object) c.dirty = true;  // a static collider or trigger filters by its own layer
            c.layer = layer;
        }
        return c.dirty || (b && b->dirty) || (c.body && c.body->dirty);
    }

    // B-D: takes out and builds again every dirty collider and body.
    void Rebuild() {
        for (auto& b : bodies) {
            if (!b->dirty) continue;
            for (auto* t : b->triggers) t->dirty = true;
        }
        // B. Take out what will be rebuilt.
        for (auto& b : bodies) {
            if (b->dirty) TakeBodyOut(*b);
        }
        for (auto& c : colliders) {
            if (c->dirty) TakeColliderOut(*c);
        }
        // C. Colliders.
        for (auto& cp : colliders) {
            ColliderRecord& c = *cp;
            if (!c.dirty) continue;
            const SceneObject& o = c.collider->sceneObject();
            c.body = BodyAbove(o);
            c.trigger = c.collider->isTrigger();
            c.desc = c.collider->shape();
            c.builtScale = o.lossyScale();
            c.layer = o.layer();
            if (c.shape) retired.push_back(std::move(c.shape));
            float minHalf = 0;
            c.shape = BuildShape(c.desc, o, minHalf);
            c.reach = c.shape ? c.shape->getAngularMotionDisc() : 0;
            if (!c.body || c.trigger) {
                if (!c.object) {
                    c.object = std::make_unique<btCollisionObject>();
                    c.object->setUserPointer(static_cast<Record*>(&c));
                }
                c.object->setCollisionShape(c.shape.get());
                c.object->setFriction(kFriction);
                int flags = 0;
                if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                if (!c.body) flags |= btCollisionObject::CF_STATIC_OBJECT;
                else flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                c.object->setCollisionFlags(flags);
                c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ACTIVE_TAG);
                if (!c.body) {
                    btTransform w = ColliderWorldFrame(*c.collider);
                    c.object->setWorldTransform(w);
                    c.object->setInterpolationWorldTransform(w);
                    c.writtenPos = o.position();
                    c.writtenRot = o.rotation();
                    c.written = true;
                    c.ClearChanges(kPoseChange);
                }
            } else {
                c.object.reset();
            }
            c.dirty = false;
        }
        // Static colliders go in before the bodies, as a scene is usually built (Bullet's pair
        // order follows the order objects enter, and contacts come out steadier this way).
        for (auto& c : colliders) {
            if (!c->inWorld && c->object && c->shape && !c->body) AddColliderObject(*c);
        }
        // D. Bodies (their shapes gather the colliders attached to them).
        for (auto& bp : bodies) {
            if (bp->dirty) RebuildBody(*bp);
        }
        for (auto& c : colliders) {
            if (!c->inWorld && c->object && c->shape) {
                if (c->body) {
                    btTransform w = c->body->rb->getWorldTransform() * c->local;
                    c->object->setWorldTransform(w);
                    c->object->setInterpolationWorldTransform(w);
                }
                AddColliderObject(*c);
            }
        }
        triggerCarriers.clear();
        for (auto& b : bodies) {
            if (b->inWorld && b->dynamic() && !b->triggers.empty()) triggerCarriers.push_back(b.get());
        }
    }

    // E. Poses: transforms moved by game code, kinematic targets. A kinematic body that the
    // last step left where it was, with nothing moved since, is skipped: the step would leave
    // it the same again.
    void SyncPoses(bool stepping, float dt) {
        if (stepping) stepBodies.clear();
        for (auto& bp : bodies) {
            BodyRecord& b = *bp;
            // A pose is read again only where the transforms changed since it was taken in.
            // Unmoved, the object's pose is the one last taken in or written, bit for bit.
            const bool moved = !b.written || (b.changes() & kPoseChange);
            const bool targeted = b.hasMoveTarget || b.hasRotateTarget;
            b.skipped = b.settled && !moved;
            if (b.skipped && targeted) {
                // Sent again where the step that left it there sent it: that step again.
                b.skipped = stepping && b.settledByTarget &&
                            SameBits(b.hasMoveTarget ? b.targetPos : b.writtenPos, b.settledPos) &&
                            Identical(b.hasRotateTarget ? b.targetRot : b.writtenRot, b.settledRot);
                if (b.skipped) b.hasMoveTarget = b.hasRotateTarget = false;
            }
            if (b.skipped) continue;
            if (stepping && b.inWorld) stepBodies.push_back(&b);
            if (moved) TakePose(b, stepping);
            if (!stepping) continue;
            const Vector3& p = b.writtenPos;
            const Quaternion& q = b.writtenRot;
            b.start = b.rb->getWorldTransform();
            const bool moveTarget = b.hasMoveTarget, rotateTarget = b.hasRotateTarget;
            if (targeted) {
                btTransform t = b.BodyPose(rotateTarget ? b.targetRot : q, moveTarget ? b.targetPos : p);
                b.rb->setWorldTransform(t);
                if (b.dynamic()) {
                    b.rb->setInterpolationWorldTransform(t);
                    b.rb->activate(true);
                    b.start = t;
                }
                b.hasMoveTarget = b.hasRotateTarget = false;
            }
            if (b.dynamic()) {
                b.end = b.start;
                b.preLinear = b.rb->getLinearVelocity();
                b.preAngular = b.rb->getAngularVelocity();
            } else {
                b.end = b.rb->getWorldTransform();
                b.preLinear = (b.end.getOrigin() - b.start.getOrigin()) / dt;
                b.preAngular.setValue(0, 0, 0);
                if (!SameValues(b.end.getBasis(), b.start.getBasis())) {
                    btTransformUtil::calculateVelocity(b.start, b.end, dt, b.preLinear, b.preAngular);
                }
                if (!b.inBullet) {
                    // Bullet does not step this one: keep its pose and velocity ourselves.
                    b.rb->setInterpolationWorldTransform(b.end);
                    b.rb->setLinearVelocity(b.preLinear);
                    b.rb->setAngularVelocity(b.preAngular);
                }
                // Left where it was, the next steps would do the same again until something
                // moves it.
                const btVector3 zero(0, 0, 0);
                b.settled = SameTransform(b.start, b.end) && SameBits(b.preLinear, zero) && SameBits(b.preAngular, zero);
                b.settledByTarget = b.settled && targeted;
                if (b.settledByTarget) {
                    b.settledPos = moveTarget ? b.targetPos : p;
                    b.settledRot = rotateTarget ? b.targetRot : q;
                }
            }
        }
        for (ColliderRecord* c : Placeable()) {
            // A skipped body is where its colliders were placed from.
            if (c->body && c->placed && c->body->skipped) continue;
            PlaceCollider(*c, stepping);
        }
    }

    // A body's pose as its object now holds it; a difference from the pose last taken in or
    // written teleports the body.
    void TakePose(BodyRecord& b, bool stepping) {
        const SceneObject& o = b.body->sceneObject();
        const Vector3 p = o.position();
        const Quaternion q = o.rotation();
        b.ClearChanges(kPoseChange);
        const bool teleported = !b.written || !Same(p, b.writtenPos) || !Same(q, b.writtenRot);
        b.writtenPos = p;
        b.writtenRot = q;
        b.written = true;
        if (teleported) {
            btTransform t = b.BodyPose(q, p);
            b.rb->setWorldTransform(t);
            b.rb->setInterpolationWorldTransform(t);
            if (b.dynamic()) b.rb->activate(true);
            if (!stepping && b.inBullet) world.updateSingleAabb(b.rb.get());
            b.settled = false;  // the next step starts from here
        }
    }

    // A static collider or trigger where its object, or the body it follows, now is.
    void PlaceCollider(ColliderRecord& c, bool stepping) {
        if (!c.object || !c.inWorld) return;
        if (c.body) {
            // A skipped body is where its colliders were placed from.
            if (c.placed && c.body->skipped) return;
            const btTransform& from = stepping ? c.body->end : c.body->rb->getWorldTransform();
            const bool sameBasis = c.placed && SameBits(from.getBasis(), c.placedFrom.getBasis());
            // Placed again from the same body pose, it would land where it is.
            if (sameBasis && SameBits(from.getOrigin(), c.placedFrom.getOrigin())) return;
            // Under an unchanged body basis, only the origin moves.
            btTransform w = sameBasis ? btTransform(c.object->getWorldTransform().getBasis(), from(c.local.getOrigin()))
                                      : from * c.local;
            c.object->setWorldTransform(w);
            c.object->setInterpolationWorldTransform(w);
            if (!stepping) world.updateSingleAabb(c.object.get());
            c.placed = true;
            c.placedFrom = from;
            return;
        }
        const SceneObject& o = c.collider->sceneObject();
        if (c.written && !(c.changes() & kPoseChange)) return;
        c.ClearChanges(kPoseChange);
        Vector3 p = o.position();
        Quaternion q = o.rotation();
        if (!c.written || !Same(p, c.writtenPos) || !Same(q, c.writtenRot)) {
            btTransform w = ColliderWorldFrame(*c.collider);
            c.object->setWorldTransform(w);
            c.object->setInterpolationWorldTransform(w);
            world.updateSingleAabb(c.object.get());
            c.writtenPos = p;
            c.writtenRot = q;
            c.written = true;
        }
    }

    void RebuildBody(BodyRecord& b) {
        PhysicsBody& body = *b.body;
        const SceneObject& o = body.sceneObject();
        b.layer = o.layer();
        b.solids.clear();
        b.triggers.clear();
        for (auto& c : colliders) {
            if (c->body != &b || !c->shape) continue;
            (c->trigger ? b.triggers : b.solids).push_back(c.get());
        }
        const btTransform objectPose = Pose(o.rotation(), o.position());
        const btTransform toObject = objectPose.inverse();
        // Centre of mass.
        if (body.customCenterOfMass_) {
            b.SetCom(body.centerOfMass_);
        } else {
            btVector3 sum(0, 0, 0);
            float volume = 0;
            for (auto* c : b.solids) {
                float v = std::max(ShapeVolume(c->desc, c->collider->sceneObject()), 1e-9f);
                sum += (toObject * ColliderWorldFrame(*c->collider).getOrigin()) * v;
                volume += v;
            }
            b.SetCom(volume > 0 ? FromBt(sum / volume) : Vector3{0, 0, 0});
        }
        const btTransform bodyPose = objectPose * b.ComOffset();
        const btTransform toBody = bodyPose.inverse();
        b.minHalfSize = 0;
        bool first = true;
        auto consider = [&](ColliderRecord* c) {
            c->local = toBody * ColliderWorldFrame(*c->collider);
            c->placed = false;
            float minHalf = 0;
            BuildShape(c->desc, c->collider->sceneObject(), minHalf);  // the size only
            b.minHalfSize = first ? minHalf : std::min(b.minHalfSize, minHalf);
            first = false;
        };
        for (auto* c : b.solids) consider(c);
        for (auto* c : b.triggers) consider(c);
        b.solidReach = 0;
        for (auto* c : b.solids) b.solidReach = std::max(b.solidReach, c->local.getOrigin().length() + c->reach);

        std::unique_ptr<btCompoundShape> compound;
        btCollisionShape* shape = &emptyShape;
        const bool direct = b.solids.size() == 1 && b.solids[0]->local.getOrigin().length2() < 1e-12f &&
                            b.solids[0]->local.getBasis() == btMatrix3x3::getIdentity();
        if (direct) {
            shape = b.solids[0]->shape.get();  // one collider at the centre of mass needs no compound
        } else if (!b.solids.empty()) {
            compound = std::make_unique<btCompoundShape>(b.solids.size() > 4, static_cast<int>(b.solids.size()));
            for (auto* c : b.solids) compound->addChildShape(c->local, c->shape.get());
            shape = compound.get();
        }
        if (!b.rb) {
            btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, shape);
            b.rb = std::make_unique<btRigidBody>(info);
            b.rb->setUserPointer(static_cast<Record*>(&b));
            b.rb->setLinearVelocity(ToBt(body.velocity_));
            b.rb->setAngularVelocity(ToBt(body.angularVelocity_));
            b.rb->setSleepingThresholds(0.1f, 0.1f);
        }
        b.rb->setCollisionShape(shape);
        if (b.compound) retired.push_back(std::move(b.compound));
        b.compound = std::move(compound);
        b.rb->setFriction(kFriction);
        // Bullet keeps (1 - damping)^dt of the velocity per step: exp(-drag dt) for continuous drag.
        b.rb->setDamping(1.0f - std::exp(-std::max(body.drag_, 0.0f)), 1.0f - std::exp(-std::max(body.angularDrag_, 0.0f)));
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (body.kinematic_) {
            b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rb->setMassProps(0, btVector3(0, 0, 0));
            b.rb->setGravity(btVector3(0, 0, 0));
            b.rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.rb->setCollisionFlags(flags);
            float mass = std::max(body.mass_, 1e-6f);
            btVector3 inertia(0, 0, 0);
            if (direct || (b.solids.size() == 1 && b.solids[0]->local.getOrigin().length2() < 1e-12f)) {
                // One collider at the centre of mass: its own inertia, turned into the body frame.
                btVector3 own;
                b.solids[0]->shape->calculateLocalInertia(mass, own);
                btMatrix3x3 r = b.solids[0]->local.getBasis();
                btMatrix3x3 tensor = r.scaled(own) * r.transpose();
                inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
            } else if (b.compound) {
                b.compound->calculateLocalInertia(mass, inertia);
            } else {
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            }
            b.rb->setMassProps(mass, inertia);
            b.rb->setGravity(body.useGravity_ ? gravity : btVector3(0, 0, 0));
            b.rb->forceActivationState(ACTIVE_TAG);
            b.rb->setDeactivationTime(0);
        }
        b.rb->updateInertiaTensor();
        b.rb->setWorldTransform(bodyPose);
        b.rb->setInterpolationWorldTransform(bodyPose);
        b.writtenPos = o.position();
        b.writtenRot = o.rotation();
        b.written = true;
        b.ClearChanges(kPoseChange);
        b.settled = false;
        // A kinematic body without solids only carries triggers: the world places them itself.
        b.inBullet = !(body.kinematic_ && b.solids.empty());
        if (b.inBullet) {
            world.addRigidBody(b.rb.get(), 1, -1);
            if (!b.rb->isStaticOrKinematicObject()) ++dynamicInBullet;
        }
        b.inWorld = true;
        b.dirty = false;
        for (auto& j : joints) {
            if (j->a == &b || j->b == &b) j->dirty = true;
        }
    }

    void BuildJoint(JointRecord& j) {
        RemoveJointConstraint(j);
        CharacterJoint& joint = *j.joint;
        BodyRecord* a = FindBody(joint.sceneObject().GetComponent<Rigidbody>());
        BodyRecord* b = nullptr;
        if (Rigidbody* other = joint.connectedBody()) {
            b = FindBody(other);
            if (!b) return;  // waits for the other body
        }
        if (!a || !a->inBullet || (b && !b->inBullet) || a == b) return;
        const SceneObject& oa = a->body->sceneObject();
        const btTransform poseA = Pose(oa.rotation(), oa.position());
        if (!j.framesSet) {
            Vector3 x = oa.TransformDirection(joint.axis()).normalized();
            Vector3 y0 = oa.TransformDirection(joint.swingAxis());
            Vector3 z = Vector3::Cross(x, y0).normalized();
            if (z.sqrMagnitude() < 1e-8f) z = Vector3::Cross(x, std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
            Vector3 y = Vector3::Cross(z, x);
            btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
            btTransform w(basis, ToBt(oa.TransformPoint(joint.anchor())));
            j.frameObjA = poseA.inverse() * w;
            if (b) {
                const SceneObject& ob = b->body->sceneObject();
                j.frameObjB = Pose(ob.rotation(), ob.position()).inverse() * w;
            } else {
                j.frameObjB = w;
            }
            j.framesSet = true;
        }
        btTransform inA = a->ComOffset().inverse() * j.frameObjA;
        if (b) {
            btTransform inB = b->ComOffset().inverse() * j.frameObjB;
            j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, inA, inB, RO_XYZ);
        } else {
            j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, inA, RO_XYZ);
        }
        constexpr float kDeg = 3.14159265f / 180.0f;
        float s1 = std::clamp(joint.swing1Limit(), 0.0f, 89.0f) * kDeg;
        float s2 = std::clamp(joint.swing2Limit(), 0.0f, 179.0f) * kDeg;
        float lo = std::clamp(joint.lowTwistLimit(), -179.0f, 179.0f) * kDeg;
        float hi = std::clamp(joint.highTwistLimit(), -179.0f, 179.0f) * kDeg;
        if (hi < lo) std::swap(lo, hi);
        j.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
        j.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
        j.constraint->setAngularLowerLimit(btVector3(lo, -s1, -s2));
        j.constraint->setAngularUpperLimit(btVector3(hi, s1, s2));
        world.addConstraint(j.constraint.get(), !joint.enableCollision());
        j.a = a;
        j.b = b;
        j.dirty = false;
    }

    // ---- The step

    void Step(float dt) {
        Sync(true, dt);
        const auto start = std::chrono::steady_clock::now();
        world.stepSimulation(dt, 0, dt);
        simulationSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        WriteBack();
        Collect();
        stepBodies.clear();
    }

    void WriteBack() {
        // A body skipped at the sync did not move in the step.
        std::vector<BodyRecord*>& order = writeOrder;
        order.clear();
        bool nested = false;
        for (BodyRecord* b : stepBodies) {
            b->depth = Depth(&b->body->sceneObject());
            nested |= b->depth != 0;
            order.push_back(b);
        }
        // Parents first, then in creation order (as the records are kept); the keys are unique, so
        // no stable sort (and no buffer) is needed, and mostly none at all (the records are in
        // creation order, and most bodies are roots).
        auto before = [](const BodyRecord* x, const BodyRecord* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->seq < y->seq;
        };
        // All roots, they are in creation order already.
        if (nested && !std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
        for (BodyRecord* b : order) {
            SceneObject& o = b->body->sceneObject();
            const btTransform& t = b->rb->getWorldTransform();
            const bool dynamic = b->dynamic();
            if (dynamic) b->end = t;
            if (!dynamic && SameValues(b->start, t)) continue;  // not moved: keep what the hierarchy says
            Vector3 p;
            Quaternion q;
            b->ObjectPose(t, p, q);
            if (!dynamic && Same(p, b->writtenPos) && Same(q, b->writtenRot)) continue;
            // A new pose leaves the shapes, layers and bodies of the body's colliders as they were:
            // those checked since their objects last changed need no look at the next sync.
            // The body and its colliders take the new pose in here: they go on the mark list only
            // for what is left to take in.
            auto noteCheck = [](ColliderRecord* c) {
                c->checkedBefore = c->checked && !(c->changes() & kShapeChange);
                c->SetMarkList(nullptr);
            };
            b->SetMarkList(nullptr);
            for (auto* c : b->solids) noteCheck(c);
            for (auto* c : b->triggers) noteCheck(c);
            // A root takes the values as its local ones: one already holding them bit for bit is
            // left alone (a kinematic body mostly moves without turning).
            const bool root = !o.parent();
            if (root) {
                const bool newPosition = !SameBits(p, o.localPosition());
                const bool newRotation = !Identical(q, o.localRotation());
                if (newPosition && newRotation) o.SetLocalPose(p, q);
                else if (newPosition) o.SetLocalPosition(p);
                else if (newRotation) o.SetLocalRotation(q);
            } else {
                o.SetPose(p, q);
            }
            // A root keeps the values as given; below a parent they pass through its frame.
            b->writtenPos = o.parent() ? o.position() : p;
            b->writtenRot = o.parent() ? o.rotation() : q;
            b->ClearChanges(kLayerChange | kPoseChange);
            b->SetMarkList(&marks);
            auto stillChecked = [this](ColliderRecord* c) {
                c->SetMarkList(&marks);
                if (c->checkedBefore) c->ClearChanges(kShapeChange);
                else if (c->changes() & kShapeChange) c->MarkChanges(0);  // still to be looked at
            };
            for (auto* c : b->solids) stillChecked(c);
            for (auto* c : b->triggers) stillChecked(c);
        }
    }

    Vector3 PointVelocity(const BodyRecord* b, const btVector3& point) const {
        if (!b) return {0, 0, 0};
        btVector3 r = point - b->start.getOrigin();
        return FromBt(b->preLinear + b->preAngular.cross(r));
    }

    static bool Has(const PairList& list, const PairKey& key) {
        auto it = std::lower_bound(list.begin(), list.end(), key, [](const auto& p, const PairKey& k) { return p.first < k; });
        return it != list.end() && it->first == key;
    }

    void AddPair(PairList& now, ColliderRecord* c0, ColliderRecord* c1, const btVector3& point, const btVector3& normalOn0,
                 float distance) {
        if (!c0 || !c1 || c0 == c1) return;
        ColliderRecord* a = c0;
        ColliderRecord* b = c1;
        btVector3 normal = normalOn0;
        if (a->seq > b->seq) {
            std::swap(a, b);
            normal = -normal;
        }
        PairInfo info;
        info.a = a;
        info.b = b;
        info.trigger = a->trigger || b->trigger;
        info.point = FromBt(point);
        info.normal = FromBt(normal);
        info.distance = distance;
        info.found = static_cast<std::uint32_t>(now.size());
        info.relativeVelocity = PointVelocity(a->body, point) - PointVelocity(b->body, point);
        now.emplace_back(PairKey{a->seq, b->seq}, std::move(info));
    }

    // Sorts by key and keeps, of each pair, its deepest contact (the first one found among equals).
    static void Normalise(PairList& list) {
        // Stable (of equal keys the first found is kept on a tie): the order found breaks ties, so
        // an in-place sort needs no buffer.
        std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second.found < y.second.found;
        });
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (out > 0 && list[out - 1].first == list[i].first) {
                if (list[i].second.distance < list[out - 1].second.distance) list[out - 1].second = std::move(list[i].second);
                continue;
            }
            if (out != i) list[out] = std::move(list[i]);
            ++out;
        }
        list.resize(out);
    }

    struct SweepCollector : btCollisionWorld::ConvexResultCallback {
        const PhysicsWorldImpl* impl = nullptr;
        const btCollisionObject* self = nullptr;
        bool triggersOnly = false;
        std::vector<SweepHit>* hits = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self) return false;
            if (triggersOnly) {
                auto* r = static_cast<Record*>(o->getUserPointer());
                if (!r || r->kind != Record::Kind::Collider || !static_cast<ColliderRecord*>(r)->trigger) return false;
            }
            return impl->Collides(self, o);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* target = impl->ColliderOf(r.m_hitCollisionObject, index);
            if (target) {
                btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                hits->push_back({target, r.m_hitPointLocal, n});
            }
            return m_closestHitFraction;
        }
    };

    // Whether a sweep of `c` from `from` to `to` can meet anything: some object it may pair with
    // has a bounding box within reach of the swept volume (the segment between the two origins,
    // widened by the shape's reach from its origin). Dynamic bodies count as near at once, since
    // their boxes still hold the pose from before the step. Given the mover and the pairs found so
    // far, a trigger already paired with it is left out: meeting it again adds nothing (of a
    // trigger pair only that it touches is kept to use).
    bool SweepMayHit(float shapeReach, const btCollisionObject* self, bool triggersOnly, const btVector3& from,
                     const btVector3& to, const ColliderRecord* mover = nullptr, const PairList* found = nullptr) const {
        constexpr btScalar kSlack = 0.05f;
        const btVector3 reach(shapeReach + kSlack, shapeReach + kSlack, shapeReach + kSlack);
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        lo -= reach;
        hi += reach;
        if (triggersOnly) {
            for (const btBroadphaseProxy* proxy : triggerProxies) {
                if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
                if (!mover || !PairedAlready(self, *mover, static_cast<const btCollisionObject*>(proxy->m_clientObject), *found)) {
                    return true;
                }
            }
            return false;
        }
        // Some dynamic body besides this one: near at once.
        if (dynamicInBullet > (self->isStaticOrKinematicObject() ? 0 : 1)) return true;
        const btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* o = objects[i];
            if (o == self) continue;
            if (!o->isStaticOrKinematicObject()) return true;
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (proxy && TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return true;
        }
        return false;
    }

    // Whether `mover` (on `self`) pairs with the trigger `o` already, or may not pair with it at all.
    bool PairedAlready(const btCollisionObject* self, const ColliderRecord& mover, const btCollisionObject* o,
                       const PairList& found) const {
        if (!Collides(self, o)) return true;
        const auto* r = static_cast<const Record*>(o->getUserPointer());
        if (!r || r->kind != Record::Kind::Collider) return false;
        const std::uint64_t other = static_cast<const ColliderRecord*>(r)->seq;
        const PairKey key{std::min(mover.seq, other), std::max(mover.seq, other)};
        for (const auto& p : found) {
            if (p.first == key) return true;
        }
        return false;
    }

    void Sweep(PairList& now, BodyRecord& b) {
        if (b.solids.empty() && b.triggers.empty()) return;
        btVector3 moved = b.end.getOrigin() - b.start.getOrigin();
        // A mover steps over nothing while it moves less than its own size per step.
        if (moved.length() <= b.minHalfSize) return;
        auto sweepOne = [&](ColliderRecord* c, const btCollisionObject* self, bool triggersOnly) {
            if (!c->shape || !c->shape->isConvex()) return;
            const btVector3 fromOrigin = b.start(c->local.getOrigin()), toOrigin = b.end(c->local.getOrigin());
            if (!SweepMayHit(c->reach, self, triggersOnly, fromOrigin, toOrigin, triggersOnly ? c : nullptr, &now)) return;
            SweepCollector collector;
            collector.impl = this;
            collector.self = self;
            collector.triggersOnly = triggersOnly;
            sweepHits.clear();
            collector.hits = &sweepHits;
            world.convexSweepTest(static_cast<const btConvexShape*>(c->shape.get()), b.start * c->local, b.end * c->local,
                                  collector);
            for (const SweepHit& h : sweepHits) {
                if (h.target->body == &b) continue;
                // The normal points from the target towards the mover.
                AddPair(now, c, h.target, h.point, h.normal, 0);
            }
        };
        // Solids only look for triggers here (contacts between solids come from the step itself),
        // first for the whole body at once.
        if (!b.solids.empty() && SweepMayHit(b.solidReach, b.rb.get(), true, b.start.getOrigin(), b.end.getOrigin())) {
            for (auto* c : b.solids) sweepOne(c, b.rb.get(), true);
        }
        for (auto* c : b.triggers) sweepOne(c, c->object.get(), false);
    }

    void Collect() {
        if (triggerObjectsStale) GatherTriggerObjects();
        PairList now = std::move(sparePairs);  // the storage of the step before last
        now.clear();
        now.reserve(pairs.size() + 16);
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            int best = 0;
            for (int k = 1; k < points; ++k) {
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
            }
            const btManifoldPoint& pt = m->getContactPoint(best);
            ColliderRecord* c0 = ColliderOf(o0, pt.m_index0);
            ColliderRecord* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            std::uint64_t s0 = std::min(c0->seq, c1->seq), s1 = std::max(c0->seq, c1->seq);
            bool known = Has(pairs, {s0, s1});
            float begin = trigger ? kTriggerBeginDistance : kSolidBeginDistance;
            if (!known && pt.getDistance() > begin) continue;
            btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            AddPair(now, c0, c1, point, pt.m_normalWorldOnB, pt.getDistance());
        }
        // A body skipped at the sync did not move in the step: it has nothing to sweep.
        for (BodyRecord* b : stepBodies) {
            if (b->body->detectCollisions()) Sweep(now, *b);
        }
        Normalise(now);
        events.clear();
        // New pairs, impacts first, then entered areas.
        for (bool impacts : {true, false}) {
            for (auto& [key, info] : now) {
                if (info.trigger == impacts || Has(pairs, key)) continue;
                events.emplace_back(impacts ? PendingEvent::Kind::Impact : PendingEvent::Kind::Entered, info);
            }
        }
        for (auto& [key, info] : pairs) {
            if (info.trigger && !Has(now, key)) events.emplace_back(PendingEvent::Kind::Left, info);
        }
        sparePairs = std::move(pairs);
        sparePairs.clear();
        pairs = std::move(now);
    }
};

void Collider::NoteChanged() { record_->MarkChanges(kShapeChange); }

// ---------------------------------------------------------------------------------------------
// Delivery

namespace {

// Calls `fn` on every live component of the collider's object and, when it differs, of its
// body's object.
template <typename F>
void DeliverTo(Collider& self, F&& fn) {
    SceneObject* own = self.owner();
    Rigidbody* body = self.attachedRigidbody();
    SceneObject* bodyObject = body ? body->owner() : nullptr;
    Ref<SceneObject> second(bodyObject != own ? bodyObject : nullptr);
    if (own && own->activeInHierarchy() && !own->isBeingDestroyed()) own->ForEachComponent(fn);
    if (SceneObject* o = second.get(); o && o->activeInHierarchy() && !o->isBeingDestroyed()) o->ForEachComponent(fn);
}

Collision MakeCollision(Collider& other, const Vector3& relativeVelocity, const Vector3& point, const Vector3& normal) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.relativeVelocity = relativeVelocity;
    c.point = point;
    c.normal = normal;
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<PhysicsWorldImpl>()) {
    simulateHook_ = engine_.AddStageHook(Stage::PhysicsSimulate, [this] { Simulate(engine_.time().fixedDeltaTime); });
    eventsHook_ = engine_.AddStageHook(Stage::PhysicsEvents, [this] { DeliverEvents(); });
}

PhysicsWorld::~PhysicsWorld() {
    engine_.RemoveStageHook(simulateHook_);
    engine_.RemoveStageHook(eventsHook_);
}

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Service<PhysicsWorld>(); }

void PhysicsWorld::Simulate(double seconds) {
    if (seconds <= 0) return;
    impl_->Step(static_cast<float>(seconds));
}

double PhysicsWorld::simulationSeconds() const { return impl_->simulationSeconds; }

void PhysicsWorld::DeliverEvents() {
    // The step's events change places with the spare storage, which goes back once delivered.
    std::vector<PendingEvent> events = std::move(impl_->spareEvents);
    events.clear();
    events.swap(impl_->events);
    for (auto& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.get() : e.b.get();
            Collider* other = side == 0 ? e.b.get() : e.a.get();
            if (!self || !other) break;
            Ref<Collider> otherRef(other);
            switch (e.kind) {
                case PendingEvent::Kind::Impact: {
                    Vector3 rel = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
                    Vector3 normal = side == 0 ? e.normal : -e.normal;
                    Collision c = MakeCollision(*other, rel, e.point, normal);
                    DeliverTo(*self, [&](Component& comp) {
                        if (otherRef) comp.OnImpact(c);
                    });
                    break;
                }
                case PendingEvent::Kind::Entered:
                    DeliverTo(*self, [&](Component& comp) {
                        if (Collider* o = otherRef.get()) comp.OnAreaEntered(*o);
                    });
                    break;
                case PendingEvent::Kind::Left:
                    DeliverTo(*self, [&](Component& comp) {
                        if (Collider* o = otherRef.get()) comp.OnAreaLeft(*o);
                    });
                    break;
            }
        }
    }
    events.clear();
    if (events.capacity() > impl_->spareEvents.capacity()) impl_->spareEvents = std::move(events);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask, QueryTriggerInteraction triggers) {
    float length = direction.magnitude();
    if (!(length > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance)) return std::nullopt;
    impl_->Sync(false, 0);
    const bool withTriggers = triggers == QueryTriggerInteraction::Collide ||
                              (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    float distance = std::min(maxDistance, kMaxRayDistance);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + direction / length * distance);

    struct Collector : btCollisionWorld::RayResultCallback {
        const PhysicsWorldImpl* impl = nullptr;
        unsigned mask = 0;
        bool triggers = false;
        ColliderRecord* hit = nullptr;
        btVector3 normal{0, 0, 0};

        bool Accept(const ColliderRecord* c) const {
            if (!c) return false;
            if (c->trigger && !triggers) return false;
            return (mask & (1u << c->layer)) != 0;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* r = static_cast<Record*>(o->getUserPointer());
            if (!r) return false;
            if (r->kind == Record::Kind::Collider) return Accept(static_cast<ColliderRecord*>(r));
            auto* b = static_cast<BodyRecord*>(r);
            return !b->solids.empty() && b->body->detectCollisions();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* c = impl->ColliderOf(r.m_collisionObject, index);
            if (!Accept(c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            hit = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } collector;
    collector.impl = impl_.get();
    collector.mask = static_cast<unsigned>(layerMask);
    collector.triggers = withTriggers;
    impl_->world.rayTest(from, to, collector);
    if (!collector.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = collector.hit->collider;
    hit.rigidbody = collector.hit->body ? collector.hit->body->body : nullptr;
    hit.distance = collector.m_closestHitFraction * distance;
    hit.point = origin + direction / length * hit.distance;
    hit.normal = FromBt(collector.normal.length2() > 0 ? collector.normal.normalized() : collector.normal);
    return hit;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= Layers::kCount || layer2 < 0 || layer2 >= Layers::kCount) {
        Log("Physics::IgnoreLayerCollision: layers must be 0..31; ignored.");
        return;
    }
    if (GetIgnoreLayerCollision(layer1, layer2) == ignore) return;
    auto set = [&](int a, int b) {
        if (ignore) impl_->ignore[a] |= 1u << b;
        else impl_->ignore[a] &= ~(1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    impl_->allDirty = true;  // every pair is filtered anew
    impl_->dirtyPending = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 >= Layers::kCount || layer2 < 0 || layer2 >= Layers::kCount) return false;
    return (impl_->ignore[layer1] & (1u << layer2)) != 0;
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->gravity = ToBt(g);
    impl_->world.setGravity(impl_->gravity);
    for (auto& b : impl_->bodies) b->dirty = true;
    impl_->dirtyPending = true;
}

std::uint64_t PhysicsWorld::StateHash() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (auto& b : impl_->bodies) {
        if (!b->rb) continue;
        const btTransform& t = b->rb->getWorldTransform();
        btQuaternion q = t.getRotation();
        const btVector3& v = b->rb->getLinearVelocity();
        const btVector3& w = b->rb->getAngularVelocity();
        for (float f : {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(), v.x(), v.y(),
                        v.z(), w.x(), w.y(), w.z()}) {
            mix(f);
        }
    }
    return h;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::jointCount() const {
    std::size_t n = 0;
    for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
    return n;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.record_) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &collider;
    rec->seq = collider.creationIndex();
    rec->layer = collider.sceneObject().layer();
    collider.record_ = rec.get();
    collider.sceneObject().AddPoseWatcher(*rec);
    rec->SetMarkList(&impl_->marks);
    impl_->dirtyPending = true;
    auto& list = impl_->colliders;
    auto at = std::upper_bound(list.begin(), list.end(), rec->seq, [](std::uint64_t s, const auto& r) { return s < r->seq; });
    list.insert(at, std::move(rec));
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderRecord* rec = collider.record_;
    if (!rec) return;
    collider.record_ = nullptr;
    impl_->TakeColliderOut(*rec);
    impl_->dirtyPending = true;
    if (rec->body) {
        rec->body->dirty = true;
        auto& s = rec->body->solids;
        auto& t = rec->body->triggers;
        s.erase(std::remove(s.begin(), s.end(), rec), s.end());
        t.erase(std::remove(t.begin(), t.end(), rec), t.end());
    }
    impl_->DropPairsOf(rec->seq);
    impl_->triggerObjectsStale = true;
    impl_->placeableStale = true;
    // The body's shape may still hold this one until the next sync rebuilds it.
    if (rec->shape) impl_->retired.push_back(std::move(rec->shape));
    auto& list = impl_->colliders;
    list.erase(std::remove_if(list.begin(), list.end(), [rec](const auto& r) { return r.get() == rec; }), list.end());
}

void PhysicsWorld::AddBody(PhysicsBody& body) {
    if (body.record_) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->world = impl_.get();
    rec->body = &body;
    rec->seq = body.creationIndex();
    body.record_ = rec.get();
    auto& byObject = impl_->bodyByObject;
    const SceneObject* object = &body.sceneObject();
    auto slot = PhysicsWorldImpl::FindObjectBody(byObject, object);
    if (slot != byObject.end() && slot->first == object) {
        byObject[slot - byObject.begin()].second = rec.get();
    } else {
        byObject.insert(slot, {object, rec.get()});
    }
    body.sceneObject().AddPoseWatcher(*rec);
    rec->SetMarkList(&impl_->marks);
    impl_->dirtyPending = true;
    impl_->bodiesVersion++;
    auto& list = impl_->bodies;
    auto at = std::upper_bound(list.begin(), list.end(), rec->seq, [](std::uint64_t s, const auto& r) { return s < r->seq; });
    list.insert(at, std::move(rec));
}

void PhysicsWorld::RemoveBody(PhysicsBody& body) {
    BodyRecord* rec = body.record_;
    if (!rec) return;
    impl_->bodiesVersion++;
    auto& byObject = impl_->bodyByObject;
    if (auto at = PhysicsWorldImpl::FindObjectBody(byObject, &body.sceneObject());
        at != byObject.end() && at->first == &body.sceneObject() && at->second == rec) {
        byObject.erase(at);
    }

    impl_->TakeBodyOut(*rec);
    impl_->dirtyPending = true;
    auto& carriers = impl_->triggerCarriers;
    carriers.erase(std::remove(carriers.begin(), carriers.end(), rec), carriers.end());
    if (rec->rb) {
        body.velocity_ = FromBt(rec->rb->getLinearVelocity());
        body.angularVelocity_ = FromBt(rec->rb->getAngularVelocity());
    }
    body.record_ = nullptr;
    for (auto& c : impl_->colliders) {
        if (c->body == rec) {
            impl_->TakeColliderOut(*c);
            c->body = nullptr;
            c->dirty = true;
        }
    }
    if (rec->compound) impl_->retired.push_back(std::move(rec->compound));
    auto& list = impl_->bodies;
    list.erase(std::remove_if(list.begin(), list.end(), [rec](const auto& r) { return r.get() == rec; }), list.end());
}

void PhysicsWorld::BodyChanged(PhysicsBody& body) {
    if (body.record_) {
        body.record_->dirty = true;
        impl_->dirtyPending = true;
    }
}

void PhysicsWorld::AddJoint(CharacterJoint& joint) {
    if (joint.record_) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &joint;
    rec->seq = joint.creationIndex();
    joint.record_ = rec.get();
    auto& list = impl_->joints;
    auto at = std::upper_bound(list.begin(), list.end(), rec->seq, [](std::uint64_t s, const auto& r) { return s < r->seq; });
    list.insert(at, std::move(rec));
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
    JointRecord* rec = joint.record_;
    if (!rec) return;
    impl_->RemoveJointConstraint(*rec);
    joint.record_ = nullptr;
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [rec](const auto& r) { return r.get() == rec; }), list.end());
}

void PhysicsWorld::JointChanged(CharacterJoint& joint) {
    if (joint.record_) joint.record_->dirty = true;
}

// ---------------------------------------------------------------------------------------------
// Physics facade

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, triggers);
}
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return PhysicsWorld::Current().GetIgnoreLayerCollision(layer1, layer2);
}
bool Physics::queriesHitTriggers() { return PhysicsWorld::Current().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Current().SetQueriesHitTriggers(hit); }
Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Current().SetGravity(g); }

// Makes templates able to name the physics types as soon as the world is linked in.
[[maybe_unused]] static const bool g_physicsRegistered = (RegisterPhysicsComponents(), true);

}  // namespace platform
