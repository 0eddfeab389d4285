// SimpleMeshCombine: merges the single-material meshes on and below its object into one mesh per
// material name ("Combined mesh" children of the combiner, in the combiner's space), so a model
// draws with few draw calls. Meshes with several materials are left as they are.
// Depends on: core, math, render.
#pragma once

#include "platform/core/component.h"
#include "platform/math/matrix.h"

namespace platform {
class SceneObject;
}

class SimpleMeshCombine : public platform::Component {
public:
    bool onAwake = false;
    bool castShadows = true;
    bool receiveShadows = false;
    // Destroy each source renderer instead of disabling it (unless destroyObjects).
    bool destroyRenderers = true;
    // Destroy the source objects after combining. The combiner's own object is never destroyed
    // (only its filter and renderer go), so the combined meshes below it stay.
    bool destroyObjects = false;

    void OnCreate() override;
    void Bake();

    // The object's local-to-world matrix, built from the transforms up the parent chain.
    static platform::Matrix4x4 LocalToWorld(const platform::SceneObject& object);
};

// Registers "SimpleMeshCombine", "DestructiblePart" and "Destructible" with the template registry.
// Safe to call again.
void RegisterMeshComponents();
