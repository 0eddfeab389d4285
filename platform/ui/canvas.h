// Canvas: the root of a UI tree and its scale, and CanvasScaler, which sets a root canvas's
// scale factor from the screen.
//
// At Stage::UI, a root canvas that renders in screen space covers the screen: its object sits
// at the screen centre with a local scale of `scaleFactor`, and its RectTransform's size is the
// screen size / scaleFactor, so one canvas unit is `scaleFactor` pixels and world positions
// under it are screen pixels. A change of scale factor rebuilds every graphic under it.
// Screen-space-camera canvases are placed like overlay ones (the front end draws them in front
// of their camera); world-space canvases keep their own transform and size.
// Depends on: core, app (screen), render (camera), ui (rect transform).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"

namespace platform {
class Camera;
}

namespace platform::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    std::string sortingLayerName = "Default";
    bool pixelPerfect = false;
    float planeDistance = 100;
    float referencePixelsPerUnit = 100;
    Ref<Camera> worldCamera;

    float scaleFactor() const { return scaleFactor_; }
    // Values that are not positive are refused.
    void SetScaleFactor(float scale);

    // Looked up again only after a structure change (see platform/core/layout_changes.h), as is
    // rectTransform().
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The sorting order that counts for this canvas (its own for a root or an overriding
    // canvas, else its root's).
    int effectiveSortingOrder();
    // The camera events are seen through: null in screen space, else worldCamera or the main
    // camera.
    Camera* eventCamera() const;

    RectTransform* rectTransform() const;

    // Runs the UI stage now: rects, layout and meshes are brought up to date.
    static void ForceUpdateCanvases();

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class UIService;
    void UpdateRoot(int screenWidth, int screenHeight);

    float scaleFactor_ = 1;
    float appliedScale_ = 0;
    mutable RectTransform* rect_ = nullptr;
    mutable bool root_ = false;
    mutable std::uint64_t rectStructure_ = 0, rootStructure_ = 0;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0: width, 1: height
    float referencePixelsPerUnit = 100;
    float fallbackScreenDPI = 96;
    float defaultSpriteDPI = 96;

    // Sets the canvas's scale factor for the current screen (UI stage, before the canvases).
    virtual void Handle();
    // The factor for a screen of the given size and dpi.
    float ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const;

    void OnCreate() override;
};

}  // namespace platform::ui
