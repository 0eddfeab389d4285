/*
 * Computes a UI rectangle from its parent's size, its anchors, pivot and sizeDelta, and converts
 * between anchored and local positions. Reads go up the parent chain through rect(), which caches
 * its result against the engine's layout count. Edits of anchors, pivot or size go through Change,
 * which saves the anchored positions of the subtree, applies the edit and writes the positions
 * back. The offset, inset and sizing helpers are built on those same steps.
 */
#include "platform/ui/rect_transform.h"

#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/layout_changes.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {
namespace {

// Lists a RectTransform and its descendants, parent before child, with their current anchored
// positions. The walk stops at a child without a RectTransform: objects below it have no
// parentRect at that point, so their reference does not depend on this subtree's rectangles.
void Collect(RectTransform* rt, std::vector<std::pair<RectTransform*, Vector2>>& out) {
    out.emplace_back(rt, rt->anchoredPosition());
    for (auto* child : rt->sceneObject().children()) {
        if (auto* c = child->GetComponent<RectTransform>()) Collect(c, out);
    }
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = sceneObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::Reference() const {
    RectTransform* p = parentRect();
    Rect parent = p ? p->rect() : Rect();
    // The pivot picks the point between the anchors. Anchors 0 and 1 with pivot 0.25 give 0.25, so
    // in a parent 400 wide whose rect starts at -200 the reference x is -100.
    Vector2 anchor(Mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
                     Mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y));
    return parent.position() + Vector2::Scale(parent.size(), anchor);
}

Rect RectTransform::rect() const {
    const std::uint64_t stamp = LayoutChanges();
    // The parent's size enters the result, so a change anywhere up the chain must also move the
    // layout count, or this returns an old rectangle.
    if (stamp == rectStamp_) return rect_;
    RectTransform* parent = parentRect();
    Vector2 parentSize = parent ? parent->rect().size() : Vector2();
    Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    rect_ = Rect(-Vector2::Scale(pivot_, size), size);
    rectStamp_ = stamp;
    return rect_;
}

Vector2 RectTransform::anchoredPosition() const {
    return Vector2(sceneObject().localPosition()) - Reference();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, sceneObject().localPosition().z};
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
    Vector2 p = Reference() + v;
    sceneObject().SetLocalPosition({p.x, p.y, sceneObject().localPosition().z});
}

void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
    Vector2 p = Reference() + Vector2(v.x, v.y);
    sceneObject().SetLocalPosition({p.x, p.y, v.z});
}

// Runs an edit while holding anchored positions still. Example: a parent with pivot 0 grows from
// 100 to 200; a child anchored at 0.5 has its reference move from 50 to 100, so with anchored x 10
// its local x goes from 60 to 110.
template <typename F>
void RectTransform::Change(F&& apply) {
    // The list's storage is kept for the next change (a nested one starts its own).
    static std::vector<std::pair<RectTransform*, Vector2>> spare;
    std::vector<std::pair<RectTransform*, Vector2>> kept = std::move(spare);
    kept.clear();
    // Must run before apply(): anchoredPosition is derived from the local position and the old
    // reference, and cannot be recovered once the anchors or sizes differ.
    Collect(this, kept);
    apply();
    // Comes before the restore because SetAnchoredPosition reads the parent's rect(), which has to
    // be computed afresh by then.
    NoteShapeChange();
    for (auto& [rt, anchored] : kept) rt->SetAnchoredPosition(anchored);  // parents first
    kept.clear();
    spare = std::move(kept);
}

namespace {
// Exact comparison, used by the setters to skip the subtree walk and the change notice when
// nothing differs.
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void RectTransform::SetAnchorMin(const Vector2& v) {
    if (Same(v, anchorMin_)) return;
    Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    if (Same(v, anchorMax_)) return;
    Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(const Vector2& mn, const Vector2& mx) {
    if (Same(mn, anchorMin_) && Same(mx, anchorMax_)) return;
    Change([&] {
        anchorMin_ = mn;
        anchorMax_ = mx;
    });
}
void RectTransform::SetPivot(const Vector2& v) {
    if (Same(v, pivot_)) return;
    Change([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    if (Same(v, sizeDelta_)) return;
    Change([&] { sizeDelta_ = v; });
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 offset = v - offsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    // SetSizeDelta has kept the anchored position, so this shift puts the opposite corner back
    // where it was. Moving offsetMin.x by 10 at pivot 0.5 shrinks the width by 10 and shifts the
    // position by 5, leaving offsetMax.x unchanged.
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, Vector2::one() - pivot_));
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 offset = v - offsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, pivot_));
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    for (auto& c : corners) c = sceneObject().TransformPoint(c);
    return corners;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    auto c = GetWorldCorners();
    for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<std::size_t>(i)];
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 parentSize = parentRect() ? parentRect()->rect().size() : Vector2();
    Vector2 delta = sizeDelta_;
    // Takes off the part of the size that the anchors already supply. Parent 400, anchors 0.25 to
    // 0.75 and a wanted size of 300 give a delta of 300 - 200 = 100.
    delta[static_cast<std::size_t>(i)] = size - parentSize[static_cast<std::size_t>(i)] *
                                                    (anchorMax_[static_cast<std::size_t>(i)] - anchorMin_[static_cast<std::size_t>(i)]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    std::size_t axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchorValue = end ? 1.0f : 0.0f;
    Vector2 mn = anchorMin_, mx = anchorMax_, sd = sizeDelta_;
    mn[axis] = anchorValue;
    mx[axis] = anchorValue;
    sd[axis] = size;
    // The three fields change in one step, so the subtree is collected and restored once.
    Change([&] {
        anchorMin_ = mn;
        anchorMax_ = mx;
        sizeDelta_ = sd;
    });
    Vector2 pos = anchoredPosition();
    // The position is that of the pivot, measured inwards from the edge. Inset 10, size 100 and
    // pivot 0.5 give 60 from the left edge and -60 from the right. The other axis keeps the value
    // just read.
    pos[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    SetAnchoredPosition(pos);
}

void RectTransform::OnCreate() { engine().Service<UIService>().Register(this); }
void RectTransform::OnDestroyed() {}

}  // namespace platform::ui
