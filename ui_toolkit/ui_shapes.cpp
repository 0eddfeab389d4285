/*
 * Builds the meshes of circles, arcs, rings and rounded rectangles, lays out a bar with two end
 * caps, and cycles an image's colour. Shape setters ignore an unchanged value and otherwise mark
 * the vertices or the material dirty; the mesh itself is made later in OnBuildMesh. There each
 * shape fills the shared `pos` and `uiVerts` scratch arrays for one quad at a time and emits it
 * before the next overwrites them. The bar works differently: it only repositions child rects when
 * its own rect changes.
 */
#include "ui_toolkit/ui_shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/ui/vertex_helper.h"

using platform::Color;
using platform::Color32;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using platform::ui::UIVertex;
using platform::ui::VertexHelper;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A vertex as the shapes emit it: colour, position, UV0 and zero in every other channel.
UIVertex ShapeVertex(const Vector2& p, const Vector2& uv, const Color32& color) {
    UIVertex v;
    v.position = Vector3(p.x, p.y, 0);
    v.color = color;
    v.uv0 = Vector4(uv.x, uv.y, 0, 0);
    v.normal = Vector3(0, 0, 0);
    v.tangent = Vector4(0, 0, 0, 0);
    return v;
}

}  // namespace

// =============================================================================== UICircle

void UICircle::SetResolution(int v) {
    if (v == _resolution) return;
    _resolution = v;
    SetVerticesDirty();
}
void UICircle::SetFillAmount(float v) {
    if (v == _fillAmount) return;
    _fillAmount = v;
    SetVerticesDirty();
}
void UICircle::SetShapeFillMode(ShapeFillMode v) {
    if (v == _shapeFillMode) return;
    _shapeFillMode = v;
    SetVerticesDirty();
}
void UICircle::SetBorderSize(float v) {
    if (v == _borderSize) return;
    _borderSize = v;
    SetVerticesDirty();
}
void UICircle::SetTextureFillMode(TextureFillMode v) {
    if (v == _textureFillMode) return;
    _textureFillMode = v;
    SetMaterialDirty();
}
void UICircle::SetTexture(std::shared_ptr<platform::Texture> t) {
    if (t == _texture) return;
    _texture = std::move(t);
    SetMaterialDirty();
}

// The order matches the corners in OnBuildMesh: previous outer, outer, inner, previous inner. The
// rim therefore samples v = 1 and the inner side v = 0.
void UICircle::OnFirstFrame() { uvs = {Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)}; }

// Walks the arc from angle 0 on the positive x axis, emitting one slice per segment around the
// local origin. Each slice starts at the exact points where the last one ended, so no gaps open
// between them.
void UICircle::OnBuildMesh(VertexHelper& vh) {
    vh.Clear();
    int segments = static_cast<int>(std::floor(_fillAmount * static_cast<float>(_resolution)));
    if (segments < 2) segments = 1;
    // Dividing by the rounded-down count keeps the arc's end exact: fill 0.55 at resolution 10
    // gives 5 segments of 39.6 degrees, 198 in total.
    float step = _fillAmount * 360.0f / static_cast<float>(segments);

    platform::Rect r = rectTransform() ? rectTransform()->rect() : platform::Rect();
    // The circle fits the shorter side, and the border is a fraction of the radius: a 100 x 60
    // rect with border 0.2 gives radius 30 and inner radius 24.
    float radius = std::min(r.width, r.height) * 0.5f;
    float inner = (1.0f - _borderSize) * radius;
    bool border = _shapeFillMode == ShapeFillMode::Border;
    Color32 color(color_);

    Vector2 prevOuter(radius, 0);
    Vector2 prevInner(inner, 0);
    for (int i = 1; i <= segments; ++i) {
        // Multiplying by the index, rather than adding up steps, avoids accumulating rounding
        // error.
        float a = static_cast<float>(i) * step * kDegToRad;
        Vector2 outer(radius * std::cos(a), radius * std::sin(a));
        Vector2 in = border ? Vector2(inner * std::cos(a), inner * std::sin(a)) : Vector2(0, 0);
        pos = {prevOuter, outer, in, prevInner};
        for (int j = 0; j < 4; ++j) {
            // Segment mode repeats the texture on every slice. Otherwise it spans the whole
            // circle: x = -radius maps to 0, the centre to 0.5 and x = radius to 1.
            Vector2 uv = _textureFillMode == TextureFillMode::Segment
                             ? uvs[j]
                             : Vector2((pos[j].x / radius + 1) * 0.5f, (pos[j].y / radius + 1) * 0.5f);
            uiVerts[j] = ShapeVertex(pos[j], uv, color);
        }
        AddQuad(vh);
        prevOuter = outer;
        prevInner = in;
    }
}

