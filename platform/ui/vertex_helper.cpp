/*
 * Builds up a vertex list and an index list, then copies them out as a mesh or as a flat triangle
 * stream. An index is a position in the vertex list, so vertices go in before the triangles that
 * name them. Single triangles pass the range check in AddTriangle, while AddQuad writes its own
 * indices directly. The adders append, so one helper can gather the output of several callers
 * until Clear empties both lists.
 */
#include "platform/ui/vertex_helper.h"

#include <iterator>

#include "platform/core/log.h"
#include "platform/render/mesh.h"

namespace platform::ui {

// Normal, tangent and uv1 to uv3 keep the defaults of UIVertex, such as the normal (0, 0, -1).
void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    vertices_.push_back(v);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                           const Vector3& normal, const Vector4& tangent) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    v.uv1 = uv1;
    v.normal = normal;
    v.tangent = tangent;
    vertices_.push_back(v);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                           const Vector4& uv2, const Vector4& uv3, const Vector3& normal, const Vector4& tangent) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    v.uv1 = uv1;
    v.uv2 = uv2;
    v.uv3 = uv3;
    v.normal = normal;
    v.tangent = tangent;
    vertices_.push_back(v);
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
    int n = currentVertCount();
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) {
        Log("VertexHelper.AddTriangle: an index of (" + std::to_string(i0) + ", " + std::to_string(i1) + ", " +
            std::to_string(i2) + ") names no vertex of " + std::to_string(n) + "; add the vertices first");
        return;
    }
    indices_.push_back(i0);
    indices_.push_back(i1);
    indices_.push_back(i2);
}

// The start index is taken before the vertices go in. With 8 vertices present the triangles are
// (8, 9, 10) and (10, 11, 8), sharing the diagonal.
void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    int start = currentVertCount();
    for (const auto& v : quad) vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddQuad(const Rect& r, const Color32& color, const Vector4& uv) {
    // Made in place: the same four vertices and two triangles AddUIVertexQuad adds (its indices
    // always name vertices that exist).
    const int start = currentVertCount();
    const std::size_t at = vertices_.size();
    vertices_.resize(at + 4);
    // Taken after the resize, which may move the vertices. The new ones already hold the UIVertex
    // defaults, so only position, uv0 and colour are set below.
    UIVertex* q = &vertices_[at];
    q[0].position = {r.xMin(), r.yMin(), 0};
    q[0].uv0 = {uv.x, uv.y, 0, 0};
    q[1].position = {r.xMin(), r.yMax(), 0};
    q[1].uv0 = {uv.x, uv.w, 0, 0};
    q[2].position = {r.xMax(), r.yMax(), 0};
    q[2].uv0 = {uv.z, uv.w, 0, 0};
    q[3].position = {r.xMax(), r.yMin(), 0};
    q[3].uv0 = {uv.z, uv.y, 0, 0};
    for (int i = 0; i < 4; ++i) q[i].color = color;
    const int quad[6] = {start, start + 1, start + 2, start + 2, start + 3, start};
    indices_.insert(indices_.end(), std::begin(quad), std::end(quad));
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // Writing the test as i + 2 keeps an empty stream from wrapping the unsigned size. One or two
    // vertices left over are ignored: 7 vertices give two triangles.
    for (std::size_t i = 0; i + 2 < stream.size(); i += 3) {
        int start = currentVertCount();
        vertices_.push_back(stream[i]);
        vertices_.push_back(stream[i + 1]);
        vertices_.push_back(stream[i + 2]);
        AddTriangle(start, start + 1, start + 2);
    }
}

// An index out of range leaves `vertex` as the caller passed it, with no log line.
void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    if (i >= 0 && i < currentVertCount()) vertex = vertices_[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    if (i >= 0 && i < currentVertCount()) vertices_[static_cast<std::size_t>(i)] = vertex;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    // A vertex shared by triangles is copied once per index, so a quad of 4 vertices comes out as
    // 6.
    for (int i : indices_) stream.push_back(vertices_[static_cast<std::size_t>(i)]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    mesh.Clear();
    for (const auto& v : vertices_) {
        mesh.vertices.push_back(v.position);
        mesh.normals.push_back(v.normal);
        mesh.tangents.push_back(v.tangent);
        mesh.colors.emplace_back(v.color);
        // Only x and y of the first two texture channels reach the mesh, and uv1 lands in the
        // mesh's uv2.
        mesh.uv.emplace_back(v.uv0.x, v.uv0.y);
        mesh.uv2.emplace_back(v.uv1.x, v.uv1.y);
    }
    mesh.SetTriangles(indices_);
    mesh.RecalculateBounds();
}

}  // namespace platform::ui
