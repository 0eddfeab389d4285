// Mesh: vertices with normals, UVs and colours, triangles in submeshes, and bounds. Meshes are
// shared through shared_ptr; MeshFilter keeps a shared mesh and makes its own copy on demand.
// Depends on: math.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform {

// The skinning of one vertex: up to four bones (indices into the mesh's bind poses) and their
// weights.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    bool operator==(const BoneWeight&) const = default;
};

class Mesh {
public:
    std::string name;

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<Color> colors;
    // Skinning: one weight per vertex (or none) and the bind pose of each bone.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;

    int vertexCount() const { return static_cast<int>(vertices.size()); }

    // ---- Blend shapes: named offsets of every vertex, mixed in by a skinned renderer's weights
    // (0 to 100 for the whole offset).
    struct BlendShape {
        std::string name;
        std::vector<Vector3> deltaVertices;
    };
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    const BlendShape* GetBlendShape(int index) const;
    // -1 when no shape has that name.
    int GetBlendShapeIndex(const std::string& shapeName) const;
    // Adds a shape with one offset per vertex; another count logs one line and adds nothing.
    bool AddBlendShape(std::string shapeName, std::vector<Vector3> deltaVertices);
    void ClearBlendShapes() { blendShapes_.clear(); }

    // ---- Triangles: index triples into `vertices`, one list per submesh.
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int count);
    // All submeshes' triangles in order.
    std::vector<int> triangles() const;
    // Replaces every submesh with one list. Indices outside the vertices, or a count that is
    // not a multiple of 3, log one line and change nothing.
    bool SetTriangles(const std::vector<int>& triangles) { return SetTriangles(triangles, 0, true); }
    bool SetTriangles(const std::vector<int>& triangles, int submesh, bool replaceAll = false);
    const std::vector<int>& GetTriangles(int submesh) const;

    // ---- Bounds (mesh space), recomputed by RecalculateBounds.
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    void Clear();
    // Appends `other` transformed by `transform` as a new submesh (or into submesh 0 when
    // `mergeSubMeshes`); channels missing in either mesh are padded with defaults.
    void Combine(const Mesh& other, const Matrix4x4& transform, bool mergeSubMeshes = true);

private:
    std::vector<BlendShape> blendShapes_;
    std::vector<std::vector<int>> submeshes_{{}};
    Bounds bounds_;
};

}  // namespace platform
