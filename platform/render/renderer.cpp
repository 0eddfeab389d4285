/*
 * Hands out a renderer's materials and a filter's mesh, copying the shared ones on first private
 * access, and works out bounds. One ownership flag covers the whole material list, or the mesh, so
 * a shared setter clears it and the next private access copies again. World bounds build on the
 * virtual local bounds, which the mesh, skinned and sprite renderers each supply.
 */
#include "platform/render/renderer.h"

#include "platform/core/scene_object.h"

namespace platform {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!ownsMesh_) {
        sharedMesh_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
        ownsMesh_ = true;
    }
    return sharedMesh_;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    own_ = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (shared_.empty()) shared_.resize(1);
    shared_[0] = std::move(material);
    own_ = false;
}

// Copies replace the entries in place, so sharedMaterials() returns them too from then on, and
// later calls reuse them.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!own_) {
        for (auto& m : shared_) {
            if (m) m = Material::Copy(*m);
        }
        own_ = true;
    }
    return shared_;
}

std::shared_ptr<Material> Renderer::material() {
    if (shared_.empty()) {
        // An empty list gets a new material already marked as owned, so materials() below returns
        // it without another copy.
        shared_.push_back(std::make_shared<Material>());
        own_ = true;
    }
    return materials()[0];
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    own_ = true;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    if (shared_.empty()) shared_.resize(1);
    shared_[0] = std::move(material);
    own_ = true;
}

// Under rotation any corner can be the outermost, so all eight are transformed. The bits of i pick
// the sides: i = 5 takes max x, min y and max z.
Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    if (!owner()) return local;
    const SceneObject& o = sceneObject();
    Vector3 mn = local.min(), mx = local.max();
    Bounds world(o.TransformPoint(mn), Vector3::zero());
    for (int i = 1; i < 8; ++i) {
        Vector3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        world.Encapsulate(o.TransformPoint(corner));
    }
    return world;
}

Bounds MeshRenderer::localBounds() const {
    auto* filter = owner() ? sceneObject().GetComponent<MeshFilter>() : nullptr;
    if (!filter || !filter->sharedMesh()) return {};
    return filter->sharedMesh()->bounds();
}

// The weight list can be shorter than the shape list until a weight is set, or longer after a mesh
// swap, so both limits are checked.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= blendShapeWeights_.size()) return 0;
    if (!sharedMesh || index >= sharedMesh->blendShapeCount()) return 0;
    return blendShapeWeights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!sharedMesh || index < 0 || index >= sharedMesh->blendShapeCount()) return;
    const auto count = static_cast<std::size_t>(sharedMesh->blendShapeCount());
    if (blendShapeWeights_.size() < count) GrowBlendShapeWeights(count);
    blendShapeWeights_[static_cast<std::size_t>(index)] = weight;
}

void SkinnedMeshRenderer::GrowBlendShapeWeights(std::size_t count) { blendShapeWeights_.resize(count, 0.0f); }

Mesh SkinnedMeshRenderer::BakeMesh() const {
    if (!sharedMesh) return {};
    Mesh baked = *sharedMesh;
    baked.ClearBlendShapes();
    for (int i = 0; i < sharedMesh->blendShapeCount(); ++i) {
        // A weight of 50 gives 0.5, so an offset of 2 moves its vertex by 1.
        const float w = GetBlendShapeWeight(i) / 100.0f;
        if (w == 0) continue;
        const auto& deltas = sharedMesh->GetBlendShape(i)->deltaVertices;
        for (std::size_t v = 0; v < baked.vertices.size() && v < deltas.size(); ++v) baked.vertices[v] += deltas[v] * w;
    }
    baked.RecalculateBounds();
    return baked;
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (hasBounds_) return bounds_;
    return sharedMesh ? sharedMesh->bounds() : Bounds();
}

Bounds SpriteRenderer::localBounds() const {
    if (!sprite) return {};
    Vector2 size = sprite->size();
    Vector2 pivot = sprite->normalizedPivot();
    // The pivot sits at the local origin: pivot (0, 0) on a 2 by 1 sprite puts the centre at (1,
    // 0.5).
    Vector3 center((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0);
    return Bounds(center, Vector3(size.x, size.y, 0));
}

}  // namespace platform
