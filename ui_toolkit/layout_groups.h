// Layout groups and aspect scalers that adapt layouts to the screen.
// DynamicGridLayoutGroup recomputes its cell size when its rect changes size (stretch to fill,
// fixed columns or rows by orientation, square cells, cells from a grid count);
// DynamicGridLayoutGroupLegacy drives a separate grid group every frame; RadialLayoutGroup puts
// its children on a circle; IgnoreLayout marks its layout element ignored and removes itself;
// AspectRatioScaler / AspectRatioFitterScaler scale between a minimum and a maximum as the
// screen's aspect ratio goes from 1.333 to 2.333.
// Counted children: active direct children whose layout element (if any) does not ignore layout.
// Depends on: platform ui (layout, rect transform, aspect ratio fitter), app (screen).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/ui/ratio_fitter.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace layout_children {
// The children the layouts here count, in child order.
std::vector<platform::SceneObject*> Counted(const platform::SceneObject& parent);
}  // namespace layout_children

class DynamicGridLayoutGroup : public platform::ui::GridLayoutGroup {
public:
    enum class OrientationConstraint { None = 0, Rect = 1, Screen = 2 };

    bool forceExpandWidth = false;
    bool forceExpandHeight = false;
    bool equilateralize = false;
    bool autoResizeCells = false;
    platform::Vector2 gridCount{1, 1};
    OrientationConstraint orientationConstraint = OrientationConstraint::None;

    void CalculateGridLayout();
    void OnRectChanged() override;
};

class DynamicGridLayoutGroupLegacy : public platform::Component {
public:
    enum class OrientationConstraint { None = 0, Rect = 1, Screen = 2 };

    platform::Ref<platform::ui::RectTransform> rectTransform;
    platform::Ref<platform::ui::GridLayoutGroup> grid;
    bool forceExpandWidth = false;
    bool forceExpandHeight = false;
    bool equilateralize = false;
    OrientationConstraint orientationConstraint = OrientationConstraint::None;

    void CalculateGridLayout();
    void OnFrame() override { CalculateGridLayout(); }
};

class RadialLayoutGroup : public platform::Component {
public:
    platform::Ref<platform::ui::RectTransform> rectTransform;
    float arc = 360;
    float offset = 0;
    bool alignToDirection = false;

    void OnCreate() override;
    void OnFrame() override;
};

class IgnoreLayout : public platform::Component {
public:
    void OnCreate() override;
};

class AspectRatioScaler : public platform::Component {
public:
    platform::Vector2 res;
    float minimumScale = 1;
    float maximumScale = 1;

    // The blend factor for a screen: 0 at 1.333 and below, 1 at 2.333 and above.
    static float AspectFactor(float width, float height);
    void OnFrame() override;
};

class AspectRatioFitterScaler : public platform::Component {
public:
    platform::Vector2 res;
    float minimumScale = 1;
    float maximumScale = 1;
    platform::Ref<platform::ui::AspectRatioFitter> fitter;

    void OnCreate() override;
    void OnFrame() override;
};
