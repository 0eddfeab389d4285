/*
 * Builds the meshes of sprite and texture graphics, and sizes their rects to what they show. The
 * sprite and fill amount setters store a value and mark what depends on it dirty; no geometry is
 * made until OnBuildMesh runs, which reads the fields as they are then. It takes the
 * pixel-adjusted rect, may shrink it to the sprite's aspect ratio, and hands it to the builder for
 * the image's type. Each builder appends to the VertexHelper that OnBuildMesh has just cleared.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {
namespace {

// Interpolates the uv rect (x, y = min, z, w = max) at point p of r; only x and y of the result
// carry data. With r.x = 10, width 100, uv.x = 0.2 and uv.z = 0.6, p.x = 60 gives tx = 0.5 and u =
// 0.4. A side of zero length takes the min uv instead of dividing by zero.
Vector4 UVAt(const Rect& r, const Vector4& uv, const Vector2& p) {
    float tx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float ty = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {Mathf::Lerp(uv.x, uv.z, tx), Mathf::Lerp(uv.y, uv.w, ty), 0, 0};
}

// Where a ray from `c` at `angle` (radians) leaves the rect.
Vector2 Exit(const Rect& r, const Vector2& c, float angle) {
    // Tries the ray against the four edge lines and keeps the nearest hit on the rect. From the
    // centre (50, 25) of a 100 by 50 rect at (0, 0), angle 0 gives t = -50 and 50, so the exit is
    // (100, 25).
    Vector2 d(std::cos(angle), std::sin(angle));
    float best = Mathf::Infinity;
    auto consider = [&](float t) {
        // Drops edges behind c and the edge c itself lies on (t = 0), which matters when c is a
        // corner or an edge middle.
        if (t <= 1e-6f || t >= best) return;
        Vector2 p = c + d * t;
        // The slack lets a hit near a corner count although rounding put it just outside; the
        // clamp at the end takes the slack out again.
        if (p.x >= r.xMin() - 1e-3f && p.x <= r.xMax() + 1e-3f && p.y >= r.yMin() - 1e-3f && p.y <= r.yMax() + 1e-3f) {
            best = t;
        }
    };
    if (std::fabs(d.x) > 1e-7f) {
        consider((r.xMin() - c.x) / d.x);
        consider((r.xMax() - c.x) / d.x);
    }
    if (std::fabs(d.y) > 1e-7f) {
        consider((r.yMin() - c.y) / d.y);
        consider((r.yMax() - c.y) / d.y);
    }
    if (best == Mathf::Infinity) return c;
    Vector2 p = c + d * best;
    return {std::clamp(p.x, r.xMin(), r.xMax()), std::clamp(p.y, r.yMin(), r.yMax())};
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> s) {
    if (s == override_) return;
    override_ = std::move(s);
    SetAllDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing and causes no
    // rebuild.
    float a = std::clamp(amount, 0.0f, 1.0f);
    if (a == fillAmount_) return;
    fillAmount_ = a;
    SetVerticesDirty();
}

std::shared_ptr<Texture> Image::mainTexture() const {
    const auto& s = activeSprite();
    return s ? s->texture() : nullptr;
}

float Image::preferredWidth() const {
    const auto& s = activeSprite();
    return s ? s->rect().width / pixelsPerUnitMultiplier : 0;
}

float Image::preferredHeight() const {
    const auto& s = activeSprite();
    return s ? s->rect().height / pixelsPerUnitMultiplier : 0;
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // With both anchors at one point the size delta is the whole size, not an addition to a
    // stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({s->rect().width / pixelsPerUnitMultiplier, s->rect().height / pixelsPerUnitMultiplier});
    SetAllDirty();
}

// Shrinks one side to the sprite's ratio and shares the spare room by the pivot. A 50 by 50 sprite
// in a 200 by 100 rect has ratio 1 against 2, so the width becomes 100 and, with pivot.x 0.5, x
// moves by 50. An empty rect or sprite returns the rect as it is, which also keeps the divisions
// off zero.
Rect Image::PreserveAspect(const Rect& rect, const Vector2& spriteSize, const Vector2& pivot) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    Rect r = rect;
    float ratio = spriteSize.x / spriteSize.y;
    if (ratio > r.width / r.height) {
        float old = r.height;
        r.height = r.width / ratio;
        r.y += (old - r.height) * pivot.y;
    } else {
        float old = r.width;
        r.width = r.height * ratio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::OnBuildMesh(VertexHelper& vh) {
    vh.Clear();
    Rect r = GetPixelAdjustedRect();
    const auto& s = activeSprite();
    Vector4 uv = s ? s->outerUV() : Vector4(0, 0, 1, 1);
    if (preserveAspect_ && s && (type_ == Type::Simple || type_ == Type::Filled)) {
        RectTransform* rt = rectTransform();
        r = PreserveAspect(r, s->rect().size(), rt ? rt->pivot() : Vector2(0.5f, 0.5f));
    }
    switch (type_) {
        case Type::Simple:
        case Type::Tiled: BuildSimple(vh, r, uv); break;
        case Type::Sliced:
            // A sprite without borders has nothing to slice, and BuildSliced needs a sprite, so
            // both cases fall back to one quad.
            if (s && (s->border().x > 0 || s->border().y > 0 || s->border().z > 0 || s->border().w > 0)) {
                BuildSliced(vh, r);
            } else {
                BuildSimple(vh, r, uv);
            }
            break;
        case Type::Filled: BuildFilled(vh, r, uv); break;
    }
}

void Image::BuildSimple(VertexHelper& vh, const Rect& r, const Vector4& uv) { vh.AddQuad(r, Color32(color_), uv); }

void Image::BuildSliced(VertexHelper& vh, const Rect& r) {
    const auto& s = activeSprite();
    Vector4 outer = s->outerUV(), inner = s->innerUV(), border = s->border();
    float scale = 1.0f;
    // Border sizes go from sprite pixels to rect units: a reference of 200 with multiplier 1 gives
    // scale 0.5, so a border of 20 becomes 10.
    if (Canvas* c = canvas()) scale = c->referencePixelsPerUnit > 0 ? 100.0f / c->referencePixelsPerUnit : 1.0f;
    scale /= std::max(pixelsPerUnitMultiplier, 0.0001f);
    float left = border.x * scale, bottom = border.y * scale, right = border.z * scale, top = border.w * scale;
    // Borders larger than the rect shrink in proportion.
    if (left + right > r.width && left + right > 0) {
        // Borders of 30 and 50 in a width of 40 give k = 0.5, so 15 and 25; the middle column is
        // then empty and gets skipped below.
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // Four grid lines per axis with their matching uvs bound the nine cells; corners keep their
    // border size while the middle stretches.
    float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    float us[4] = {outer.x, inner.x, inner.z, outer.z};
    float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    Color32 c(color_);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter_ && x == 1 && y == 1) continue;
            Rect cell = Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]);
            if (cell.width <= 0 || cell.height <= 0) continue;
            vh.AddQuad(cell, c, {us[x], vs[y], us[x + 1], vs[y + 1]});
        }
    }
}

void Image::BuildFilled(VertexHelper& vh, const Rect& r, const Vector4& uv) {
    if (fillAmount_ <= 0) return;
    Color32 col(color_);
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Rect cut = r;
        if (fillMethod_ == FillMethod::Horizontal) {
            float w = r.width * fillAmount_;
            // Origin 1 keeps the far edge, other values the near one. Width 200 at 0.25 from the
            // right keeps the last 50 units.
            cut = fillOrigin_ == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
        } else {
            float h = r.height * fillAmount_;
            cut = fillOrigin_ == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
        }
        // The uvs are cut along with the quad, so the picture is uncovered and not squeezed.
        Vector4 a = UVAt(r, uv, cut.min()), b = UVAt(r, uv, cut.max());
        vh.AddQuad(cut, col, {a.x, a.y, b.x, b.y});
        return;
    }
    if (fillAmount_ >= 1) {
        vh.AddQuad(r, col, uv);
        return;
    }
    // Radial fills: a fan around the centre c, from `start` sweeping `sweep` degrees.
    Vector2 c = r.center();
    float inward = 0, arc = 360;  // direction into the rect from c, degrees
    // Wraps any integer into 0..3, negatives too: -1 becomes 3.
    int origin = ((fillOrigin_ % 4) + 4) % 4;
    if (fillMethod_ == FillMethod::Radial90) {
        arc = 90;
        const Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
        const float into[4] = {45, -45, -135, 135};
        c = corners[origin];
        inward = into[origin];
    } else if (fillMethod_ == FillMethod::Radial180) {
        arc = 180;
        const Vector2 mids[4] = {{c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
        const float into[4] = {90, 0, -90, 180};
        c = mids[origin];
        inward = into[origin];
    }
    // The arc is centred on the inward direction. Radial90 from the bottom left, clockwise, starts
    // at 45 + 45 = 90 (straight up) and sweeps towards 0.
    float start = fillClockwise_ ? inward + arc / 2 : inward - arc / 2;
    if (fillMethod_ == FillMethod::Radial360) {
        const float starts[4] = {-90, 0, 90, 180};
        start = starts[origin];
    }
    float sweep = (fillClockwise_ ? -arc : arc) * fillAmount_;

    std::vector<Vector2> outline;
    outline.push_back(Exit(r, c, start * Mathf::Deg2Rad));
    // Corners strictly inside the sweep, in sweep order.
    std::vector<std::pair<float, Vector2>> crossed;
    const Vector2 all[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
    for (const auto& k : all) {
        Vector2 d = k - c;
        // For Radial90 the centre is itself a corner and has no direction from c.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Measured from the start in the direction of the sweep and wrapped to 0..360, so the jump
        // of atan2 at 180 degrees does no harm. Start 90 clockwise with a corner at 45 gives 45,
        // inside a sweep of 67.5.
        float rel = fillClockwise_ ? Mathf::Repeat(start - a, 360.0f) : Mathf::Repeat(a - start, 360.0f);
        // Corners on the first or last ray are left out, as Exit already supplies those points.
        if (rel > 1e-3f && rel < std::fabs(sweep) - 1e-3f) crossed.emplace_back(rel, k);
    }
    std::sort(crossed.begin(), crossed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [rel, k] : crossed) outline.push_back(k);
    outline.push_back(Exit(r, c, (start + sweep) * Mathf::Deg2Rad));

    // Triangle indices count from here: three outline points give (centre, +1, +2) and (centre,
    // +2, +3).
    int centre = vh.currentVertCount();
    vh.AddVert(Vector3(c.x, c.y, 0), col, UVAt(r, uv, c));
    for (const auto& p : outline) vh.AddVert(Vector3(p.x, p.y, 0), col, UVAt(r, uv, p));
    for (int i = 0; i + 1 < static_cast<int>(outline.size()); ++i) {
        vh.AddTriangle(centre, centre + 1 + i, centre + 2 + i);
    }
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture_ || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Only the part the uv rect shows counts: a texture 256 wide with uv width 0.5 gives a rect
    // 128 wide.
    rt->SetSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

void RawImage::OnBuildMesh(VertexHelper& vh) {
    vh.Clear();
    vh.AddQuad(GetPixelAdjustedRect(), Color32(color_),
               {uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(), uvRect_.yMax()});
}

}  // namespace platform::ui
