// Shadow: a mesh effect on a UI graphic's object. After the graphic has built its mesh, the
// triangles are copied once, moved by `effectDistance` and drawn in `effectColor` beneath the
// original (the copies come first in the mesh). Outline: the same with four copies, moved by
// (x, y), (x, -y), (-x, y) and (-x, -y) of `effectDistance`.
// Depends on: core, ui (graphic, vertex helper).
#pragma once

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace platform::ui {

class Shadow : public Component {
public:
    const Color& effectColor() const { return effectColor_; }
    void SetEffectColor(const Color& c);
    const Vector2& effectDistance() const { return effectDistance_; }
    void SetEffectDistance(const Vector2& d);
    // The shadow's alpha is multiplied by each vertex's own alpha.
    bool useGraphicAlpha = true;

    void OnBuildMesh(VertexHelper& vh) override;

protected:
    // Puts copies of the mesh moved by each offset, in the effect's colour, beneath it.
    void ApplyCopies(VertexHelper& vh, const Vector2* offsets, int count) const;

private:
    void MarkGraphic();
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
};

class Outline : public Shadow {
public:
    void OnBuildMesh(VertexHelper& vh) override;
};

}  // namespace platform::ui
