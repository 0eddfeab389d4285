/*
 * Fits screen canvases to the screen and works out how many pixels one canvas unit covers.
 * CanvasScaler derives the factor from screen size or dpi and stores it in the Canvas; UpdateRoot
 * then applies it to the transform and marks the graphics for rebuilding. Both register with
 * UIService on creation. Lookups that depend on the object tree are cached against the structure
 * stamp.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/layout_changes.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/math/same_bits.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {

void Canvas::SetScaleFactor(float scale) {
    // Written as a negated test so that NaN is refused too; UpdateRoot divides by this value.
    if (!(scale > 0)) {
        Log("Canvas.scaleFactor: " + std::to_string(scale) + " refused; the scale must be positive");
        return;
    }
    scaleFactor_ = scale;
}

bool Canvas::isRootCanvas() const {
    // The parent search is repeated only when the structure stamp has moved since the last answer.
    if (const std::uint64_t structure = StructureChanges(); rootStructure_ != structure) {
        SceneObject* p = sceneObject().parent();
        root_ = !p || !p->GetComponentInParent<Canvas>();
        rootStructure_ = structure;
    }
    return root_;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // The walk continues past the first canvas found, so the topmost one wins, not the nearest.
    for (SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

int Canvas::effectiveSortingOrder() {
    // A nested canvas takes the root's order unless it overrides sorting.
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    return rootCanvas()->sortingOrder;
}

Camera* Canvas::eventCamera() const {
    if (renderMode != RenderMode::WorldSpace) return nullptr;
    if (Camera* c = worldCamera.get()) return c;
    return Camera::main();
}

RectTransform* Canvas::rectTransform() const {
    if (const std::uint64_t structure = StructureChanges(); rectStructure_ != structure) {
        rect_ = sceneObject().GetComponent<RectTransform>();
        rectStructure_ = structure;
    }
    return rect_;
}

void Canvas::ForceUpdateCanvases() {
    if (Engine* e = Engine::CurrentOrNull()) e->Service<UIService>().Update();
}

void Canvas::OnCreate() {
    if (!rectTransform()) sceneObject().AddComponent<RectTransform>();
    engine().Service<UIService>().Register(this);
}

void Canvas::OnEnabled() { NoteHitChange(); }
void Canvas::OnDisabled() { NoteHitChange(); }

void Canvas::UpdateRoot(int screenWidth, int screenHeight) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (renderMode != RenderMode::WorldSpace && isRootCanvas()) {
        // Values already in place are not set again, so that the pose stamps of the canvas's
        // objects stay put while the screen does.
        SceneObject& o = sceneObject();
        float s = scaleFactor_;
        if (const Vector3 scale{s, s, s}; !SameBits(o.localScale(), scale)) o.SetLocalScale(scale);
        if (!SameBits(o.localRotation(), Quaternion::identity())) o.SetLocalRotation(Quaternion::identity());
        // With both anchors at one corner, the size delta is the full size. A 1920-pixel width at
        // scale 2 gives 960 units, which the local scale turns back into 1920 pixels.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({static_cast<float>(screenWidth) / s, static_cast<float>(screenHeight) / s});
        // SetPosition's own arithmetic, so the local position is the one it would set.
        const Vector3 centre{screenWidth * 0.5f, screenHeight * 0.5f, 0};
        const Vector3 local = o.parent() ? o.parent()->InverseTransformPoint(centre) : centre;
        if (!SameBits(o.localPosition(), local)) o.SetLocalPosition(local);
    }
    // This sits outside the screen-canvas branch, so world-space and nested canvases also rebuild
    // their graphics when their factor changes.
    if (appliedScale_ != scaleFactor_) {
        appliedScale_ = scaleFactor_;
        for (auto* g : sceneObject().GetComponentsInChildren<Graphic>(true)) g->SetVerticesDirty();
    }
}

// ============================================================================ CanvasScaler

float CanvasScaler::ComputeScaleFactor(float w, float h, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of zero or less means the fallback is used. At 192 dpi with a sprite dpi of 96
            // the factor is 2.
            float d = dpi > 0 ? dpi : fallbackScreenDPI;
            return d / std::max(defaultSpriteDPI, 1.0f);
        }
        case ScaleMode::ScaleWithScreenSize: {
            float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
            // Returning early keeps an empty screen from reaching the logarithms below or giving a
            // factor of zero.
            if (w <= 0 || h <= 0) return 1;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending in log space makes doubling and halving cancel out. For an 800x600
                    // reference on a 1600x300 screen the logs are 1 and -1, so a match of 0.5
                    // gives 1, where a plain average would give 1.25.
                    float lw = std::log2(w / rw), lh = std::log2(h / rh);
                    return std::pow(2.0f, Mathf::Lerp(lw, lh, matchWidthOrHeight));
                }
                // The smaller ratio keeps the canvas at least as large as the reference on both
                // axes; the larger one, used by Shrink, keeps it no larger on either.
                case ScreenMatchMode::Expand: return std::min(w / rw, h / rh);
                case ScreenMatchMode::Shrink: return std::max(w / rw, h / rh);
            }
        }
    }
    return 1;
}

void CanvasScaler::Handle() {
    auto* canvas = sceneObject().GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode == RenderMode::WorldSpace) return;
    auto& app = engine().Service<AppInfo>();
    float s = ComputeScaleFactor(static_cast<float>(app.screenWidth()), static_cast<float>(app.screenHeight()), app.dpi());
    // A factor of zero or less is dropped here, leaving the previous scale in place without the
    // log line SetScaleFactor would write.
    if (s > 0) canvas->SetScaleFactor(s);
}

void CanvasScaler::OnCreate() { engine().Service<UIService>().Register(this); }

}  // namespace platform::ui
