#include "platform/ui/graphic.h"

#include <cmath>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/layout_changes.h"
#include "platform/core/scene_object.h"
#include "platform/core/spare_buffers.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {

namespace {

// The mesh storage of graphics that are gone, for graphics built later: a scene made again builds
// its meshes in the storage of the last one.
SpareBuffers<std::vector<UIVertex>>& SpareVertices() {
    static auto* spares = new SpareBuffers<std::vector<UIVertex>>(384 * 1024);
    return *spares;
}
SpareBuffers<std::vector<int>>& SpareIndices() {
    static auto* spares = new SpareBuffers<std::vector<int>>(128 * 1024);
    return *spares;
}

}  // namespace

Graphic::~Graphic() {
    SpareVertices().Keep(vertices_);
    SpareIndices().Keep(indices_);
}

void Graphic::SetColor(const Color& c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    if (owner()) {
        if (auto* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

RectTransform* Graphic::FindRectTransform() const {
    rect_ = sceneObject().GetComponent<RectTransform>();
    rectStructure_ = StructureChanges();
    return rect_;
}

Canvas* Graphic::FindCanvas() const {
    canvas_ = sceneObject().GetComponentInParent<Canvas>();
    canvasStructure_ = StructureChanges();
    return canvas_;
}

Rect Graphic::GetPixelAdjustedRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    Canvas* c = canvas();
    if (!c || !c->pixelPerfect || c->renderMode == RenderMode::WorldSpace) return r;
    float s = c->scaleFactor();
    auto snap = [s](float v) { return std::round(v * s) / s; };
    return Rect::MinMaxRect(snap(r.xMin()), snap(r.yMin()), snap(r.xMax()), snap(r.yMax()));
}

namespace {

// The linear part of SceneObject::InverseTransformPoint: a world direction in the object's
// local space, divided by the scales as it does (a zero scale gives 0).
Vector3 InverseLinear(const SceneObject& o, Vector3 v) {
    if (const SceneObject* p = o.parent()) v = InverseLinear(*p, v);
    v = Quaternion::Inverse(o.localRotation()) * v;
    const Vector3& s = o.localScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// Bounds of the magnitudes InverseTransformPoint meets on the way down from the root, in the
// object's local units: at most gain * |world point| + spread. Its rounding error stays a small
// multiple of float epsilon times that, per level.
void Magnitudes(const SceneObject& o, float& gain, float& spread, int& levels) {
    if (const SceneObject* p = o.parent()) {
        Magnitudes(*p, gain, spread, levels);
    } else {
        gain = 1;
        spread = 0;
        levels = 0;
    }
    const Vector3& s = o.localScale();
    float smallest = 0;
    for (float c : {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) {
        if (c != 0 && (smallest == 0 || c < smallest)) smallest = c;
    }
    const float amplify = smallest == 0 ? 1.0f : 1.0f / smallest;
    gain *= amplify;
    spread = (spread + o.localPosition().magnitude()) * amplify;
    ++levels;
}

}  // namespace

bool Graphic::PlainlyMisses(const RectTransform& rect, const Vector2& screenPoint, std::uint64_t pose) const {
    const SceneObject& o = rect.sceneObject();
    ScreenMap& map = screenMap_;
    if (!map.valid || pose != map.pose) {
        if (!map.seen || map.seenPose != pose) {
            map.valid = false;
            map.seen = true;
            map.seenPose = pose;
            return false;
        }
        const float z = o.position().z;
        const Vector3 origin = o.InverseTransformPoint(Vector3(0, 0, z));
        const Vector3 perX = InverseLinear(o, Vector3(1, 0, 0));
        const Vector3 perY = InverseLinear(o, Vector3(0, 1, 0));
        map.origin = Vector2(origin.x, origin.y);
        map.perX = Vector2(perX.x, perX.y);
        map.perY = Vector2(perY.x, perY.y);
        int levels = 0;
        Magnitudes(o, map.gain, map.spread, levels);
        map.spread += map.gain * std::fabs(z);
        // Far wider than the rounding of either computation.
        const float scale = 1e-4f * static_cast<float>(levels + 1);
        map.slope = scale * map.gain;
        map.base = scale * map.spread + 1e-3f;
        map.pose = pose;
        map.valid = true;
    }
    if (const std::uint64_t layout = LayoutChanges(); layout != map.layout) {
        map.rect = rect.rect();
        map.layout = layout;
    }
    const float x = screenPoint.x, y = screenPoint.y;
    const float lx = map.origin.x + x * map.perX.x + y * map.perY.x;
    const float ly = map.origin.y + x * map.perX.y + y * map.perY.y;
    // NaN and infinity never turn a point away.
    const float margin = map.slope * (std::fabs(x) + std::fabs(y)) + map.base;
    const Rect& r = map.rect;
    return lx < r.xMin() - margin || lx > r.xMax() + margin || ly < r.yMin() - margin || ly > r.yMax() + margin;
}

bool Graphic::RectContainsScreenPoint(const RectTransform& rt, const Vector2& screenPoint) const {
    const std::uint64_t pose = rt.sceneObject().poseStamp();
    const std::uint64_t layout = LayoutChanges();
    LastVerdict& verdict = lastVerdict_;
    if (verdict.valid && verdict.rect == &rt && verdict.pose == pose && verdict.layout == layout &&
        verdict.screen.x == screenPoint.x && verdict.screen.y == screenPoint.y) {
        return verdict.inside;
    }
    bool inside = false;
    if (!PlainlyMisses(rt, screenPoint, pose)) {
        // An unmoved pointer over an unmoved rect lands where it did: the same local point.
        LastLocal& last = lastLocal_;
        if (!last.valid || last.pose != pose || last.screen.x != screenPoint.x || last.screen.y != screenPoint.y) {
            RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, nullptr, last.local);
            last.screen = screenPoint;
            last.pose = pose;
            last.valid = true;
        }
        inside = RectTransformUtility::RectangleContainsLocalPoint(rt, last.local);
    }
    verdict = {true, inside, &rt, pose, layout, screenPoint};
    return inside;
}

bool Graphic::Raycast(const Vector2& screenPoint, Camera* eventCamera) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    if (eventCamera) {
        if (!RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera)) return false;
    } else if (!RectContainsScreenPoint(*rt, screenPoint)) {
        return false;
    }
    for (SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* m = ComponentCast<Mask>(c.get())) {
                if (!m->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
            } else if (auto* m2 = ComponentCast<RectMask2D>(c.get())) {
                if (!m2->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
            }
        }
    }
    return true;
}

void Graphic::CrossFadeColor(const Color& target, float, bool, bool useAlpha) {
    tint_ = useAlpha ? target : Color(target.r, target.g, target.b, tint_.a);
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) { tint_.a = alpha; }

void Graphic::OnBuildMesh(VertexHelper& vh) {
    vh.Clear();
    vh.AddQuad(GetPixelAdjustedRect(), Color32(color_));
}

void Graphic::Rebuild() {
    // One helper kept for the rebuilds, so that its storage is reused; a rebuild started from
    // inside another gets one of its own.
    static VertexHelper kept;
    static bool keptInUse = false;
    std::optional<VertexHelper> own;
    VertexHelper& vh = keptInUse ? own.emplace() : kept;
    const bool usesKept = &vh == &kept;
    if (usesKept) keptInUse = true;
    struct Release {
        bool active;
        ~Release() {
            if (active) keptInUse = false;
        }
    } release{usesKept};
    vh.Clear();
    OnBuildMesh(vh);
    auto modify = [&](Component& c) {
        if (&c != this && c.isActiveAndEnabled()) c.OnBuildMesh(vh);
    };
    if (usesKept) {
        // The same snapshot ForEachComponent takes, in storage kept with the helper.
        static std::vector<Ref<Component>> snapshot;
        snapshot.clear();
        for (auto& c : sceneObject().components()) snapshot.emplace_back(c.get());
        for (auto& ref : snapshot) {
            if (Component* c = ref.get(); c && !c->isBeingDestroyed()) modify(*c);
        }
        snapshot.clear();
    } else {
        sceneObject().ForEachComponent(modify);
    }
    // The old mesh is replaced whole: cleared first, so a spare taken to hold the new one copies nothing.
    vertices_.clear();
    indices_.clear();
    SpareVertices().Fit(vertices_, vh.vertices().size());
    SpareIndices().Fit(indices_, vh.indices().size());
    vertices_ = vh.vertices();
    indices_ = vh.indices();
    verticesDirty_ = false;
    materialDirty_ = false;
    ++builds_;
}

void Graphic::OnEnabled() {
    engine().Service<UIService>().Register(this);
    SetAllDirty();
}

void Graphic::OnDisabled() {
    engine().Service<UIService>().Unregister(this);
    SetLayoutDirty();
}

// ============================================================================ RectTransformUtility

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
    const SceneObject& o = rect.sceneObject();
    if (!camera) {
        Vector3 local = o.InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, o.position().z));
        localPoint = Vector2(local.x, local.y);
        return true;
    }
    Ray ray = camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    Vector3 normal = o.rotation() * Vector3::back();
    float denom = Vector3::Dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-6f) return false;
    float t = Vector3::Dot(o.position() - ray.origin, normal) / denom;
    if (t < 0) return false;
    Vector3 local = o.InverseTransformPoint(ray.GetPoint(t));
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                                        Camera* camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && RectangleContainsLocalPoint(rect, local);
}

bool RectTransformUtility::RectangleContainsLocalPoint(const RectTransform& rect, const Vector2& local) {
    Rect r = rect.rect();
    // Edges count as inside on every side, as the engine's UI hit test does.
    if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) return false;
    // A rectangle scaled to nothing covers no point: its inverse transform maps every point onto
    // its pivot. Asked only of hits, so misses cost no walk up the parents.
    const Vector3 scale = rect.sceneObject().lossyScale();
    return scale.x != 0 && scale.y != 0;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, const Vector3& world) {
    if (!camera) return Vector2(world.x, world.y);
    Vector3 s = camera->WorldToScreenPoint(world);
    return Vector2(s.x, s.y);
}

}  // namespace platform::ui
