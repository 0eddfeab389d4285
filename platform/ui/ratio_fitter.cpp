/*
 * Resizes an object's own RectTransform to a width / height ratio; the setters and callbacks all
 * lead to SetLayout, which measures the rect and writes the new size back.
 */
#include "platform/ui/ratio_fitter.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

void AspectRatioFitter::SetAspectMode(AspectMode m) {
    mode_ = m;
    SetLayout();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // The negated test refuses NaN as well as zero and negative ratios, so the divisions by ratio_
    // stay defined.
    if (!(ratio > 0)) return;
    ratio_ = ratio;
    SetLayout();
}

void AspectRatioFitter::SetLayout() {
    // applying_ turns away a nested call made while this one is still resizing the rect.
    if (applying_ || !owner()) return;
    auto* rt = sceneObject().GetComponent<RectTransform>();
    if (!rt) return;
    applying_ = true;
    Vector2 size = rt->rect().size();
    switch (mode_) {
        case AspectMode::None:
            break;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.x / ratio_);
            break;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.y * ratio_);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            RectTransform* parent = rt->parentRect();
            Vector2 p = parent ? parent->rect().size() : Vector2();
            Vector2 wanted(p.y * ratio_, p.y);
            bool tooWide = wanted.x > p.x;
            // Starts from full parent height and switches to full width when that suits the mode.
            // Parent 200 x 100, ratio 1: wanted is 100 x 100 and not too wide, so FitInParent
            // keeps it and EnvelopeParent takes 200 x 200.
            if ((mode_ == AspectMode::FitInParent) == tooWide) wanted = Vector2(p.x, p.x / ratio_);
            rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rt->SetAnchoredPosition({0, 0});
            rt->SetSizeDelta(wanted);
            break;
        }
    }
    applying_ = false;
}

}  // namespace platform::ui
