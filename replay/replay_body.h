// ReplayBody: what the physics streams need of a rigid body. The host backs it with the
// engine's body (PlatformReplayBody) or, in tests, with a plain record.
#pragma once

#include "replay/replay_math.h"

namespace replay {

class ReplayBody {
public:
    virtual ~ReplayBody() = default;

    // The transform of the body's object.
    virtual Vector3 position() const = 0;
    virtual void SetPosition(Vector3 position) = 0;
    virtual Quaternion rotation() const = 0;
    virtual void SetRotation(Quaternion rotation) = 0;
    // Centre of mass in world space and in the body's own space.
    virtual Vector3 worldCenterOfMass() const = 0;
    virtual Vector3 localCenterOfMass() const = 0;
    virtual Vector3 velocity() const = 0;
    virtual void SetVelocity(Vector3 velocity) = 0;
    virtual Vector3 angularVelocity() const = 0;
    virtual void SetAngularVelocity(Vector3 angularVelocity) = 0;
    virtual bool isKinematic() const = 0;
    virtual void SetKinematic(bool kinematic) = 0;
    // Enables every collider on the body's object and its active descendants.
    virtual void EnableColliders() = 0;
};

}  // namespace replay
