/*
 * Maps the curve value passed to Apply onto properties of a component. OnInit looks the component
 * up on the tween's own object and stores it, except in TweenBlendShape, whose renderer is a
 * setting. Apply works out the new value and skips the write when the target is missing. Some
 * kinds log a missing target in OnInit, the others stay silent.
 */
#include "ui_toolkit/tweens.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/math/quaternion.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

using platform::Color;
using platform::Vector2;
using platform::Vector3;

namespace {

// The result is not limited to the two ends: from 10 to 20, v = 1.2 gives 22 and v = -0.1 gives 9.
Vector2 Lerp2(const Vector2& a, const Vector2& b, float v) { return {a.x + (b.x - a.x) * v, a.y + (b.y - a.y) * v}; }
Vector3 Lerp3(const Vector3& a, const Vector3& b, float v) {
    return {a.x + (b.x - a.x) * v, a.y + (b.y - a.y) * v, a.z + (b.z - a.z) * v};
}
float Lerp1(float a, float b, float v) { return a + (b - a) * v; }

// A kind whose one target is missing is a set-up fault of the scene: say so once.
template <typename T>
void RequireTarget(const platform::Ref<T>& target, const char* kind, const platform::SceneObject& object) {
    if (!target) platform::Log(std::string(kind) + ": no target component on \"" + object.name() + "\"; add one");
}

// TweenManager::Play copies updateType into the node and picks the list by it, so a change made
// here counts from the next play, not for a node already listed.
void UsePhysicsStepWithBody(BaseTween& tween, const platform::Ref<platform::Rigidbody>& body) {
    if (body && tween.updateType != BaseTween::UpdateType::PhysicsStep) tween.updateType = BaseTween::UpdateType::PhysicsStep;
}

}  // namespace

// ---- TweenBlendShape

void TweenBlendShape::OnInit() { RequireTarget(blendShape, "TweenBlendShape", sceneObject()); }

// From 2 to 6 at v = 0.5, the lerp gives 4 and the weight set is 40.
void TweenBlendShape::Apply(float v) {
    if (auto* renderer = blendShape.get()) renderer->SetBlendShapeWeight(blendShapeIndex, Lerp1(from, to, v) * 10.0f);
}

// ---- TweenAnchors

void TweenAnchors::OnInit() {
    xForm = &sceneObject();
    rectForm = sceneObject().GetComponent<platform::ui::RectTransform>();
    rBody = sceneObject().GetComponent<platform::Rigidbody>();
    UsePhysicsStepWithBody(*this, rBody);
}

void TweenAnchors::Apply(float v) {
    auto* rect = rectForm.get();
    if (!rect) return;
    rect->SetAnchorMin(Lerp2(fromMin, toMin, v));
    rect->SetAnchorMax(Lerp2(fromMax, toMax, v));
}

// ---- TweenColor

void TweenColor::OnInit() {
    graphic = sceneObject().GetComponent<platform::ui::Graphic>();
    sprite = sceneObject().GetComponent<platform::SpriteRenderer>();
    image = sceneObject().GetComponent<platform::ui::Image>();
}

// The three lookups are independent, so each target found gets the colour, not just the first.
void TweenColor::Apply(float v) {
    const Color c = Color::LerpUnclamped(from, to, v);
    if (auto* g = graphic.get()) g->SetColor(c);
    if (auto* s = sprite.get()) s->color = c;
    if (auto* i = image.get()) i->SetColor(c);
}

// ---- TweenGradient

void TweenGradient::OnInit() {
    graphic = sceneObject().GetComponent<platform::ui::Graphic>();
    sprite = sceneObject().GetComponent<platform::SpriteRenderer>();
}

void TweenGradient::Apply(float v) {
    const Color c = gradient.Evaluate(v);
    if (auto* g = graphic.get()) g->SetColor(c);
    if (auto* s = sprite.get()) s->color = c;
}

// ---- TweenGroupAlpha

void TweenGroupAlpha::OnInit() {
    group = sceneObject().GetComponent<platform::ui::CanvasGroup>();
    RequireTarget(group, "TweenGroupAlpha", sceneObject());
}

void TweenGroupAlpha::Apply(float v) {
    if (auto* g = group.get()) g->alpha = Lerp1(from, to, v);
}

// ---- TweenImageFill

void TweenImageFill::OnInit() {
    xForm = sceneObject().GetComponent<platform::ui::Image>();
    RequireTarget(xForm, "TweenImageFill", sceneObject());
}

void TweenImageFill::Apply(float v) {
    if (auto* i = xForm.get()) i->SetFillAmount(Lerp1(from, to, v));
}

// ---- TweenLayoutElement

void TweenLayoutElement::OnInit() { layout = sceneObject().GetComponent<platform::ui::LayoutElement>(); }

