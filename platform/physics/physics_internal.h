// Internal to platform/physics: the Bullet-side records behind bodies, colliders and joints.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cstdint>
#include <bit>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/math/same_bits.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"

namespace platform {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(const Quaternion& q, const Vector3& p) { return btTransform(ToBt(q), ToBt(p)); }
// Bit for bit, as SameBits of platform values (Bullet's vectors in their first three lanes; the
// fourth is unused).
inline bool SameBits(const btVector3& u, const btVector3& v) {
#if defined(__SSE2__)
    // One compare of the four lanes; the fourth is masked out.
    static_assert(sizeof(btVector3) == 16);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&u));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v));
    return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))) & 7) == 7;
#else
    return SameBits(u.x(), v.x()) && SameBits(u.y(), v.y()) && SameBits(u.z(), v.z());
#endif
}
// Bit for bit, as SameBits, in one compare of the four values.
inline bool Identical(const Quaternion& a, const Quaternion& b) {
#if defined(__SSE2__)
    static_assert(sizeof(Quaternion) == 16);
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&a));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(u, v)) == 0xffff;
#else
    return SameBits(a, b);
#endif
}
inline bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}
// Equal as numbers, as btMatrix3x3's == compares (0 and -0 alike, NaN never).
inline bool SameValues(const btMatrix3x3& a, const btMatrix3x3& b) {
#if defined(__SSE2__)
    static_assert(sizeof(btVector3) == 16);
    auto row = [](const btVector3& u, const btVector3& v) {
        return _mm_cmpeq_ps(_mm_loadu_ps(&u.x()), _mm_loadu_ps(&v.x()));
    };
    const __m128 eq = _mm_and_ps(_mm_and_ps(row(a[0], b[0]), row(a[1], b[1])), row(a[2], b[2]));
    return (_mm_movemask_ps(eq) & 7) == 7;
#else
    return a == b;
#endif
}

// Equal as numbers, as btTransform's == compares (the origin in all four lanes).
inline bool SameValues(const btTransform& a, const btTransform& b) {
#if defined(__SSE2__)
    const __m128 origin = _mm_cmpeq_ps(_mm_loadu_ps(&a.getOrigin().x()), _mm_loadu_ps(&b.getOrigin().x()));
    return _mm_movemask_ps(origin) == 0xf && SameValues(a.getBasis(), b.getBasis());
#else
    return a == b;
#endif
}

// a * b, the same value bit for bit as Bullet's product (each element summed in the same order,
// the unused fourth lanes zero), with a row at a time.
inline btMatrix3x3 Product(const btMatrix3x3& a, const btMatrix3x3& b) {
#if defined(__SSE2__)
    static_assert(sizeof(btMatrix3x3) == 48);
    const __m128 lanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 b0 = _mm_loadu_ps(&b[0].x());
    const __m128 b1 = _mm_loadu_ps(&b[1].x());
    const __m128 b2 = _mm_loadu_ps(&b[2].x());
    btMatrix3x3 out;
    for (int i = 0; i < 3; ++i) {
        const __m128 r = _mm_loadu_ps(&a[i].x());
        const __m128 x = _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 2, 2));
        // (b[0][j] a[i].x + b[1][j] a[i].y) + b[2][j] a[i].z, as Bullet's tdot
        const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, y)), _mm_mul_ps(b2, z));
        _mm_storeu_ps(static_cast<btScalar*>(out[i]), _mm_and_ps(v, lanes));
    }
    return out;
#else
    return a * b;
#endif
}

struct PhysicsWorldImpl;
struct ColliderRecord;

// The bits of a record's changes() (see PoseWatcher), each cleared by the sync that takes it in.
// Its object marks all of them when its transform, parent or layer changes (or an ancestor's).
constexpr std::uint8_t kLayerChange = 1;  // a body's layer
constexpr std::uint8_t kShapeChange = 2;  // a collider's shape, trigger flag, body, scale and layer
constexpr std::uint8_t kPoseChange = 4;   // the object's pose

// A record watches its component's object.
// Records come and go with every ragdoll; their memory is recycled rather than asked of the heap.
struct Record : PoseWatcher, InRecycledStorage {
    enum class Kind { Body, Collider };
    explicit Record(Kind k) : kind(k) {}
    Kind kind;
};