// A filled slice needs only three vertices, since its inner point is the centre; the ring adds a
// fourth and a second triangle. Vertices are not shared between slices, because in Segment mode
// the same point has different UVs on either side of a seam.
void UICircle::AddQuad(VertexHelper& vh) {
    int first = vh.currentVertCount();
    for (int j = 0; j < 3; ++j) vh.AddVert(uiVerts[j]);
    vh.AddTriangle(first, first + 2, first + 1);
    if (_shapeFillMode == ShapeFillMode::Border) {
        vh.AddVert(uiVerts[3]);
        vh.AddTriangle(first, first + 3, first + 2);
    }
}

// ========================================================================== UIRoundedRect

void UIRoundedRect::SetCornerRadii(const std::vector<float>& radii) {
    if (radii.empty()) return;
    std::size_t n = std::min<std::size_t>(4, radii.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (radii[k] != _r[k]) {
            _r[k] = radii[k];
            ValidateCorner(static_cast<int>(k));
        }
    }
    SetVerticesDirty();
}
void UIRoundedRect::SetCornerResolution(int v) {
    if (v == _cornerResolution) return;
    _cornerResolution = v;
    SetVerticesDirty();
}
void UIRoundedRect::SetShapeFillMode(ShapeFillMode v) {
    if (v == _shapeFillMode) return;
    _shapeFillMode = v;
    SetVerticesDirty();
}
void UIRoundedRect::SetBorderSize(float v) {
    if (v == _borderSize) return;
    _borderSize = v;
    SetVerticesDirty();
}
void UIRoundedRect::SetTexture(std::shared_ptr<platform::Texture> t) {
    if (t == _texture) return;
    _texture = std::move(t);
    SetMaterialDirty();
}

void UIRoundedRect::ValidateCorner(int changedIndex) {
    if (changedIndex < 0 || changedIndex > 3) return;
    platform::Rect r = rectTransform() ? rectTransform()->rect() : platform::Rect();
    // Half the shorter side is the limit, so two corners on one side cannot overlap: in a 200 x 80
    // rect a radius of 50 becomes 40. The outer max keeps the upper bound from dropping below
    // clamp's lower bound of 0.
    float cap = std::max(0.0f, std::min(r.width, r.height) * 0.5f);
    _r[changedIndex] = std::clamp(_r[changedIndex], 0.0f, cap);
}

// Draws four corner fans, then the straight parts between them. Corner points are already relative
// to the pivot, while the fill coordinates count from the rect's minimum corner and are shifted in
// DrawFill.
void UIRoundedRect::OnBuildMesh(VertexHelper& vh) {
    vh.Clear();
    platform::Rect r = rectTransform() ? rectTransform()->rect() : platform::Rect();
    float W = r.width, H = r.height;
    Vector2 size(W, H);
    int segments = _cornerResolution < 2 ? 1 : _cornerResolution;
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (int k = 0; k < 4; ++k) DrawCorner(vh, _r[k], corners[k], segments, size);

    float r0 = _r[0], r1 = _r[1], r2 = _r[2], r3 = _r[3], b = _borderSize;
    // Four edge strips and a centre. For 100 x 60 with all radii 10, the left strip covers x 0 to
    // 10 and y 10 to 50, and the centre x 10 to 90 and y 10 to 50, so the pieces meet without
    // overlapping.
    if (_shapeFillMode == ShapeFillMode::Simple) {
        DrawFill(vh, {0, r0}, {r0, H - r1}, size);
        DrawFill(vh, {r1, H - r1}, {W - r2, H}, size);
        DrawFill(vh, {W - r2, r3}, {W, H - r2}, size);
        DrawFill(vh, {r0, 0}, {W - r3, r3}, size);
        DrawFill(vh, {r0, r3}, {W - r2, H - r1}, size);
    } else {
        // Only strips of thickness b between the corners. Here the border is a length in rect
        // units, not a fraction as in UICircle.
        DrawFill(vh, {0, r0}, {b, H - r1}, size);
        DrawFill(vh, {r1, H - b}, {W - r2, H}, size);
        DrawFill(vh, {W - b, r3}, {W, H - r2}, size);
        DrawFill(vh, {r0, 0}, {W - r3, b}, size);
    }
}

void UIRoundedRect::DrawCorner(VertexHelper& vh, float radius, const Vector2& rectCorner, int segments,
                               const Vector2& rectSize) {
    // The signs mirror one quarter arc into each corner. For corner (-50, -30) and radius 10 both
    // are -1, which puts the arc's centre at (-40, -20).
    float sx = rectCorner.x >= 0 ? 1.0f : -1.0f;
    float sy = rectCorner.y >= 0 ? 1.0f : -1.0f;
    Vector2 centre(rectCorner.x - sx * radius, rectCorner.y - sy * radius);
    float ri = radius - _borderSize;
    bool border = _shapeFillMode == ShapeFillMode::Border;
    auto at = [&](float theta, float rad) {
        float a = theta * kDegToRad;
        return Vector2(centre.x + sx * std::cos(a) * rad, centre.y + sy * std::sin(a) * rad);
    };
    for (int i = 1; i <= segments; ++i) {
        float t0 = 90.0f * static_cast<float>(i - 1) / static_cast<float>(segments);
        float t1 = 90.0f * static_cast<float>(i) / static_cast<float>(segments);
        pos[0] = at(t0, radius);
        pos[1] = at(t1, radius);
        // Without a border both inner points are the centre, so the quad collapses to one visible
        // triangle and the second has no area.
        pos[2] = border ? at(t1, ri) : centre;
        pos[3] = border ? at(t0, ri) : centre;
        PushQuad(vh, rectSize);
    }
}

