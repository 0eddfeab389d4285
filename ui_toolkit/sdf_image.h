// SdfImage: a UI image whose sprite holds a signed distance field (edge at 0.5). It replaces
// only the mesh: extra vertex channels carry the anti-alias band for the on-screen size, the
// outline (tangent: rgb + width), the drop shadow (normal: rgb; UV2: spread, alpha; UV3: offset
// divided by the on-screen diagonal) and optional four-corner gradients (top-left, top-right,
// bottom-right, bottom-left). Without any of these the plain form is four corner vertices.
// Depends on: platform ui (image, canvas), render (sprite).
#pragma once

#include <array>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/ui/image.h"

class SdfImage : public platform::ui::Image {
public:
    static constexpr float softness = 0.125f;
    static constexpr float edge = 0.5f;
    static constexpr float aaMax = 0.49f;
    static const platform::Vector4 s_DefaultTangent;
    static const platform::Vector3 s_DefaultNormal;

    float antiAliasScale = 1;
    std::vector<platform::Color> colors;
    float outlineScale = 0;
    platform::Color outlineColor{0, 0, 0, 0};
    std::vector<platform::Color> outlineColors;
    platform::Vector2 shadowOffset{0, 0};
    platform::Color shadowColor{0, 0, 0, 0};
    std::vector<platform::Color> shadowColors;
    float shadowSpread = 0;

    bool UsingGradient() const;
    // Slots: centre, bottom-left, top-left, top-right, bottom-right.
    static std::array<platform::Color, 5> AssignColors(const std::vector<platform::Color>& input,
                                                       const platform::Color& input2);
    // (xMin, yMin, xMax, yMax) of the drawn rectangle in local space.
    platform::Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;

    void OnBuildMesh(platform::ui::VertexHelper& vh) override;
};