struct BodyRecord : Record {
    BodyRecord() : Record(Kind::Body) {}
    PhysicsWorldImpl* world = nullptr;
    PhysicsBody* body = nullptr;
    std::uint64_t seq = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    // Both lists take recycled storage, like the records.
    using ColliderList = std::vector<ColliderRecord*, ObjectStorageAllocator<ColliderRecord*>>;
    ColliderList solids;    // compound children, in order
    ColliderList triggers;  // standalone objects that follow the body
    Vector3 com{0, 0, 0};                   // centre of mass in the object's rigid frame (set by SetCom)
    float minHalfSize = 0;                  // smallest half dimension of its colliders
    float solidReach = 0;                   // every point of its solids lies this near its origin
    bool inWorld = false;   // built and taking part
    bool inBullet = false;  // its Bullet body is in the Bullet world (not for kinematic bodies without solids)
    bool dirty = true;
    int layer = 0;
    // A kinematic body the last step left where it was, with no velocity: while nothing moves
    // it (or it is sent again to the same target), the syncs skip it and mark it skipped for the
    // step that follows.
    bool settled = false;
    bool skipped = false;
    bool settledByTarget = false;  // by a move to settledPos and settledRot
    Vector3 settledPos;
    Quaternion settledRot;
    // The object's pose as the world last wrote or read it; a difference is a teleport.
    Vector3 writtenPos;
    Quaternion writtenRot;
    bool written = false;
    // Kinematic move targets for the next step.
    bool hasMoveTarget = false, hasRotateTarget = false;
    Vector3 targetPos;
    Quaternion targetRot;
    // The step in progress.
    btTransform start = btTransform::getIdentity();
    btTransform end = btTransform::getIdentity();
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
    int depth = 0;

    // The last rotation a pose was made for, and its matrices: a pose at the same rotation (bit
    // for bit) needs only its origin.
    bool poseCached = false;
    Quaternion poseRotation;
    btMatrix3x3 poseBasis;     // the rotation's matrix
    btMatrix3x3 poseBodyBasis; // the same, turned into the centre of mass frame
    // The last body basis written back, and the object rotation it gave.
    bool backCached = false;
    btMatrix3x3 backBasis;
    btMatrix3x3 backObjectBasis;
    Quaternion backRotation;

    // The centre of mass offset and its inverse, made again only when the centre is set.
    bool offsetCached = false;
    btTransform offset, offsetInverse;

    btTransform ComOffset() const { return btTransform(btQuaternion::getIdentity(), ToBt(com)); }
    void SetCom(const Vector3& c) {
        com = c;
        offsetCached = false;
    }
    void CacheOffset() {
        if (offsetCached) return;
        offset = ComOffset();
        offsetInverse = offset.inverse();
        offsetCached = true;
    }
    // The body's pose for its object at rotation q and position p (as Pose(q, p) * ComOffset()).
    btTransform BodyPose(const Quaternion& q, const Vector3& p) {
        CacheOffset();
        if (!poseCached || !Identical(q, poseRotation)) {
            poseRotation = q;
            poseBasis = btMatrix3x3(ToBt(q));
            poseBodyBasis = Product(poseBasis, offset.getBasis());
            poseCached = true;
        }
        return btTransform(poseBodyBasis, btTransform(poseBasis, ToBt(p))(offset.getOrigin()));
    }
    // The object's pose for the body at t (as t * ComOffset().inverse()), its rotation as a quaternion.
    void ObjectPose(const btTransform& t, Vector3& p, Quaternion& q) {
        CacheOffset();
        const btTransform& toObject = offsetInverse;
        const btMatrix3x3& basis = t.getBasis();
        if (!backCached || !SameBits(basis, backBasis)) {
            backBasis = basis;
            backObjectBasis = Product(basis, toObject.getBasis());
            btQuaternion r;
            backObjectBasis.getRotation(r);
            backRotation = FromBt(r);
            backCached = true;
        }
        p = FromBt(t(toObject.getOrigin()));
        q = backRotation;
    }
    bool dynamic() const { return !body->isKinematic(); }
};

struct ColliderRecord : Record {
    ColliderRecord() : Record(Kind::Collider) {}
    Collider* collider = nullptr;
    std::uint64_t seq = 0;
    ColliderShape desc;
    Vector3 builtScale{1, 1, 1};
    std::unique_ptr<btCollisionShape> shape;
    float reach = 0;  // every point of the shape lies within this distance of its origin
    BodyRecord* body = nullptr;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
    btTransform local = btTransform::getIdentity();  // in the body's frame
    bool trigger = false;
    int layer = 0;
    bool dirty = true;
    bool inWorld = false;
    bool listed = false;  // on the world's list of colliders a query's sync places
    Vector3 writtenPos;
    Quaternion writtenRot;
    bool written = false;
    // What the last check of shape, trigger flag, body, scale and layer saw: nothing needs a
    // look while the set of bodies stays and kShapeChange is clear.
    bool checked = false;
    std::uint64_t checkedBodies = 0;
    bool checkedBefore = false;  // checked and unchanged just before its body's pose was written
    // A collider following a body: the body pose it was last placed from.
    bool placed = false;
    btTransform placedFrom = btTransform::getIdentity();
};

struct JointRecord : InRecycledStorage {
    CharacterJoint* joint = nullptr;
    std::uint64_t seq = 0;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool framesSet = false;
    btTransform frameObjA = btTransform::getIdentity();  // in A's object frame
    btTransform frameObjB = btTransform::getIdentity();  // in B's object frame (world without B)
    bool dirty = true;
};

static_assert(alignof(BodyRecord) <= ObjectStorage::kAlignment && alignof(ColliderRecord) <= ObjectStorage::kAlignment &&
              alignof(JointRecord) <= ObjectStorage::kAlignment);

}  // namespace platform
