/*
 * Holds the small building blocks of the screens: an animated bar, a group of graphics sharing one
 * colour, layout that follows the screen shape, touch scrolling, a mask and a message dialog. Most
 * of them carry state from frame to frame and skip writes that would change nothing. FillBar has
 * no frame callback here and moves only when its owner calls Update, while ColorGraphicGroup and
 * ScrollElement work from OnFrame. References are tested before use, so a missing child turns that
 * part off.
 */
#include "screens/screen_widgets.h"

#include <algorithm>

#include "foundation/quibix_extensions.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/math/same_bits.h"
#include "platform/input/input.h"
#include "platform/render/material.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "run/quibix_math.h"
#include "screens/ui_screen_manager.h"

using platform::ui::Image;
using platform::ui::RectTransform;

// ---- FillBar

FillBar::FillBar(RectTransform* rect_, float startAmount, float lerpSpeed_, platform::AnimationCurve easeCurve_)
    : FillBar(rect_, QuibixExtensions::Get<Image>(rect_, "InnerBar"), QuibixExtensions::Get<Image>(rect_, "OuterBar"),
              startAmount, lerpSpeed_, std::move(easeCurve_)) {}

// The smoothed amount starts equal to the amount, so a new bar stands at its value and does not
// run up from 0.
FillBar::FillBar(RectTransform* rect_, Image* inner, Image* outer, float startAmount, float lerpSpeed_,
                 platform::AnimationCurve easeCurve_)
    : rect(rect_), barInner(inner), barOuter(outer), amount(startAmount), smoothAmount(startAmount),
      lerpSpeed(lerpSpeed_), easeCurve(std::move(easeCurve_)) {}

void FillBar::SetFills(float inner, float outer) {
    if (auto* i = barInner.get()) i->SetFillAmount(inner);
    if (auto* o = barOuter.get()) o->SetFillAmount(outer);
}

void FillBar::Update(float deltaTime) {
    if (!QuibixMath::AtRest(amount, smoothAmount, velocity, lerpSpeed)) {
        QuibixMath::SmoothMove(amount, smoothAmount, velocity, lerpSpeed, kMaxSpeed, deltaTime);
    }
    // The larger value goes to the inner bar and the smaller to the outer. Falling from 0.7 to
    // 0.4, the outer bar drops to 0.4 at once and the inner one trails down; rising from 0.4 to
    // 0.7, the inner bar jumps and the outer one catches up.
    SetFills(std::max(amount, smoothAmount), std::min(amount, smoothAmount));
    if (easeDirection == 0) return;
    // The direction is 1 or -1, so one timer serves both ways, and a reversal continues from the
    // scale reached so far.
    appearTimer = std::clamp(appearTimer + static_cast<float>(easeDirection) * deltaTime, 0.0f, kAppearTime);
    if (auto* r = rect.get()) {
        // Grown in or out, the timer rests and the curve would answer the same again.
        if (!easeCached_ || !platform::SameBits(appearTimer, easeCachedAt_)) {
            easeCachedAt_ = appearTimer;
            easeCachedValue_ = easeCurve.Evaluate(appearTimer / kAppearTime);
            easeCached_ = true;
        }
        const float s = easeCachedValue_;
        // Once grown in the scale holds; setting it again would only mark the bar as moved.
        if (const platform::Vector3 scale{s, s, s}; !platform::SameBits(r->sceneObject().localScale(), scale)) {
            r->sceneObject().SetLocalScale(scale);
        }
    }
    // Switched off only once the timer has run back to 0, so the shrinking stays visible.
    if (easeDirection < 0 && appearTimer <= 0) SetActive(false);
}

// Drops the trailing movement, including its velocity, which would otherwise carry into the next
// change.
void FillBar::SnapUpdate() {
    smoothAmount = amount;
    velocity = 0;
    SetFills(amount, amount);
}

