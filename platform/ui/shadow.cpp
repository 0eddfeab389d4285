/*
 * Adds tinted, shifted copies of a graphic's triangles to its mesh. OnBuildMesh passes offsets to
 * ApplyCopies, which rebuilds the vertex stream, and the setters mark the graphic's vertices dirty
 * so that a new colour or distance takes effect.
 */
#include "platform/ui/shadow.h"

#include <vector>

#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/vertex_helper.h"

namespace platform::ui {

void Shadow::SetEffectColor(const Color& c) {
    effectColor_ = c;
    MarkGraphic();
}

void Shadow::SetEffectDistance(const Vector2& d) {
    effectDistance_ = d;
    MarkGraphic();
}

void Shadow::MarkGraphic() {
    if (!owner()) return;
    if (auto* g = sceneObject().GetComponent<Graphic>()) g->SetVerticesDirty();
}

void Shadow::ApplyCopies(VertexHelper& vh, const Vector2* offsets, int count) const {
    std::vector<UIVertex> original;
    vh.GetUIVertexStream(original);
    if (original.empty()) return;
    std::vector<UIVertex> stream;
    // Room for each copy plus the original: an outline's four copies make the stream five times as
    // long.
    stream.reserve(original.size() * static_cast<std::size_t>(count + 1));
    const Color32 shade(effectColor_);
    for (int k = 0; k < count; ++k) {
        for (UIVertex v : original) {
            v.position += Vector3(offsets[k].x, offsets[k].y, 0);
            Color32 c = shade;
            // Integer scaling by the vertex's alpha: a shade alpha of 128 on a vertex of alpha 128
            // gives 16384 / 255 = 64, so faded graphics cast fainter copies.
            if (useGraphicAlpha) c.a = static_cast<std::uint8_t>(c.a * v.color.a / 255);
            v.color = c;
            stream.push_back(v);
        }
    }
    stream.insert(stream.end(), original.begin(), original.end());
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
}

void Shadow::OnBuildMesh(VertexHelper& vh) { ApplyCopies(vh, &effectDistance_, 1); }

void Outline::OnBuildMesh(VertexHelper& vh) {
    const Vector2 d = effectDistance();
    const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    ApplyCopies(vh, offsets, 4);
}

}  // namespace platform::ui
