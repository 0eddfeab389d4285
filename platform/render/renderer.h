// Renderers: MeshFilter (the mesh an object shows), Renderer (enabled, materials, world bounds)
// with MeshRenderer, SkinnedMeshRenderer (a renderer with its own mesh and local bounds; no
// skinning in the model) and SpriteRenderer.
//
// Materials: `sharedMaterials` are the assets the renderer points at; the first access to
// `material()`/`materials()` replaces them with the renderer's own copies, so changing them
// changes this renderer only.
// Depends on: core (component, scene object), math, render (mesh, material, sprite).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"

namespace platform {

class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        sharedMesh_ = std::move(mesh);
        ownsMesh_ = false;
    }
    // The filter's own mesh: a copy of the shared mesh made on first access (an empty mesh
    // when there is none), which then becomes the shared mesh.
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        sharedMesh_ = std::move(mesh);
        ownsMesh_ = true;
    }

private:
    std::shared_ptr<Mesh> sharedMesh_;
    bool ownsMesh_ = false;
};

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return shared_.empty() ? nullptr : shared_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // The renderer's own copies (made on first access; null entries stay null).
    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    void SetMaterial(std::shared_ptr<Material> material);
    bool hasOwnMaterials() const { return own_; }

    // World-space box around the renderer's local bounds, transformed by its object.
    virtual Bounds bounds() const;
    // Mesh-space bounds (the mesh's, or what a subclass knows).
    virtual Bounds localBounds() const { return {}; }

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Set by the front end when it drew the renderer in the last frame; true in headless runs
    // while the renderer is active and enabled.
    bool isVisible() const { return isActiveAndEnabled(); }

private:
    std::vector<std::shared_ptr<Material>> shared_;
    bool own_ = false;
};

class MeshRenderer : public Renderer {
public:
    // The bounds of the mesh of the MeshFilter on the same object (empty without one).
    Bounds localBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    // The weight of each blend shape of `sharedMesh` (0 to 100 for its whole offset; other
    // values extrapolate). An index outside the mesh's shapes reads 0 and is not written.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // The mesh as drawn: `sharedMesh` with every shape's offsets mixed in by its weight.
    Mesh BakeMesh() const;
    // Bounds set by hand win; otherwise the mesh's.
    void SetLocalBounds(const Bounds& b) {
        bounds_ = b;
        hasBounds_ = true;
    }
    Bounds localBounds() const override;
    bool updateWhenOffscreen = false;

private:
    // Out of line: a renderer's weights grow once, and setting one stays a few instructions.
    [[gnu::noinline, gnu::cold]] void GrowBlendShapeWeights(std::size_t count);

    Bounds bounds_;
    bool hasBounds_ = false;
    std::vector<float> blendShapeWeights_;
};

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    Bounds localBounds() const override;
};

}  // namespace platform
