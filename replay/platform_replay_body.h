// PlatformReplayBody: a ReplayBody over an engine rigid body. Holds a weak reference, so a body
// destroyed during playback reads as zero and ignores writes.
#pragma once

#include <memory>

#include "platform/core/object_ref.h"
#include "platform/physics/rigidbody.h"
#include "replay/replay_body.h"

namespace replay {

class PlatformReplayBody : public ReplayBody {
public:
    explicit PlatformReplayBody(platform::Rigidbody* body) : body_(body) {}
    static std::shared_ptr<ReplayBody> Make(platform::Rigidbody* body) {
        return std::make_shared<PlatformReplayBody>(body);
    }

    platform::Rigidbody* body() const { return body_.get(); }

    Vector3 position() const override;
    void SetPosition(Vector3 position) override;
    Quaternion rotation() const override;
    void SetRotation(Quaternion rotation) override;
    Vector3 worldCenterOfMass() const override;
    Vector3 localCenterOfMass() const override;
    Vector3 velocity() const override;
    void SetVelocity(Vector3 velocity) override;
    Vector3 angularVelocity() const override;
    void SetAngularVelocity(Vector3 angularVelocity) override;
    bool isKinematic() const override;
    void SetKinematic(bool kinematic) override;
    void EnableColliders() override;

private:
    platform::Ref<platform::Rigidbody> body_;
};

}  // namespace replay
