/*
 * Keeps a rigid body's settings and passes them to Bullet through record_, which is set only while
 * the body is in a world. Most setters store the value first and then call Changed() to tell the
 * PhysicsWorld, so without a record the value is simply held. Poses are read from the scene
 * object, velocities from the Bullet body when there is one. Forces are never stored: they need a
 * live, non-kinematic Bullet body.
 */
#include "platform/physics/physics_body.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::OnEnabled() { engine().Service<PhysicsWorld>().AddBody(*this); }

void PhysicsBody::OnDisabled() {
    // The world may be absent by now, so it is looked up and checked rather than required.
    if (auto* world = engine().FindService<PhysicsWorld>()) world->RemoveBody(*this);
}

void PhysicsBody::Changed() {
    if (!record_) return;
    if (auto* world = engine().FindService<PhysicsWorld>()) world->BodyChanged(*this);
}

// ---- Pose: the object's transform holds the body's pose (written after every step).

Vector3 PhysicsBody::position() const { return sceneObject().position(); }
Quaternion PhysicsBody::rotation() const { return sceneObject().rotation(); }

void PhysicsBody::SetPosition(const Vector3& p) {
    sceneObject().SetPosition(p);
    // A direct placement cancels the pending move; otherwise the old target would still be waiting
    // for the next step. A pending rotation target stays.
    if (record_) record_->hasMoveTarget = false;
}

void PhysicsBody::SetRotation(const Quaternion& q) {
    sceneObject().SetRotation(q.normalized());
    if (record_) record_->hasRotateTarget = false;
}

// In a world this only records a target for the next step, and a later call before then replaces
// it. Without a record there is no step to wait for, so the object moves at once.
void PhysicsBody::MovePosition(const Vector3& p) {
    if (!record_) {
        sceneObject().SetPosition(p);
        return;
    }
    record_->hasMoveTarget = true;
    record_->targetPos = p;
}

void PhysicsBody::MoveRotation(const Quaternion& q) {
    if (!record_) {
        sceneObject().SetRotation(q.normalized());
        return;
    }
    record_->hasRotateTarget = true;
    record_->targetRot = q.normalized();
}

// ---- Velocities

Vector3 PhysicsBody::velocity() const { return record_ && record_->rb ? FromBt(record_->rb->getLinearVelocity()) : velocity_; }

void PhysicsBody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    if (record_ && record_->rb) {
        record_->rb->setLinearVelocity(ToBt(v));
        if (!kinematic_) record_->rb->activate(true);
        record_->settled = false;  // the next step puts the velocity of a kinematic body right again
    }
}

Vector3 PhysicsBody::angularVelocity() const {
    return record_ && record_->rb ? FromBt(record_->rb->getAngularVelocity()) : angularVelocity_;
}

void PhysicsBody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (record_ && record_->rb) {
        record_->rb->setAngularVelocity(ToBt(w));
        if (!kinematic_) record_->rb->activate(true);
        record_->settled = false;  // the next step puts the velocity of a kinematic body right again
    }
}

// ---- Mass

Vector3 PhysicsBody::centerOfMass() const {
    // A dirty record's centre may predate a pending change, so it is used only when the record is
    // clean.
    if (record_ && !record_->dirty) return record_->com;
    return centerOfMass_;
}

Vector3 PhysicsBody::worldCenterOfMass() const {
    const SceneObject& o = sceneObject();
    // Scale is left out because the centre of mass is held in the object's rigid frame.
    return o.position() + o.rotation() * centerOfMass();
}

void PhysicsBody::SetCenterOfMass(const Vector3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    // SetCom also drops the record's cached offset; writing com directly would leave BodyPose and
    // ObjectPose using the old centre.
    if (record_) record_->SetCom(local);
    Changed();
}

void PhysicsBody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    Changed();
}

void PhysicsBody::SetIsKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    Changed();
}

void PhysicsBody::SetUseGravity(bool gravity) {
    if (gravity == useGravity_) return;
    useGravity_ = gravity;
    Changed();
}

void PhysicsBody::SetDetectCollisions(bool detect) {
    if (detect == detectCollisions_) return;
    detectCollisions_ = detect;
    Changed();
}

void PhysicsBody::SetMass(float mass) {
    // Written as !(mass > 0) so that NaN is caught along with zero and negatives. Mass must stay
    // positive because Bullet treats zero mass as a static body.
    if (!(mass > 0) || !std::isfinite(mass)) mass = 1e-7f;
    if (mass == mass_) return;
    mass_ = mass;
    Changed();
}

void PhysicsBody::SetDrag(float drag) {
    drag_ = drag < 0 ? 0 : drag;
    Changed();
}

void PhysicsBody::SetAngularDrag(float drag) {
    angularDrag_ = drag < 0 ? 0 : drag;
    Changed();
}

// ---- Forces (dynamic bodies only; applied during the next step)

void PhysicsBody::AddForce(const Vector3& force, ForceMode mode) {
    if (!record_ || !record_->rb || kinematic_) return;
    btRigidBody& rb = *record_->rb;
    btVector3 f = ToBt(force);
    // Force and Acceleration build up until the step; Impulse and VelocityChange alter the
    // velocity immediately. Multiplying by mass cancels Bullet's division: an acceleration of 3 on
    // mass 4 becomes a force of 12, which again gives 3.
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
    }
    rb.activate(true);
}

void PhysicsBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!record_ || !record_->rb || kinematic_) return;
    btRigidBody& rb = *record_->rb;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Acceleration: {
            // Despite its name this holds the inverse inertia tensor; inverting it gives the real
            // one, which turns an angular acceleration into a torque. A zero determinant has no
            // inverse, so no torque is applied then.
            btMatrix3x3 inertia = rb.getInvInertiaTensorWorld();
            if (inertia.determinant() != 0) rb.applyTorque(inertia.inverse() * t);
            break;
        }
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t); break;
    }
    rb.activate(true);
}

void PhysicsBody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(sceneObject().rotation() * torque, mode);
}

void PhysicsBody::Sleep() {
    if (record_ && record_->rb && !kinematic_) {
        // Velocities are cleared first so that the body doesn't resume its old motion when woken.
        record_->rb->setLinearVelocity(btVector3(0, 0, 0));
        record_->rb->setAngularVelocity(btVector3(0, 0, 0));
        record_->rb->setActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsBody::WakeUp() {
    if (record_ && record_->rb && !kinematic_) record_->rb->activate(true);
}

bool PhysicsBody::IsSleeping() const {
    // Kinematic bodies and bodies outside a world never count as sleeping, nor does one that
    // Bullet has only marked as wanting to sleep.
    return record_ && record_->rb && !kinematic_ && record_->rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace platform
