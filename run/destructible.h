// DestructiblePart: a piece of a model that bursts into particles when its owner breaks.
// Destructible: a stand-alone breakable object that breaks all its parts at once, plays a sound
// and disappears.
// Depends on: core, math, render, run (audio manager, particle bursts).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "run/audio_manager.h"
#include "run/particle_burst.h"

class IDestructiblePart {
public:
    virtual ~IDestructiblePart() = default;
    virtual void Destruct(const platform::Vector3& force) = 0;
};

class DestructiblePart : public platform::Component, public IDestructiblePart {
public:
    enum class Shape : std::int32_t { Cube = 0, Sphere = 1 };
    enum class PrimitiveKind { Cube, Sphere, Plane };

    std::int32_t emissionCount = 0;
    std::shared_ptr<ParticleBurst> burst;  // none: the part does nothing
    Shape shape = Shape::Cube;

    // Bursts `burst` at the part's transform with `emissionCount` particles pushed by `forceVector`.
    void Destruct(const platform::Vector3& forceVector) override;

    PrimitiveKind shapeMesh() const;
    platform::ParticleSystemShapeType emitShape() const;
    // The shared mesh of the primitive of `shapeMesh` kind, made once.
    std::shared_ptr<platform::Mesh> volume();
    platform::Vector3 scale() const;

private:
    std::shared_ptr<platform::Mesh> _volume;
};


class Destructible : public platform::Component {
public:
    AudioManager::SoundType sfx = AudioManager::SoundType::None;
    // The parts (components implementing IDestructiblePart); when none are set, every one below
    // the object, found at creation.
    std::vector<platform::Ref<platform::Component>> destructibleParts;
    bool destroyed = false;
    platform::Ref<platform::SceneObject> xForm;

    // Settings that nothing reads yet.
    bool applyImpactForce = true;
    bool crashesPlayer = true;
    bool ragdollAffected = false;
    float magnitudeReduction = 0.75f;

    void OnCreate() override;
    void OnAreaEntered(platform::Collider& other) override;

    void Destruct();
    void Destruct(const platform::Vector3& forceVector);
    // Contacts do not break the object (yet).
    void Destruct(platform::Collider& collider);
    void SetState(bool _destroyed);
    void Reset();
};
