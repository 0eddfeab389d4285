/*
 * Builds the mesh of a distance-field image. OnBuildMesh fits a rectangle to the sprite, works out
 * how wide the soft edge must be at that on-screen size, and emits a plain quad, a quad with
 * outline and shadow values, or a five-vertex fan for gradients. The sizes are baked into the
 * vertices, so they hold only for the rectangle and canvas scale of that build.
 */
#include "ui_toolkit/sdf_image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vertex_helper.h"

using platform::Color;
using platform::Color32;
using platform::Rect;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using platform::ui::UIVertex;

const Vector4 SdfImage::s_DefaultTangent{1, 0, 0, -1};
const Vector3 SdfImage::s_DefaultNormal{0, 0, -1};

namespace {

// Our sprites are never trimmed when packed: the transparent border is always zero.
Vector4 PackingPadding(const platform::Sprite*) { return Vector4(0, 0, 0, 0); }

}  // namespace

bool SdfImage::UsingGradient() const { return colors.size() == 4 || outlineColors.size() == 4 || shadowColors.size() == 4; }

// A list of any length but four is ignored and input2 fills all five slots. The centre gets the
// mean of the corners: reds of 1, 1, 0 and 0 give 0.5 there.
std::array<Color, 5> SdfImage::AssignColors(const std::vector<Color>& input, const Color& input2) {
    if (input.size() != 4) return {input2, input2, input2, input2, input2};
    Color mean = (input[0] + input[1] + input[2] + input[3]) * 0.25f;
    return {mean, input[3], input[0], input[1], input[2]};
}

Vector4 SdfImage::GetDrawingDimensions(bool shouldPreserveAspect) const {
    Rect r = GetPixelAdjustedRect();
    const auto& s = activeSprite();
    Vector2 spriteSize = s ? s->rect().size() : Vector2(0, 0);
    Vector4 padding = PackingPadding(s.get());
    float wr = std::nearbyint(spriteSize.x), hr = std::nearbyint(spriteSize.y);
    if (shouldPreserveAspect && spriteSize.sqrMagnitude() > 0) {
        auto* rt = rectTransform();
        r = Image::PreserveAspect(r, spriteSize, rt ? rt->pivot() : Vector2(0.5f, 0.5f));
    }
    // With no sprite, or one whose size rounds to 0, the whole rectangle is returned before the
    // divisions by wr and hr below.
    if (wr <= 0 || hr <= 0) return {r.x, r.y, r.x + r.width, r.y + r.height};
    return {r.x + padding.x / wr * r.width, r.y + padding.y / hr * r.height,
            r.x + (wr - padding.z) / wr * r.width, r.y + (hr - padding.w) / hr * r.height};
}

void SdfImage::OnBuildMesh(platform::ui::VertexHelper& vh) {
    const auto& sprite = activeSprite();
    if (!sprite) {
        Image::OnBuildMesh(vh);
        return;
    }
    Vector4 d = GetDrawingDimensions(preserveAspect());
    Vector4 uv = sprite->outerUV();
    Vector2 spriteSize = sprite->rect().size();
    Vector4 padding = PackingPadding(sprite.get());

    platform::ui::Canvas* c = canvas();
    float scale = c ? c->scaleFactor() : 1.0f;
    float dx = d.z - d.x, dy = d.w - d.y;
    // antiAliasScale enters through S, so it touches more than the soft edge: a value of 2 halves
    // the uncapped band and also the outline width and shadow offset computed from S further down.
    float S = std::sqrt(dx * dx + dy * dy) * scale * antiAliasScale;
    float tw = spriteSize.x - padding.x - padding.z, th = spriteSize.y - padding.y - padding.w;
    float T = std::sqrt(tw * tw + th * th);
    // A 64 by 64 sprite drawn at 128 by 128 with both scales 1 gives T 90.5, S 181 and W 0.0625, a
    // band from 0.4375 to 0.5625. Drawn at 8 by 8, W would be 1 and is held to 0.49, which keeps
    // the band inside 0 to 1.
    float W = std::min(aaMax, T * softness / S);
    if (!(W == W)) W = aaMax;  // a rect of no size: the widest band
    Vector4 uv1(edge - W, edge + W, 0, 0);

    vh.Clear();
    bool noOffset = shadowOffset.sqrMagnitude() < 1e-10f;
    const Vector2 corners[5] = {{(d.x + d.z) / 2, (d.y + d.w) / 2}, {d.x, d.y}, {d.x, d.w}, {d.z, d.w}, {d.z, d.y}};
    const Vector2 uvs[5] = {{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2}, {uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};

    // Shadow colour or spread alone does not leave the plain form; it takes an offset, an outline
    // or a four-colour list.
    if (!UsingGradient() && !(outlineScale > 0) && noOffset) {
        Color32 color(color_);
        for (int i = 1; i <= 4; ++i) {
            vh.AddVert(Vector3(corners[i].x, corners[i].y, 0), color, Vector4(uvs[i].x, uvs[i].y, 0, 0), uv1,
                       Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), s_DefaultNormal, s_DefaultTangent);
        }
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
        return;
    }

    auto fill = AssignColors(colors, color_);
    auto shadow = AssignColors(shadowColors, shadowColor);
    auto outline = AssignColors(outlineColors, outlineColor);
    float outlineWidth = outlineScale > 0 ? outlineScale / S : 0;
    Vector4 uv3 = noOffset ? Vector4(0, 0, 0, 0) : Vector4(shadowOffset.x / S, shadowOffset.y / S, 0, 0);
    bool gradient = UsingGradient();
    // Without a gradient the centre is skipped, so vertex 0 is the bottom-left corner; with one,
    // vertex 0 is the centre and the corners are 1 to 4. The triangle indices below depend on
    // this.
    for (int i = gradient ? 0 : 1; i <= 4; ++i) {
        vh.AddVert(Vector3(corners[i].x, corners[i].y, 0), Color32(fill[i]), Vector4(uvs[i].x, uvs[i].y, 0, 0), uv1,
                   Vector4(shadowSpread, shadow[i].a, 0, 0), uv3, Vector3(shadow[i].r, shadow[i].g, shadow[i].b),
                   Vector4(outline[i].r, outline[i].g, outline[i].b, outlineWidth));
    }
    if (gradient) {
        vh.AddTriangle(0, 2, 1);
        vh.AddTriangle(0, 3, 2);
        vh.AddTriangle(0, 4, 3);
        vh.AddTriangle(0, 1, 4);
    } else {
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }
}
