/*
 * Edits and combines triangle meshes and derives their bounds and normals. The vertex channels are
 * public arrays, while submeshes, blend shapes and bounds are changed through methods. Fill
 * vertices before calling SetTriangles or AddBlendShape, as both check against the current vertex
 * count. Bounds and normals do not follow later edits of vertices; the Recalculate methods must be
 * called again.
 */
#include "platform/render/mesh.h"

#include "platform/core/log.h"

namespace platform {

void Mesh::SetSubMeshCount(int count) {
    // At least one submesh always remains, which Combine relies on when it writes to submesh 0.
    // Lowering the count drops the triangles of the last submeshes.
    if (count < 1) count = 1;
    submeshes_.resize(static_cast<std::size_t>(count));
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> out;
    for (const auto& s : submeshes_) out.insert(out.end(), s.begin(), s.end());
    return out;
}

bool Mesh::SetTriangles(const std::vector<int>& triangles, int submesh, bool replaceAll) {
    if (triangles.size() % 3 != 0) {
        Log("Mesh.SetTriangles: " + std::to_string(triangles.size()) + " indices is not a multiple of 3");
        return false;
    }
    // All indices are checked before anything is stored, so a rejected list leaves the mesh as it
    // was.
    for (int i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            Log("Mesh.SetTriangles: index " + std::to_string(i) + " is outside the " + std::to_string(vertexCount()) +
                " vertices");
            return false;
        }
    }
    // With replaceAll the submesh argument is not looked at and the mesh ends up with one submesh.
    if (replaceAll) {
        submeshes_.assign(1, triangles);
        return true;
    }
    if (submesh < 0 || submesh >= subMeshCount()) {
        Log("Mesh.SetTriangles: no submesh " + std::to_string(submesh));
        return false;
    }
    submeshes_[static_cast<std::size_t>(submesh)] = triangles;
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // The method returns a reference, so the empty answer has to outlive the call.
    static const std::vector<int> empty;
    if (submesh < 0 || submesh >= subMeshCount()) return empty;
    return submeshes_[static_cast<std::size_t>(submesh)];
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 mn = vertices[0], mx = vertices[0];
    for (const auto& v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (const auto& s : submeshes_) {
        // Written as i + 2 < size because size - 2 would wrap around for an empty list.
        for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = vertices[s[i]], &b = vertices[s[i + 1]], &c = vertices[s[i + 2]];
            // Left unnormalised on purpose of weighting: its length is twice the triangle's area,
            // so legs of 2 and 3 at a right angle add a vector of length 6. Indices are used
            // unchecked and must still lie within vertices.
            Vector3 n = Vector3::Cross(b - a, c - a);
            normals[s[i]] += n;
            normals[s[i + 1]] += n;
            normals[s[i + 2]] += n;
        }
    }
    for (auto& n : normals) n = n.normalized();
}

const Mesh::BlendShape* Mesh::GetBlendShape(int index) const {
    if (index < 0 || index >= blendShapeCount()) return nullptr;
    return &blendShapes_[static_cast<std::size_t>(index)];
}

// Names may repeat, since AddBlendShape does not compare them; the first match wins.
int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (std::size_t i = 0; i < blendShapes_.size(); ++i) {
        if (blendShapes_[i].name == shapeName) return static_cast<int>(i);
    }
    return -1;
}

bool Mesh::AddBlendShape(std::string shapeName, std::vector<Vector3> deltaVertices) {
    if (static_cast<int>(deltaVertices.size()) != vertexCount()) {
        Log("Mesh.AddBlendShape: '" + shapeName + "' has " + std::to_string(deltaVertices.size()) +
            " offsets for " + std::to_string(vertexCount()) + " vertices; it is not added");
        return false;
    }
    blendShapes_.push_back({std::move(shapeName), std::move(deltaVertices)});
    return true;
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    uv2.clear();
    colors.clear();
    boneWeights.clear();
    bindposes.clear();
    submeshes_.assign(1, {});
    blendShapes_.clear();
    bounds_ = Bounds();
}

void Mesh::Combine(const Mesh& other, const Matrix4x4& transform, bool mergeSubMeshes) {
    // Both counts are taken before vertices grows; padding and index shifting depend on the old
    // size.
    const std::size_t base = vertices.size();
    const std::size_t added = other.vertices.size();
    // Brings a channel to base + added entries, or leaves it empty when neither mesh has it. With
    // 4 vertices here and 3 added without UVs, 4 existing UVs gain 3 default ones.
    auto pad = [&](auto& mine, const auto& theirs, auto fill) {
        if (mine.empty() && theirs.empty()) return;
        mine.resize(base, fill);
        if (theirs.size() == added) {
            mine.insert(mine.end(), theirs.begin(), theirs.end());
        } else {
            mine.resize(base + added, fill);
        }
    };
    std::vector<Vector3> normalsOut;
    // Normals are directions, so translation is left out, and they are normalised again because
    // the transform may scale.
    for (const auto& n : other.normals) normalsOut.push_back(transform.MultiplyVector(n).normalized());
    pad(normals, normalsOut, Vector3(0, 0, 1));
    pad(tangents, other.tangents, Vector4(1, 0, 0, 1));
    pad(uv, other.uv, Vector2());
    pad(uv2, other.uv2, Vector2());
    pad(colors, other.colors, Color::white());
    for (const auto& v : other.vertices) vertices.push_back(transform.MultiplyPoint3x4(v));

    std::vector<int> tris;
    // Shifted past the existing vertices: with base 4, index 2 becomes 6. The other mesh's
    // submeshes are flattened into one list.
    for (int i : other.triangles()) tris.push_back(i + static_cast<int>(base));
    // An empty mesh takes the triangles into submesh 0 even without merging, which avoids a blank
    // submesh in front.
    bool empty = base == 0 && triangles().empty();
    if (mergeSubMeshes || empty) {
        submeshes_[0].insert(submeshes_[0].end(), tris.begin(), tris.end());
    } else {
        submeshes_.push_back(std::move(tris));
    }
    RecalculateBounds();
}

}  // namespace platform
