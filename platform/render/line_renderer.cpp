/*
 * Holds the points of a line and works out its width, colour and bounds from them.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>


namespace platform {

// Clamping comes before the cast, since a negative count would become a huge unsigned size.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<std::size_t>(index)];
}

float LineRenderer::WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier; }
Color LineRenderer::ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

Bounds LineRenderer::localBounds() const {
    if (positions_.empty()) return {};
    // Starting from the first point keeps the origin out of the box unless the line reaches it.
    Bounds b(positions_[0], Vector3::zero());
    for (const auto& p : positions_) b.Encapsulate(p);
    // Widths 1 and 3 with a multiplier of 0.5 expand the box by 1.5.
    float w = std::max(startWidth, endWidth) * widthMultiplier;
    b.Expand(w);
    return b;
}

// World-space points already give a world box, so the object's transform must not be applied
// again.
Bounds LineRenderer::bounds() const { return useWorldSpace ? localBounds() : Renderer::bounds(); }

}  // namespace platform