// Takes opposite corners measured from the rect's minimum corner and moves them to pivot-relative
// space: in a 100 x 60 rect with a centred pivot, (0, 10) becomes (-50, -20).
void UIRoundedRect::DrawFill(VertexHelper& vh, const Vector2& from, const Vector2& to, const Vector2& rectSize) {
    Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
    Vector2 shift(rectSize.x * pivot.x, rectSize.y * pivot.y);
    pos = {Vector2(from.x, from.y) - shift, Vector2(to.x, from.y) - shift, Vector2(to.x, to.y) - shift,
           Vector2(from.x, to.y) - shift};
    PushQuad(vh, rectSize);
}

// Expects `pos` to hold the corners in order around the outline, because both triangles share the
// diagonal from corner 0 to corner 2.
void UIRoundedRect::PushQuad(VertexHelper& vh, const Vector2& rectSize) {
    Color32 color(color_);
    int first = vh.currentVertCount();
    for (int j = 0; j < 4; ++j) {
        // With a centred pivot the texture spans the whole rect: in a width of 100, x = -50 gives
        // 0 and x = 50 gives 1. A zero side uses 0.5 to avoid dividing by zero.
        Vector2 uv(rectSize.x != 0 ? pos[j].x / rectSize.x + 0.5f : 0.5f,
                   rectSize.y != 0 ? pos[j].y / rectSize.y + 0.5f : 0.5f);
        uiVerts[j] = ShapeVertex(pos[j], uv, color);
        vh.AddVert(uiVerts[j]);
    }
    vh.AddTriangle(first, first + 2, first + 1);
    vh.AddTriangle(first, first + 3, first + 2);
}

// ============================================================================ UICappedBar

void UICappedBar::OnRectChanged() {
    if (!rectTransform) rectTransform = sceneObject().GetComponent<platform::ui::RectTransform>();
    if (!rectTransform) return;
    Vector2 size = rectTransform->rect().size();
    float W = size.x, H = size.y;
    // On a flexible axis a square rect counts as vertical.
    bool horizontal = axis == Axis::Horizontal || (axis == Axis::Flexible && W > H);
    struct Layout {
        Vector2 min, max, pivot, sizeDelta;
    };
    // Each cap is an H x H square held to its end, and the fill is stretched but H shorter. At 200
    // x 40 the fill is 160 wide, from 20 to 180, so it begins and ends at the cap centres. The
    // vertical table does the same with W, first cap at the bottom.
    const Layout h[3] = {{{0, 0}, {0, 1}, {0, 0.5f}, {H, 0}},
                         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-H, 0}},
                         {{1, 0}, {1, 1}, {1, 0.5f}, {H, 0}}};
    const Layout v[3] = {{{0, 0}, {1, 0}, {0.5f, 0}, {0, W}},
                         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -W}},
                         {{0, 1}, {1, 1}, {0.5f, 1}, {0, W}}};
    platform::ui::RectTransform* pieces[3] = {cap1.get(), fill.get(), cap2.get()};
    for (int i = 0; i < 3; ++i) {
        // The caps and the fill are optional; a missing one is skipped and the others are still
        // laid out.
        if (!pieces[i]) continue;
        const Layout& l = horizontal ? h[i] : v[i];
        pieces[i]->SetAnchors(l.min, l.max);
        pieces[i]->SetPivot(l.pivot);
        pieces[i]->SetSizeDelta(l.sizeDelta);
        pieces[i]->SetAnchoredPosition({0, 0});
    }
}

// ======================================================================= ImageColourCycle

void ImageColourCycle::OnCreate() { image = sceneObject().GetComponent<platform::ui::Image>(); }

void ImageColourCycle::OnFrame() {
    platform::ui::Image* target = image.get();
    if (!target) return;
    float f = 0;
    // With no positive duration f stays 0 and the image holds colorStart, which also avoids
    // dividing by zero.
    if (duration > 0) {
        float t = static_cast<float>(platform::Time::realtimeSinceStartup());
        // Goes up and back, so a full cycle lasts twice the duration: with duration 2, t = 3 gives
        // p = 1 and f = 0.5. Real time keeps it running when game time is scaled or paused.
        float p = platform::Mathf::PingPong(t, duration);
        f = std::clamp(p / duration, 0.0f, 1.0f);
    }
    Color blended = Color::Lerp(colorStart, colorEnd, f);
    // Keeps the image's current alpha, so a fade driven from elsewhere is not overwritten.
    if (!applyAlpha) blended.a = target->color().a;
    target->SetColor(blended);
}
