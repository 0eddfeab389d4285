// AspectRatioFitter: resizes its own rect to keep `aspectRatio` (width / height).
// WidthControlsHeight and HeightControlsWidth set one side from the other; FitInParent and
// EnvelopeParent size the rect inside or around its parent's rect, centred on the anchors.
// Applied when the fitter is enabled, when its fields change and when the rect changes.
// Depends on: core, ui (rect transform).
#pragma once

#include "platform/core/component.h"

namespace platform::ui {

class AspectRatioFitter : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return mode_; }
    void SetAspectMode(AspectMode m);
    float aspectRatio() const { return ratio_; }
    // Values not above 0 are refused.
    void SetAspectRatio(float ratio);

    void SetLayout();
    void OnEnabled() override { SetLayout(); }
    void OnRectChanged() override { SetLayout(); }

private:
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
    bool applying_ = false;
};

}  // namespace platform::ui
