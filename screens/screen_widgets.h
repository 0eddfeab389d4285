// Small building blocks of the screens:
// FillBar: a two-layer animated gauge (back bar trails a falling value, front bar follows a
// rising one) that grows in and shrinks out on an ease curve.
// ColorGraphicGroup: one colour for a list of graphics, dropping destroyed ones.
// AspectRatioTransformModifier: anchors, pivot or local scale between two settings by a ratio.
// Scene-only widgets: OnPressAndReleaseHandler (pointer down and up actions), ScrollElement
// (drags its scroll view by the first touch), UIMaskCombine (a material copy with a mask
// texture) and PopupMessage (a two-button message popup).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/math/curve.h"
#include "platform/math/vector.h"
#include "platform/ui/event_data.h"
#include "ui_toolkit/popup_dialog.h"

namespace platform {
class Texture;
namespace ui {
class Graphic;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui
}  // namespace platform

class FillBar {
public:
    static constexpr float kAppearTime = 0.2f;
    static constexpr float kMaxSpeed = 10.0f;

    // Finds the bars "InnerBar" and "OuterBar" under `rect`.
    FillBar(platform::ui::RectTransform* rect, float startAmount, float lerpSpeed, platform::AnimationCurve easeCurve);
    FillBar(platform::ui::RectTransform* rect, platform::ui::Image* barInner, platform::ui::Image* barOuter,
            float startAmount, float lerpSpeed, platform::AnimationCurve easeCurve);

    void Update(float deltaTime);
    void SnapUpdate();
    void Appear(bool value);
    void SetActive(bool value);
    // The front bar's colour.
    void SetColour(const platform::Color& colour);

    platform::Ref<platform::ui::RectTransform> rect;
    platform::Ref<platform::ui::Image> barInner, barOuter;
    float amount = 0;
    float smoothAmount = 0;
    float lerpSpeed = 1;
    float velocity = 0;
    platform::AnimationCurve easeCurve;
    float appearTimer = 0;
    int easeDirection = 0;
    float appearDuration = 0;
    bool visible = true;

private:
    void SetFills(float inner, float outer);
    // easeCurve at the last appear time it was read at (the curve is set at construction).
    bool easeCached_ = false;
    float easeCachedAt_ = 0;
    float easeCachedValue_ = 0;
};

class ColorGraphicGroup : public platform::Component {
public:
    platform::Color color = platform::Color::white();
    std::vector<platform::Ref<platform::ui::Graphic>> elements;
    int lastCount = 0;
    bool onUpdate = false;

    void Set(const platform::Color& c, bool force);
    void AddGraphic(platform::ui::Graphic* graphic);
    void OnEnabled() override;
    void OnFrame() override;
};

class AspectRatioTransformModifier : public platform::Component {
public:
    enum class ModifierType : int { Anchors = 0, Pivot = 1, LocalScale = 2 };
    ModifierType type = ModifierType::Anchors;
    platform::Vector2 fromAnchorMin{0, 0}, fromAnchorMax{1, 1}, toAnchorMin{0, 0}, toAnchorMax{1, 1};
    platform::Vector2 fromPivot{0.5f, 0.5f}, toPivot{0.5f, 0.5f};
    platform::Vector3 fromLocalScale{1, 1, 1}, toLocalScale{1, 1, 1};

    void Apply(float ratio);
    void ApplyMin() { Apply(0); }
    void ApplyMax() { Apply(1); }
    // 1 on a tall phone, 0 at an aspect of 1.33 or wider, from the screen's aspect ratio.
    static float ScreenShapeFactor();
};

class OnPressAndReleaseHandler : public platform::Component,
                                 public platform::ui::IPointerDownHandler,
                                 public platform::ui::IPointerUpHandler {
public:
    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;
    void OnPointerDown(platform::ui::PointerEventData& e) override;
    void OnPointerUp(platform::ui::PointerEventData& e) override;
};

class ScrollElement : public platform::Component {
public:
    platform::Ref<platform::ui::ScrollRect> scrollRect;
    float velocityScale = 10;
    platform::Vector3 startPos;
    float lastY = 0;

    void Drag(const platform::Vector2& position);
    void OnTouchDown(const platform::Vector2& position);
    void OnTouchUp(const platform::Vector2& position);
    void OnCreate() override;
    void OnFrame() override;
};

class UIMaskCombine : public platform::Component {
public:
    std::shared_ptr<platform::Texture> mask;
    void OnCreate() override;
};

class PopupMessage : public PopupDialog {
public:
    platform::Ref<platform::ui::Text> headerText;
    platform::Ref<platform::ui::Text> messageText;
    platform::Ref<platform::SceneObject> cancelObj;
    bool isAwake = false;

    void OnCreate() override;
    // Result 1 confirms, 0 cancels; the cancel button shows only with `onCancel`.
    void Show(const std::string& header, const std::string& message, std::function<void()> onConfirm,
              std::function<void()> onCancel);
};
