/*
 * Merges the single-material meshes below an object into one mesh per material name, then retires
 * the sources as the two destroy flags say. Bake first collects the groups, next gathers sources
 * with their matrices, then builds the combined objects, and removes source objects last. The
 * registration at the end lets templates set the fields of this component and of the destructible
 * ones.
 */
#include "run/mesh_combiner.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "run/destructible.h"

using platform::Matrix4x4;
using platform::SceneObject;

platform::Matrix4x4 SimpleMeshCombine::LocalToWorld(const SceneObject& object) {
    Matrix4x4 m = Matrix4x4::TRS(object.localPosition(), object.localRotation(), object.localScale());
    for (const SceneObject* p = object.parent(); p; p = p->parent()) {
        // Each parent is multiplied on the left, so the innermost transform applies first. A child
        // at x = 1 under a parent at x = 10 with scale 2 ends at 2 * 1 + 10 = 12.
        m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    }
    return m;
}

void SimpleMeshCombine::OnCreate() {
    // With onAwake off nothing is combined until other code calls Bake.
    if (onAwake) Bake();
}

namespace {

// One combined mesh to be: the material it is drawn with, and each source mesh with the matrix
// that takes it into the baking object's space.
struct Group {
    std::string name;
    std::shared_ptr<platform::Material> material;
    std::vector<std::pair<std::shared_ptr<platform::Mesh>, Matrix4x4>> entries;
};

}  // namespace

// A second call would take the combined meshes of the first as sources too, since they are
// children with a single material.
void SimpleMeshCombine::Bake() {
    SceneObject& self = sceneObject();
    platform::Engine& engine = self.engine();
    // Undoes this object's own placement, so that the combined meshes can sit below it with an
    // identity transform and still move along with it.
    const Matrix4x4 toLocal = LocalToWorld(self).inverse();

    // Groups keyed by material name, in the order they are first met.
    std::vector<Group> groups;
    auto findGroup = [&groups](const std::string& name) -> Group* {
        for (auto& g : groups) {
            if (g.name == name) return &g;
        }
        return nullptr;
    };
    for (auto* renderer : self.GetComponentsInChildren<platform::MeshRenderer>()) {
        for (const auto& material : renderer->sharedMaterials()) {
            // Materials are matched by name, not by instance: a second material with a known name
            // joins that group and is drawn with the first one's settings.
            if (material && !findGroup(material->name)) groups.push_back({material->name, material, {}});
        }
    }

    // Sources are gathered before any combined object exists, so a bake never takes its own output.
    std::vector<SceneObject*> sourceObjects;
    for (auto* filter : self.GetComponentsInChildren<platform::MeshFilter>()) {
        if (!filter->sharedMesh()) continue;
        SceneObject& object = filter->sceneObject();
        auto* renderer = object.GetComponent<platform::MeshRenderer>();
        if (!renderer) continue;
        const auto& materials = renderer->sharedMaterials();
        // Only objects with exactly one material are merged; those with several keep their own
        // enabled renderer.
        if (materials.size() != 1 || !materials[0]) continue;
        Group* group = findGroup(materials[0]->name);
        if (!group) continue;
        // Read from right to left, the matrix takes a vertex from the source's space to the world
        // and then into this object's space.
        group->entries.emplace_back(filter->sharedMesh(), toLocal * LocalToWorld(object));
        // destroyObjects takes precedence, as the renderer then goes with its object later. With
        // neither flag the renderer is only disabled, so the source can be shown again.
        if (destroyRenderers && !destroyObjects) {
            engine.Destroy(renderer);
        } else {
            renderer->SetEnabled(false);
        }
        sourceObjects.push_back(&object);
    }

    for (auto& group : groups) {
        SceneObject* combined = engine.CreateObject("Combined mesh", &self);
        combined->SetLayer(self.layer());
        // The source matrices are already relative to this object, so any other local transform
        // would shift the result.
        combined->SetLocalPosition({0, 0, 0});
        combined->SetLocalRotation(platform::Quaternion::identity());
        combined->SetLocalScale({1, 1, 1});
        auto mesh = std::make_shared<platform::Mesh>();
        mesh->name = "Combined mesh";
        for (const auto& [source, matrix] : group.entries) mesh->Combine(*source, matrix, true);
        // The bounds must cover all the parts, so they are computed after the last one is added.
        mesh->RecalculateBounds();
        combined->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh);
        auto* renderer = combined->AddComponent<platform::MeshRenderer>();
        renderer->SetSharedMaterial(group.material);
        renderer->shadowCastingMode = castShadows ? platform::ShadowCastingMode::On : platform::ShadowCastingMode::Off;
        renderer->receiveShadows = receiveShadows;
    }

    if (destroyObjects && !sourceObjects.empty()) {
        // Gathering the sources under one temporary object takes them out of this hierarchy and
        // lets a single Destroy remove them. Anything else still attached below a source goes with
        // it.
        SceneObject* bin = engine.CreateObject("Combined sources");
        for (SceneObject* object : sourceObjects) {
            if (object == &self) {
                // The combined meshes are children of this object: drop only its mesh.
                if (auto* renderer = self.GetComponent<platform::MeshRenderer>()) engine.Destroy(renderer);
                if (auto* filter = self.GetComponent<platform::MeshFilter>()) engine.Destroy(filter);
                continue;
            }
            object->SetParent(bin, true);
        }
        engine.Destroy(bin);
    }
}

void RegisterMeshComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    ComponentRegistry::Register<SimpleMeshCombine>("SimpleMeshCombine", [](SimpleMeshCombine& c, TemplateContext& f) {
        f.Read("onAwake", c.onAwake);
        f.Read("castShadows", c.castShadows);
        f.Read("receiveShadows", c.receiveShadows);
        f.Read("destroyRenderers", c.destroyRenderers);
        f.Read("destroyObjects", c.destroyObjects);
    });
    ComponentRegistry::Register<DestructiblePart>("DestructiblePart", [](DestructiblePart& p, TemplateContext& f) {
        f.Read("emissionCount", p.emissionCount);
        // Every copy of a template shares the burst it names, loaded once.
        static platform::AssetCache<ParticleBurst> bursts;
        static std::string burst;
        // The string is static and keeps its text between calls, so the previous template's name
        // is cleared before reading. Being shared, it also requires that these calls do not
        // overlap.
        burst.clear();
        if (f.Read("burst", burst) && !burst.empty()) p.burst = bursts.Get(burst, ParticleBurst::Load);
        // Read as a plain int so that the range can be tested before the cast to the enum. A
        // refused or absent value leaves the component's own default.
        int shape = 0;
        if (f.Read("shape", shape)) {
            if (shape < 0 || shape > 1) f.Fail("\"shape\" must be 0 (Cube) or 1 (Sphere)");
            else p.shape = static_cast<DestructiblePart::Shape>(shape);
        }
    });
    ComponentRegistry::Register<Destructible>("Destructible", [](Destructible& d, TemplateContext& f) {
        int sound = 0;
        if (f.Read("sfx", sound)) {
            // The same order of test and cast as for the shape: 256 is reported through Fail and
            // sfx stays as it was.
            if (sound < 0 || sound > 255) f.Fail("\"sfx\" must be a sound type from 0 to 255");
            else d.sfx = static_cast<AudioManager::SoundType>(sound);
        }
        f.Read("applyImpactForce", d.applyImpactForce);
        f.Read("crashesPlayer", d.crashesPlayer);
        f.Read("ragdollAffected", d.ragdollAffected);
        f.Read("magnitudeReduction", d.magnitudeReduction);
    });
}
