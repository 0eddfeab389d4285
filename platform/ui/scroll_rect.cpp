/*
 * Moves a content rectangle behind a view rectangle by drag, wheel or normalized position. Boxes
 * measures both in the view's local space, and CalculateOffset turns that into the correction that
 * brings the content back over the view. Input handlers move the content at once; OnLateFrame then
 * applies spring-back and inertia, samples the drag velocity and calls NotifyIfMoved.
 * prevPosition_ serves both that velocity and the change event, so it must be updated last in the
 * frame.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

// Falls back to this object's own rectangle when no viewport is set; may be null if it has none.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return sceneObject().GetComponent<RectTransform>();
}

// Returns false, leaving both boxes untouched, when the view or the content is absent.
bool ScrollRect::Boxes(Bounds& contentBounds, Bounds& viewBounds) const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return false;
    Rect vr = view->rect();
    viewBounds.SetMinMax(Vector3(vr.min()), Vector3(vr.max()));
    auto corners = c->GetWorldCorners();
    Vector3 first = view->sceneObject().InverseTransformPoint(corners[0]);
    contentBounds = Bounds(first, Vector3::zero());
    // Takes in all four corners, so rotated content is measured by the upright box around it.
    for (int i = 1; i < 4; ++i) contentBounds.Encapsulate(view->sceneObject().InverseTransformPoint(corners[static_cast<std::size_t>(i)]));
    return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds cb, vb;
    if (!Boxes(cb, vb)) return 0;
    auto i = static_cast<std::size_t>(axis);
    float hidden = cb.size()[i] - vb.size()[i];
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0) return vb.min()[i] > cb.min()[i] ? 1.0f : 0.0f;
    // 0 means the lower edges meet, 1 the upper edges. View 0 to 100 and content -50 to 250 hide
    // 200, so the result is 50 / 200 = 0.25.
    return (vb.min()[i] - cb.min()[i]) / hidden;
}

void ScrollRect::SetNormalizedPosition(const Vector2& v) {
    // Each axis measures and notifies on its own, so setting both can raise onValueChanged twice.
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    Bounds cb, vb;
    if (!Boxes(cb, vb)) return;
    auto i = static_cast<std::size_t>(axis);
    float hidden = cb.size()[i] - vb.size()[i];
    // The inverse of NormalizedPosition; value is not clamped. With the view at 0 to 100, content
    // at -50 to 250 and value 0.5, the content's lower edge belongs at -100, an offset of -50.
    float contentMin = vb.min()[i] - value * hidden;
    float offset = contentMin - cb.min()[i];
    // A negligible move returns early, keeping the velocity and raising no event.
    if (std::fabs(offset) <= 0.01f) return;
    RectTransform* c = content.get();
    // The offset is in the view's space; convert through the content's parent scale.
    Vector3 d;
    d[i] = offset;
    RectTransform* view = viewRect();
    Vector3 world = view->sceneObject().TransformDirection(d) * view->sceneObject().lossyScale()[i];
    SceneObject* parent = c->sceneObject().parent();
    Vector3 local = parent ? parent->InverseTransformDirection(world) : world;
    Vector3 ls = parent ? parent->lossyScale() : Vector3::one();
    if (ls[i] != 0) local[i] /= ls[i];
    Vector2 pos = c->anchoredPosition();
    pos[i] += local[i];
    c->SetAnchoredPosition(pos);
    // Stops inertia on this axis, which would otherwise carry the content off the position just
    // set.
    velocity_[i] = 0;
    NotifyIfMoved();
}

// Gives the correction to add after the content has moved by delta, or zero if it still covers the
// view. View 0 to 100, content -50 to 250 and delta 80 put the lower edge at 30, so the offset is
// -30.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds cb, vb;
    if (!Boxes(cb, vb)) return offset;
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Vector3 size = cb.size(), center = cb.center;
    Vector2 pivot = content->pivot();
    for (std::size_t i = 0; i < 2; ++i) {
        float excess = vb.size()[i] - size[i];
        if (excess > 0) {
            // Padding on the side away from the pivot pins small content there. In a view of 0 to
            // 100, content at 60 to 100 with pivot 1 has its centre moved from 80 to 50 and its
            // size set to 100, so it needs no correction.
            center[i] -= excess * (pivot[i] - 0.5f);
            size[i] = vb.size()[i];
        }
    }
    cb = Bounds(center, size);
    Vector2 mn(cb.min()), mx(cb.max());
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        float maxOffset = vb.max().x - mx.x, minOffset = vb.min().x - mn.x;
        // The content is now at least as large as the view, so a gap can open at one end only and
        // the order of the two tests does not alter the result.
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = vb.max().y - mx.y, minOffset = vb.min().y - mn.y;
        if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        } else if (minOffset < -0.001f) {
            offset.y = minOffset;
        }
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    // Grows ever more slowly and stays below viewSize in magnitude. With a view of 100, pulling
    // 100 past the edge shows about 35.5. The sign follows overStretching.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 current = c->anchoredPosition();
    // An axis that is switched off keeps its present position, whatever the caller worked out. No
    // event is raised here; OnLateFrame reports the move.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) c->SetAnchoredPosition(position);
}

void ScrollRect::NotifyIfMoved() {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    // The first call only records a position to compare with. prevPosition_ is stored before
    // Invoke, so a listener that scrolls again compares against the new position.
    if (!havePrev_ || p != prevPosition_) {
        bool first = !havePrev_;
        havePrev_ = true;
        prevPosition_ = p;
        if (!first) onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // A press stops content that is still gliding.
    velocity_ = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return;
    Canvas* canvas = sceneObject().GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position, canvas ? canvas->eventCamera() : nullptr, local)) {
        return;
    }
    // The cursor and content positions are a pair: OnDrag measures from both, so they are taken
    // together, and only once the pointer could be mapped into the view.
    pointerStartLocalCursor_ = local;
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return;
    Canvas* canvas = sceneObject().GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position, canvas ? canvas->eventCamera() : nullptr, local)) {
        return;
    }
    // Works from the start of the drag rather than the last event, so corrections do not pile up
    // and the content meets the cursor again when it returns from beyond an edge.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
    Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    // Puts the content exactly at the edge. Elastic then gives back a damped part: an offset of
    // -100 in a view of 100 leaves it about 35.5 beyond.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect vr = view->rect();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vr.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vr.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Works on a disabled component too, so a drag cannot stay open. velocity_ is left for
    // OnLateFrame to use as inertia.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel up moves the content down
    // With one axis enabled, the stronger wheel direction drives it: a vertical-only rect given
    // (3, 1) moves by 3. This has to precede the zeroing of the unused axis.
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vector2 position = c->anchoredPosition() + delta * scrollSensitivity;
    // Only Clamped is held at the edge here; Elastic may overshoot and is drawn back by
    // OnLateFrame.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnLateFrame() {
    RectTransform* c = content.get();
    if (!c) return;
    // Unscaled time keeps the motion going whatever the time scale is.
    float dt = static_cast<float>(engine().time().unscaledDeltaTime);
    Vector2 offset = CalculateOffset(Vector2::zero());
    if (!dragging_ && (offset != Vector2::zero() || velocity_ != Vector2::zero()) && dt > 0) {
        Vector2 position = c->anchoredPosition();
        for (std::size_t axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                float target = position[axis] + offset[axis];
                // SmoothDamp updates speed as it closes in on the target, so the value is carried
                // over to the next frame in velocity_. Speeds below 1 are cut to zero so that the
                // motion comes to an end.
                position[axis] = Mathf::SmoothDamp(position[axis], target, speed, elasticity, Mathf::Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia) {
                // The power of dt makes the decay independent of the frame rate. At rate 0.25 and
                // dt 0.5, a velocity of 200 drops to 100 and moves the content by 50.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Measured again, because the inertia step may have carried the content past an edge.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0 && havePrev_) {
        Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the latest drag speed, so one uneven frame does not decide the throw.
        // Moving 5 in 0.02 s is a speed of 250; at weight 0.2 a velocity of 0 becomes 50.
        velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
    }
    NotifyIfMoved();
}

}  // namespace platform::ui
