/*
 * Hit tests for two mask components: a point passes when it lies in the mask's own rectangle,
 * which RectMask2D first shrinks by its padding. Without a RectTransform a mask lets every point
 * through. Enabling or disabling a mask calls NoteHitChange, since either can change which points
 * are hit.
 */
#include "platform/ui/mask.h"

#include "platform/core/layout_changes.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const {
    ++queries_;
    auto* rt = sceneObject().GetComponent<RectTransform>();
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

void Mask::OnEnabled() { NoteHitChange(); }
void Mask::OnDisabled() { NoteHitChange(); }

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const {
    ++queries_;
    auto* rt = sceneObject().GetComponent<RectTransform>();
    if (!rt) return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, eventCamera, local)) return false;
    Rect r = rt->rect();
    // Both ends are inclusive. With x from -50 to 50, padding.x 10 and padding.z 20 leave local x
    // from -40 to 30.
    return local.x >= r.xMin() + padding.x && local.x <= r.xMax() - padding.z && local.y >= r.yMin() + padding.y &&
           local.y <= r.yMax() - padding.w;
}

void RectMask2D::OnEnabled() { NoteHitChange(); }
void RectMask2D::OnDisabled() { NoteHitChange(); }

}  // namespace platform::ui
