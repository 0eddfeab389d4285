/*
 * Breaks an object by having each of its parts emit a particle burst, then playing a sound and
 * switching the object off. Destructible finds or is given its parts, holds them as plain
 * components and casts back to IDestructiblePart to reach them. Each DestructiblePart forwards its
 * burst to the shared ParticleBurstManager and can also describe its volume as a simple mesh.
 * SetState keeps the `destroyed` flag and the object's active state in step.
 */
#include "run/destructible.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace {

std::shared_ptr<platform::Mesh> MakeCube() {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = "Cube";
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs of x, y and z: i = 5 (binary 101) gives (0.5, -0.5, 0.5).
        // The triangle list below relies on this numbering.
        mesh->vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    mesh->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<platform::Mesh> MakeSphere() {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = "Sphere";
    // Six points at radius 0.5 and eight triangles: an octahedron stands in for the sphere.
    mesh->vertices = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
    mesh->SetTriangles({2, 4, 0, 2, 1, 4, 2, 5, 1, 2, 0, 5, 3, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<platform::Mesh> MakePlane() {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->name = "Plane";
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
    // Normals are set by hand, all pointing up, so only the bounds are computed. The plane spans
    // 10 by 10 units, while the cube is 1 unit wide.
    mesh->normals.assign(4, platform::Vector3{0, 1, 0});
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->SetTriangles({0, 2, 1, 1, 2, 3});
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

void DestructiblePart::Destruct(const platform::Vector3& forceVector) {
    if (!burst) return;
    // Without a manager in the scene the part breaks silently, with no particles.
    ParticleBurstManager* manager = ParticleBurstManager::instance.get();
    if (!manager) return;
    manager->Burst(*burst, sceneObject(), emissionCount, forceVector);
}

DestructiblePart::PrimitiveKind DestructiblePart::shapeMesh() const {
    switch (shape) {
        case Shape::Cube: return PrimitiveKind::Cube;
        case Shape::Sphere: return PrimitiveKind::Sphere;
    }
    // Shape has no plane of its own; a value outside its two enumerators ends up here, while
    // emitShape answers Box for the same value.
    return PrimitiveKind::Plane;
}

platform::ParticleSystemShapeType DestructiblePart::emitShape() const {
    // The box shell and the box share one emitter type here.
    switch (shape) {
        case Shape::Cube: return platform::ParticleSystemShapeType::Box;
        case Shape::Sphere: return platform::ParticleSystemShapeType::Sphere;
    }
    return platform::ParticleSystemShapeType::Box;
}

std::shared_ptr<platform::Mesh> DestructiblePart::volume() {
    // The first answer is kept, so changing `shape` afterwards does not change the mesh. Parts of
    // one kind share a single mesh, and editing it through this pointer would alter them all.
    if (_volume) return _volume;
    static const std::shared_ptr<platform::Mesh> cube = MakeCube();
    static const std::shared_ptr<platform::Mesh> sphere = MakeSphere();
    static const std::shared_ptr<platform::Mesh> plane = MakePlane();
    switch (shapeMesh()) {
        case PrimitiveKind::Cube: _volume = cube; break;
        case PrimitiveKind::Sphere: _volume = sphere; break;
        case PrimitiveKind::Plane: _volume = plane; break;
    }
    return _volume;
}

platform::Vector3 DestructiblePart::scale() const { return sceneObject().lossyScale(); }

void Destructible::OnCreate() {
    xForm = &sceneObject();
    // A list that is already filled is taken as it stands; the search runs only for an empty one.
    if (!destructibleParts.empty()) return;
    for (auto* part : sceneObject().GetComponentsInChildren<IDestructiblePart>(true)) {
        // IDestructiblePart does not derive from Component, so this casts across to the component
        // side, and an implementer that is no component is left out.
        if (auto* component = dynamic_cast<platform::Component*>(part)) destructibleParts.emplace_back(component);
    }
}

void Destructible::OnAreaEntered(platform::Collider& other) {
    if (!destroyed) Destruct(other);
}

void Destructible::Destruct() { Destruct(platform::Vector3{0, 0, 0}); }

// Does not test `destroyed`, so a second direct call bursts and sounds again.
void Destructible::Destruct(const platform::Vector3& forceVector) {
    for (const auto& ref : destructibleParts) {
        // An empty reference casts to null and is skipped, so a missing part does not stop the
        // others.
        if (auto* part = dynamic_cast<IDestructiblePart*>(ref.get())) part->Destruct(forceVector);
    }
    AudioManager::PlaySoundEffectAt(sfx, sceneObject().position(), 1, 1);
    // Comes last, so the bursts and the sound position are taken while the object is still active.
    SetState(true);
}

void Destructible::Destruct(platform::Collider&) {}

// Change the state through here: writing `destroyed` directly would leave the object's visibility
// out of step.
void Destructible::SetState(bool _destroyed) {
    destroyed = _destroyed;
    sceneObject().SetActive(!destroyed);
}

void Destructible::Reset() { SetState(false); }
