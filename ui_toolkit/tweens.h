// The tween kinds: each finds the component it drives on its own object (OnInit) and sets one
// property from the curve value (Apply). "Lerp" is unclamped, so a curve that overshoots 0 or 1
// overshoots the property too; only TweenUIPivot clamps. Kinds that move a transform
// (TweenAnchors, TweenPosition, TweenRotation) switch to the physics step when their object
// carries a rigid body.
//
// Depends on: ui_toolkit/base_tween.h; platform ui (graphics, images, canvas groups, rect
// transforms, layout elements), render (sprite renderers), physics (rigid bodies), math.
#pragma once

#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/math/gradient.h"
#include "platform/math/vector.h"
#include "ui_toolkit/base_tween.h"

namespace platform {
class Rigidbody;
class SkinnedMeshRenderer;
class SpriteRenderer;
class SceneObject;
namespace ui {
class CanvasGroup;
class Graphic;
class Image;
class LayoutElement;
class RectTransform;
}  // namespace ui
}  // namespace platform

class TweenAnchors : public BaseTween {
public:
    platform::Vector2 fromMin{0, 0}, fromMax{0, 0}, toMin{0, 0}, toMax{0, 0};
    platform::Ref<platform::SceneObject> xForm;
    platform::Ref<platform::ui::RectTransform> rectForm;
    platform::Ref<platform::Rigidbody> rBody;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

// Drives one blend-shape weight of a skinned renderer (a setting): weight = lerp(from, to, v)
// x 10, so from and to run 0 to 10 for weights 0 to 100.
class TweenBlendShape : public BaseTween {
public:
    platform::Ref<platform::SkinnedMeshRenderer> blendShape;
    int blendShapeIndex = 0;
    float to = 0;
    float from = 0;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenColor : public BaseTween {
public:
    platform::Ref<platform::ui::Graphic> graphic;
    platform::Ref<platform::SpriteRenderer> sprite;
    platform::Ref<platform::ui::Image> image;
    platform::Color from = platform::Color::white();
    platform::Color to = platform::Color::white();

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenGradient : public BaseTween {
public:
    platform::Ref<platform::ui::Graphic> graphic;
    platform::Ref<platform::SpriteRenderer> sprite;
    platform::Gradient gradient;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenGroupAlpha : public BaseTween {
public:
    platform::Ref<platform::ui::CanvasGroup> group;
    float from = 1, to = 1;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenImageFill : public BaseTween {
public:
    platform::Ref<platform::ui::Image> xForm;
    float from = 1, to = 1;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenLayoutElement : public BaseTween {
public:
    platform::Ref<platform::ui::LayoutElement> layout;
    platform::Vector2 minSizeFrom{-1, -1}, preferredSizeFrom{-1, -1}, flexibleSizeFrom{-1, -1};
    float layoutPriorityFrom = 1;
    platform::Vector2 minSizeTo{-1, -1}, preferredSizeTo{-1, -1}, flexibleSizeTo{-1, -1};
    float layoutPriorityTo = 1;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenPosition : public BaseTween {
public:
    platform::Vector3 from{0, 0, 0}, to{0, 0, 0};
    bool fromIsOffset = false, toIsOffset = false;
    platform::Ref<platform::SceneObject> xForm;
    platform::Ref<platform::ui::RectTransform> rectForm;
    platform::Ref<platform::Rigidbody> rBody;

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenRotation : public BaseTween {
public:
    platform::Ref<platform::SceneObject> xForm;
    platform::Ref<platform::Rigidbody> rBody;
    platform::Vector3 from{0, 0, 0}, to{0, 0, 0};  // Euler angles, degrees

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenScale : public BaseTween {
public:
    platform::Ref<platform::SceneObject> xForm;
    platform::Vector3 from{1, 1, 1}, to{1, 1, 1};

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenSizeDelta : public BaseTween {
public:
    platform::Ref<platform::ui::RectTransform> xForm;
    platform::Vector2 from{1, 1}, to{1, 1};

protected:
    void OnInit() override;
    void Apply(float value) override;
};

class TweenUIPivot : public BaseTween {
public:
    platform::Ref<platform::ui::RectTransform> rectTransform;
    platform::Vector2 fromPivot{0, 0}, toPivot{0, 0};

protected:
    void OnInit() override;
    void Apply(float value) override;
};

// Registers the tween kinds and tween sets with the template registry ("TweenColor",
// "TweenGroupAlpha", "TweenPosition", "TweenScale", ..., "TweenSet", "TweenTrigger").
void RegisterTweenComponents();
