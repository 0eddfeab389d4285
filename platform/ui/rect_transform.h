// RectTransform: the rectangle of a UI object, placed in its parent's rectangle by anchors.
//
//   size        = parent size × (anchorMax − anchorMin) + sizeDelta
//   rect        = (−pivot × size, size), in the object's local space
//   reference   = parent rect min + parent size × lerp(anchorMin, anchorMax, pivot)
//   localPosition.xy = reference + anchoredPosition
//
// The object's local position stays the one truth: anchoredPosition is read from it. Changing
// anchors, pivot or size keeps the anchored positions of this object and of every descendant
// (their local positions move), as the engine's UI does. An object whose parent has no
// RectTransform measures against an empty parent rectangle at the origin.
// Size changes are delivered as OnRectChanged to the object's components at Stage::UI.
// Depends on: core (component, scene object), math.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/math/vector.h"

namespace platform::ui {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    void SetAnchoredPosition3D(const Vector3& v);
    // Edges relative to the anchors: offsetMin is the lower-left corner's, offsetMax the
    // upper-right's.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);

    // The rectangle in local space.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Corners in local / world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, at `inset` from it, with the size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;

    void OnCreate() override;
    void OnDestroyed() override;

private:
    friend class UIService;
    Vector2 Reference() const;
    template <typename F>
    void Change(F&& apply);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    // The size last delivered by the UI stage.
    Vector2 deliveredSize_;
    bool delivered_ = false;
    // rect() as last computed, valid while the engine's layout count stays at rectStamp_.
    mutable Rect rect_;
    mutable std::uint64_t rectStamp_ = 0;
};

}  // namespace platform::ui
