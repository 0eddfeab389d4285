// The physics component types as templates name them, with their field loaders.
#include <string>

#include "platform/physics/character_joint.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/component_registry.h"

namespace platform {
namespace {

// Shared by the three collider loaders below. The local starts from the collider's current flag,
// and the setter runs only when Read answers true.
void ReadTrigger(Collider& c, TemplateContext& f) {
    bool trigger = c.isTrigger();
    if (f.Read("isTrigger", trigger)) c.SetIsTrigger(trigger);
}

}  // namespace

// Runs during static initialisation, from the initialiser of g_physicsRegistered in
// physics_world.cpp. In each loader a setter is called only after its Read succeeds, so a field
// that isn't read leaves the component's own value alone, and one local can serve several fields
// in turn.
void RegisterPhysicsComponents() {
    ComponentRegistry::Register<PhysicsBody>("Rigidbody", [](PhysicsBody& b, TemplateContext& f) {
        float v = 0;
        bool flag = false;
        Vector3 vec;
        std::string text;
        if (f.Read("mass", v)) b.SetMass(v);
        if (f.Read("drag", v)) b.SetDrag(v);
        if (f.Read("angularDrag", v)) b.SetAngularDrag(v);
        if (f.Read("isKinematic", flag)) b.SetIsKinematic(flag);
        if (f.Read("useGravity", flag)) b.SetUseGravity(flag);
        if (f.Read("detectCollisions", flag)) b.SetDetectCollisions(flag);
        if (f.Read("centerOfMass", vec)) b.SetCenterOfMass(vec);
        // The match is exact, case included: "interpolate" reaches Fail and no setter is called.
        if (f.Read("interpolation", text)) {
            if (text == "None") b.SetInterpolation(RigidbodyInterpolation::None);
            else if (text == "Interpolate") b.SetInterpolation(RigidbodyInterpolation::Interpolate);
            else if (text == "Extrapolate") b.SetInterpolation(RigidbodyInterpolation::Extrapolate);
            else f.Fail("\"interpolation\" must be \"None\", \"Interpolate\" or \"Extrapolate\"");
        }
    });
    ComponentRegistry::Register<BoxCollider>("BoxCollider", [](BoxCollider& c, TemplateContext& f) {
        Vector3 v;
        if (f.Read("center", v)) c.SetCenter(v);
        if (f.Read("size", v)) c.SetSize(v);
        ReadTrigger(c, f);
    });
    ComponentRegistry::Register<SphereCollider>("SphereCollider", [](SphereCollider& c, TemplateContext& f) {
        Vector3 v;
        float r = 0;
        if (f.Read("center", v)) c.SetCenter(v);
        if (f.Read("radius", r)) c.SetRadius(r);
        ReadTrigger(c, f);
    });
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& c, TemplateContext& f) {
        Vector3 v;
        float x = 0;
        int axis = 1;
        if (f.Read("center", v)) c.SetCenter(v);
        if (f.Read("radius", x)) c.SetRadius(x);
        if (f.Read("height", x)) c.SetHeight(x);
        // BuildShape lays the capsule along X for 0, along Z for 2 and along Y otherwise, so a 3
        // is refused here instead of passing for Y.
        if (f.Read("direction", axis)) {
            if (axis < 0 || axis > 2) f.Fail("\"direction\" must be 0, 1 or 2");
            else c.SetDirection(axis);
        }
        ReadTrigger(c, f);
    });
    ComponentRegistry::Register<CharacterJoint>("CharacterJoint", [](CharacterJoint& j, TemplateContext& f) {
        Ref<Rigidbody> connected;
        Vector3 v;
        // The limits are set in pairs, so the locals start from the joint's current values: a
        // template giving only highTwistLimit 40 keeps the present low limit.
        float low = j.lowTwistLimit(), high = j.highTwistLimit(), s1 = j.swing1Limit(), s2 = j.swing2Limit();
        bool flag = false;
        if (f.ReadComponent("connectedBody", connected)) j.SetConnectedBody(connected.get());
        if (f.Read("anchor", v)) j.SetAnchor(v);
        if (f.Read("axis", v)) j.SetAxis(v);
        if (f.Read("swingAxis", v)) j.SetSwingAxis(v);
        bool twist = f.Read("lowTwistLimit", low);
        // Read stands left of || so that it runs even when the low limit was found; the other way
        // round, short-circuiting would skip the high limit.
        twist = f.Read("highTwistLimit", high) || twist;
        // Order and range aren't checked here: BuildJoint clamps both to -179..179 degrees and
        // swaps them if reversed, so 30 and -20 act as -20..30.
        if (twist) j.SetTwistLimits(low, high);
        bool swing = f.Read("swing1Limit", s1);
        swing = f.Read("swing2Limit", s2) || swing;
        // BuildJoint clamps these too, the first to 0..89 degrees and the second to 0..179.
        if (swing) j.SetSwingLimits(s1, s2);
        if (f.Read("enableCollision", flag)) j.SetEnableCollision(flag);
    });
}

}  // namespace platform
