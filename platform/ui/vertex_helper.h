// VertexHelper: the builder a graphic fills in OnBuildMesh: vertices with every channel and
// triangles as index triples. The UI stage hands it to the graphic and then to the other
// components of the object (mesh modifiers), and keeps the result for the front end.
// Depends on: math, render (mesh).
#pragma once

#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector.h"

namespace platform {
class Mesh;
}

namespace platform::ui {

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0, uv1, uv2, uv3;

    static UIVertex simpleVert() { return {}; }
};

class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0);
    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                 const Vector3& normal, const Vector4& tangent);
    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                 const Vector4& uv2, const Vector4& uv3, const Vector3& normal, const Vector4& tangent);
    // Indices that name no vertex (yet) are a caller's mistake: the triangle is dropped with a
    // log line, so a bad modifier cannot hand the front end an out-of-range index.
    void AddTriangle(int i0, int i1, int i2);
    // Four vertices (lower-left, upper-left, upper-right, lower-right) and their two triangles.
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // A quad over `rect` with a colour and texture rect (uMin, vMin, uMax, vMax).
    void AddQuad(const Rect& rect, const Color32& color, const Vector4& uv = {0, 0, 1, 1});
    // Triangles given as a flat vertex stream, three per triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);
    // The triangles as a flat vertex stream (what mesh modifiers such as shadows work on).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // Writes positions, colours, uv0/uv1, normals and tangents into `mesh` (one submesh).
    void FillMesh(Mesh& mesh) const;

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace platform::ui