void TweenLayoutElement::Apply(float v) {
    auto* l = layout.get();
    if (!l) return;
    // A size left at its default of -1 at both ends comes out as -1 whatever v is.
    const Vector2 minSize = Lerp2(minSizeFrom, minSizeTo, v);
    const Vector2 preferred = Lerp2(preferredSizeFrom, preferredSizeTo, v);
    const Vector2 flexible = Lerp2(flexibleSizeFrom, flexibleSizeTo, v);
    l->minWidthValue = minSize.x;
    l->minHeightValue = minSize.y;
    l->preferredWidthValue = preferred.x;
    l->preferredHeightValue = preferred.y;
    l->flexibleWidthValue = flexible.x;
    l->flexibleHeightValue = flexible.y;
    // The cast drops the fraction: from 1 to 3, v = 0.9 gives 2.8 and so priority 2; 3 is reached
    // only once v gets to 1.
    l->priority = static_cast<int>(Lerp1(layoutPriorityFrom, layoutPriorityTo, v));
}

// ---- TweenPosition

void TweenPosition::OnInit() {
    xForm = &sceneObject();
    rectForm = sceneObject().GetComponent<platform::ui::RectTransform>();
    rBody = sceneObject().GetComponent<platform::Rigidbody>();
    UsePhysicsStepWithBody(*this, rBody);
}

void TweenPosition::Apply(float v) {
    platform::SceneObject* object = xForm.get();
    if (!object) return;
    // An offset end is added to the other end. With from (0, -50, 0) as an offset and to (10, 20,
    // 0), the move starts at (10, -30, 0). With both flags set the two ends are the same sum, so
    // the object stands still.
    const Vector3 start = fromIsOffset ? to + from : from;
    const Vector3 end = toIsOffset ? from + to : to;
    const Vector3 p = Lerp3(start, end, v);
    if (auto* rect = rectForm.get()) {
        rect->SetAnchoredPosition(Vector2(p.x, p.y));
        // Read after the anchored position is set, so writing z back keeps the new x and y.
        const Vector3 local = object->localPosition();
        if (local.z != p.z) object->SetLocalPosition(Vector3(local.x, local.y, p.z));
    } else if (auto* body = rBody.get()) {
        platform::SceneObject* parent = object->parent();
        // p is relative to the parent, while the body is moved in world space, so it has to be
        // converted first.
        body->MovePosition(parent ? parent->TransformPoint(p) : p);
    } else {
        object->SetLocalPosition(p);
    }
}

// ---- TweenRotation

void TweenRotation::OnInit() {
    xForm = &sceneObject();
    rBody = sceneObject().GetComponent<platform::Rigidbody>();
    UsePhysicsStepWithBody(*this, rBody);
}

void TweenRotation::Apply(float v) {
    platform::SceneObject* object = xForm.get();
    if (!object) return;
    // The angles are blended one by one before the quaternion is built, so 0 to 360 makes a full
    // turn and 350 to 10 goes back through 180. Blending two quaternions would lose both.
    const Vector3 e = Lerp3(from, to, v);
    const platform::Quaternion q = platform::Quaternion::Euler(e.x, e.y, e.z);
    if (auto* body = rBody.get()) {
        platform::SceneObject* parent = object->parent();
        // The world rotation is the parent's times the local one; with the factors swapped, q
        // would turn about the world axes.
        body->MoveRotation(parent ? parent->rotation() * q : q);
    } else {
        object->SetLocalRotation(q);
    }
}

// ---- TweenScale

void TweenScale::OnInit() { xForm = &sceneObject(); }

void TweenScale::Apply(float v) {
    if (auto* object = xForm.get()) object->SetLocalScale(Lerp3(from, to, v));
}

// ---- TweenSizeDelta

void TweenSizeDelta::OnInit() {
    xForm = sceneObject().GetComponent<platform::ui::RectTransform>();
    RequireTarget(xForm, "TweenSizeDelta", sceneObject());
}

void TweenSizeDelta::Apply(float v) {
    if (auto* rect = xForm.get()) rect->SetSizeDelta(Lerp2(from, to, v));
}

// ---- TweenUIPivot

void TweenUIPivot::OnInit() {
    rectTransform = sceneObject().GetComponent<platform::ui::RectTransform>();
    RequireTarget(rectTransform, "TweenUIPivot", sceneObject());
}

void TweenUIPivot::Apply(float v) {
    // The clamp holds the pivot at toPivot while a curve overshoots: v = 1.2 counts as 1.
    if (auto* rect = rectTransform.get()) rect->SetPivot(Lerp2(fromPivot, toPivot, std::clamp(v, 0.0f, 1.0f)));
}