void FillBar::Appear(bool value) {
    easeDirection = value ? 1 : -1;
    if (value) {
        SetActive(true);
    } else {
        // Hiding starts at the half-way point at the latest, so it takes no more than half of
        // kAppearTime.
        appearTimer = std::min(appearTimer, kAppearTime / 2);
    }
    // Turns false as soon as hiding starts, while the object itself stays active until Update has
    // shrunk it.
    visible = value;
}

void FillBar::SetActive(bool value) {
    if (auto* r = rect.get()) r->sceneObject().SetActive(value);
    visible = value;
}

void FillBar::SetColour(const platform::Color& colour) {
    if (auto* o = barOuter.get()) o->SetColor(colour);
}

// ---- ColorGraphicGroup

namespace {

bool SameColour(const platform::Color& a, const platform::Color& b) {
    // Squared distance over four channels; the limit is a difference of about 0.00001. One step of
    // an 8-bit channel, 1/255, squares to about 0.000015 and counts as a change.
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

}  // namespace

void ColorGraphicGroup::Set(const platform::Color& c, bool force) {
    // The count is compared as well, so that an element added directly to the list gets the colour
    // although the colour itself is unchanged.
    if (!force && SameColour(c, color) && static_cast<int>(elements.size()) == lastCount) return;
    color = c;
    // Dead references go before the loop, which uses each element without a test, and before the
    // count is taken.
    std::erase_if(elements, [](const platform::Ref<platform::ui::Graphic>& g) { return !g; });
    lastCount = static_cast<int>(elements.size());
    for (auto& g : elements) g->SetColor(c);
}

void ColorGraphicGroup::AddGraphic(platform::ui::Graphic* graphic) {
    elements.emplace_back(graphic);
    // Forced, because the group's colour is the same as before and only the new graphic lacks it.
    Set(color, true);
}

void ColorGraphicGroup::OnEnabled() { Set(color, true); }

void ColorGraphicGroup::OnFrame() {
    if (onUpdate) Set(color, false);
}

// ---- AspectRatioTransformModifier

void AspectRatioTransformModifier::Apply(float ratio) {
    const float r = std::clamp(ratio, 0.0f, 1.0f);
    auto lerp2 = [r](const platform::Vector2& a, const platform::Vector2& b) {
        return platform::Vector2(a.x + (b.x - a.x) * r, a.y + (b.y - a.y) * r);
    };
    switch (type) {
        case ModifierType::Anchors:
            if (auto* rt = sceneObject().GetComponent<RectTransform>()) {
                rt->SetAnchors(lerp2(fromAnchorMin, toAnchorMin), lerp2(fromAnchorMax, toAnchorMax));
            }
            break;
        case ModifierType::Pivot:
            if (auto* rt = sceneObject().GetComponent<RectTransform>()) rt->SetPivot(lerp2(fromPivot, toPivot));
            break;
        case ModifierType::LocalScale:
            sceneObject().SetLocalScale(fromLocalScale + (toLocalScale - fromLocalScale) * r);
            break;
    }
}

float AspectRatioTransformModifier::ScreenShapeFactor() {
    const auto [x, y] = UIScreenManager::GetScreenAspectRatio();
    // Falls from 1 for narrow screens to 0 for wide ones: x / y up to 0.462 gives 1, 0.5625 about
    // 0.88, and 1.33 or more gives 0.
    return 1 - std::min(std::max((x / y - 0.462f) / 0.868f, 0.0f), 1.0f);
}

// ---- OnPressAndReleaseHandler

void OnPressAndReleaseHandler::OnPointerDown(platform::ui::PointerEventData&) {
    if (onPointerDown) onPointerDown();
}

void OnPressAndReleaseHandler::OnPointerUp(platform::ui::PointerEventData&) {
    if (onPointerUp) onPointerUp();
}

// ---- ScrollElement

void ScrollElement::OnCreate() { scrollRect = sceneObject().GetComponentInParent<platform::ui::ScrollRect>(); }

void ScrollElement::OnTouchDown(const platform::Vector2& position) {
    startPos = {position.x, position.y, 0};
    lastY = position.y;
}

void ScrollElement::Drag(const platform::Vector2& position) {
    if (auto* s = scrollRect.get()) {
        const float height = static_cast<float>(std::max(platform::Screen::height(), 1));
        // The movement is a share of the screen height: 200 pixels up on a screen 2000 high lowers
        // the position by 0.1. The height is kept at 1 or more so the division holds.
        s->SetVerticalNormalizedPosition(s->verticalNormalizedPosition() - (position.y - lastY) / height);
    }
    // Updated even without a scroll rect, so each step measures only the movement since the
    // previous one.
    lastY = position.y;
}

void ScrollElement::OnTouchUp(const platform::Vector2& position) {
    // Uses only the movement since the last Drag: 12 pixels with a velocityScale of 10 give a
    // speed of 120. A finger that rested before lifting gives 0.
    if (auto* s = scrollRect.get()) s->SetVelocity({0, (position.y - lastY) * velocityScale});
}

void ScrollElement::OnFrame() {
    if (platform::Input::touchCount() < 1) return;
    const platform::Touch touch = platform::Input::GetTouch(0);
    switch (touch.phase) {
        case platform::TouchPhase::Began: OnTouchDown(touch.position); break;
        case platform::TouchPhase::Moved:
        case platform::TouchPhase::Stationary: Drag(touch.position); break;
        // Every remaining phase ends the drag, a cancelled touch included.
        default: OnTouchUp(touch.position); break;
    }
}

// ---- UIMaskCombine

void UIMaskCombine::OnCreate() {
    auto* image = sceneObject().GetComponent<Image>();
    if (!image) return;
    // Works on a copy, because other images may share the material and would get the mask too.
    auto copy = image->material() ? platform::Material::Copy(*image->material()) : std::make_shared<platform::Material>();
    copy->SetTexture("_MaskTex", mask);
    image->SetMaterial(std::move(copy));
}

// ---- PopupMessage

void PopupMessage::OnCreate() {
    // Show calls this too, so it can run twice; without the guard each button would get a second
    // listener.
    if (isAwake) return;
    isAwake = true;
    PopupDialog::OnCreate();
    headerText = QuibixExtensions::Get<platform::ui::Text>(this, "Dialog/Header");
    messageText = QuibixExtensions::Get<platform::ui::Text>(this, "Dialog/Text");
    cancelObj = QuibixExtensions::FindDescendant(&sceneObject(), "Dialog/Buttons/Cancel");
    // The dialog's own buttons close it: confirm with 1, cancel with 0.
    if (auto* confirm = sceneObject().Find("Dialog/Buttons/Confirm")) {
        if (auto* b = confirm->GetComponent<platform::ui::Button>()) b->onClick.AddListener([this] { DismissWithResult(1); });
    }
    if (auto* c = cancelObj.get()) {
        if (auto* b = c->GetComponent<platform::ui::Button>()) b->onClick.AddListener([this] { DismissWithResult(0); });
    }
}

void PopupMessage::Show(const std::string& header, const std::string& message, std::function<void()> onConfirm,
                        std::function<void()> onCancel) {
    // A message may be shown before the platform has created the component, and the texts must be
    // looked up first.
    OnCreate();
    if (auto* t = headerText.get()) t->SetText(header);
    if (auto* t = messageText.get()) t->SetText(message);
    // The cancel button appears only when there is a cancel action to run.
    if (auto* c = cancelObj.get()) c->SetActive(static_cast<bool>(onCancel));
    // Any result other than 1 or 0 closes the dialog without running either action.
    PopupDialog::Show([onConfirm = std::move(onConfirm), onCancel = std::move(onCancel)](int result) {
        if (result == 1 && onConfirm) onConfirm();
        else if (result == 0 && onCancel) onCancel();
    });
}
